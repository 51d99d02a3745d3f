#pragma once
// Makes the battle's spells and answers the spell book's questions about the global Lua
// table Spell (indexed Spell[school][level][number] = { NameFile, Learned, ... } for the
// book, and Spell[name] for the spells that read it).
//
// A spell's name is its script name; its first five characters are its id ("spA04" of
// "spA04_ShootDamage"), which picks the class through the factory table; an id the table
// lacks (a shorter name too) makes a LuaSpell.
//
// Errors: CreateSpell throws CGameException naming the spell when its script cannot make it
// (no script, no SpellAct entry, no Begin function, no Spell table) or when the name is no
// script name (letters, digits and '_', at most 120 characters); the caller drops the spell
// (the turn engine lets an enemy troop pass).
#include <map>
#include <string>

#include "core/Singleton.h"
#include "script/Table.h"

namespace nSpell {

class iSpell;

class SpellsManager : public CSingleton<SpellsManager> {
 public:
  // Makes a spell from the table Spell and the spell's whole name.
  using Factory = iSpell* (*)(const nScript::Table& spellTable, const std::string& name);

  // Fills the factory table (25 ids).
  SpellsManager();
  ~SpellsManager() noexcept(false) override;

  // The spell of that name (see Errors above). Never null.
  iSpell* CreateSpell(const std::string& name);
  // The spell named Spell[school][level][number].NameFile; throws when the entry is missing.
  iSpell* CreateSpellByIndex(int school, int level, int number);
  // Spell[school][level][number].NameFile; empty when missing or not a string.
  std::string GetNameFile(int school, int level, int number);
  // Spell[school][level][number].Learned; false when missing or not true.
  bool IsLearned(int school, int level, int number);
  // Every spell may be cast.
  bool IsEnabled(int /*school*/, int /*level*/, int /*number*/) { return true; }
  // The global table Spell (an empty handle when there is none).
  nScript::Table GetSpellTable();

  // The factory of a five-character id; null when the table lacks it.
  Factory FindFactory(const std::string& id) const;
  std::size_t GetFactoryCount() const { return m_Factories.size(); }

 private:
  std::map<std::string, Factory> m_Factories;
};

}  // namespace nSpell
