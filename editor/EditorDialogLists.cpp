// The editor window's lists: model files, effects and particle files from the file
// system; templates, armies and ranges from Lua; tree kinds from the world configuration.
// Every list read from Lua takes only what has the expected type: other entries are
// skipped.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "core/ErrorLog.h"
#include "core/FileSystemArchive.h"
#include "core/FileSystemDisk.h"
#include "editor/EditorDialog.h"
#include "gui/DXUTWideText.h"
#include "render/EditorControlIds.h"
#include "script/ReadCfg.h"
#include "script/VM.h"

namespace {

lua_State* LuaState() {
  nScript::VM* vm = nScript::VM::Instance();
  return vm != nullptr ? vm->GetState() : nullptr;
}

// Restores the Lua stack's height when it goes.
class StackKeeper {
 public:
  explicit StackKeeper(lua_State* L) : m_L(L), m_nTop(lua_gettop(L)) {}
  ~StackKeeper() { lua_settop(m_L, m_nTop); }
  StackKeeper(const StackKeeper&) = delete;
  StackKeeper& operator=(const StackKeeper&) = delete;

 private:
  lua_State* m_L;
  int m_nTop;
};

// Pushes t[key] (raw) of the table at the top, or pushes nothing and returns false when
// the value is not a table.
bool PushSubTable(lua_State* L, const std::string& key) {
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  if (lua_type(L, -1) == LUA_TTABLE) return true;
  lua_pop(L, 1);
  return false;
}

bool PushGlobalTable(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_type(L, -1) == LUA_TTABLE) return true;
  lua_pop(L, 1);
  return false;
}

// The string keys of the table at the top, sorted (other keys are skipped).
std::vector<std::string> SortedStringKeys(lua_State* L) {
  std::vector<std::string> keys;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::size_t length = 0;
      const char* key = lua_tolstring(L, -2, &length);
      keys.emplace_back(key, length);
    }
    lua_pop(L, 1);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The folder name without its trailing '/'.
std::string FolderName(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

void EditorDialog::FillFromGlobalKeys(int id, const std::string& prompt, const char* global) {
  std::vector<std::string> items;
  if (!prompt.empty()) items.push_back(prompt);
  if (lua_State* L = LuaState()) {
    StackKeeper keep(L);
    if (PushGlobalTable(L, global)) {
      for (std::string& key : SortedStringKeys(L)) items.push_back(std::move(key));
    }
  }
  FillComboBox(id, items);
}

std::vector<std::string> EditorDialog::AnimationNames(const std::string& model) const {
  lua_State* L = LuaState();
  if (L == nullptr) return {};
  StackKeeper keep(L);
  if (!PushGlobalTable(L, "Unit") || !PushSubTable(L, model) || !PushSubTable(L, "Animation")) return {};
  return SortedStringKeys(L);
}

std::vector<std::string> EditorDialog::TreeKinds() const {
  // The configuration belongs to the world level; the window does not make one.
  const CReadCfg* config = CSingleton<CReadCfg>::m_instance;
  std::vector<std::string> kinds;
  if (config == nullptr) return kinds;
  for (const auto& [set, trees] : config->m_TreesProperties.m_Sets) {
    for (const ST_CFG_TREE_TYPE& tree : trees) kinds.push_back(tree.m_sName);
  }
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  return kinds;
}

void EditorDialog::FillObjectLists() {
  const fs::FileSystemDisk* disk = fs::FileSystemDisk::Instance();

  // The model files by folder (folders directly under "Objects/").
  m_ObjectFiles.clear();
  if (disk != nullptr) {
    for (auto& [folder, names] : disk->ListObjects(".gdl")) m_ObjectFiles[FolderName(folder)] = std::move(names);
  }
  std::vector<std::string> groups;
  for (const auto& [folder, names] : m_ObjectFiles) groups.push_back(folder);
  std::sort(groups.begin(), groups.end());
  groups.insert(groups.begin(), {Prompt(EP_GROUP), "NPC", "SAO", "TREES", "SKMS", "PSPS"});
  FillComboBox(EC_GROUP_COMBO, groups);

  m_Effects = disk != nullptr ? disk->ListFiles(".ef", "3D/") : std::vector<std::string>();
  for (int id : {EC_OBJECT_EFFECT_COMBO, EC_GIZMO_EFFECT_COMBO, EC_NPC_EFFECT_COMBO, EC_SAO_EFFECT_COMBO,
                 EC_SKM_EFFECT_COMBO})
    FillComboBox(id, m_Effects);
  FillComboBox(EC_PSP_COMBO, disk != nullptr ? disk->ListFiles(".psp", "Psp/") : std::vector<std::string>());

  // The army list is filled before the continent's scripts run, so that the army markers
  // they make find their names in it, and again after them with the armies they added;
  // items keep the markers they were given.
  FillArmyList();
  RunContinentScripts();
  FillArmyList();

  ShowPanel(5, false);
}

void EditorDialog::FillArmyList() {
  CDXUTComboBox* armies = Combo(EC_ARMY_COMBO);
  std::vector<std::pair<std::string, void*>> kept;
  for (unsigned i = 0; i < armies->GetNumItems(); ++i) {
    const DXUTComboBoxItem* item = armies->GetItem(i);
    if (item->m_pData != nullptr) kept.emplace_back(WideToAnsi(item->m_strText), item->m_pData);
  }
  FillFromGlobalKeys(EC_ARMY_COMBO, std::string(), "Army");
  for (const auto& [name, data] : kept) {
    const int index = armies->FindItem(name);
    if (index >= 0) armies->GetItem(static_cast<unsigned>(index))->m_pData = data;
  }
}

void EditorDialog::RunContinentScripts() {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  double number = 0.0;
  {
    StackKeeper keep(L);
    bool isNumber = false;
    if (PushGlobalTable(L, "WorldLevel")) {
      lua_pushstring(L, "curContinent");
      lua_rawget(L, -2);
      isNumber = lua_type(L, -1) == LUA_TNUMBER;
      if (isNumber) number = lua_tonumber(L, -1);
    }
    if (!isNumber || !std::isfinite(number) || number <= INT_MIN || number >= INT_MAX) {
      WriteErrorLog("EditorDialog: WorldLevel.curContinent is not a usable number; no continent scripts run\n");
      return;
    }
  }
  const std::string prefix = "Continent" + std::to_string(static_cast<int>(number));
  const fs::FileSystemArchive* scripts = fs::FileSystemArchive::Instance();
  for (const char* part : {"Armies", "Npcs", "Saos"}) {
    const std::string name = prefix + part;
    // Only scripts that exist run (looked up where the script machine reads them): a
    // continent without one simply has none of those.
    std::string lookup = name + ".lua";
    if (scripts == nullptr || scripts->Find(lookup).m_nSize == 0) {
      WriteErrorLog("EditorDialog: no script " + name + ".lua\n");
      continue;
    }
    nScript::VM::Instance()->DoFile(name.c_str());
  }
}

void EditorDialog::FillGizmoRanges() {
  SetChecked(EC_GIZMO_REFLECT_CHECK, false);
  std::vector<std::pair<double, std::string>> ranges;
  if (lua_State* L = LuaState()) {
    StackKeeper keep(L);
    if (PushGlobalTable(L, "GizmoRanges")) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        // Names with numbers only; a NaN would leave the order undefined.
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TNUMBER && !std::isnan(lua_tonumber(L, -1))) {
          std::size_t length = 0;
          const char* name = lua_tolstring(L, -2, &length);
          ranges.emplace_back(lua_tonumber(L, -1), std::string(name, length));
        }
        lua_pop(L, 1);
      }
    }
  }
  std::sort(ranges.begin(), ranges.end());
  for (const auto& [value, name] : ranges) {
    AddItem(EC_GIZMO_RANGE_COMBO, name, nullptr);
    AddItem(EC_OBJECT_RANGE_COMBO, name, nullptr);
  }
}
