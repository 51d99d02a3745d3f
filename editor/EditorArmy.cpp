#include "editor/EditorArmy.h"

#include <cmath>
#include <lua.hpp>

#include "core/GameException.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "render/UpdateRenderList.h"
#include "script/ConsoleOutput.h"
#include "script/LuaClass.h"
#include "script/LuaGate.h"
#include "script/TableGet.h"
#include "world/iTrigger.h"
#include "script/ScriptLimits.h"

namespace {

constexpr int ARMY_PANEL = 12;
constexpr int ARMY_COMBO = EC_ARMY_COMBO;
constexpr int EDIT_X = EC_ARMY_X;
constexpr int EDIT_Z = EC_ARMY_Z;
constexpr int EDIT_RADIUS = EC_ARMY_RADIUS;

// table.armyPos[key] as a finite number (0 otherwise).
float ArmyPos(const nScript::Table& table, const char* key) {
  lua_State* L = nScript::g_pLuaState;
  table.PushValue();
  float value = 0.0f;
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "armyPos");
    if (lua_istable(L, -1)) {
      nScript::CLuaGate::GetField(L, -1, key);
      if (lua_type(L, -1) == LUA_TNUMBER) {
        const double number = lua_tonumber(L, -1);
        if (std::isfinite(number) && std::fabs(number) < 3.0e38) value = static_cast<float>(number);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return value;
}

}  // namespace

const ST_LUA_METHOD<EditorArmy>* EditorArmy::LuaMethods() {
  static const ST_LUA_METHOD<EditorArmy> methods[] = {{nullptr, nullptr}};
  return methods;
}

EditorArmy::EditorArmy(nScript::TableGet& args) : ScriptableRenderObject3D("", nullptr, nullptr) {
  const int index = args.m_nCount >= 1 ? args.ReadIndex(1) : 0;
  if (index == 0 || !lua_istable(nScript::g_pLuaState, index)) throw CGameException("EditorArmy:new ждёт таблицу армии", "EditorArmy", 0);
  Construct(args.GetTable(1));
}

EditorArmy::EditorArmy(const nScript::Table& table) : ScriptableRenderObject3D("", nullptr, nullptr) {
  Construct(table);
}

void EditorArmy::Construct(const nScript::Table& table) {
  m_Table = table;
  const D3DXVECTOR3 corners[8] = {
      {-HALF_WIDTH, 0, -HALF_WIDTH},     {-HALF_WIDTH, 0, HALF_WIDTH},     {HALF_WIDTH, 0, -HALF_WIDTH},
      {HALF_WIDTH, 0, HALF_WIDTH},       {-HALF_WIDTH, HEIGHT, -HALF_WIDTH}, {-HALF_WIDTH, HEIGHT, HALF_WIDTH},
      {HALF_WIDTH, HEIGHT, -HALF_WIDTH}, {HALF_WIDTH, HEIGHT, HALF_WIDTH}};
  m_pBox = new DrawableBBox(this, corners, DrawableBBox::EOT_ARMY);
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(ArmyPos(m_Table, "x"), 0.0f, ArmyPos(m_Table, "z"));
  m_bPositionDirty = true;
  if (UpdateRenderList* list = iTrigger::GetCurrentList()) list->AddObjectNotOwned(this);
  if (iEditorDialog* dialog = GetEditorDialog())
    dialog->SetItemData(ARMY_COMBO, GetArmyName(), static_cast<CRenderObject3D*>(this));
}

EditorArmy::~EditorArmy() noexcept(false) {
  if (iEditorDialog* dialog = GetEditorDialog()) dialog->ForgetData(static_cast<CRenderObject3D*>(this));
  if (m_pCollector != nullptr) m_pCollector->DetachObject(this);
  m_pBox = nullptr;
}

std::string EditorArmy::GetArmyName() const {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || m_Table.IsEmpty()) return {};
  m_Table.PushValue();
  std::string name;
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "Name");
    if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return name;
}

void EditorArmy::Update(float elapsedMs) {
  ScriptableRenderObject3D::Update(elapsedMs);
  if (m_pBox) m_pBox->Update(elapsedMs);
}

void EditorArmy::Render() {
  if (s_pMatrixStack == nullptr) return;
  PushTransform(true);
  if (m_pBox) m_pBox->RenderForOwner();
  PopTransform();
}

void EditorArmy::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  dialog->ShowPanel(ARMY_PANEL, true);
  ShowValues(*dialog);
  dialog->SelectByText(ARMY_COMBO, GetArmyName());
}

void EditorArmy::EditorDeselect() {}

void EditorArmy::ShowValues(iEditorDialog& dialog) const {
  CEditorFields::SetNumber(dialog, EDIT_X, m_vPosition.x);
  CEditorFields::SetNumber(dialog, EDIT_Z, m_vPosition.z);
  CEditorFields::SetNumber(dialog, EDIT_RADIUS, ArmyPos(m_Table, "radius"));
}

// The table's function as a method: table:name(values...). A missing function or a
// script error leaves a console line.
void EditorArmy::CallScript(const char* name, std::initializer_list<float> values) const {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || m_Table.IsEmpty()) return;
  const int top = lua_gettop(L);
  m_Table.PushValue();
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, name);
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, -2);
      for (float value : values) lua_pushnumber(L, value);
      const nScript::CScriptCall scriptCall;
      if (nScript::CLuaGate::PCall(L, static_cast<int>(values.size()) + 1, 0, 0) != 0)
        g_pfnConsoleOutput((std::string("EditorArmy:") + name + ": " +
                            (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?") + "\n")
                               .c_str());
    }
  }
  lua_settop(L, top);
}

void EditorArmy::ApplyPosition() {
  ScriptableRenderObject3D::ApplyPosition();
  CallScript("SetPos", {m_vPosition.x, m_vPosition.z});
}

void EditorArmy::ComposeWorld() {
  ScriptableRenderObject3D::ComposeWorld();
  if (m_pBox) m_pBox->TransformCorners();
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog != nullptr && m_pBox && m_pBox->IsSelected()) ShowValues(*dialog);
}

void EditorArmy::Push() { CLuaClass<EditorArmy>::Push(this); }

void EditorArmy::SetRadius(float radius) {
  if (!std::isfinite(radius)) return;
  CallScript("SetRadius", {radius});
}

void RegisterEditorArmyClass() { CLuaClass<EditorArmy>::Register("EditorArmy"); }
