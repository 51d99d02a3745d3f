#pragma once
// One troop of the battle: the creatures of one unit type that stand, move and fight
// together on the hex field. The troop creates its creatures from its Lua table, keeps its
// live creatures (dense, unordered) and its dead ones (in order of death), asks Lua how far
// it walks and shoots, finds the cells it reaches and the enemy troops it may strike or
// shoot, carries the spells that lie on it and describes itself to the scripts.
//
// All troops share one cell search; the first Init makes it and the last troop destroyed
// deletes it. Lua calls are unprotected: a script error ends the process.
#include <list>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/GameObject.h"
#include "core/NullInfo.h"
#include "core/SimpleStack.h"
#include "platform/D3DX9Math.h"
#include "render/CameraInterpolator.h"
#include "script/Table.h"

class CGexField;
class CStandard;
class CTacticCreature;
class CWidthFind;
class CEffect;

namespace nSpell {
class iSpell;
}

// Raised by the turn engine at the start of every battle turn.
extern nEvent::Event<nEvent::NullInfo> g_evNewTurn;

class CTacticTroop : public CGameObject, public CameraInterpolator::ITroop {
 public:
  // At most this many troops on a side; the target flags have one place per troop.
  static constexpr int MAX_TROOPS = 11;
  // At most this many creatures in a troop; placing refuses more.
  static constexpr int MAX_CREATURES = 10;
  // The evaluation weight of a troop without live creatures.
  static constexpr float WIPED_OUT_WEIGHT = -10000.0f;

  // The battle's move markers (ViewMove): hidden, and shown on the flagged cells (one flag
  // per cell of the field; fewer flags than cells show nothing). Without the markers (no
  // battle level) nothing is shown.
  static void HideMoveMarkers();
  static void ShowMoveMarkers(const bool* cells, int count);
  // Test seam: production code never sets it; tests without markers see what is shown here.
  static inline void (*s_testSeamShowMoveMarkers)(const bool* cells, int count) = &ShowMoveMarkers;

  CTacticTroop();
  ~CTacticTroop() noexcept override;

  // Whether the creature belongs to this troop.
  virtual bool Owns(const CTacticCreature* creature) const;

  // Reads the troop table ("Unit", "Units", "BattleParams"), asks Lua for the two distances
  // and creates one creature per entry of "Units".
  void Init(nScript::Table& troopTable, int index, int side);

  // Recompute the distances from Lua; a troop of speed 0 walks 1 cell without asking.
  void GetMoveDistance();
  void GetRangeAttackDistance();

  // Reachable cells and the target flags, from every live creature's cell.
  void UpdateTargets(bool useRange, bool unlimited);
  // Reachable cells only, in that many steps; cells with an occupant are left out.
  void ComputeReachable(int steps);
  bool CanAttack(int troopIndex, bool ranged) const;

  // Live creatures whose health minus pending damage is above 0.
  int CountLive() const;
  int CountDead() const { return static_cast<int>(m_dead.size()); }
  // Every live creature idle or dead (true for none).
  bool IsIdle() const;

  // ITroop.
  int GetSide() const override { return m_nSide; }
  // The mean position of the creatures of live health above 0; without any, the first live
  // creature's position (the last dead one's when the list is empty).
  D3DXVECTOR3 GetCentre() const override;
  // The same; when the live list is empty, the position of the last dead creature.
  D3DXVECTOR3 GetPosition() const override;
  int GetLivingCount() const override { return CountLive(); }

  // Moves the creature at that index of the live list to the dead list. An index outside
  // the live list (a creature already removed) changes nothing.
  void RemoveCreature(int index);
  // Brings the most recently killed creatures back, spending the health amount.
  void ResurrectCreatures(int health, int delay);
  void Teleport(int cell, int delay);
  // Frees the cell of every live creature.
  void FreeCells();
  void UpdateAliveFlags();
  void HideHealthBars();
  void SetEffect(CEffect* effect);

  void AddSpell(nSpell::iSpell* spell);
  void RemoveSpell(nSpell::iSpell* spell);
  nSpell::iSpell* FindSpell(const std::string& name) const;
  // Offers the spells n + 1 drop-down steps, first spell first.
  void DropDownSpell(int n);
  // The walk over the spells at the start of the troop's turn: StartSpellWalk, then
  // NextSpellOfTurn until it gives null. A spell that leaves the list meanwhile (finishing
  // in its own step or in another's) takes the walk's place back with it, so that no spell
  // is skipped or run twice.
  void StartSpellWalk() { m_nNextSpell = 0; }
  nSpell::iSpell* NextSpellOfTurn();
  nScript::Table GetSpellsTable();

  // TacticLevel.SpellTargetTroop: the troop described around that creature.
  void MakeInfoTable(CTacticCreature* creature);
  // TacticLevel.CurrentTroop's "Unit" and "Type".
  void MakeCurrentInfoTable();

  void SetPlaceLetter(char letter);
  void SetStandard(CStandard* standard) { m_pStandard = standard; }
  void OnNewTurn(nEvent::NullInfo& info);

  // The placement order number of a letter; 0 for a letter without one.
  static int PlaceOrderOfLetter(char letter);

  nEvent::Event<nEvent::NullInfo> m_evAttack;
  nEvent::Event<nEvent::NullInfo> m_evDefense;
  nEvent::Event<nEvent::NullInfo> m_evWipedOut;
  nScript::Table m_troopTable;
  std::string m_strUnitName;
  bool m_bRanged = false;
  int m_nMoveDistance = 0;
  int m_nShotDistance = 0;
  CSimpleStack<CTacticCreature*> m_live{0};
  CSimpleStack<bool> m_reachable{0};
  CSimpleStack<bool> m_meleeTargets{MAX_TROOPS};
  CSimpleStack<bool> m_shotTargets{MAX_TROOPS};
  std::vector<CTacticCreature*> m_dead;
  int m_nSide = 0;
  int m_nIndex = 0;
  char m_cPlaceLetter = 0;
  int m_nPlaceOrder = 0;
  CStandard* m_pStandard = nullptr;
  float m_fWeight = 0.0f;
  std::list<nSpell::iSpell*> m_spells;
  // The position in m_spells of the walk's next spell.
  int m_nNextSpell = 0;
  bool m_bShot = false;
  nScript::Table m_spellsTable;
  // Whether this troop is in the shared count (Init ran).
  bool m_bCounted = false;

  // Shared by every troop.
  static inline int s_nInitCount = 0;
  static inline CWidthFind* s_pWidthFind = nullptr;
  static inline CGexField* s_pField = nullptr;

 private:
  // Runs the full wave (or the target wave) from every live creature's cell into the
  // reachable cells and the given troop flags.
  void Wave(int steps, CSimpleStack<bool>& targets, bool targetsOnly);
  nScript::Table BattleParams() const;
  // Lua's answer for the troop's BattleParams, truncated to an integer.
  int AskDistance(const char* function) const;
  nScript::Table MakeUnitList(CTacticCreature* first) const;
};
