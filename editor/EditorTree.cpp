#include "editor/EditorTree.h"

#include <cmath>
#include <lua.hpp>

#include "core/FileSystem.h"
#include "core/GameException.h"
#include "render/DrawableBBox.h"
#include "render/EditorControlIds.h"
#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "script/ConsoleOutput.h"
#include "script/VM.h"
#include "terrain/Tree.h"

namespace {

constexpr int GROUP_COMBO = EC_GROUP_COMBO;
constexpr int TREE_COMBO = EC_TREE_COMBO;
constexpr int HOUSE_COMBO = EC_HOUSE_COMBO;
constexpr int TOWN_COMBO = EC_TOWN_COMBO;
constexpr int EDIT_X = EC_TREE_POSITION_X;
constexpr int EDIT_HEIGHT = EC_TREE_POSITION_HEIGHT;
constexpr int EDIT_Z = EC_TREE_POSITION_Z;
constexpr int EDIT_YAW = EC_TREE_TURN;
// A tree without a model is shown by a box of this half width and height.
constexpr float NO_TREE_HALF_WIDTH = 5.0f;
constexpr float NO_TREE_HEIGHT = 10.0f;

// entry[index] as a finite number, or the fallback.
float Number(const nScript::Table& table, int index, float fallback) {
  lua_State* L = nScript::g_pLuaState;
  table.PushValue();
  float value = fallback;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, index);
    if (lua_type(L, -1) == LUA_TNUMBER) {
      const double number = lua_tonumber(L, -1);
      if (std::isfinite(number) && std::fabs(number) < 3.0e38) value = static_cast<float>(number);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return value;
}

}  // namespace

EditorTree::EditorTree(const nScript::Table& entry) : ScriptableRenderObject3D("", nullptr, nullptr) {
  lua_State* L = nScript::g_pLuaState;
  entry.PushValue();
  const bool isTable = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!isTable) throw CGameException("EditorTree: запись дерева - не таблица", "EditorTree", 0);
  m_EditorTable = entry;
  entry.PushValue();
  lua_rawgeti(L, -1, 1);
  const std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : std::string();
  lua_rawgeti(L, -2, 2);
  const bool hasPosition = lua_istable(L, -1);
  if (hasPosition) m_PositionTable = nScript::Table(-1);
  lua_pop(L, 3);
  SetTreeName(name);
  m_vPreviousPosition = m_vPosition;
  if (hasPosition)
    m_vPosition = D3DXVECTOR3(Number(m_PositionTable, 1, 0.0f), Number(m_PositionTable, 2, 0.0f),
                              Number(m_PositionTable, 3, 0.0f));
  m_bPositionDirty = true;
  m_vRotation.y = Number(m_EditorTable, 3, 0.0f);
  m_bRotationDirty = true;
  MakeBox();
}

EditorTree::~EditorTree() noexcept(false) {
  m_pBox = nullptr;
  m_pTree = nullptr;
}

void EditorTree::SetTreeName(const std::string& name) {
  if (IsBound(m_EditorTable)) m_EditorTable.SetString(1, name.c_str());
  CRefPtr<CTree> tree;
  // A model file that is not there would end the game: the tree and its stump are looked
  // up first, and a name without them gives no tree.
  CFileSystem* files = CSingleton<CFileSystem>::m_instance;
  const bool known = !name.empty() && files != nullptr && files->Exists(name + ".gdl") &&
                     files->Exists(name + "Stump.gdl");
  if (!known) {
    if (!name.empty()) g_pfnConsoleOutput(("EditorTree: no tree model \"" + name + "\"\n").c_str());
  } else try {
    tree = new CTree(name, TREE_EFFECT);
  } catch (const std::exception& error) {
    g_pfnConsoleOutput(("EditorTree: no tree \"" + name + "\": " + error.what() + "\n").c_str());
    // The entry keeps its name; the object shows only its box.
    tree = nullptr;
  }
  m_pTree = tree;
  if (m_pBox) MakeBox();
}

void EditorTree::MakeBox() {
  D3DXVECTOR3 corners[8];
  const D3DXVECTOR3* model = m_pTree ? m_pTree->GetBoxCorners() : nullptr;
  if (model != nullptr) {
    for (int i = 0; i < 8; ++i) corners[i] = model[i];
  } else {
    for (int i = 0; i < 8; ++i)
      corners[i] = D3DXVECTOR3((i & 2) != 0 ? NO_TREE_HALF_WIDTH : -NO_TREE_HALF_WIDTH,
                               (i & 4) != 0 ? NO_TREE_HEIGHT : 0.0f,
                               (i & 1) != 0 ? NO_TREE_HALF_WIDTH : -NO_TREE_HALF_WIDTH);
  }
  const bool selected = m_pBox && m_pBox->IsSelected();
  m_pBox = new DrawableBBox(this, corners, DrawableBBox::EOT_TREE);
  if (selected) m_pBox->Select(false);
}

void EditorTree::Update(float elapsedMs) {
  ScriptableRenderObject3D::Update(elapsedMs);
  if (m_pBox) m_pBox->Update(elapsedMs);
  if (m_pTree) m_pTree->Update(elapsedMs);
}

void EditorTree::Render() { throw CGameException("Не должно сюда дойти выполнение", "EditorTree", 0); }

void EditorTree::RenderHierarchy(bool onGround, int /*pass*/) {
  PushTransform(onGround);
  if (m_pBox) {
    m_pBox->RenderForOwner();
    if (m_pTree && m_pBox->DistanceSqToCameraXZ() < DRAW_DISTANCE_SQ && m_pBox->IsInFrustum()) {
      m_pTree->DrawTrunk(m_pCurrentMatrix);
      m_pTree->DrawFoliage(m_pCurrentMatrix);
    }
  }
  PopTransform();
}

void EditorTree::EditorSelect() {
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr) return;
  CRenderObject3D* house = GetParent();
  if (house != nullptr) house->EditorSelect();
  ShowValues(*dialog);
  dialog->SelectByText(GROUP_COMBO, "TREES");
  dialog->OnGUIEvent(0, GROUP_COMBO);
  lua_State* L = nScript::g_pLuaState;
  std::string name;
  if (L != nullptr && IsBound(m_EditorTable)) {
    m_EditorTable.PushValue();
    lua_rawgeti(L, -1, 1);
    if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
    lua_pop(L, 2);
  }
  dialog->SelectByText(TREE_COMBO, name);
  if (house != nullptr) {
    dialog->SelectByText(HOUSE_COMBO, house->GetName());
    if (CRenderObject3D* town = house->GetParent()) dialog->SelectByText(TOWN_COMBO, town->GetName());
  }
}

void EditorTree::EditorDeselect() {}

void EditorTree::ShowValues(iEditorDialog& dialog) const {
  CEditorFields::SetNumber(dialog, EDIT_X, m_vPosition.x);
  CEditorFields::SetNumber(dialog, EDIT_HEIGHT, m_vPosition.y);
  CEditorFields::SetNumber(dialog, EDIT_Z, m_vPosition.z);
  CEditorFields::SetNumber(dialog, EDIT_YAW, m_vRotation.y);
}

void EditorTree::ApplyRotation() {
  ScriptableRenderObject3D::ApplyRotation();
  if (IsBound(m_EditorTable)) m_EditorTable.SetNumber(3, m_vRotation.y);
}

void EditorTree::ComposeWorld() {
  ScriptableRenderObject3D::ComposeWorld();
  if (m_pBox) m_pBox->TransformCorners();
  iEditorDialog* dialog = GetEditorDialog();
  if (dialog != nullptr && m_pBox && m_pBox->IsSelected()) ShowValues(*dialog);
}
