// The melee: who strikes which defender, from which cell, and the blows after the approach.
#include <cmath>

#include "platform/CRuntime.h"
#include "tactic/GexField.h"
#include "tactic/MoveAttackCircle.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"

namespace {

// Restores a flag on every way out of a scope (a script error while planning included).
class CFlagScope {
 public:
  // The destructor writes false, not the value found on entry, so two nested scopes on one flag
  // would clear it as soon as the inner one ends.
  explicit CFlagScope(bool& flag) : m_rFlag(flag) { m_rFlag = true; }
  ~CFlagScope() { m_rFlag = false; }
  CFlagScope(const CFlagScope&) = delete;
  CFlagScope& operator=(const CFlagScope&) = delete;

 private:
  // Held by reference: the flag must outlive the scope object.
  bool& m_rFlag;
};

}  // namespace

// Rebuilds m_Targets with the aimed creature at index 0, because PlanMelee and CalcShotKills serve
// the list from the front. aimedAt keeps CAPACITY as its "not met" mark. With live creatures A, B,
// C and C aimed, the swap gives C, B, A. A null troop yields a list of the aimed creature alone.
void CMovingTroop::FillTargets(CTacticTroop* troop, CTacticCreature* aimed) {
  m_Targets.Clear();
  std::size_t aimedAt = CAPACITY;
  if (troop != nullptr) {
    for (CTacticCreature* creature : troop->m_live) {
      if (m_Targets.GetCount() >= CAPACITY) break;
      // Taken before the push, so the count is the index this creature is about to get.
      if (creature == aimed) aimedAt = m_Targets.GetCount();
      m_Targets.Push(creature);
    }
  }
  // An aimed creature outside the list (already dying) still comes first.
  if (aimedAt == CAPACITY) {
    // A full list gives up its last creature, otherwise there would be no room for the aimed one.
    if (m_Targets.GetCount() >= CAPACITY) m_Targets.Pop();
    aimedAt = m_Targets.GetCount();
    m_Targets.Push(aimed);
  }
  std::swap(m_Targets[0], m_Targets[aimedAt]);
}

// Builds m_Result, the attackers listed by the creature they strike, in falling priority: kills
// asked for by the scripts, then any target with room, then a place near comrades, then the
// attacker's own cell. Each stage takes its creatures out of m_Attackers, so the next one sees
// just those still without a task.
void CMovingTroop::PlanMelee(CTacticTroop* attackerTroop, CTacticCreature* target) {
  Require();
  if (attackerTroop == nullptr || target == nullptr) THROW_GAME_EXCEPTION("CMovingTroop::PlanMelee: нет отряда или цели");
  // 1.
  m_pAttackerTroop = attackerTroop;
  m_pTargetTroop = target->GetTroop();
  m_Result.clear();
  // Done before any search, so that cells held by the attackers themselves count as room. The
  // creatures still report their old cell through GetCell, which the distances and the SetCell
  // calls below rely on.
  attackerTroop->FreeCells();
  // 2, 3.
  FillTargets(m_pTargetTroop, target);
  m_Attackers.Clear();
  for (CTacticCreature* creature : attackerTroop->m_live) {
    if (creature == nullptr || !ValidCell(static_cast<unsigned>(creature->GetCell()))) continue;
    // Beyond the lists' room a creature stays where it is and strikes nobody.
    if (m_Attackers.GetCount() >= CAPACITY) {
      creature->SetCell(creature->GetCell());
      continue;
    }
    // The key is a placeholder; CalcKills measures the distance anew for each target it handles.
    m_Attackers.Push({creature, 0u});
  }
  // 4.
  m_Movers.Clear();
  m_DestinationCells.Clear();
  m_ClaimedCells.Clear();
  m_OrderedCells.Clear();
  m_OrderedMovers.Clear();
  m_MarkPositions.Clear();
  m_DistanceBuffer.Clear();
  m_DestinationRecords.Clear();
  m_ApproachCells.Clear();
  m_Arrivals.Clear();

  // 5. The kills the scripts ask for, the aimed creature first.
  for (CTacticCreature* each : m_Targets) {
    if (m_Attackers.IsEmpty()) break;
    CalcKills(each);
  }
  // 6. The rest join creatures of the target troop that have room around them.
  const auto targetCreatures = [this]() -> std::size_t { return m_pTargetTroop != nullptr ? m_pTargetTroop->m_live.GetCount() : 0; };
  // The search restarts at the front for each attacker, since the previous one may have used up
  // the last room. If the first creature has two free neighbours and three attackers come walking,
  // two go to it and the third to the next creature with room.
  while (!m_Attackers.IsEmpty()) {
    CTacticCreature* found = nullptr;
    for (std::size_t i = 0; i < targetCreatures() && found == nullptr; ++i) {
      CTacticCreature* creature = m_pTargetTroop->m_live[i];
      if (creature != nullptr && ValidCell(static_cast<unsigned>(creature->GetCell())) &&
          CountFreeNeighbours(static_cast<unsigned>(creature->GetCell())) > 0)
        found = creature;
    }
    if (found == nullptr) break;
    CTacticCreature* attacker = m_Attackers.Pop().item;
    const int length = m_pPathFinder->DistanceFree(attacker->GetCell(), found->GetCell());
    AssignAttacker(attacker, found, static_cast<unsigned>(length));
  }
  // 7. Then free cells beside their comrades; they strike nobody. When no promised cell has
  // room left the others stay where they are.
  while (!m_Attackers.IsEmpty()) {
    int destination = NO_CELL;
    // Looked at but not popped: if no destination turns up, the attacker must still be in the list
    // for the loop that keeps creatures on their own cells.
    CTacticCreature* attacker = m_Attackers[m_Attackers.GetCount() - 1].item;
    for (std::size_t k = 0; k < m_ClaimedCells.GetCount() && destination == NO_CELL; ++k) {
      if (CountFreeNeighbours(m_ClaimedCells[k]) == 0) continue;
      destination = FindFreeNeighbour(m_ClaimedCells[k], static_cast<unsigned>(attacker->GetCell()));
    }
    if (destination == NO_CELL) break;
    m_Attackers.Pop();
    m_Movers.Push(attacker);
    m_DestinationCells.Push(static_cast<unsigned>(destination));
    // The new destination is itself a claimed cell, so the next comrade may be placed beside it.
    // It gets no entry in m_ApproachCells, which is why whoever arrives there has no target.
    m_ClaimedCells.Push(static_cast<unsigned>(destination));
  }
  while (!m_Attackers.IsEmpty()) {
    CTacticCreature* attacker = m_Attackers.Pop().item;
    if (!IsClaimed(static_cast<unsigned>(attacker->GetCell()))) {
      attacker->SetCell(attacker->GetCell());
      m_ClaimedCells.Push(static_cast<unsigned>(attacker->GetCell()));
    }
  }
  // 8. Where the walkers end up decides whom they strike.
  if (!m_Movers.IsEmpty()) {
    AssignCells(true);
    // Joins the two lists by cell: an approach {T, 40} and an arrival {A, 40} put A among the
    // attackers of T.
    for (const NMovingTroop::ST_UNIT_GEX& arrival : m_Arrivals)
      for (const NMovingTroop::ST_UNIT_GEX& approach : m_ApproachCells)
        if (approach.gex == arrival.gex && approach.unit != nullptr) m_Result[approach.unit].push_back(arrival.unit);
  }
  // 9.
  m_MeleeCache[attackerTroop][target] = m_Result;
  // 10. A preview leaves everybody where they stand.
  if (!m_bPlanOnly) RestoreTroopCells(attackerTroop);
}

void CMovingTroop::RestoreTroopCells(CTacticTroop* troop) {
  for (CTacticCreature* creature : troop->m_live)
    if (creature != nullptr) creature->SetCell(creature->GetCell());
}

// Hands the nearest attackers to one target. Their number is the least of what the script asks,
// the free cells around the target and the attackers left: 4 asked, 3 free and 5 left give 3.
void CMovingTroop::CalcKills(CTacticCreature* target) {
  Require();
  if (target == nullptr || !ValidCell(static_cast<unsigned>(target->GetCell()))) return;
  // 1, 2. The nearest attacker ends up last.
  for (AttackerRecord& record : m_Attackers)
    record.key = static_cast<unsigned>(m_pPathFinder->DistanceFree(record.item->GetCell(), target->GetCell()));
  SortByKey(m_Attackers);
  if (m_Attackers.IsEmpty()) return;
  // 3, 4.
  const unsigned remaining = static_cast<unsigned>(m_Attackers.GetCount());
  // The script is asked once, about the nearest attacker, and that answer stands for the whole
  // group.
  const unsigned needed = AskKillCount(m_Attackers[remaining - 1].item, target, true, remaining);
  const unsigned room = CountFreeNeighbours(static_cast<unsigned>(target->GetCell()));
  unsigned count = needed < room ? needed : room;
  if (remaining < count) count = remaining;
  // 5.
  for (unsigned i = 0; i < count; ++i) {
    const AttackerRecord record = m_Attackers.Pop();
    AssignAttacker(record.item, target, record.key);
  }
}

// An attacker already beside the target enters m_Result at once. One that must walk is recorded in
// m_Movers and m_ApproachCells, and PlanMelee settles its target after AssignCells.
void CMovingTroop::AssignAttacker(CTacticCreature* attacker, CTacticCreature* target, unsigned pathLength) {
  Require();
  if (attacker == nullptr || target == nullptr) return;
  const unsigned own = static_cast<unsigned>(attacker->GetCell());
  unsigned cell = own;
  // Beside the target it strikes from its own cell, unless a comrade was promised that cell.
  if (pathLength <= 1 && ValidCell(own) && !IsClaimed(own)) {
    attacker->SetCell(attacker->GetCell());
    m_Result[target].push_back(attacker);
  } else {
    const int found = ValidCell(static_cast<unsigned>(target->GetCell()))
                          ? FindFreeNeighbour(static_cast<unsigned>(target->GetCell()), own)
                          : NO_CELL;
    if (found == NO_CELL) {
      // No room around the target: the attacker keeps its own cell and strikes nobody.
      if (ValidCell(own) && !IsClaimed(own)) {
        attacker->SetCell(attacker->GetCell());
        m_ClaimedCells.Push(own);
      }
      return;
    }
    cell = static_cast<unsigned>(found);
    // m_Movers and m_DestinationCells run in parallel and must be pushed together. The target is
    // tied to the cell rather than to this attacker.
    m_Movers.Push(attacker);
    m_DestinationCells.Push(cell);
    m_ApproachCells.Push({target, cell});
  }
  m_ClaimedCells.Push(cell);
}

bool CMovingTroop::IsClaimed(unsigned cell) const {
  for (std::size_t k = 0; k < m_ClaimedCells.GetCount(); ++k)
    if (m_ClaimedCells[k] == cell) return true;
  return false;
}

bool CMovingTroop::IsFreeUnclaimed(int cell) const {
  if (m_pField == nullptr || !m_pField->IsInside(cell)) return false;
  // bFree alone is not enough: a walker's destination is promised in m_ClaimedCells without the
  // creature being set on it yet.
  return m_pField->GetCell(cell).bFree && !IsClaimed(static_cast<unsigned>(cell));
}

int CMovingTroop::FindFreeNeighbour(unsigned cell, unsigned from) {
  Require();
  if (!ValidCell(cell) || CAroundGex::GetTable() == nullptr) return NO_CELL;
  const D3DXVECTOR2 to = CellCentre(cell);
  const D3DXVECTOR2 start = ValidCell(from) ? CellCentre(from) : to;
  const float dx = to.x - start.x;
  const float dz = to.y - start.y;
  float angle = std::atan2(dx, dz);
  // atan2 gives a negative angle when dx is below zero; a full turn brings it into 0 to 360
  // degrees. For dx = -1, dz = 0 it turns -90 into 270.
  if (dx < 0.0f) angle += 6.2831855f;
  m_Direction.SetDirectionFromAngle(angle * 57.29578f);
  const int* around = m_Direction.Around(static_cast<int>(cell));
  for (int n = 0; n < CAroundGex::DIRECTIONS; ++n)
    if (IsFreeUnclaimed(around[n])) return around[n];
  return NO_CELL;
}

unsigned CMovingTroop::CountFreeNeighbours(unsigned cell) {
  Require();
  if (!ValidCell(cell) || CAroundGex::GetTable() == nullptr) return 0;
  unsigned count = 0;
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d)
    if (IsFreeUnclaimed(CAroundGex::Neighbour(static_cast<int>(cell), d))) ++count;
  return count;
}

// A null troop or target makes PlanMelee throw before anything here is dereferenced, and m_nMode
// then keeps its former value.
void CMovingTroop::StartMelee(CTacticTroop* attackerTroop, CTacticCreature* target) {
  {
    const CFlagScope planOnly(m_bPlanOnly);
    PlanMelee(attackerTroop, target);
  }
  CSingleton<CTimeLine>::Instance()->Clear();
  StartWalks();
  if (attackerTroop->GetSide() == 0 && m_pTargetTroop != nullptr && m_pMarks != nullptr) {
    m_MarkPositions.Clear();
    for (CTacticCreature* creature : m_pTargetTroop->m_live) {
      if (creature == nullptr || m_MarkPositions.GetCount() >= CAPACITY) continue;
      m_MarkPositions.Push(D3DXVECTOR2(creature->m_vPosition.x, creature->m_vPosition.z));
    }
    m_pMarks->ShowAttack(m_MarkPositions);
  }
  m_nMode = MM_MELEE_APPROACH;
}

// Settles the outcome of the whole plan first, then times the animations so that each leader's
// blow and the target's defence match.
void CMovingTroop::ApplyMeleeResults() {
  Require();
  m_pBattleCalculation->ApplyPending(m_Result, true);
  bool first = true;
  for (auto& [target, attackers] : m_Result) {
    if (attackers.empty()) continue;
    const int base = first ? 0 : CrtRand() % BLOW_SPREAD;
    first = false;
    CTacticCreature* leader = attackers.front();
    const int offset = leader->GetHitOffset(target);
    int extra = 0;
    // Neither start time may be negative, so the later side waits. An offset of 4 starts the
    // defence 4 after the blow; an offset of -3 starts the defence at base and the attackers 3
    // later.
    if (offset < 0) {
      target->StartDefenseFrom(leader, base);
      extra = -offset;
    } else {
      target->StartDefenseFrom(leader, offset + base);
    }
    bool firstAttacker = true;
    for (CTacticCreature* attacker : attackers) {
      // The leader gets no random delay because the defence was timed to its blow.
      const int spread = firstAttacker ? 0 : CrtRand() % BLOW_SPREAD;
      firstAttacker = false;
      attacker->StartAttack(target, base + extra + spread);
    }
  }
}
