#include "world/House.h"

#include "core/HostSlot.h"
#include "core/UsualCollector.h"
#include "gui/3DControl.h"
#include "gui/3DControlsManager.h"
#include "mesh/ParticleSystem.h"
#include "platform/TextEncoding.h"
#include "render/3DLine.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "render/StaticObjectManager.h"
#include "render/UpdateRenderList.h"
#include "script/CfgEntries.h"
#include "script/Table.h"
#include "script/VM.h"
#include "terrain/Forest.h"
#include "world/GizmoContourObject.h"
#include "world/Npc.h"
#include "world/SAO.h"
#include "world/Town.h"
#include "world/TownAnims.h"

namespace {

constexpr float HOUSE_LINE_HEIGHT = 75.0f;
constexpr float HOUSE_BOX_MARGIN = 3.0f;

// The house panel of the editor window: its groups, the first of its edit boxes.
constexpr int HOUSE_GROUPS = 4;
constexpr int POSITION_X = EC_HOUSE_POSITION_X;
constexpr int TURN_EDIT = EC_HOUSE_TURN;
constexpr int SCALE_EDIT = EC_HOUSE_SCALE;
// The group combo's item that stands for no group (UTF-8 here, the window's code page there).
constexpr const char* CHOOSE_GROUP = "Выберите группу";

// Editor mode: the new object becomes the editor's selection.
void SelectInEditor(ScriptableRenderObject3D* object) { CHostSlot<IEditorHost>::Get().Select(object); }

}  // namespace

House::ST_WORLD_CONTEXT House::s_Context;

House::House(const std::string& name, const nScript::Table& table, std::string townName, Town* town)
    : TownObject(name, town), m_sTownName(std::move(townName)) {
  ReadPlacement(table);
  UpdateTransform();
  CreateList(table, "Objs", &House::CreateObject);
  CreateList(table, "Npcs", &House::CreateNpc);
  CreateList(table, "Saos", &House::CreateSao);
  CreateList(table, "Trees", &House::CreateTree);
  CreateList(table, "Skms", &House::CreateTownAnim);
  CreateList(table, "Psps", &House::CreateParticles);
  HandOver();
  FinishDecor(DrawableBBox::EOT_HOUSE, HOUSE_LINE_HEIGHT, "houseColor");
}

House::~House() noexcept(false) {
  // The controls manager may be gone already when the level tears down.
  if (!IsWorldEditorEnabled() && C3DControlsManager::IsAlive(s_Context.m_pControls)) {
    for (CRenderObject3D* child : GetChildren())
      if (auto* control = dynamic_cast<C3DControl*>(child)) s_Context.m_pControls->Remove(control);
  }
}

void House::CreateList(const nScript::Table& table, const char* key, void (House::*create)(const nScript::Table&)) {
  if (table.GetType(key) != LUA_TTABLE) return;
  // The entries first, so that what the create operations do in Lua cannot disturb the walk.
  std::vector<nScript::Table> entries;
  lua_State* L = nScript::g_pLuaState;
  table.GetTable(key).PushValue();
  const int list = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, list) != 0) {
    if (lua_type(L, -1) == LUA_TTABLE) entries.emplace_back(-1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  for (const nScript::Table& entry : entries) (this->*create)(entry);
}

void House::HandOver() {
  CCollector* level = s_Context.m_pLevelCollector;
  for (auto* list : {&m_TownAnims, &m_Npcs, &m_Saos})
    for (CUpdateObject* object : *list)
      if (level != nullptr) level->AddObject(object);
  for (CUpdateObject* barrier : m_Barriers)
    if (s_Context.m_pOverlay != nullptr) s_Context.m_pOverlay->AddObject(barrier);
  m_TownAnims.clear();
  m_Npcs.clear();
  m_Saos.clear();
  m_Barriers.clear();
}

float House::GetTotalYaw() const {
  float yaw = m_vRotation.y;
  if (const CRenderObject3D* town = GetParent()) yaw += town->m_vRotation.y;
  return yaw;
}

void House::AddChild(ScriptableRenderObject3D* object) { CRenderObject3D::AddChild(object); }

void House::Unparent(ScriptableRenderObject3D* object) {
  if (CRenderObject3D* parent = object->GetParent()) parent->RemoveChild(object);
}

void House::PlaceInWorld(ScriptableRenderObject3D* object) {
  object->UpdateTransform();
  D3DXMATRIX world;
  object->GetWorldMatrixOnGround(world);
  object->SetPosition(D3DXVECTOR3(world._41, world._42, world._43));
  object->m_vRotation.y += GetTotalYaw();
  object->m_bRotationDirty = true;
  Unparent(object);
}

void House::CreateObject(const nScript::Table& entry) {
  auto* object = new GizmoContourObject(GetName(), entry, m_sTownName, s_Context.m_pReflection, this);
  StaticObjectManager* manager = s_Context.m_pStaticObjects;
  if (IsWorldEditorEnabled() || manager == nullptr) {
    AddChild(object);
    if (IsWorldEditorEnabled()) SelectInEditor(object);
    return;
  }
  Unparent(object);
  if (GizmoContourObject::IsMovingTextureEffect(entry.GetString(8, "")))
    manager->AddMoving(object);
  else
    manager->Add(object);
}

void House::CreateNpc(const nScript::Table& entry) {
  // The NPC hands its 3D control to the controls manager itself.
  auto* npc = new CNpc(entry, s_Context.m_pControls, this);
  if (IsWorldEditorEnabled()) {
    AddChild(npc);
    SelectInEditor(npc);
    return;
  }
  PlaceInWorld(npc);
  m_Npcs.push_back(npc);
}

void House::CreateSao(const nScript::Table& entry) {
  auto* sao = new SAO(entry, s_Context.m_pControls, s_Context.m_pReflection, this);
  if (IsWorldEditorEnabled()) {
    AddChild(sao);
    SelectInEditor(sao);
    return;
  }
  PlaceInWorld(sao);
  (SAOClips::IsOverlay(sao->GetNpcName()) ? m_Barriers : m_Saos).push_back(sao);
}

void House::CreateTownAnim(const nScript::Table& entry) {
  auto* anim = new TownAnims(entry, this);
  if (IsWorldEditorEnabled()) {
    AddChild(anim);
    SelectInEditor(anim);
    return;
  }
  PlaceInWorld(anim);
  m_TownAnims.push_back(anim);
  anim->EnableCollision();
}

void House::CreateTree(const nScript::Table& entry) {
  if (IsWorldEditorEnabled()) {
    // The editor's own tree, bound to the entry; none when the editor cannot make it.
    ScriptableRenderObject3D* tree = CHostSlot<IEditorHost>::Get().CreateTree(entry);
    if (tree == nullptr) return;
    AddChild(tree);
    SelectInEditor(tree);
    return;
  }
  // In the game a house without a forest has no trees.
  if (s_Context.m_pForest == nullptr || s_Context.m_pForest->IsFinished()) return;
  const nScript::Table at = entry.GetType(2) == LUA_TTABLE ? entry.GetTable(2) : nScript::Table();
  const D3DXVECTOR3 local(at.IsEmpty() ? 0.0f : at.GetNumber(1, 0.0f), 0.0f, at.IsEmpty() ? 0.0f : at.GetNumber(3, 0.0f));
  D3DXMATRIX world;
  GetWorldMatrix(world);
  D3DXVECTOR3 moved;
  D3DXVec3TransformCoord(&moved, &local, &world);
  ST_CFG_POS position;
  position.m_fX = moved.x;
  position.m_fZ = moved.z;
  // The tree follows the terrain.
  position.m_bNoHeight = false;
  s_Context.m_pForest->AddTree(entry.GetString(1), position, GetTotalYaw() + entry.GetNumber(3, 0.0f));
}

void House::CreateParticles(const nScript::Table& entry) {
  auto* system = new NParticleSystem::CParticleSystem(entry, this, 1);
  if (IsWorldEditorEnabled() || s_Context.m_pUnitList == nullptr) {
    AddChild(system);
    if (IsWorldEditorEnabled()) SelectInEditor(system);
    return;
  }
  system->UpdateTransform();
  D3DXMATRIX world;
  system->GetWorldMatrixOnGround(world);
  system->m_OriginPos.Set(D3DXVECTOR3(world._41, world._42, world._43));
  system->SetPosition(D3DXVECTOR3(0, 0, 0));
  Unparent(system);
  s_Context.m_pUnitList->AddObject(system);
}

void House::RenderHierarchy(bool onGround, int pass) {
  PushTransform(onGround);
  if (m_pLine) DrawableBBox::DrawOffEditorWindow([this] { m_pLine->Draw(); });
  RenderChildren(onGround, pass);
  PopTransform();
  RenderEditorBox(HOUSE_BOX_MARGIN);
}

void House::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  if (CRenderObject3D* town = GetParent()) town->EditorSelect();
  dialog->ShowGroups(HOUSE_GROUPS, true);
  dialog->SelectByText(CEditorFields::HOUSE_COMBO, GetName());
  CEditorFields::Choose(*dialog, CEditorFields::GROUP_COMBO, Cp1251FromUtf8(CHOOSE_GROUP));
  dialog->SelectByText(CEditorFields::TOWN_COMBO, m_sTownName);
  ComposeWorld();
  ShowTransform(POSITION_X, TURN_EDIT, SCALE_EDIT, true);
}

void House::ComposeWorld() {
  TownObject::ComposeWorld();
  ShowTransform(POSITION_X, TURN_EDIT, SCALE_EDIT);
}
