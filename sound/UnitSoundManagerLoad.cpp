// Reading the unit sound manager's descriptions: the animation sounds and the blow sounds.
#include <utility>
#include <vector>

#include "core/AnsiLower.h"
#include "script/Table.h"
#include "script/VM.h"
#include "sound/SoundFiles.h"
#include "sound/UnitSoundManager.h"

namespace NSound {

namespace {

// Runs the script (+ ".lua") and gives its global table of that name.
nScript::Table RunDescription(const std::string& scriptName, const char* global) {
  lua_State* L = nScript::g_pLuaState;
  const int top = lua_gettop(L);
  nScript::VM::Instance()->DoFile(scriptName.c_str());
  lua_settop(L, top);
  return nScript::Table(global);
}

// The string elements 1 .. n of the array at key.
std::vector<std::string> ReadNames(const nScript::Table& table, const char* key) {
  const nScript::Table list = table.GetTable(key);
  std::vector<std::string> names;
  const int count = list.GetSize();
  for (int i = 1; i <= count; ++i) names.push_back(list.GetString(i));
  return names;
}

// Every (key, table) pair of a table, keys as text (numbers converted on a copy, so that
// the walk is not disturbed; other keys are skipped).
std::vector<std::pair<std::string, nScript::Table>> Pairs(const nScript::Table& table) {
  std::vector<std::pair<std::string, nScript::Table>> pairs;
  lua_State* L = nScript::g_pLuaState;
  for (nScript::Table::iterator it(table.begin()); it != table.end(); ++it) {
    const int type = lua_type(L, -2);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) continue;
    lua_pushvalue(L, -2);
    std::string key = lua_tostring(L, -1);
    lua_pop(L, 1);
    pairs.emplace_back(std::move(key), *it);
  }
  return pairs;
}

}  // namespace

void UnitSoundManager::ReadAnimationSounds(const std::string& scriptName) {
  auto animations = std::make_unique<AnimationMap>();
  const nScript::Table all = RunDescription(scriptName, "AnimationSounds");
  for (auto& [name, description] : Pairs(all)) {
    SoundSet set;
    set.nearDistance = description.GetNumber("NearDistance");
    set.farDistance = description.GetNumber("FarDistance");
    const nScript::Table combination = description.GetTable("SoundCombination");
    const int count = combination.GetSize();
    for (int i = 1; i <= count; ++i) {
      const nScript::Table element = combination.GetTable(i);
      ST_COMBINATION_SOUND entry;
      entry.startOffset = element.GetNumber("PlayStartOffset");
      for (std::string& file : ReadNames(element, "RandomSounds")) {
        // Read into memory now, so that the many short-lived sounds made from it later
        // need no file access.
        SoundFiles::GetImage(file);
        if (file.find("Water_step") != std::string::npos) entry.hasWaterStep = true;
        entry.files.push_back(std::move(file));
      }
      set.entries.push_back(std::move(entry));
    }
    std::string key = name;
    AnsiLowerInPlace(key);
    animations->insert_or_assign(key, std::move(set));
  }
  m_pAnimationSounds = std::move(animations);
}

void UnitSoundManager::ReadInteractionMap(const std::string& scriptName) {
  auto interactions = std::make_unique<InteractionMap>();
  const nScript::Table all = RunDescription(scriptName, "UnitsInteractionSoundsMap");
  for (auto& [attack, defences] : Pairs(all)) {
    for (auto& [defence, description] : Pairs(defences)) {
      ST_INTERACTION blow;
      blow.nearDistance = description.GetNumber("NearDistance");
      blow.farDistance = description.GetNumber("FarDistance");
      blow.files = ReadNames(description, "Sounds");
      (*interactions)[attack].insert_or_assign(defence, std::move(blow));
    }
  }
  m_pInteractionSounds = std::move(interactions);
}

}  // namespace NSound
