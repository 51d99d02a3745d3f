// Placing new objects from the dialog or from a template, cloning and deleting.
#include <cmath>
#include <cstdlib>
#include <lua.hpp>

#include "editor/AnimItemText.h"
#include "editor/EditorArmy.h"
#include "editor/EditorFreeName.h"
#include "editor/EditorUtils.h"
#include "platform/TextEncoding.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "script/ConsoleOutput.h"
#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/VM.h"
#include "world/House.h"
#include "world/Town.h"
#include "world/WorldLevel.h"
#include "script/ScriptLimits.h"

namespace {

// Dialog controls the entries read.
constexpr int MODEL_COMBO = EC_OBJECT_MODEL_COMBO;
constexpr int GIZMO_MODEL_COMBO = EC_GIZMO_MODEL_COMBO;
constexpr int GIZMO_EFFECT_COMBO = EC_GIZMO_EFFECT_COMBO;
constexpr int GIZMO_RANGE_EDIT = EC_GIZMO_DISTANCE;
constexpr int VIEW_RANGE_COMBO = EC_OBJECT_RANGE_COMBO;
constexpr int REFLECT_CHECK = EC_GIZMO_REFLECT_CHECK;
constexpr int OBJECT_EFFECT_COMBO = EC_OBJECT_EFFECT_COMBO;
constexpr int NPC_COMBO = EC_NPC_COMBO;
constexpr int NPC_EFFECT_COMBO = EC_NPC_EFFECT_COMBO;
constexpr int SAO_COMBO = EC_SAO_COMBO;
constexpr int SAO_EFFECT_COMBO = EC_SAO_EFFECT_COMBO;
constexpr int TREE_COMBO = EC_TREE_COMBO;
constexpr int PSP_COMBO = EC_PSP_COMBO;
constexpr int PSP_NUMBER_EDIT = EC_PSP_DISTANCE;
constexpr int SKM_EFFECT_COMBO = EC_SKM_EFFECT_COMBO;
constexpr int SKM_ANIM_LIST = EC_SKM_CLIP_LIST;
constexpr int ARMY_COMBO = EC_ARMY_COMBO;
constexpr int ARMY_RADIUS_EDIT = EC_ARMY_RADIUS;

void Log(const std::string& text) { g_pfnConsoleOutput(("EditorUtils: " + text + "\n").c_str()); }

std::string Text(int id) {
  const iEditorDialog* dialog = GetEditorDialog();
  return dialog != nullptr ? dialog->GetText(id) : std::string();
}

// A file name cut at its last ".".
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The effect of a placed figure (person or scripted object): the chosen one, or, when the
// effect list is empty (it lists loose effect files, which a game running from its archives
// does not have), the figures' effect that choosing a template picks. An empty name would
// load no effect file and stop the game.
std::string FigureEffect(int comboId) {
  const std::string effect = WithoutExtension(Text(comboId));
  return effect.empty() ? std::string("Creature") : effect;
}

// The typed number of an edit box; 0 when the text is not a finite number.
float Number(int id) {
  const std::string text = Text(id);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value) || std::fabs(value) > 3.0e38) return 0.0f;
  return static_cast<float>(value);
}

nScript::Table NewTable() { return nScript::Table(nScript::Table::ECreate::New); }

nScript::Table Vector3(float x, float y, float z) {
  nScript::Table v = NewTable();
  v.SetNumber(1, x);
  v.SetNumber(2, y);
  v.SetNumber(3, z);
  return v;
}

// parent[key] as a table; a missing one is made when create is set. false when the value
// there is something else (or missing without create).
bool FieldTable(lua_State* L, int parent, const char* key, bool create, nScript::Table& out) {
  nScript::CLuaGate::GetField(L, parent, key);
  if (lua_isnil(L, -1) && create) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    nScript::CLuaGate::SetField(L, parent, key);
  }
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  out = nScript::Table(-1);
  lua_pop(L, 1);
  return true;
}

bool FieldTable(const nScript::Table& parent, const char* key, bool create, nScript::Table& out) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || parent.IsEmpty()) return false;
  parent.PushValue();
  const bool ok = lua_istable(L, -1) && FieldTable(L, lua_gettop(L), key, create, out);
  lua_pop(L, 1);
  return ok;
}

bool GlobalTable(const char* name, bool create, nScript::Table& out) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return false;
  return FieldTable(L, LUA_GLOBALSINDEX, name, create, out);
}

// Appends the entry at (length + 1).
void Append(const nScript::Table& list, const nScript::Table& entry) { list.SetTable(list.GetSize() + 1, entry); }

}  // namespace

bool EditorUtils::ToLocal(CRenderObject3D* frame, const D3DXVECTOR3& point, D3DXVECTOR3& out) {
  if (frame == nullptr) return false;
  D3DXMATRIX world, inverse;
  frame->GetWorldMatrix(world);
  if (D3DXMatrixInverse(&inverse, nullptr, &world) == nullptr) return false;
  D3DXVECTOR3 local;
  D3DXVec3TransformCoord(&local, &point, &inverse);
  if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) return false;
  out = local;
  return true;
}

bool EditorUtils::CloneTemplate(const nScript::Table& templ, nScript::Table& out) const {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || templ.IsEmpty()) return false;
  const int top = lua_gettop(L);
  nScript::CLuaGate::GetGlobal(L, "clone");
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    Log("the Lua function clone is missing: nothing is copied");
    return false;
  }
  templ.PushValue();
  const nScript::CScriptCall scriptCall;
  if (nScript::CLuaGate::PCall(L, 1, 1, 0) != 0) {
    Log(std::string("clone failed: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?"));
    lua_settop(L, top);
    return false;
  }
  const bool ok = lua_istable(L, -1);
  if (ok)
    out = nScript::Table(-1);
  else
    Log("clone gave no table: nothing is copied");
  lua_settop(L, top);
  return ok;
}

bool EditorUtils::IsChosen(int comboId) const {
  static const std::string kPrompt = Cp1251FromUtf8("Выберите");
  const std::string text = Text(comboId);
  return !text.empty() && text.compare(0, kPrompt.size(), kPrompt) != 0;
}

House* EditorUtils::TargetHouse(House* target) const {
  if (target != nullptr) return target;
  return m_pSelected != nullptr ? dynamic_cast<House*>(m_pSelected->GetHouse()) : nullptr;
}

bool EditorUtils::HouseList(House* house, const char* key, nScript::Table& list) const {
  if (house == nullptr || !ScriptableRenderObject3D::IsBound(house->m_EditorTable)) return false;
  return FieldTable(house->m_EditorTable, key, true, list);
}

void EditorUtils::PlaceTown(const D3DXVECTOR3& point, const nScript::Table& templ, House* /*target*/) {
  nScript::Table towns;
  if (!GlobalTable("Town", true, towns)) {
    Log("the global Town is not a table: no town is placed");
    return;
  }
  nScript::Table entry;
  if (templ.IsEmpty()) {
    entry = NewTable();
    nScript::Table pos = NewTable();
    pos.SetNumber(1, point.x);
    pos.SetNumber(3, point.z);
    entry.SetTable("Pos", pos);
    entry.SetNumber("Rot", 0.0f);
    nScript::Table houses = NewTable();
    nScript::Table house = NewTable();
    house.SetTable("Pos", NewTable());
    house.SetNumber("Rot", 0.0f);
    houses.SetTable("House1", house);
    entry.SetTable("Houses", houses);
  } else if (!CloneTemplate(templ, entry)) {
    return;
  }
  const std::string name = nEditor::FreeName(towns, "Town", false);
  if (name.empty()) return;
  towns.SetTable(name, entry);
  const std::size_t before = m_Towns.size();
  if (m_CreateTown) {
    m_CreateTown(name, entry);
  } else if (CWorldLevel* level = CWorldLevel::GetCurrent()) {
    level->CreateTown(name, entry);
  } else {
    Log("no world level: the town " + name + " is only in the scripts' data");
    return;
  }
  // The town selects itself when the world tells the editor; else the new one is chosen here.
  if (m_Towns.size() > before && (m_pSelected == nullptr || m_pSelected->GetOwner() != m_Towns.back()))
    Select(dynamic_cast<ScriptableRenderObject3D*>(m_Towns.back()));
}

void EditorUtils::PlaceHouse(const D3DXVECTOR3& point, const nScript::Table& templ, House* /*target*/) {
  Town* town = m_pSelected != nullptr ? dynamic_cast<Town*>(m_pSelected->GetTown()) : nullptr;
  nScript::Table houses;
  if (town == nullptr || !ScriptableRenderObject3D::IsBound(town->m_EditorTable) ||
      !FieldTable(town->m_EditorTable, "Houses", true, houses))
    return;
  nScript::Table entry;
  if (templ.IsEmpty()) {
    D3DXVECTOR3 local;
    if (!ToLocal(town, point, local)) return;
    entry = NewTable();
    entry.SetTable("Pos", Vector3(local.x, 0.0f, local.z));
    entry.SetNumber("Rot", 0.0f);
  } else if (!CloneTemplate(templ, entry)) {
    return;
  }
  const std::string name = nEditor::FreeName(houses, "House", false);
  if (name.empty()) return;
  houses.SetTable(name, entry);
  House* house = town->CreateHouse(name, entry);
  if (house != nullptr && (m_pSelected == nullptr || m_pSelected->GetOwner() != house)) Select(house);
}

// The common steps of a house's content: the list, the entry (from the dialog through
// build, or the template's copy), the append and the house's create operation.
void EditorUtils::PlaceInHouse(const D3DXVECTOR3& point, const nScript::Table& templ, House* target, const char* key,
                               void (House::*create)(const nScript::Table&),
                               const std::function<bool(const D3DXVECTOR3&, nScript::Table&)>& build) {
  House* house = TargetHouse(target);
  nScript::Table list;
  if (!HouseList(house, key, list)) return;
  nScript::Table entry;
  if (templ.IsEmpty()) {
    D3DXVECTOR3 local;
    if (!ToLocal(house, point, local)) return;
    local.y = 0.0f;
    if (!build(local, entry)) return;
  } else if (!CloneTemplate(templ, entry)) {
    return;
  }
  Append(list, entry);
  const std::size_t before = house->GetChildren().size();
  (house->*create)(entry);
  // The world selects what it made; a made child the world did not select is chosen here.
  const auto& children = house->GetChildren();
  if (children.size() > before) {
    auto* made = dynamic_cast<ScriptableRenderObject3D*>(children.back());
    if (made != nullptr && (m_pSelected == nullptr || m_pSelected->GetOwner() != made)) Select(made);
  }
}

void EditorUtils::PlaceObject(const D3DXVECTOR3& point, const nScript::Table& templ, House* target) {
  PlaceInHouse(point, templ, target, "Objs", &House::CreateObject, [this](const D3DXVECTOR3& at, nScript::Table& entry) {
    if (!IsChosen(MODEL_COMBO) || WithoutExtension(Text(OBJECT_EFFECT_COMBO)).empty()) return false;
    entry = NewTable();
    entry.SetString(1, WithoutExtension(Text(MODEL_COMBO)).c_str());
    const std::string gizmo = Text(GIZMO_MODEL_COMBO);
    if (!gizmo.empty() && gizmo != "nil") {
      nScript::Table g = NewTable();
      g.SetString(1, WithoutExtension(gizmo).c_str());
      g.SetString(2, WithoutExtension(Text(GIZMO_EFFECT_COMBO)).c_str());
      g.SetNumber(3, Number(GIZMO_RANGE_EDIT));
      entry.SetTable(2, g);
    }
    entry.SetTable(3, Vector3(at.x, 0.0f, at.z));
    entry.SetTable(4, Vector3(0, 0, 0));
    entry.SetTable(5, Vector3(1, 1, 1));
    // The view-range items carry no data: the number stored is 0.
    const iEditorDialog* dialog = GetEditorDialog();
    const void* range = dialog != nullptr ? dialog->GetSelectedData(VIEW_RANGE_COMBO) : nullptr;
    entry.SetNumber(6, static_cast<float>(reinterpret_cast<std::uintptr_t>(range)));
    entry.SetBool(7, dialog != nullptr && dialog->IsChecked(REFLECT_CHECK));
    entry.SetString(8, WithoutExtension(Text(OBJECT_EFFECT_COMBO)).c_str());
    return true;
  });
}

void EditorUtils::PlaceNpc(const D3DXVECTOR3& point, const nScript::Table& templ, House* target) {
  PlaceInHouse(point, templ, target, "Npcs", &House::CreateNpc, [this](const D3DXVECTOR3& at, nScript::Table& entry) {
    if (!IsChosen(NPC_COMBO)) return false;
    entry = NewTable();
    entry.SetString(1, Text(NPC_COMBO).c_str());
    entry.SetTable(2, Vector3(at.x, 0.0f, at.z));
    entry.SetNumber(3, 0.0f);
    entry.SetString(4, FigureEffect(NPC_EFFECT_COMBO).c_str());
    return true;
  });
}

void EditorUtils::PlaceSao(const D3DXVECTOR3& point, const nScript::Table& templ, House* target) {
  PlaceInHouse(point, templ, target, "Saos", &House::CreateSao, [this](const D3DXVECTOR3& at, nScript::Table& entry) {
    if (!IsChosen(SAO_COMBO)) return false;
    entry = NewTable();
    entry.SetString(1, Text(SAO_COMBO).c_str());
    entry.SetTable(2, Vector3(at.x, 0.0f, at.z));
    entry.SetNumber(3, 0.0f);
    entry.SetString(4, FigureEffect(SAO_EFFECT_COMBO).c_str());
    entry.SetTable(5, Vector3(1, 1, 1));
    return true;
  });
}

void EditorUtils::PlaceTree(const D3DXVECTOR3& point, const nScript::Table& templ, House* target) {
  PlaceInHouse(point, templ, target, "Trees", &House::CreateTree, [this](const D3DXVECTOR3& at, nScript::Table& entry) {
    if (!IsChosen(TREE_COMBO)) return false;
    entry = NewTable();
    entry.SetString(1, Text(TREE_COMBO).c_str());
    entry.SetTable(2, Vector3(at.x, 0.0f, at.z));
    entry.SetNumber(3, 0.0f);
    return true;
  });
}

void EditorUtils::PlaceSkm(const D3DXVECTOR3& point, const nScript::Table& templ, House* target) {
  PlaceInHouse(point, templ, target, "Skms", &House::CreateTownAnim, [](const D3DXVECTOR3& at, nScript::Table& entry) {
    const iEditorDialog* dialog = GetEditorDialog();
    if (dialog == nullptr) return false;
    nScript::Table anims = NewTable();
    int count = 0;
    for (const std::string& item : dialog->GetItems(SKM_ANIM_LIST)) {
      std::string object, animation;
      float weight = 0.0f;
      if (!SplitAnimItem(item, object, animation, weight)) continue;
      nScript::Table anim = NewTable();
      anim.SetString(1, object.c_str());
      anim.SetString(2, animation.c_str());
      anim.SetNumber(3, weight);
      anims.SetTable(++count, anim);
    }
    // An empty effect name would load no effect file and stop the game.
    if (count == 0 || WithoutExtension(Text(SKM_EFFECT_COMBO)).empty()) return false;
    entry = NewTable();
    entry.SetString("Effect", WithoutExtension(Text(SKM_EFFECT_COMBO)).c_str());
    entry.SetTable("Pos", Vector3(at.x, 0.0f, at.z));
    entry.SetNumber("Rot", 0.0f);
    entry.SetTable("Anim", anims);
    return true;
  });
}

void EditorUtils::PlacePsp(const D3DXVECTOR3& point, const nScript::Table& templ, House* target) {
  PlaceInHouse(point, templ, target, "Psps", &House::CreateParticles,
               [this](const D3DXVECTOR3& at, nScript::Table& entry) {
                 if (!IsChosen(PSP_COMBO)) return false;
                 entry = NewTable();
                 entry.SetString(1, Text(PSP_COMBO).c_str());
                 entry.SetTable(2, Vector3(at.x, 0.0f, at.z));
                 entry.SetNumber(3, Number(PSP_NUMBER_EDIT));
                 return true;
               });
}

void EditorUtils::PlaceArmy(const D3DXVECTOR3& point) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || !IsChosen(ARMY_COMBO)) return;
  const std::string name = Text(ARMY_COMBO);
  // The scripts' side first: without WorldArmy.new nothing is written.
  const int top = lua_gettop(L);
  nScript::CLuaGate::GetGlobal(L, "WorldArmy");
  if (lua_istable(L, -1)) nScript::CLuaGate::GetField(L, -1, "new");
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    Log("WorldArmy.new is not a function: no army is placed");
    return;
  }
  nScript::Table positions;
  if (!GlobalTable("ArmyPos", true, positions)) {
    lua_settop(L, top);
    Log("the global ArmyPos is not a table: no army is placed");
    return;
  }
  nScript::Table entry = NewTable();
  entry.SetNumber("x", point.x);
  entry.SetNumber("z", point.z);
  entry.SetNumber("radius", Number(ARMY_RADIUS_EDIT));
  positions.SetTable(name, entry);
  lua_pushstring(L, name.c_str());
  const nScript::CScriptCall scriptCall;
  if (nScript::CLuaGate::PCall(L, 1, 1, 0) != 0) {
    Log(std::string("WorldArmy.new failed: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?"));
    lua_settop(L, top);
    return;
  }
  EditorArmy* marker = nullptr;
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "editorArmy");
    marker = dynamic_cast<EditorArmy*>(CLuaClassBase::LiveObject(CLuaClassBase::ToObject(L, -1)));
  }
  lua_settop(L, top);
  if (marker == nullptr) {
    Log("WorldArmy.new gave no editorArmy marker for " + name);
    return;
  }
  Select(marker);
}

void EditorUtils::PlaceByMode(int mode, const D3DXVECTOR3& point) {
  const nScript::Table none;
  switch (mode) {
    case EAM_TOWN: PlaceTown(point, none); break;
    case EAM_HOUSE: PlaceHouse(point, none); break;
    case EAM_OBJECT: PlaceObject(point, none); break;
    case EAM_NPC: PlaceNpc(point, none); break;
    case EAM_SAO: PlaceSao(point, none); break;
    case EAM_TREE: PlaceTree(point, none); break;
    case EAM_SKM: PlaceSkm(point, none); break;
    case EAM_PSP: PlacePsp(point, none); break;
    case EAM_ARMY: PlaceArmy(point); break;
    default: break;
  }
}

void EditorUtils::CloneSelected(House* target) {
  auto* object = SelectedObject();
  if (m_pSelected == nullptr || object == nullptr) return;
  m_pSelected->Deselect(true);
  HideDependentGroups();
  const nScript::Table templ = object->m_EditorTable;
  if (templ.IsEmpty()) return;
  const D3DXVECTOR3 origin(0, 0, 0);
  switch (m_pSelected->GetType()) {
    case DrawableBBox::EOT_OBJECT: PlaceObject(origin, templ, target); break;
    case DrawableBBox::EOT_HOUSE: PlaceHouse(origin, templ, target); break;
    case DrawableBBox::EOT_TOWN: PlaceTown(origin, templ, target); break;
    case DrawableBBox::EOT_NPC: PlaceNpc(origin, templ, target); break;
    case DrawableBBox::EOT_SAO: PlaceSao(origin, templ, target); break;
    case DrawableBBox::EOT_TREE: PlaceTree(origin, templ, target); break;
    case DrawableBBox::EOT_SKM: PlaceSkm(origin, templ, target); break;
    case DrawableBBox::EOT_PARTICLES: PlacePsp(origin, templ, target); break;
    default: break;
  }
}

void EditorUtils::ForgetHierarchy(CRenderObject3D* object) {
  for (CRenderObject3D* child : object->GetChildren()) ForgetHierarchy(child);
  ForgetObject(object);
}

void EditorUtils::DeleteSelected() {
  DrawableBBox* box = m_pSelected;
  if (box == nullptr) return;
  box->Deselect(true);
  HideDependentGroups();
  m_Boxes.remove(box);
  CRenderObject3D* object = box->GetOwner();
  const int type = box->GetType();
  m_pSelected = nullptr;
  if (object == nullptr) return;
  if (type == DrawableBBox::EOT_ARMY) {
    auto* marker = dynamic_cast<EditorArmy*>(object);
    if (marker == nullptr) return;
    // The scripts delete the marker; nothing of the editor may point at it from now on.
    ForgetHierarchy(marker);
    const nScript::Table table = marker->m_Table;
    lua_State* L = nScript::g_pLuaState;
    nScript::Table positions;
    if (!table.IsEmpty() && GlobalTable("ArmyPos", false, positions)) {
      table.PushValue();
      nScript::CLuaGate::GetField(L, -1, "Name");
      if (lua_isstring(L, -1)) positions.SetNil(lua_tostring(L, -1));
      lua_pop(L, 2);
    }
    if (!table.IsEmpty()) {
      const int top = lua_gettop(L);
      table.PushValue();
      nScript::CLuaGate::GetField(L, -1, "delete");
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, -2);
        const nScript::CScriptCall scriptCall;
        if (nScript::CLuaGate::PCall(L, 1, 0, 0) != 0)
          Log(std::string("the army's delete failed: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?"));
      } else {
        Log("the army's table has no delete function");
      }
      lua_settop(L, top);
    }
    return;
  }
  ForgetHierarchy(object);
  if (type == DrawableBBox::EOT_TOWN) {
    auto* town = dynamic_cast<Town*>(object);
    if (m_DeleteTown) {
      m_DeleteTown(town);
    } else if (CWorldLevel* level = CWorldLevel::GetCurrent()) {
      level->DeleteTown(town);
    }
    return;
  }
  if (CRenderObject3D* parent = object->GetParent()) parent->RemoveChild(object);
  delete object;
}
