#pragma once
// The base of the battle's spells. A spell is a render object named after its script name
// (the first five characters are its id, as in "spA04_ShootDamage") and keeps the table it
// was made from (the global table "Spell"). The defaults below are those of a spell that
// targets nothing, lasts no turn and cannot be dropped; every spell defines Cast and Finish.
#include <string>

#include "core/NullInfo.h"
#include "render/RenderObject.h"
#include "script/Table.h"

class CTacticCreature;

namespace nSpell {

class iSpell : public CRenderObject {
 public:
  iSpell(const std::string& name, const nScript::Table& spellTable);
  ~iSpell() noexcept(false) override;

  // Spells draw through the objects they make; the spell itself draws nothing.
  void Render() override {}

  // Whether the spell may be cast on that creature or on that point of the ground.
  virtual bool CanTargetCreature(CTacticCreature* creature);
  virtual bool CanTargetPoint(float x, float y, float z);
  virtual void Cast() = 0;
  virtual void Finish(nEvent::NullInfo& info) = 0;
  // Called on every spell that follows a spell removed from its troop's list.
  virtual void OnSpellRemoved() {}
  // The battle turns the spell still lasts.
  virtual int GetTurns() { return 0; }
  // Takes one turn off the spell; true when it finished and left its troop's list.
  virtual bool DropTurn() { return false; }
  virtual int GetCastValue() { return 0; }
  // Called when the turn of the troop the spell lies on begins.
  virtual void OnTurn() {}
  // Calls SetHealthBar of the spell table when it has one.
  virtual void SetHealthBar();
  // The spell's own Lua table; null for a spell without one.
  virtual nScript::Table* GetScriptTable() { return nullptr; }

  nScript::Table m_spellTable;
};

}  // namespace nSpell
