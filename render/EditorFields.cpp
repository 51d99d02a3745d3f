#include "render/EditorFields.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/FileSystemDisk.h"

#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/RenderObject3D.h"
#include "script/Table.h"
#include "script/VM.h"

iEditorDialog* CEditorFields::ForSelected(const DrawableBBox* box) {
  if (box == nullptr || !box->IsSelected()) return nullptr;
  return GetEditorDialog();
}

std::string CEditorFields::Format(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void CEditorFields::SetNumber(iEditorDialog& dialog, int id, float value) { dialog.SetText(id, Format(value)); }

void CEditorFields::SetVector(iEditorDialog& dialog, int firstId, const D3DXVECTOR3& value) {
  SetNumber(dialog, firstId, value.x);
  SetNumber(dialog, firstId + 1, value.y);
  SetNumber(dialog, firstId + 2, value.z);
}

void CEditorFields::Choose(iEditorDialog& dialog, int id, const std::string& text) {
  dialog.SelectByText(id, text);
  dialog.OnGUIEvent(0, id);
}

void CEditorFields::ShowOwners(iEditorDialog& dialog, CRenderObject3D& object) {
  CRenderObject3D* house = object.GetParent();
  if (house == nullptr) return;
  dialog.SelectByText(HOUSE_COMBO, house->GetName());
  if (CRenderObject3D* town = house->GetParent()) dialog.SelectByText(TOWN_COMBO, town->GetName());
}

std::string CEditorFields::FolderOf(const std::string& file) {
  // A file on disk by its full path lies in no folder of the resources.
  if (file.empty() || file.front() == '/') return std::string();
  // The folder where the index of the resource folder found the file, as the window's model
  // groups are named; the archives keep no folders.
  const fs::FileSystemDisk* disk = fs::FileSystemDisk::Instance();
  std::string folder = disk != nullptr ? disk->GetDirName(file) : std::string();
  // The resource folder itself is named by its full path: a file there lies in no folder.
  if (!folder.empty() && folder.front() == '/') return std::string();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

void CEditorFields::ChooseOrAdd(iEditorDialog& dialog, int id, const std::string& text) {
  const std::vector<std::string> items = dialog.GetItems(id);
  if (std::find(items.begin(), items.end(), text) == items.end()) dialog.AddItem(id, text, nullptr);
  dialog.SelectByText(id, text);
}

namespace {

// The value on the stack top as text, popped.
std::string PopText(lua_State* L) {
  std::string text;
  const int type = lua_type(L, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    std::size_t length = 0;
    // lua_tolstring turns a number on the stack into a string: the value is popped after.
    const char* value = lua_tolstring(L, -1, &length);
    if (value != nullptr) text.assign(value, length);
  }
  lua_pop(L, 1);
  return text;
}

}  // namespace

std::string CEditorFields::Text(const nScript::Table& table, int index) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || table.IsEmpty()) return std::string();
  table.PushValue();
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return std::string();
  }
  lua_rawgeti(L, -1, index);
  std::string text = PopText(L);
  lua_pop(L, 1);
  return text;
}

std::string CEditorFields::Text(const nScript::Table& table, const char* key) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || table.IsEmpty()) return std::string();
  table.PushValue();
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return std::string();
  }
  // Raw: a metatable of the script's cannot run (and fail) here.
  lua_pushstring(L, key);
  lua_rawget(L, -2);
  std::string text = PopText(L);
  lua_pop(L, 1);
  return text;
}

float CEditorFields::Number(const nScript::Table& table, int index) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || table.IsEmpty()) return 0.0f;
  table.PushValue();
  float value = 0.0f;
  if (lua_type(L, -1) == LUA_TTABLE) {
    lua_rawgeti(L, -1, index);
    if (lua_type(L, -1) == LUA_TNUMBER) value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return value;
}
