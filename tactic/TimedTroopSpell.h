#pragma once
// The common part of the spells that lie on a troop for a number of battle turns (Target and
// the timed spells): a cast finishes the spell of the same name on the troop, joins the
// troop's list, sets the turns, runs the spell's script and its Begin, puts the effect meshes
// on followers and counts battle turns down on g_evNewTurn; Finish calls the script's Delete,
// leaves the troop and deletes the spell. Each spell class supplies its script's layout.
#include <string>

#include "core/NullInfo.h"
#include "script/Table.h"
#include "tactic/TroopSpellSupport.h"
#include "tactic/iSpell.h"

class CTacticTroop;

namespace nSpell {

class TimedTroopSpell : public iSpell {
 public:
  // Which side's troops the spell accepts.
  enum E_TargetSide { E_OWN_SIDE, E_ENEMY_SIDE };

  TimedTroopSpell(const nScript::Table& spellTable, const std::string& name, int turns, E_TargetSide side,
                  bool endsOnWipeOut);
  ~TimedTroopSpell() noexcept(false) override;

  // True for a troop of the accepted side, which is then remembered.
  bool CanTargetCreature(CTacticCreature* creature) override;
  // Joins the remembered troop; from then on the spell deletes itself when it finishes. A
  // cast without a troop deletes the spell at once; a script that fails (an error naming
  // the spell) leaves the troop as it was and the spell deleted.
  void Cast() override;
  // Once only; while the spell's own script code runs the deletion waits for its end.
  void Finish(nEvent::NullInfo& info) override;
  // The followers step down; spells whose effects do not stack keep theirs.
  void OnSpellRemoved() override;

  CTacticTroop* GetTroop() const { return m_pTroop; }
  // Whether the spell joined its troop (only then does it listen to the troop).
  bool IsJoined() const { return m_bJoined; }
  // Battle turns left.
  int GetBattleTurns() const { return m_nBattleTurns; }
  const CTroopSpellSupport& GetSupport() const { return m_support; }

 protected:
  // Before the script runs (weights, the banner chunk).
  virtual void BeforeScript() {}
  // Runs the spell's script, takes its table and calls Begin.
  virtual void StartScript() = 0;
  // Puts the effect meshes on followers.
  virtual void MakeFollowers() = 0;
  // Listeners of the troop's events besides the wiped-out one.
  virtual void SubscribeTroop() {}
  virtual void UnsubscribeTroop() {}
  // Before the script's Delete (giving weights back).
  virtual void BeforeDelete() {}
  virtual void CallDelete() = 0;
  virtual bool StepsDown() const { return true; }

  // The offset (0, 2 x spell count + 11, 0) above the banner, for the troop's spell count.
  D3DXVECTOR3 StandardOffset() const;
  // Followers for the table's PSMesh and PSDetMesh at StandardOffset above the banner.
  void FollowStandard(const nScript::Table& meshes);
  // Around script code that may finish the spell: the deletion waits for the end.
  void BeginBusy() { ++m_nBusy; }
  void EndBusy();

  CTacticTroop* m_pTroop = nullptr;
  CTroopSpellSupport m_support;

 private:
  // One battle turn less; Finish when none is left.
  void OnBattleTurn(nEvent::NullInfo& info);

  int m_nTurnsAtCast;
  int m_nBattleTurns = 0;
  bool m_bEndsOnWipeOut;
  E_TargetSide m_eSide;
  int m_nBusy = 0;
  bool m_bFinished = false;
  bool m_bJoined = false;
};

}  // namespace nSpell
