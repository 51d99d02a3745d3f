#pragma once
// A spell that stays on a troop for a number of the troop's own turns and runs its script
// once at the start of each of them. Its script defines SpellAct[name] with Type, Begin,
// BeginUnitMain, Delete, an optional CastValue and MainObjectTable {QnTurn,
// FinishHeartTable {PSMesh, PSDetMesh}}; the two meshes hover above the troop's banner.
#include <string>

#include "core/NullInfo.h"
#include "script/Table.h"
#include "tactic/TroopSpellSupport.h"
#include "tactic/iSpell.h"

class CTacticTroop;

namespace nSpell {

class Regeneration : public iSpell {
 public:
  // Target types of the script's Type.
  static constexpr int TYPE_ENEMY = 1;
  static constexpr int TYPE_OWN = 3;
  static constexpr int TYPE_ANY = 5;

  // Runs the spell's script (name + ".lua") and reads Type from SpellAct[name]; a missing
  // script or table, or a Begin or Delete that is no function, throws, naming the spell.
  Regeneration(const nScript::Table& spellTable, const std::string& name);
  ~Regeneration() noexcept(false) override;

  // Remembers the creature's troop, also when the answer is false.
  bool CanTargetCreature(CTacticCreature* creature) override;
  // Joins the remembered troop; from then on the spell deletes itself when it finishes. A
  // cast without a troop deletes the spell at once.
  void Cast() override;
  // Calls the script's Delete, leaves the troop and deletes the spell; once only. While the
  // spell's own script code runs (Begin, BeginUnitMain) the deletion waits for its end.
  void Finish(nEvent::NullInfo& info) override;
  void OnSpellRemoved() override;
  int GetTurns() override { return m_nTurns; }
  bool DropTurn() override;
  int GetCastValue() override;
  // Throws, naming the spell, when BeginUnitMain is no function.
  void OnTurn() override;
  nScript::Table* GetScriptTable() override { return &m_scriptTable; }

  CTacticTroop* GetTroop() const { return m_pTroop; }
  int GetType() const { return m_nType; }
  const CTroopSpellSupport& GetSupport() const { return m_support; }

 private:
  // Ends a step that ran script code: a spell finished meanwhile is deleted now.
  void EndBusy();

  CTacticTroop* m_pTroop = nullptr;
  int m_nTurns = 0;
  nScript::Table m_scriptTable;
  CTroopSpellSupport m_support;
  int m_nType = 0;
  // Script code of this spell runs; a Finish meanwhile leaves the deletion to its end.
  int m_nBusy = 0;
  bool m_bFinished = false;
  // Set once the spell joined its troop: only then does it listen to the troop. A spell
  // that was only offered a target may outlive that troop.
  bool m_bJoined = false;
};

}  // namespace nSpell
