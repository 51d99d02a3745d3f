#include "tactic/SpellsManager.h"

#include <initializer_list>
#include <utility>

#include "core/GameException.h"
#include "script/LuaGate.h"
#include "script/RestoreStack.h"
#include "script/VM.h"
#include "tactic/LuaSpell.h"
#include "tactic/Regeneration.h"
#include "tactic/Target.h"

namespace nSpell {

namespace {

template <class T>
iSpell* Make(const nScript::Table& spellTable, const std::string& name) {
  return new T(spellTable, name);
}

// The length of a spell id: "sp", the school letter and two digits.
constexpr std::size_t ID_LENGTH = 5;
// Room for ".lua" within the 128 bytes of an archive entry's name.
constexpr std::size_t MAX_NAME_LENGTH = 120;

// A spell name is a script name and a Lua key: letters, digits and '_' only, so that a
// name handed over by a script cannot reach a file outside the scripts.
bool IsSpellName(const std::string& name) {
  if (name.empty() || name.size() > MAX_NAME_LENGTH) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

SpellsManager::SpellsManager() {
  const SpellsManager::Factory lua = &Make<LuaSpell>;
  const SpellsManager::Factory regeneration = &Make<Regeneration>;
  const SpellsManager::Factory target = &Make<Target>;
  const std::pair<const char*, Factory> table[] = {
      {"spF01", lua},          {"spF04", lua},          {"spF05", regeneration}, {"spF08", lua},
      {"spF09", lua},          {"spF10", lua},          {"spA01", regeneration}, {"spA02", regeneration},
      {"spA03", target},       {"spA04", regeneration}, {"spA06", regeneration}, {"spA08", lua},
      {"spA09", lua},          {"spA10", lua},          {"spW01", lua},          {"spW03", regeneration},
      {"spW04", regeneration}, {"spW05", regeneration}, {"spW06", regeneration}, {"spW07", regeneration},
      {"spW08", regeneration}, {"spW09", regeneration}, {"spW10", lua},          {"spE01", regeneration},
      {"spE04", regeneration},
  };
  for (const auto& [id, factory] : table) m_Factories.emplace(id, factory);
}

SpellsManager::~SpellsManager() noexcept(false) = default;

SpellsManager::Factory SpellsManager::FindFactory(const std::string& id) const {
  const auto it = m_Factories.find(id);
  return it != m_Factories.end() ? it->second : nullptr;
}

iSpell* SpellsManager::CreateSpell(const std::string& name) {
  if (!IsSpellName(name)) THROW_GAME_EXCEPTION("Недопустимое имя заклинания: \"" + name + "\"");
  const nScript::Table spellTable = GetSpellTable();
  const Factory factory = name.size() >= ID_LENGTH ? FindFactory(name.substr(0, ID_LENGTH)) : nullptr;
  iSpell* spell = factory != nullptr ? factory(spellTable, name) : new LuaSpell(spellTable, name);
  if (spell == nullptr) THROW_GAME_EXCEPTION("Заклинание " + name + " не создано");
  return spell;
}

iSpell* SpellsManager::CreateSpellByIndex(int school, int level, int number) {
  const std::string name = GetNameFile(school, level, number);
  if (name.empty()) {
    THROW_GAME_EXCEPTION("Нет заклинания Spell[" + std::to_string(school) + "][" + std::to_string(level) + "][" +
                         std::to_string(number) + "]");
  }
  return CreateSpell(name);
}

namespace {

// Spell[school][level][number] when every step is a table; an empty handle otherwise.
nScript::Table BookEntry(const nScript::Table& spells, int school, int level, int number) {
  if (spells.IsEmpty()) return {};
  nScript::Table step = spells;
  for (const int index : {school, level, number}) {
    if (step.GetType(index) != LUA_TTABLE) return {};
    step = step.GetTable(index);
  }
  return step;
}

}  // namespace

std::string SpellsManager::GetNameFile(int school, int level, int number) {
  const nScript::Table entry = BookEntry(GetSpellTable(), school, level, number);
  if (entry.IsEmpty() || entry.GetType("NameFile") != LUA_TSTRING) return {};
  return entry.GetString("NameFile");
}

bool SpellsManager::IsLearned(int school, int level, int number) {
  const nScript::Table entry = BookEntry(GetSpellTable(), school, level, number);
  return !entry.IsEmpty() && entry.GetType("Learned") == LUA_TBOOLEAN && entry.GetBool("Learned");
}

nScript::Table SpellsManager::GetSpellTable() {
  if (nScript::g_pLuaState == nullptr) return {};
  const nScript::RestoreStack guard;
  nScript::CLuaGate::GetGlobal(nScript::g_pLuaState, "Spell");
  if (!lua_istable(nScript::g_pLuaState, -1)) return {};
  return nScript::Table(-1);
}

}  // namespace nSpell
