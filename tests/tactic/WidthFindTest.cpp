// The cell searches: distances against a plain breadth-first search on seeded fields,
// limits, reach waves and the hostile troops they flag, gathering and line checks.
#include <gtest/gtest.h>

#include <vector>

#include "core/GameException.h"
#include "platform/CRuntime.h"
#include "tactic/GexOffset.h"
#include "tactic/WidthFind.h"
#include "tests/tactic/GexFieldTestEnv.h"

namespace {

// Fake occupants: the addresses of this table's entries stand for creatures; an entry holds
// the creature's side and its troop's index. They are never dereferenced by the finder.
struct WidthFindFakeCreature {
  int side;
  int troop;
};
WidthFindFakeCreature g_widthFindCreatures[8];

int WidthFindFakeHostile(const CTacticCreature* occupant, int side) {
  const auto* fake = reinterpret_cast<const WidthFindFakeCreature*>(occupant);
  return fake->side != side ? fake->troop : -1;
}

void WidthFindStand(CGexField& field, int cell, int fake, int side, int troop) {
  g_widthFindCreatures[fake] = {side, troop};
  field.GetCell(cell).bFree = false;
  field.GetCell(cell).pOccupant = reinterpret_cast<CTacticCreature*>(&g_widthFindCreatures[fake]);
}

int WidthFindCapped(int distance, int limit) { return distance > limit ? limit + 1 : distance; }

int WidthFindExpected(int reference) { return reference < 0 ? CWidthFind::NO_PATH : reference; }

TEST(WidthFindTest, DistancesEqualAReferenceSearchOnSeededFields) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    GexFieldTestEnv env(60.0f);
    env.CloseRandom(seed, 20);
    CGexField& f = *env.field;
    // Some creatures on open cells: DistanceNear walks through them.
    for (int i = 0; i < f.GetCellCount(); i += 7)
      if (f.GetCell(i).bFree && CrtRand() % 3 == 0) WidthFindStand(f, i, 0, 1, 0);
    CWidthFind finder(&f);
    const int n = f.GetCellCount();
    for (int k = 0; k < 300; ++k) {
      const int from = CrtRand() % n;
      const int to = CrtRand() % n;
      const int limit = CrtRand() % 12;
      const int free = WidthFindExpected(env.ReferenceDistance(from, to));
      const int near = WidthFindExpected(env.ReferenceDistance(from, to, true));
      ASSERT_EQ(finder.DistanceFree(from, to), free) << from << "->" << to << " seed " << seed;
      EXPECT_EQ(finder.DistanceNear(from, to, 10000), near) << from << "->" << to;
      // Within the limit the exact count, beyond it limit + 1 (or no path, found sooner).
      if (free != CWidthFind::NO_PATH) {
        EXPECT_EQ(finder.Distance(from, to, limit), std::min(free, limit + 1));
      }
      EXPECT_EQ(WidthFindCapped(finder.Distance(from, to, limit), limit), WidthFindCapped(free, limit));
      EXPECT_EQ(WidthFindCapped(finder.DistanceNear(from, to, limit), limit), WidthFindCapped(near, limit));
      EXPECT_LE(near, free);
    }
  }
}

TEST(WidthFindTest, DistanceEdgeCases) {
  GexFieldTestEnv env(60.0f);
  CGexField& f = *env.field;
  CWidthFind finder(&f);
  const int centre = GexCellIndex(0, 0);
  EXPECT_EQ(finder.DistanceFree(centre, centre), 0);
  EXPECT_EQ(finder.DistanceFree(centre, GexCellIndex(1, 0)), 1);
  EXPECT_EQ(finder.DistanceFree(centre, GexCellIndex(0, -7)), 7);
  EXPECT_EQ(finder.Distance(centre, GexCellIndex(0, -7), 3), 4);
  EXPECT_EQ(finder.DistanceFree(centre, -1), CWidthFind::NO_PATH);
  EXPECT_EQ(finder.DistanceFree(centre, f.GetCellCount()), CWidthFind::NO_PATH);

  // A creature on the target: still reached through its free neighbours.
  const int target = GexCellIndex(3, 2);
  WidthFindStand(f, target, 0, 0, 0);
  EXPECT_EQ(finder.DistanceFree(centre, target), env.ReferenceDistance(centre, target));

  // A wall of creatures across row 2 between columns -4 and 4: DistanceFree walks round it,
  // DistanceNear straight through.
  for (int column = -4; column <= 4; ++column) WidthFindStand(f, GexCellIndex(column, 2), 0, 0, 0);
  const int above = GexCellIndex(0, 4);
  EXPECT_EQ(finder.DistanceNear(centre, above, 10000), 4);
  EXPECT_GT(finder.DistanceFree(centre, above), 4);

  // A cell walled off by closed cells.
  const int walled = GexCellIndex(-4, -3);
  for (int d = 0; d < 6; ++d) f.GetCell(CAroundGex::Neighbour(walled, d)).bFree = false;
  EXPECT_EQ(finder.DistanceFree(centre, walled), CWidthFind::NO_PATH);
  EXPECT_EQ(finder.DistanceFree(walled, centre), CWidthFind::NO_PATH);
}

TEST(WidthFindTest, LongSearchesDoNotMeetTheOtherEndsMarks) {
  // A winding corridor: every odd column closed but for one cell at alternating ends, so
  // the path between the corridor's ends runs thousands of steps.
  GexFieldTestEnv env(800.0f);
  CGexField& f = *env.field;
  const int walls = 48;
  const int gapRow = 72;
  for (int column = -walls + 1; column < walls; column += 2)
    for (int row = -f.GetV(); row <= f.GetV(); ++row)
      if (row != (((column + walls) / 2) % 2 == 0 ? gapRow : -gapRow)) f.CloseCell(column, row);
  CWidthFind finder(&f);
  const int from = GexCellIndex(-walls, 0);
  const int to = GexCellIndex(walls, 0);
  const int reference = env.ReferenceDistance(from, to);
  ASSERT_GT(reference, 2000);
  EXPECT_EQ(finder.DistanceFree(from, to), reference);
  EXPECT_EQ(finder.DistanceFree(to, from), reference);
}

TEST(WidthFindTest, WavesFlagWhatTheReferenceReaches) {
  GexFieldTestEnv env(50.0f);
  env.CloseRandom(11, 15);
  CGexField& f = *env.field;
  const int n = f.GetCellCount();
  for (int k = 0; k < 30; ++k) {
    const int cell = CrtRand() % n;
    if (f.GetCell(cell).bFree) WidthFindStand(f, cell, k % 4, k % 2, k % 3);
  }
  CWidthFind finder(&f);
  finder.SetHostileTroopFn(&WidthFindFakeHostile);
  const auto hostileBeside = [&](const std::vector<int>& level, int lowest, int highest, bool* flags) {
    for (int cell = 0; cell < n; ++cell) {
      if (level[static_cast<std::size_t>(cell)] < lowest || level[static_cast<std::size_t>(cell)] > highest) continue;
      for (int d = 0; d < 6; ++d) {
        const int p = CAroundGex::Neighbour(cell, d);
        if (!f.IsInside(p) || f.GetCell(p).bFree || f.GetCell(p).pOccupant == nullptr) continue;
        const int troop = WidthFindFakeHostile(f.GetCell(p).pOccupant, 0);
        if (troop >= 0) flags[troop] = true;
      }
    }
  };
  for (int k = 0; k < 40; ++k) {
    const int start = CrtRand() % n;
    const int steps = CrtRand() % 9;
    for (const bool targetsOnly : {false, true}) {
      std::vector<char> reachable(static_cast<std::size_t>(n) + 1, 0);
      bool targets[4] = {};
      bool expectedTargets[4] = {};
      auto* flags = reinterpret_cast<bool*>(reachable.data());
      if (targetsOnly)
        finder.WaveTargets(start, steps, flags, targets, 4, 0);
      else
        finder.Wave(start, steps, flags, targets, 4, 0);
      const std::vector<int> level = env.Levels(start, !targetsOnly);
      for (int cell = 0; cell < n; ++cell) {
        const int l = level[static_cast<std::size_t>(cell)];
        EXPECT_EQ(reachable[static_cast<std::size_t>(cell)] != 0, l >= 1 && l <= steps) << start << " " << cell;
      }
      if (steps > 0) hostileBeside(level, 0, targetsOnly ? steps : steps - 1, expectedTargets);
      for (int t = 0; t < 4; ++t) EXPECT_EQ(targets[t], expectedTargets[t]) << "troop " << t << " steps " << steps;
    }
  }
}

TEST(WidthFindTest, WaveReturnsAndIgnoresBadStarts) {
  GexFieldTestEnv env(30.0f);
  CWidthFind finder(&env.field.operator*());
  const int centre = GexCellIndex(0, 0);
  EXPECT_EQ(finder.Wave(centre, 0, nullptr, nullptr, 0, 0), centre);
  EXPECT_EQ(finder.Wave(centre, 2, nullptr, nullptr, 0, 0), 4);
  EXPECT_EQ(finder.Wave(-1, 5, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(finder.WaveTargets(env.field->GetCellCount(), 5, nullptr, nullptr, 0, 0), 0);
  // The whole open field is smaller than 1000 steps: the wave stops with its queue.
  EXPECT_LT(finder.Wave(centre, 1000, nullptr, nullptr, 0, 0), env.field->GetCellCount());
  // Without a neighbour table the searches find nothing; without a field there is no finder.
  CAroundGex::FreeTable();
  EXPECT_EQ(finder.DistanceFree(centre, centre + 1), CWidthFind::NO_PATH);
  EXPECT_EQ(finder.Wave(centre, 3, nullptr, nullptr, 0, 0), 0);
  EXPECT_THROW(CWidthFind(nullptr), CGameException);
}

TEST(WidthFindTest, GatherCellsNearTheAnchor) {
  GexFieldTestEnv env(60.0f);
  CWidthFind finder(&env.field.operator*());
  const int start = GexCellIndex(0, 0);
  const int anchor = GexCellIndex(4, 0);
  CSimpleStack<unsigned int> list(64);
  finder.GatherCells(start, anchor, 10, 1, list);
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list[0], static_cast<unsigned>(start));

  list.Clear();
  finder.GatherCells(start, anchor, 4, 10, list);
  ASSERT_EQ(list.GetCount(), 10u);
  std::vector<unsigned> seen;
  for (unsigned cell : list) {
    EXPECT_TRUE(env.field->GetCell(static_cast<int>(cell)).bFree);
    EXPECT_LE(finder.DistanceFree(static_cast<int>(cell), anchor), 4);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), cell), 0);
    seen.push_back(cell);
  }
  // Nothing within reach of the anchor: any free neighbours, and a full list stops it.
  CSimpleStack<unsigned int> small(3);
  finder.GatherCells(start, anchor, 0, 10, small);
  EXPECT_EQ(small.GetCount(), 3u);
}

TEST(WidthFindTest, SegmentAndLineChecks) {
  GexFieldTestEnv env(60.0f);
  CGexField& f = *env.field;
  CWidthFind finder(&f);
  const int a = GexCellIndex(-2, 0);
  const int b = GexCellIndex(3, 1);
  CSimpleStack<D3DXVECTOR2>& segment = finder.Segment(a, b);
  ASSERT_EQ(segment.GetCount(), 2u);
  EXPECT_EQ(segment[1].x, f.GetCell(b).x);
  EXPECT_EQ(segment[1].y, f.GetCell(b).z);

  const D3DXVECTOR2 from(f.GetCell(GexCellIndex(0, -4)).x, f.GetCell(GexCellIndex(0, -4)).z);
  const D3DXVECTOR2 to(f.GetCell(GexCellIndex(0, 4)).x, f.GetCell(GexCellIndex(0, 4)).z);
  EXPECT_TRUE(finder.IsLineFree(from, to));
  f.GetCell(GexCellIndex(0, 0)).bFree = false;
  EXPECT_FALSE(finder.IsLineFree(from, to));
  EXPECT_TRUE(finder.IsLineFree(from, from));
  EXPECT_FALSE(finder.IsLineFree(from, D3DXVECTOR2(1e6f, 0.0f)));  // leaves the field
}

}  // namespace
