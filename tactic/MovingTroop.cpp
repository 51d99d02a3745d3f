/*
 * Matches the creatures of a troop to destination cells, starts their walks and reports when a
 * move, melee or shot is over. MoveTroop fills m_Movers and m_DestinationCells, AssignCells turns
 * them into m_OrderedMovers and m_OrderedCells, and StartWalks sends each pair off. The two
 * ordered lists belong together by position: mover entry s goes to cell entry s. The turn engine
 * then polls IsFinished, which puts the walkers on their new cells and steps a melee from approach
 * to blows. The field and path finder must exist first, which Require sees to.
 */
#include "tactic/MovingTroop.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/CRuntime.h"
#include "tactic/GexField.h"
#include "tactic/MoveAttackCircle.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"

namespace {

// Shell sort with the gaps 3, 2, 1 (each only when smaller than the count), larger keys
// first; a record moves only past strictly smaller keys.
template <class Key>
void ShellSortDescending(NMovingTroop::ST_DIST_NUM_FDIST* records, unsigned count, Key key) {
  const int n = static_cast<int>(count);
  for (const int gap : {3, 2, 1}) {
    if (gap >= n) continue;
    for (int k = gap; k < n; ++k) {
      const NMovingTroop::ST_DIST_NUM_FDIST record = records[k];
      int j = k - gap;
      // Keys 5, 9, 7 show the passes: gap 2 lifts 7 over 5, giving 7, 9, 5, and gap 1 lifts 9 over
      // 7, giving 9, 7, 5.
      while (j >= 0 && key(records[j]) < key(record)) {
        records[j + gap] = records[j];
        j -= gap;
      }
      records[j + gap] = record;
    }
  }
}

void QuickSortDescending(CMovingTroop::AttackerRecord* records, int first, int last) {
  while (first < last) {
    // The pivot is kept as a value because the swaps below may move the record it came from.
    const unsigned pivot = records[(first + last) / 2].key;
    int i = first;
    int j = last;
    do {
      while (records[i].key > pivot) ++i;
      while (records[j].key < pivot) --j;
      // Equal indices are swapped and stepped as well; without the step the outer loop would not
      // end.
      if (i <= j) {
        std::swap(records[i], records[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // The left part is sorted by recursion, the right part by the next round of the loop.
    if (first < j) QuickSortDescending(records, first, j);
    first = i;
  }
}

}  // namespace

CMovingTroop::CMovingTroop() : m_Trajectories(new CTrajectoryMove[CAPACITY]) {}

CMovingTroop::~CMovingTroop() noexcept(false) {
  // The marks and the battle calculation live as long as the battle's moving troop.
  if (m_pMarks != nullptr && CSingleton<CMoveAttackCircle>::m_instance == m_pMarks) KillSingleton<CMoveAttackCircle>();
  if (m_pBattleCalculation != nullptr && CSingleton<CBattleCalculation>::m_instance == m_pBattleCalculation)
    KillSingleton<CBattleCalculation>();
}

void CMovingTroop::Init() {
  // Planning alone leaves m_pMarks null, which is why StartWalks tests it before showing anything.
  m_pMarks = CSingleton<CMoveAttackCircle>::Instance();
  m_pMarks->SetMarks();
  InitPlanning();
}

void CMovingTroop::InitPlanning() {
  m_pField = CSingleton<CGexField>::Instance();
  m_pPathFinder = std::make_unique<CWidthFind>(m_pField);
  m_pBattleCalculation = CSingleton<CBattleCalculation>::Instance();
  m_pBattleCalculation->Bind();
  m_bPlanOnly = false;
}

void CMovingTroop::Require() {
  // The path finder doubles as the sign that InitPlanning has run.
  if (m_pPathFinder == nullptr) InitPlanning();
}

// --- Troop move -------------------------------------------------------------------------------

void CMovingTroop::MoveTroop(CTacticTroop* troop, unsigned cell) {
  // This has to precede the cell check, since ValidCell refuses every cell while there is no
  // field.
  Require();
  if (troop == nullptr) THROW_GAME_EXCEPTION("CMovingTroop::MoveTroop: нет отряда");
  if (!ValidCell(cell))
    THROW_GAME_EXCEPTION(("CMovingTroop::MoveTroop: клетка " + std::to_string(cell) + " вне поля").c_str());
  m_DistanceBuffer.Clear();
  m_DestinationCells.Clear();
  m_DestinationRecords.Clear();
  m_OrderedCells.Clear();
  m_OrderedMovers.Clear();
  m_Movers.Clear();
  m_Arrivals.Clear();
  m_ClaimedCells.Clear();
  m_nMode = MM_TROOP_MOVE;
  troop->FreeCells();

  // The leader: the shortest path to the cell, then the nearest centre, then the earliest.
  int limit = FAR_LIMIT;
  int leader = -1;
  unsigned leaderLength = 0;
  float leaderPlanar = 0.0f;
  for (CTacticCreature* creature : troop->m_live) {
    if (creature == nullptr || !ValidCell(static_cast<unsigned>(creature->GetCell()))) continue;
    // Beyond the lists' room a creature stays where it is.
    if (m_Movers.GetCount() >= CAPACITY) {
      // MoveTroop has called FreeCells for the whole troop, so a creature left out of the move is
      // given its own cell again.
      creature->SetCell(creature->GetCell());
      continue;
    }
    const unsigned own = static_cast<unsigned>(creature->GetCell());
    const int length = m_pPathFinder->Distance(creature->GetCell(), static_cast<int>(cell), limit);
    m_DistanceBuffer.Push(static_cast<unsigned>(length));
    m_Movers.Push(creature);
    // The best length so far bounds the next search: lengths of 7 and then 5 bring the limit from
    // 10000 to 7 and then to 5.
    if (length < limit) limit = length;
    const float planar = PlanarDistanceSq(own, cell);
    if (leader < 0 || static_cast<unsigned>(length) < leaderLength ||
        (static_cast<unsigned>(length) == leaderLength && planar < leaderPlanar)) {
      // The index counts entries of m_Movers, not of the troop, because skipped creatures are not
      // in the list.
      leader = static_cast<int>(m_Movers.GetCount()) - 1;
      leaderLength = static_cast<unsigned>(length);
      leaderPlanar = planar;
    }
  }
  // With no creature on a valid cell the lists stay empty, and IsFinished answers true at the
  // first poll.
  if (leader < 0) return;

  const int maximum = static_cast<int>(leaderLength);
  // One cell is asked for per mover, with the leader's path length as the maximum; AssignCells
  // copes with getting fewer.
  m_pPathFinder->GatherCells(static_cast<int>(cell), m_Movers[static_cast<std::size_t>(leader)]->GetCell(), maximum,
                             static_cast<int>(m_Movers.GetCount()), m_DestinationCells);
  AssignCells(false);
  m_nMode = MM_TROOP_MOVE;
}

// Works on m_Movers and m_DestinationCells, which the caller must have filled. All destination
// cells end up in m_OrderedCells, but m_OrderedMovers gets just as many entries as there are
// pairs, so its count is the number of walks.
void CMovingTroop::AssignCells(bool planOnly) {
  Require();
  const unsigned movers = static_cast<unsigned>(m_Movers.GetCount());
  const unsigned cells = static_cast<unsigned>(m_DestinationCells.GetCount());
  m_DestinationRecords.Clear();
  m_OrderedCells.Clear();
  m_OrderedMovers.Clear();

  // 1. How hard every destination cell is to reach for the movers.
  for (unsigned k = 0; k < cells; ++k) {
    NMovingTroop::ST_DIST_NUM_FDIST record;
    record.num = k;
    const unsigned cell = m_DestinationCells[k];
    for (CTacticCreature* mover : m_Movers) {
      const unsigned length = static_cast<unsigned>(m_pPathFinder->DistanceFree(static_cast<int>(cell), mover->GetCell()));
      // The farthest mover decides dist while fdist adds up: path lengths 3 and 5 give dist 5,
      // squared distances 4 and 9 give fdist 13.
      if (length > record.dist) record.dist = length;
      record.fdist += PlanarDistanceSq(static_cast<unsigned>(mover->GetCell()), cell);
    }
    m_DestinationRecords.Push(record);
  }

  // 2, 3. The hardest cells first: by dist, each run of equal dist by fdist.
  SortByDist(m_DestinationRecords.begin(), cells);
  // Dist values 6, 5, 5, 3 make the runs 6, then 5 and 5, then 3. Sorting each run by itself lets
  // fdist settle ties without disturbing the order by dist.
  for (unsigned start = 0; start < cells;) {
    unsigned end = start + 1;
    while (end < cells && m_DestinationRecords[end].dist == m_DestinationRecords[start].dist) ++end;
    m_Run.Clear();
    for (unsigned k = start; k < end; ++k) m_Run.Push(m_DestinationRecords[k]);
    SortByFDist(m_Run.begin(), end - start);
    // The sorts move the records, so num is what leads back to the cell.
    for (const NMovingTroop::ST_DIST_NUM_FDIST& record : m_Run) m_OrderedCells.Push(m_DestinationCells[record.num]);
    start = end;
  }

  // 4. Each cell in turn takes the nearest mover still without one.
  std::array<unsigned, CAPACITY> unassigned{};
  // Entries before s are served and those from s on are still free. If the first cell takes mover
  // 2 of 0, 1, 2, 3, the swap leaves 2, 1, 0, 3 and the next search begins at the second entry.
  for (unsigned p = 0; p < movers; ++p) unassigned[p] = p;
  const unsigned served = movers < cells ? movers : cells;
  for (unsigned s = 0; s < served; ++s) {
    const unsigned cell = m_OrderedCells[s];
    // The limit starts afresh for each cell, since lengths measured to another cell say nothing
    // about this one.
    int limit = FAR_LIMIT;
    unsigned best = s;
    int bestLength = 0;
    float bestPlanar = 0.0f;
    for (unsigned p = s; p < movers; ++p) {
      CTacticCreature* mover = m_Movers[unassigned[p]];
      const int length = m_pPathFinder->Distance(static_cast<int>(cell), mover->GetCell(), limit);
      const float planar = PlanarDistanceSq(static_cast<unsigned>(mover->GetCell()), cell);
      // The first candidate is taken whatever its length, so best and its values come from a real
      // mover before anything is compared with them.
      if (p == s || length < bestLength || (length == bestLength && planar < bestPlanar)) {
        best = p;
        bestLength = length;
        bestPlanar = planar;
      }
      if (length < limit) limit = length;
    }
    m_OrderedMovers.Push(unassigned[best]);
    std::swap(unassigned[s], unassigned[best]);
  }

  // 5. Only the creatures that move together are weighed against each other.
  m_Arrivals.Clear();
  CSingleton<CTimeLine>::Instance()->Clear();

  // 6. A plan records where everybody ends up.
  if (planOnly) {
    for (unsigned s = 0; s < served; ++s) m_Arrivals.Push({m_Movers[m_OrderedMovers[s]], m_OrderedCells[s]});
    return;
  }
  // Movers for which the field had no cell stay where they are.
  for (unsigned p = served; p < movers; ++p) {
    // After the swaps, the entries from served on are exactly the movers that got no cell.
    CTacticCreature* mover = m_Movers[unassigned[p]];
    mover->SetCell(mover->GetCell());
  }
  // 7. The walks start.
  StartWalks();
}

void CMovingTroop::StartWalks() {
  m_Arrivals.Clear();
  m_MarkPositions.Clear();
  // The movers are counted, not the cells, because m_OrderedCells can be the longer list.
  const std::size_t served = m_OrderedMovers.GetCount();
  // The delays by served position: the first walker goes at once.
  std::array<int, CAPACITY> delays{};
  // The delays run from 0 to 14, so a later walker may also draw 0 and leave together with the
  // first.
  for (std::size_t s = 1; s < served; ++s) delays[s] = CrtRand() % WALK_SPREAD;
  // The time line weighs a walk only against the walks reserved before it, and the cell a
  // walker waits on is not weighed at all. A walker whose cell lies on another one's way
  // (its destination included) is therefore reserved first, so that the other one waits
  // until that cell is empty instead of walking through the waiting creature.
  std::array<unsigned char, CAPACITY> state{};  // 0 not yet, 1 being placed, 2 started
  // Goes depth first: whoever stands in the way of s is started before s. State 1 breaks circles.
  // If two creatures swap cells, starting 0 calls for 1, 1 finds 0 already being placed and moves
  // first, and then 0 follows. The lambda receives itself as self in order to recurse.
  const auto start = [&](auto& self, std::size_t s) -> void {
    if (state[s] != 0) return;
    state[s] = 1;
    const unsigned cell = m_OrderedCells[s];
    const unsigned from = static_cast<unsigned>(m_Movers[m_OrderedMovers[s]]->GetCell());
    for (std::size_t r = 0; r < served; ++r)
      if (r != s && LineCrosses(from, cell, static_cast<unsigned>(m_Movers[m_OrderedMovers[r]]->GetCell()))) self(self, r);
    // Trajectory and delay go by served position, not by the order in which the walks are reserved
    // here.
    m_Movers[m_OrderedMovers[s]]->MoveTo(static_cast<int>(cell), &m_Trajectories[s], m_pPathFinder.get(), delays[s]);
    state[s] = 2;
  };
  for (std::size_t s = 0; s < served; ++s) start(start, s);
  // A separate loop keeps arrivals and mark positions in served order, whatever order the
  // recursion started the walks in.
  for (std::size_t s = 0; s < served; ++s) {
    m_Arrivals.Push({m_Movers[m_OrderedMovers[s]], m_OrderedCells[s]});
    m_MarkPositions.Push(CellCentre(m_OrderedCells[s]));
  }
  if (served > 0 && m_Movers[m_OrderedMovers[0]]->GetSide() == 0 && m_pMarks != nullptr)
    m_pMarks->ShowMove(m_MarkPositions);
}

bool CMovingTroop::LineCrosses(unsigned from, unsigned to, unsigned cell) const {
  // A walker's own starting cell does not count as being in its way.
  if (!ValidCell(from) || !ValidCell(to) || !ValidCell(cell) || cell == from) return false;
  if (cell == to) return true;
  // Samples a quarter of the apothem apart: no cell is crossed between two of them unseen.
  const D3DXVECTOR2 a = CellCentre(from);
  const D3DXVECTOR2 b = CellCentre(to);
  const float dx = b.x - a.x;
  const float dz = b.y - a.y;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Adding 1 rounds up and avoids a division by zero. A way of 10.1 apothems gives 40.4, hence 41
  // samples about 0.246 apothems apart. The loop leaves out both ends, which the tests above have
  // dealt with.
  const int samples = static_cast<int>(length / (0.25f * CGexField::A)) + 1;
  for (int k = 1; k < samples; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(samples);
    if (m_pField->GetCellIndex(a.x + dx * t, a.y + dz * t) == static_cast<int>(cell)) return true;
  }
  return false;
}

// --- Waiting ----------------------------------------------------------------------------------

bool CMovingTroop::AnyBusy(const CTacticTroop* troop) const {
  // A missing troop counts as idle, so IsFinished does not wait for it.
  if (troop == nullptr) return false;
  for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
    const CTacticCreature* creature = troop->m_live[i];
    if (creature != nullptr && creature->IsBusy()) return true;
  }
  return false;
}

void CMovingTroop::SettleArrivals() {
  for (const NMovingTroop::ST_UNIT_GEX& arrival : m_Arrivals) arrival.unit->SetCell(static_cast<int>(arrival.gex));
  // Emptying the list keeps a later poll from setting the same cells again.
  m_Arrivals.Clear();
}

bool CMovingTroop::IsFinished() {
  switch (m_nMode) {
    case MM_TROOP_MOVE:
      for (const CTacticCreature* mover : m_Movers)
        if (mover->IsBusy()) return false;
      SettleArrivals();
      return true;
    case MM_MELEE_APPROACH:
      if (AnyBusy(m_pAttackerTroop)) return false;
      // The attackers are put on their approach cells before the blows are started.
      SettleArrivals();
      ApplyMeleeResults();
      m_nMode = MM_MELEE_BLOWS;
      // The blows have only just begun, so the answer stays false and later polls wait for them in
      // the next mode.
      return false;
    case MM_MELEE_BLOWS:
      if (AnyBusy(m_pAttackerTroop) || AnyBusy(m_pTargetTroop)) return false;
      // Only the current plan is dropped; the cached plans stay until ClearResults or
      // ClearShotResults.
      m_Result.clear();
      return true;
    case MM_SHOT:
      if (AnyBusy(m_pAttackerTroop) || AnyBusy(m_pTargetTroop)) return false;
      m_Result.clear();
      if (m_pTargetTroop != nullptr && !m_pTargetTroop->m_bShot) m_pTargetTroop->m_bShot = true;
      return true;
    // An unknown mode counts as finished, so that the poller is not kept waiting for good.
    default:
      return true;
  }
}

// This destroys the plans themselves, so references obtained from GetMeleePlan must not be used
// afterwards.
void CMovingTroop::ClearResults() { m_MeleeCache.clear(); }

// References from GetShotPlan end here in the same way; the melee plans are untouched.
void CMovingTroop::ClearShotResults() { m_ShotCache.clear(); }

// --- Geometry and sorting ---------------------------------------------------------------------

bool CMovingTroop::ValidCell(unsigned cell) const {
  // A negative cell number cast to unsigned becomes huge and fails this test, so callers need no
  // check of their own for it.
  return m_pField != nullptr && cell < static_cast<unsigned>(m_pField->GetCellCount());
}

D3DXVECTOR2 CMovingTroop::CellCentre(unsigned cell) const {
  // An invalid cell yields the origin, not an error, so distances to it are still numbers but mean
  // nothing.
  if (!ValidCell(cell)) return D3DXVECTOR2(0.0f, 0.0f);
  const ST_GEX_CELL& record = m_pField->GetCell(static_cast<int>(cell));
  return D3DXVECTOR2(record.x, record.z);
}

float CMovingTroop::PlanarDistanceSq(unsigned a, unsigned b) const {
  const D3DXVECTOR2 from = CellCentre(a);
  const D3DXVECTOR2 to = CellCentre(b);
  const float dx = to.x - from.x;
  const float dz = to.y - from.y;
  // The square is enough for comparing and adding up, so no root is taken: from (1, 2) to (4, 6)
  // gives 9 + 16 = 25.
  return dx * dx + dz * dz;
}

D3DXVECTOR3 CMovingTroop::GetMeanCellPosition() const {
  const std::size_t count = m_OrderedCells.GetCount();
  // The instance pointer is read directly, so that asking for a position does not create a field.
  CGexField* field = m_pField != nullptr ? m_pField : CSingleton<CGexField>::m_instance;
  if (count == 0 || m_pField == nullptr) {
    if (field == nullptr) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 centre = field->GetCentre();
    return D3DXVECTOR3(centre.x, 0.0f, centre.z);
  }
  D3DXVECTOR2 sum(0.0f, 0.0f);
  // The mean covers every ordered cell, including those left without a mover when there were more
  // cells than creatures.
  for (std::size_t s = 0; s < count; ++s) {
    const D3DXVECTOR2 centre = CellCentre(m_OrderedCells[s]);
    sum.x += centre.x;
    sum.y += centre.y;
  }
  const float n = static_cast<float>(count);
  return D3DXVECTOR3(sum.x / n, 0.0f, sum.y / n);
}

void CMovingTroop::SortByKey(CSimpleStack<AttackerRecord>& records) {
  const int n = static_cast<int>(records.GetCount());
  if (n >= 39) {
    QuickSortDescending(records.begin(), 0, n - 1);
    return;
  }
  for (const int gap : {9, 5, 3, 2, 1}) {
    // Four records skip the gaps 9 and 5 and use 3, 2 and 1; the last pass with gap 1 is what
    // guarantees the full order.
    if (gap >= n) continue;
    for (int k = gap; k < n; ++k) {
      const AttackerRecord record = records[static_cast<std::size_t>(k)];
      int j = k - gap;
      while (j >= 0 && records[static_cast<std::size_t>(j)].key < record.key) {
        records[static_cast<std::size_t>(j + gap)] = records[static_cast<std::size_t>(j)];
        j -= gap;
      }
      records[static_cast<std::size_t>(j + gap)] = record;
    }
  }
}

void CMovingTroop::SortByDist(NMovingTroop::ST_DIST_NUM_FDIST* records, unsigned count) {
  ShellSortDescending(records, count, [](const NMovingTroop::ST_DIST_NUM_FDIST& r) { return r.dist; });
}

void CMovingTroop::SortByFDist(NMovingTroop::ST_DIST_NUM_FDIST* records, unsigned count) {
  ShellSortDescending(records, count, [](const NMovingTroop::ST_DIST_NUM_FDIST& r) { return r.fdist; });
}

D3DXVECTOR3 GetMovingTroopCellPosition() {
  // Both instance pointers are only looked at, so a camera asking outside a battle creates neither
  // object and gets the origin when there is no field.
  if (CSingleton<CMovingTroop>::m_instance != nullptr) return CSingleton<CMovingTroop>::m_instance->GetMeanCellPosition();
  if (CSingleton<CGexField>::m_instance == nullptr) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 centre = CSingleton<CGexField>::m_instance->GetCentre();
  return D3DXVECTOR3(centre.x, 0.0f, centre.z);
}
