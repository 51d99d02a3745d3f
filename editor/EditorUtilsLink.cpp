// Linking by a middle-button drag: a house moves to another town, any other object to
// another house (as a copy placed where the source was; the source goes).
#include <algorithm>
#include <cmath>
#include <lua.hpp>

#include "editor/EditorFreeName.h"
#include "editor/EditorUtils.h"
#include "render/3DLine.h"
#include "render/DrawableBBox.h"
#include "render/iHeightMap.h"
#include "script/LuaGate.h"
#include "script/VM.h"
#include "world/House.h"
#include "world/Town.h"

namespace {

// Town has no public way to take a house that another town made; the render object's own
// AddChild (protected) is the one that keeps the parent and the child list together.
class CChildAdopter : public CRenderObject3D {
 public:
  static void Adopt(CRenderObject3D* parent, CRenderObject3D* child) {
    void (CRenderObject3D::*add)(CRenderObject3D*) = &CChildAdopter::AddChild;
    (parent->*add)(child);
  }
};

D3DXVECTOR3 WorldPosition(CRenderObject3D* object) {
  D3DXMATRIX world;
  object->GetWorldMatrix(world);
  return D3DXVECTOR3(world._41, world._42, world._43);
}

float YawOf(const CRenderObject3D* object) { return object != nullptr ? object->m_vRotation.y : 0.0f; }

void SetLocalPosition(CRenderObject3D* object, const D3DXVECTOR3& local) {
  object->m_vPreviousPosition = object->m_vPosition;
  object->m_vPosition = local;
  object->m_bPositionDirty = true;
}

bool HousesOf(const Town* town, nScript::Table& out) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || town == nullptr || !ScriptableRenderObject3D::IsBound(town->m_EditorTable)) return false;
  town->m_EditorTable.PushValue();
  bool ok = false;
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "Houses");
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      nScript::CLuaGate::SetField(L, -3, "Houses");
    }
    ok = lua_istable(L, -1);
    if (ok) out = nScript::Table(-1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return ok;
}

}  // namespace

void EditorUtils::BeginLink() {
  if (m_pSelected == nullptr || m_pSelected->GetType() == DrawableBBox::EOT_TOWN) return;
  CRenderObject3D* object = m_pSelected->GetOwner();
  if (object == nullptr) return;
  D3DXVECTOR3 start = WorldPosition(object);
  const float ground = iHeightMap::GetTerrainHeight(start.x, start.z);
  start.y = (ground == iHeightMap::OUTSIDE ? 0.0f : ground) + object->m_vPosition.y;
  D3DXVECTOR3 end(0, 0, 0);
  UnprojectCursor(end);
  if (m_pLinkLine != nullptr) m_pLinkLine->SetPoints(start.x, start.y, start.z, end.x, end.y, end.z);
  m_Candidates.clear();
  m_bLinking = true;
}

void EditorUtils::UpdateLink() {
  if (!m_bLinking || m_pSelected == nullptr) return;
  D3DXVECTOR3 end(0, 0, 0);
  if (UnprojectCursor(end) && m_pLinkLine != nullptr) m_pLinkLine->SetEnd(end.x, end.y, end.z);
  if (!m_Candidates.empty()) m_Candidates.back().second->Deselect(false);
  m_Candidates.clear();
  const int wanted = m_pSelected->GetType() == DrawableBBox::EOT_HOUSE ? DrawableBBox::EOT_TOWN : DrawableBBox::EOT_HOUSE;
  float x = 0.0f, y = 0.0f;
  if (GetCursor(x, y)) {
    const D3DXVECTOR3 cursor(x, y, 0.0f);
    for (DrawableBBox* box : m_Boxes)
      if (box->GetType() == wanted && box->HitTestRay(cursor)) m_Candidates.emplace_back(0.0f, box);
  }
  if (!m_Candidates.empty()) {
    D3DXVECTOR3 origin, direction;
    GetMouseRay(origin, direction);
    for (auto& candidate : m_Candidates) candidate.first = candidate.second->RayDistance(origin, direction);
    std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The house or town the object is in already is the target only when nothing else is
    // under the cursor: boxes overlap (a house's box spans its people), and a drop onto the
    // own parent moves nothing.
    CRenderObject3D* owner = m_pSelected->GetOwner();
    CRenderObject3D* parent = owner != nullptr ? owner->GetParent() : nullptr;
    std::stable_partition(m_Candidates.begin(), m_Candidates.end(),
                          [parent](const auto& c) { return parent != nullptr && c.second->GetOwner() == parent; });
    m_Candidates.back().second->Select(false);
  }
  m_pSelected->Select(false);
}

void EditorUtils::EndLink() {
  if (!m_bLinking) return;
  if (m_pLinkLine != nullptr) m_pLinkLine->SetPoints(0, 0, 0, 0, 0, 0);
  DrawableBBox* target = nullptr;
  if (!m_Candidates.empty()) {
    target = m_Candidates.back().second;
    target->Deselect(false);
  }
  // The link targets are no pick candidates.
  m_Candidates.clear();
  m_bLinking = false;
  if (target == nullptr || m_pSelected == nullptr) return;
  CRenderObject3D* object = m_pSelected->GetOwner();
  if (object != nullptr && target->GetOwner() == object->GetParent()) return;
  MoveHouseToTown(target);
}

void EditorUtils::MoveHouseToTown(DrawableBBox* target) {
  if (m_pSelected == nullptr || target == nullptr) return;
  CRenderObject3D* source = m_pSelected->GetOwner();
  if (source == nullptr || target->GetOwner() == nullptr) return;
  if (m_pSelected->GetType() == DrawableBBox::EOT_HOUSE) {
    auto* house = dynamic_cast<House*>(source);
    auto* oldTown = dynamic_cast<Town*>(house != nullptr ? house->GetParent() : nullptr);
    auto* newTown = dynamic_cast<Town*>(target->GetOwner());
    if (target->GetType() != DrawableBBox::EOT_TOWN || house == nullptr || newTown == nullptr || newTown == oldTown)
      return;
    nScript::Table newHouses;
    if (!HousesOf(newTown, newHouses)) return;
    // The place on the map in the new town's frame; a town without an inverse keeps the
    // house where it is.
    D3DXVECTOR3 world = WorldPosition(house);
    world.y = 0.0f;
    D3DXVECTOR3 local;
    if (!ToLocal(newTown, world, local)) return;
    const std::string name = house->GetName();
    const std::string stored = nEditor::FreeName(newHouses, name, true);
    if (stored.empty()) return;
    nScript::Table oldHouses;
    if (HousesOf(oldTown, oldHouses)) oldHouses.SetNil(name);
    if (ScriptableRenderObject3D::IsBound(house->m_EditorTable)) newHouses.SetTable(stored, house->m_EditorTable);
    SetLocalPosition(house, local);
    house->m_vRotation.y = house->m_vRotation.y + YawOf(oldTown) - YawOf(newTown);
    house->m_bRotationDirty = true;
    if (oldTown != nullptr) oldTown->RemoveChild(house);
    CChildAdopter::Adopt(newTown, house);
    return;
  }
  if (target->GetType() != DrawableBBox::EOT_HOUSE || m_pSelected->GetType() == DrawableBBox::EOT_TOWN ||
      m_pSelected->GetType() == DrawableBBox::EOT_ARMY)
    return;
  auto* newHouse = dynamic_cast<House*>(target->GetOwner());
  if (newHouse == nullptr) return;
  const D3DXVECTOR3 world = WorldPosition(source);
  D3DXVECTOR3 local;
  if (!ToLocal(newHouse, world, local)) return;
  CRenderObject3D* oldHouse = source->GetParent();
  const float oldYaw = YawOf(oldHouse != nullptr ? oldHouse->GetParent() : nullptr) + YawOf(oldHouse);
  const float newYaw = YawOf(newHouse->GetParent()) + YawOf(newHouse);
  DrawableBBox* sourceBox = m_pSelected;
  CloneSelected(newHouse);
  CRenderObject3D* clone = m_pSelected != nullptr ? m_pSelected->GetOwner() : nullptr;
  if (clone == nullptr || clone == source) {
    // Nothing was made: the source stays as it was.
    if (m_pSelected == sourceBox) m_pSelected->Select(true);
    return;
  }
  SetLocalPosition(clone, local);
  clone->m_vRotation.y = oldYaw + source->m_vRotation.y - newYaw;
  clone->m_bRotationDirty = true;
  m_Boxes.remove(sourceBox);
  ForgetHierarchy(source);
  if (CRenderObject3D* parent = source->GetParent()) parent->RemoveChild(source);
  delete source;
}
