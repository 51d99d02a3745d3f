/*
 * Answers reach and distance questions by growing rings of cells, one level per step, over the hex
 * field. A queue holds the cells in the order they were reached, so a level is the slice between
 * two queue counts, and a mark of 0 means not reached yet. Waves and distance searches share
 * m_SearchMarks and m_Front and wipe them at the start, so no result survives the next call.
 * Gathering runs distance searches inside its own loop and therefore keeps a separate queue and
 * separate marks. Every buffer has one entry more than the field has cells, for the index
 * m_nCount.
 */
#include "tactic/WidthFind.h"

#include <algorithm>
#include <cmath>

#include "core/GameException.h"
#include "core/VectorAngle2D.h"
#include "tactic/GexField.h"

namespace {
// The occupant's hostility until the creature and troop classes answer it: none.
int WidthFindNoHostileTroop(const CTacticCreature* /*occupant*/, int /*side*/) { return -1; }

// The direction from cell a toward cell b: atan2(dx, dz) in degrees, [0, 360).
int WidthFindDirection(const ST_GEX_CELL& a, const ST_GEX_CELL& b) {
  // The factor is 180 / pi: a quarter turn of 1.5708 radians becomes 90 degrees.
  return HexDirectionFromAngle(VectorAngle2D(b.x - a.x, b.z - a.z) * 57.29578f);
}
}  // namespace

CWidthFind::CWidthFind() : CWidthFind(CSingleton<CGexField>::Instance()) {}

namespace {
// The field a finder is made for: it must exist.
CGexField* WidthFindField(CGexField* field) {
  if (field == nullptr) THROW_GAME_EXCEPTION("CWidthFind: no battle field");
  return field;
}
}  // namespace

// The null check sits in the initializer of m_Front because that member is declared first, so it
// runs before the other initializers use field. Keep m_Front first, or move the check with it.
CWidthFind::CWidthFind(CGexField* field)
    : m_Front(static_cast<std::size_t>(WidthFindField(field)->GetCellCount()) + 1),
      m_Back(static_cast<std::size_t>(field->GetCellCount()) + 1),
      m_Gather(static_cast<std::size_t>(field->GetCellCount()) + 1),
      m_GatherMarks(static_cast<std::size_t>(field->GetCellCount()) + 1, 0u),
      m_SearchMarks(static_cast<std::size_t>(field->GetCellCount()) + 1, 0u),
      m_nCount(field->GetCellCount()),
      m_Segment(std::max(2, field->GetW())),
      m_pField(field),
      m_pCells(field->GetCellCount() > 0 ? &field->GetCell(0) : nullptr),
      m_fStep(CGexField::A),
      m_pfnHostileTroop(&WidthFindNoHostileTroop) {}

CWidthFind::~CWidthFind() noexcept(false) = default;

// The extra entry at m_nCount cannot be entered as an occupied cell, whatever its occupant pointer
// holds.
bool CWidthFind::Enterable(int cell, bool throughOccupied) const {
  const ST_GEX_CELL& c = m_pCells[cell];
  return c.bFree || (throughOccupied && c.pOccupant != nullptr && cell != m_nCount);
}

// The default hostility test answers -1, so nothing is flagged until SetHostileTroopFn installs
// another. The range check keeps an index beyond the caller's array from being written.
void CWidthFind::FlagHostile(int cell, bool* targets, int troopCount, int side) {
  const ST_GEX_CELL& c = m_pCells[cell];
  if (c.bFree || c.pOccupant == nullptr || targets == nullptr) return;
  const int troop = m_pfnHostileTroop(c.pOccupant, side);
  if (troop >= 0 && troop < troopCount) targets[troop] = true;
}

// A cell d steps away gets mark d + 1, so steps = 2 runs levels 2 and 3. Neither output array is
// cleared here, so results add up over calls unless the caller resets them, and start itself is
// not set in reachable. An invalid start or a missing neighbour table gives 0.
int CWidthFind::WaveImpl(int start, int steps, bool* reachable, bool* targets, int troopCount, int side,
                         bool targetsOnly) {
  if (start < 0 || start >= m_nCount || CAroundGex::GetTable() == nullptr) return 0;
  std::fill(m_SearchMarks.begin(), m_SearchMarks.end(), 0u);
  m_Front.Clear();
  m_SearchMarks[static_cast<std::size_t>(start)] = 1;
  m_Front.Push(static_cast<unsigned>(start));
  if (steps <= 0) return start;
  std::size_t begin = 0;
  const std::uint32_t last = static_cast<std::uint32_t>(steps) + 1u;
  for (std::uint32_t level = 2; level <= last; ++level) {
    const std::size_t end = m_Front.GetCount();
    for (std::size_t k = begin; k < end; ++k) {
      const int* around = m_Direction.Around(static_cast<int>(m_Front[k]));
      for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) {
        const int p = around[n];
        // Flagged before the mark and entry tests, since a hostile troop may stand on a cell the
        // wave cannot enter.
        FlagHostile(p, targets, troopCount, side);
        if (m_SearchMarks[static_cast<std::size_t>(p)] != 0 || !Enterable(p, !targetsOnly)) continue;
        m_SearchMarks[static_cast<std::size_t>(p)] = level;
        m_Front.Push(static_cast<unsigned>(p));
        if (reachable != nullptr) reachable[p] = true;
      }
    }
    if (m_Front.GetCount() == end) return static_cast<int>(end);
    begin = end;
  }
  // Cells of the last level were queued but not expanded, so their neighbours have not been looked
  // at. When a level adds nothing the method has already returned, with every queued cell
  // expanded.
  if (targetsOnly) {
    // The troops standing beside the cells of the last level.
    for (std::size_t k = begin; k < m_Front.GetCount(); ++k) {
      const int* around = m_Direction.Around(static_cast<int>(m_Front[k]));
      for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) FlagHostile(around[n], targets, troopCount, side);
    }
  }
  return steps + 2;
}

int CWidthFind::Wave(int start, int steps, bool* reachable, bool* targets, int troopCount, int side) {
  return WaveImpl(start, steps, reachable, targets, troopCount, side, false);
}

int CWidthFind::WaveTargets(int start, int steps, bool* reachable, bool* targets, int troopCount, int side) {
  return WaveImpl(start, steps, reachable, targets, troopCount, side, true);
}

// The two ends take turns growing one full level, and the first contact gives the shortest length
// because both areas were still apart one level earlier. Both end cells are marked before the loop
// and contact is tested before Enterable, so either end may be occupied. Either side running dry
// proves there is no path.
int CWidthFind::Search(int from, int to, int limit, bool throughOccupied) {
  if (from == to) return 0;
  if (from < 0 || from >= m_nCount || to < 0 || to >= m_nCount || CAroundGex::GetTable() == nullptr) return NO_PATH;
  const int frontDirection = WidthFindDirection(m_pCells[from], m_pCells[to]);
  const int backDirection = WidthFindDirection(m_pCells[to], m_pCells[from]);
  std::fill(m_SearchMarks.begin(), m_SearchMarks.end(), 0u);
  m_Front.Clear();
  m_Back.Clear();
  m_SearchMarks[static_cast<std::size_t>(from)] = 1;
  m_Front.Push(static_cast<unsigned>(from));
  m_SearchMarks[static_cast<std::size_t>(to)] = TARGET_SIDE + 1;
  m_Back.Push(static_cast<unsigned>(to));
  // Levels: a from the front (marks a), b from the back (marks TARGET_SIDE + b).
  std::int64_t a = 2;
  std::int64_t b = 2;
  std::size_t frontBegin = 0;
  std::size_t backBegin = 0;
  const std::int64_t bound = limit < 0 ? -1 : static_cast<std::int64_t>(limit);
  while (true) {
    // Both ends share m_Direction, so each half sets its own direction before expanding. The last
    // one set stays in force after the return.
    m_Direction.SetDirection(frontDirection);
    const std::size_t frontEnd = m_Front.GetCount();
    for (std::size_t k = frontBegin; k < frontEnd; ++k) {
      const int* around = m_Direction.Around(static_cast<int>(m_Front[k]));
      for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) {
        const int p = around[n];
        const std::uint32_t mark = m_SearchMarks[static_cast<std::size_t>(p)];
        // The mark gives the steps from the target to p, and a - 1 is the steps from the start to
        // p. For adjacent cells the mark is TARGET_SIDE + 1 and a is 2, giving 0 + 1 = 1.
        if (mark > TARGET_SIDE) return static_cast<int>((mark - TARGET_SIDE - 1) + (a - 1));
        if (mark != 0 || !Enterable(p, throughOccupied)) continue;
        m_SearchMarks[static_cast<std::size_t>(p)] = static_cast<std::uint32_t>(a);
        m_Front.Push(static_cast<unsigned>(p));
      }
    }
    if (m_Front.GetCount() == frontEnd) return NO_PATH;
    frontBegin = frontEnd;
    // Without contact, the path has at least (a - 1) + (b - 1) steps. With limit 1, the first
    // front level leaves 1 + 1 = 2 > 1, so the answer is 2, meaning too far.
    if (bound >= 0 && (a - 1) + (b - 1) > bound) return limit + 1;
    ++a;

    m_Direction.SetDirection(backDirection);
    const std::size_t backEnd = m_Back.GetCount();
    for (std::size_t k = backBegin; k < backEnd; ++k) {
      const int* around = m_Direction.Around(static_cast<int>(m_Back[k]));
      for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) {
        const int p = around[n];
        const std::uint32_t mark = m_SearchMarks[static_cast<std::size_t>(p)];
        if (mark != 0 && mark < TARGET_SIDE) return static_cast<int>((b - 1) + (mark - 1));
        if (mark != 0 || !Enterable(p, throughOccupied)) continue;
        m_SearchMarks[static_cast<std::size_t>(p)] = TARGET_SIDE + static_cast<std::uint32_t>(b);
        m_Back.Push(static_cast<unsigned>(p));
      }
    }
    if (m_Back.GetCount() == backEnd) return NO_PATH;
    backBegin = backEnd;
    if (bound >= 0 && (a - 1) + (b - 1) > bound) return limit + 1;
    ++b;
  }
}

int CWidthFind::DistanceFree(int from, int to) { return Search(from, to, -1, false); }

// The limit is cut to 16 bits, so it lies in 0 to 65535 and -1 becomes 65535. Only DistanceFree
// searches without a bound.
int CWidthFind::Distance(int from, int to, int limit) {
  return Search(from, to, static_cast<std::uint16_t>(limit), false);
}

int CWidthFind::DistanceNear(int from, int to, int limit) {
  return Search(from, to, static_cast<std::uint16_t>(limit), true);
}

void CWidthFind::GatherCells(int start, int anchor, int maximum, int wanted, CSimpleStack<unsigned int>& list) {
  if (start < 0 || start >= m_nCount || CAroundGex::GetTable() == nullptr) return;
  const std::size_t want = wanted < 0 ? 0 : static_cast<std::size_t>(wanted);
  // The capacity of list also ends the gathering, so Push is not called on a full list. With 3
  // cells already in list and wanted = 5, at most 2 are added.
  const auto full = [&] { return list.GetCount() >= want || list.GetCount() >= list.GetCapacity(); };
  std::fill(m_GatherMarks.begin(), m_GatherMarks.end(), 0u);
  m_Gather.Clear();
  if (full()) return;
  m_GatherMarks[static_cast<std::size_t>(start)] = 1;
  m_Gather.Push(static_cast<unsigned>(start));
  // The start is taken without testing that it is free or near the anchor.
  list.Push(static_cast<unsigned>(start));
  if (full()) return;

  std::size_t begin = 0;
  for (std::uint32_t level = 2;; ++level) {
    const std::size_t end = m_Gather.GetCount();
    for (std::size_t k = begin; k < end; ++k) {
      const int cell = static_cast<int>(m_Gather[k]);
      for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) {
        // The direction in force now: the distance searches below change it.
        const int p = m_Direction.Around(cell)[n];
        if (!m_pCells[p].bFree || m_GatherMarks[static_cast<std::size_t>(p)] != 0) continue;
        // NO_PATH exceeds any ordinary maximum, so cut-off cells drop out too. A rejected cell
        // stays unmarked: it is measured again from its other neighbours and remains available to
        // the fallback below.
        if (DistanceFree(p, anchor) > maximum) continue;
        m_GatherMarks[static_cast<std::size_t>(p)] = level;
        m_Gather.Push(static_cast<unsigned>(p));
        list.Push(static_cast<unsigned>(p));
        if (full()) return;
      }
    }
    if (m_Gather.GetCount() == end) break;
    begin = end;
  }

  // Not enough within reach of the anchor: any free neighbours of the gathered cells.
  for (std::size_t k = 0; k < list.GetCount(); ++k) {
    const int cell = static_cast<int>(list[k]);
    if (cell < 0 || cell >= m_nCount) continue;
    for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) {
      const int p = m_Direction.Around(cell)[n];
      if (!m_pCells[p].bFree || m_GatherMarks[static_cast<std::size_t>(p)] != 0) continue;
      m_GatherMarks[static_cast<std::size_t>(p)] = 1;
      list.Push(static_cast<unsigned>(p));
      if (full()) return;
    }
  }
}

// The result is the finder's own buffer, overwritten by the next call. An index outside the field
// reads the extra entry at m_nCount; a field without cells gives an empty list.
CSimpleStack<D3DXVECTOR2>& CWidthFind::Segment(int from, int to) {
  m_Segment.Clear();
  if (m_pCells == nullptr) return m_Segment;
  for (const int cell : {from, to}) {
    const ST_GEX_CELL& c = m_pCells[cell >= 0 && cell < m_nCount ? cell : m_nCount];
    m_Segment.Push(D3DXVECTOR2(c.x, c.z));
  }
  return m_Segment;
}

bool CWidthFind::IsLineFree(const D3DXVECTOR2& start, const D3DXVECTOR2& end) {
  const float dx = end.x - start.x;
  const float dz = end.y - start.y;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (!std::isfinite(length)) return false;
  const float steps = length / m_fStep + 0.5f;
  // Lines shorter than three steps have no sample points.
  if (steps < 3.0f) return true;
  // The cap keeps the conversion to int in range for a huge but finite length.
  const int n = static_cast<int>(std::min(steps, 1e6f));
  const float vx = dx / length * m_fStep;
  const float vz = dz / length * m_fStep;
  for (int j = 2; j < n; ++j) {
    const ST_GEX_CELL* cell = m_pField->GetCell(start.x + vx * static_cast<float>(j), start.y + vz * static_cast<float>(j));
    if (cell == nullptr || !cell->bFree) return false;
  }
  return true;
}
