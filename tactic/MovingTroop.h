#pragma once
// Turns the turn engine's three orders into creature motion on the hex field: move a whole
// troop to a cell, strike a target creature in melee with a troop, shoot at a target
// creature with a troop. It decides which creature walks to which cell and which attacker
// strikes (or shoots) which defender, starts the walks, blows and shots with staggered
// delays, and tells the turn engine when everything has come to rest.
//
// The planning also runs without moving anybody (PlanMelee, CalcShotKills), so that the
// damage previews can read the plan for (attacker troop, target creature) from the caches.
//
// How many creatures it takes to kill a target is the scripts' rule:
// TacticAI.AttackCalculation:CalcQnUnitToDead(attacker, target, "attack" | "shoot"), given
// the creatures' BattleParams tables. Its answer is read as Lua reads a number (a numeric
// string counts, anything else that is no number counts as 0) and truncated toward zero; a
// NaN answer counts as 0 and a huge one as the number of creatures at hand. A negative
// melee count limits nothing (every attacker at hand, as far as the room around the target
// goes); a negative shot count hands out no shooter.
//
// One instance per battle (CSingleton, created on first use); the turn engine deletes it at
// the end of a battle, and its destructor deletes the marks and the battle calculation.
#include <list>
#include <map>
#include <memory>

#include "core/SimpleStack.h"
#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "tactic/AroundGex.h"
#include "tactic/BattleCalculation.h"
#include "tactic/TrajectoryMove.h"
#include "tactic/WidthFind.h"

class CGexField;
class CMoveAttackCircle;
class CTacticCreature;
class CTacticTroop;

namespace NMovingTroop {
// One destination cell while the cells are put in serving order.
struct ST_DIST_NUM_FDIST {
  // The largest free-path length from any mover to the cell.
  unsigned dist = 0;
  // Index of the cell in the destination list.
  unsigned num = 0;
  // Sum over the movers of the squared planar distance from the mover's cell to the cell.
  float fdist = 0.0f;
};

// A creature and a cell: where a mover ends up, or the target an approach cell's walker
// strikes.
struct ST_UNIT_GEX {
  CTacticCreature* unit = nullptr;
  unsigned gex = 0;
};
}  // namespace NMovingTroop

class CMovingTroop : public CSingleton<CMovingTroop> {
 public:
  // Each target creature and the creatures that strike or shoot it.
  using Plan = CBattleCalculation::Plan;
  // Plans by (attacker troop, target creature).
  using PlanCache = std::map<CTacticTroop*, std::map<CTacticCreature*, Plan>>;
  using AttackerRecord = ST_INFO_SORT<CTacticCreature*, unsigned int>;

  // What IsFinished waits for.
  enum E_MOVE_MODE : int {
    MM_TROOP_MOVE = 0,
    MM_MELEE_APPROACH = 1,
    MM_MELEE_BLOWS = 2,
    MM_SHOT = 4,
  };

  // Room of every working list: more than a troop's creatures (10).
  static constexpr unsigned CAPACITY = 16;
  // The first limit of the running-minimum path searches.
  static constexpr int FAR_LIMIT = 10000;
  // Walkers after the first start up to this many steps late (rand() % 15); blows and shots
  // after the first spread over rand() % 8 steps.
  static constexpr int WALK_SPREAD = 15;
  static constexpr int BLOW_SPREAD = 8;
  // FindFreeNeighbour's answer when every neighbour is closed, taken or promised.
  static constexpr int NO_CELL = -1;
  // The Lua rule asked for the kill counts.
  static constexpr const char* KILL_COUNT_FUNCTION = "TacticAI.AttackCalculation:CalcQnUnitToDead";

  CMovingTroop();
  ~CMovingTroop() noexcept(false) override;
  CMovingTroop(const CMovingTroop&) = delete;
  CMovingTroop& operator=(const CMovingTroop&) = delete;

  // Once per battle, by the turn engine's constructor: the field, the marks (loaded) and
  // the battle calculation (bound to Lua).
  void Init();
  // The planning part of Init without the marks (which need a device): the field, the path
  // finder and the bound battle calculation. The operations run it when Init has not.
  void InitPlanning();

  // Starts the walk of the whole troop toward the cell.
  void MoveTroop(CTacticTroop* troop, unsigned cell);
  // Gives every mover one destination cell (hardest to reach served first); unless
  // planOnly, starts the walks.
  void AssignCells(bool planOnly);

  // Plans a melee without moving anybody: fills the result and the melee cache.
  void PlanMelee(CTacticTroop* attackerTroop, CTacticCreature* target);
  // Plans a melee and starts the approach; the blows follow when it is over.
  void StartMelee(CTacticTroop* attackerTroop, CTacticCreature* target);
  // Hands the attackers the target needs (by the scripts' kill count) to it, nearest first.
  void CalcKills(CTacticCreature* target);
  // An attacker beside the target (path length 1 or less) strikes from its own cell; any
  // other walks to a free neighbour of the target's cell. An attacker for which no such
  // cell is left strikes nobody and stays where it is.
  void AssignAttacker(CTacticCreature* attacker, CTacticCreature* target, unsigned pathLength);
  // The first free, unpromised neighbour of the cell in the order preferred when coming
  // from the cell from; NO_CELL when there is none.
  int FindFreeNeighbour(unsigned cell, unsigned from);
  // The neighbours of the cell that are free and not promised.
  unsigned CountFreeNeighbours(unsigned cell);

  // Plans a shot: fills the result and the shot cache (a cached plan is reused).
  void CalcShotKills(CTacticTroop* shooterTroop, CTacticCreature* target);
  // The approach is over: the damage becomes pending and the blows start.
  void ApplyMeleeResults();
  // Plans a shot and starts it.
  void Shoot(CTacticTroop* shooterTroop, CTacticCreature* target);

  // Polled once per frame while a move, melee or shot runs; true once, when everything
  // has come to rest.
  bool IsFinished();
  // Empty the melee cache and the shot cache (the next troop's turn begins).
  void ClearResults();
  void ClearShotResults();

  // Mean (x, 0, z) of the cells of the current move; the field's centre (x, 0, z) when the
  // move has no cells.
  D3DXVECTOR3 GetMeanCellPosition() const;

  // Sorts the records by key, larger first: Shell sort below 39 records, else quicksort.
  static void SortByKey(CSimpleStack<AttackerRecord>& records);
  // The same Shell sort (gaps 3, 2, 1) by dist or by fdist, larger first; equal keys keep
  // their order.
  static void SortByDist(NMovingTroop::ST_DIST_NUM_FDIST* records, unsigned count);
  static void SortByFDist(NMovingTroop::ST_DIST_NUM_FDIST* records, unsigned count);

  // The scripts' kill count of one attacker (or the first shooter) against the target,
  // bounded to 0 .. limit.
  static unsigned AskKillCount(CTacticCreature* attacker, CTacticCreature* target, bool melee, unsigned limit);
  // A kill-count answer as a count: truncated; negative or NaN 0; at most limit.
  static unsigned BoundKillCount(double answer, unsigned limit);

  // The plans the previews read; created empty when absent.
  Plan& GetMeleePlan(CTacticTroop* attackerTroop, CTacticCreature* target) { return m_MeleeCache[attackerTroop][target]; }
  Plan& GetShotPlan(CTacticTroop* shooterTroop, CTacticCreature* target) { return m_ShotCache[shooterTroop][target]; }
  const PlanCache& GetMeleeCache() const { return m_MeleeCache; }
  const PlanCache& GetShotCache() const { return m_ShotCache; }

  // The plan of the last melee or shot.
  const Plan& GetResult() const { return m_Result; }
  int GetMode() const { return m_nMode; }
  CTacticTroop* GetAttackerTroop() const { return m_pAttackerTroop; }
  CTacticTroop* GetTargetTroop() const { return m_pTargetTroop; }
  const CSimpleStack<CTacticCreature*>& GetMovers() const { return m_Movers; }
  const CSimpleStack<unsigned int>& GetDestinationCells() const { return m_DestinationCells; }
  const CSimpleStack<unsigned int>& GetOrderedCells() const { return m_OrderedCells; }
  const CSimpleStack<unsigned int>& GetOrderedMovers() const { return m_OrderedMovers; }
  const CSimpleStack<NMovingTroop::ST_UNIT_GEX>& GetArrivals() const { return m_Arrivals; }
  const CSimpleStack<NMovingTroop::ST_UNIT_GEX>& GetApproachCells() const { return m_ApproachCells; }
  const CSimpleStack<unsigned int>& GetClaimedCells() const { return m_ClaimedCells; }
  CTrajectoryMove& GetTrajectory(unsigned position) { return m_Trajectories[position]; }
  bool IsInitialised() const { return m_pField != nullptr; }

 private:
  // Runs InitPlanning when Init has not run.
  void Require();
  // The creatures of the troop in troop order with the aimed one swapped into first place.
  void FillTargets(CTacticTroop* troop, CTacticCreature* aimed);
  // Whether the cell is free and not promised in this plan.
  bool IsFreeUnclaimed(int cell) const;
  bool IsClaimed(unsigned cell) const;
  // Starts the walk of every ordered mover (the first at once, the others up to
  // WALK_SPREAD - 1 steps late) and shows the move marks when the first is the player's.
  void StartWalks();
  // Puts the attacker troop's creatures back on their own cells.
  void RestoreTroopCells(CTacticTroop* troop);
  bool AnyBusy(const CTacticTroop* troop) const;
  void SettleArrivals();
  // The field's cell centre as (x, z).
  D3DXVECTOR2 CellCentre(unsigned cell) const;
  float PlanarDistanceSq(unsigned a, unsigned b) const;
  bool ValidCell(unsigned cell) const;
  // Whether the straight walk from one cell's centre to another's enters the cell.
  bool LineCrosses(unsigned from, unsigned to, unsigned cell) const;

  CSimpleStack<unsigned int> m_DistanceBuffer{CAPACITY};
  CSimpleStack<CTacticCreature*> m_Movers{CAPACITY};
  CSimpleStack<unsigned int> m_DestinationCells{CAPACITY};
  CSimpleStack<NMovingTroop::ST_DIST_NUM_FDIST> m_DestinationRecords{CAPACITY};
  CSimpleStack<NMovingTroop::ST_DIST_NUM_FDIST> m_Run{CAPACITY};
  CSimpleStack<unsigned int> m_OrderedCells{CAPACITY};
  CSimpleStack<unsigned int> m_OrderedMovers{CAPACITY};
  std::unique_ptr<CTrajectoryMove[]> m_Trajectories;
  int m_nMode = MM_TROOP_MOVE;
  std::unique_ptr<CWidthFind> m_pPathFinder;
  CGexField* m_pField = nullptr;
  CSimpleStack<NMovingTroop::ST_UNIT_GEX> m_Arrivals{CAPACITY};
  CTacticTroop* m_pAttackerTroop = nullptr;
  CTacticTroop* m_pTargetTroop = nullptr;
  CBattleCalculation* m_pBattleCalculation = nullptr;
  CSimpleStack<AttackerRecord> m_Attackers{CAPACITY};
  CSimpleStack<CTacticCreature*> m_Targets{CAPACITY};
  CSimpleStack<D3DXVECTOR2> m_MarkPositions{CAPACITY};
  Plan m_Result;
  CSimpleStack<unsigned int> m_ClaimedCells{CAPACITY};
  CSimpleStack<NMovingTroop::ST_UNIT_GEX> m_ApproachCells{CAPACITY};
  CMoveAttackCircle* m_pMarks = nullptr;
  CAroundGex m_Direction;
  PlanCache m_ShotCache;
  PlanCache m_MeleeCache;
  bool m_bPlanOnly = false;
  // The shooters of a shot plan, taken off from the end.
  CSimpleStack<CTacticCreature*> m_Shooters{CAPACITY};
};

// For the camera (the engine's render host): where the moving troop is going (its
// GetMeanCellPosition), or the field's centre when no battle moves a troop.
D3DXVECTOR3 GetMovingTroopCellPosition();
