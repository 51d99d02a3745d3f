// The hex field: its shape, closed cells, the cell under a point, the barrier file, the
// neighbour table, directions, offsets and the outline vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/CRuntime.h"
#include "tactic/GexOffset.h"
#include "tests/tactic/GexFieldTestEnv.h"

namespace {

// Inverse of GexCellIndex for a field whose indices run left to right from the top left cell: the
// remainder by the width gives the column, shifted by GetH() so that the centre is 0. At radius 30
// (width 11) index 49 gives 49 % 11 - 5 = 0.
int GexColumnOf(const CGexField& f, int i) { return i % f.GetW() - f.GetH(); }
// Rows count upward while indices run downward, hence the subtraction: at radius 30 index 0 is row
// 4 and index 49 is row 4 - 49 / 11 = 0.
int GexRowOf(const CGexField& f, int i) { return f.GetV() - i / f.GetW(); }

TEST(GexFieldTest, Radius30HasNinetyNineCellsAndAClosedRim) {
  GexFieldTestEnv env(30.0f);
  const CGexField& f = *env.field;
  EXPECT_EQ(f.GetH(), 5);
  EXPECT_EQ(f.GetV(), 4);
  EXPECT_EQ(f.GetW(), 11);
  EXPECT_EQ(f.GetCellCount(), 99);
  int closed = 0;
  for (int i = 0; i < f.GetCellCount(); ++i) {
    const int column = GexColumnOf(f, i);
    const int row = GexRowOf(f, i);
    // Comparing with 0 also holds for negative columns, where an odd column leaves -1 rather than
    // 1.
    EXPECT_EQ(f.GetCell(i).bEvenColumn, column % 2 == 0);
    EXPECT_EQ(i, GexCellIndex(column, row));
    if (std::abs(column) == 5 || std::abs(row) == 4) {
      EXPECT_FALSE(f.GetCell(i).bFree) << column << "," << row;
    }
    if (!f.GetCell(i).bFree) ++closed;
  }
  // The loop stops before the guard, so the guard is not part of the closed count although it is
  // closed too.
  EXPECT_EQ(f.GetClosedCount(), closed);
  EXPECT_TRUE(f.GetCell(f.GetCentreIndex()).bFree);
  EXPECT_FALSE(f.GetCell(f.GetGuardIndex()).bFree);
  EXPECT_FALSE(f.IsGridShown());
}

TEST(GexFieldTest, RadiusIsClampedToItsRange) {
  struct Case {
    float radius;
    float kept;
  };
  // NaN fails every ordered comparison, so it needs its own expectation: it ends at the lower
  // bound, while infinity ends at the upper one.
  const Case cases[] = {{30.0f, 30.0f},     {1.0f, 5.0f},
                        {-7.0f, 5.0f},      {std::numeric_limits<float>::quiet_NaN(), 5.0f},
                        {1e9f, 2000.0f},    {std::numeric_limits<float>::infinity(), 2000.0f}};
  for (const Case& c : cases) {
    CGexField field;
    field.InitCells(0.0f, 0.0f, 0.0f, c.radius, {});
    EXPECT_EQ(field.GetRadius(), c.kept) << c.radius;
    EXPECT_GT(field.GetCellCount(), 0);
  }
}

// Compares against a second field of the same radius without a barrier, so the expected count
// doesn't depend on how many cells the rim has.
TEST(GexFieldTest, BarrierClosesListedCellsOnceAndIgnoresCellsOutside) {
  GexFieldTestEnv open(30.0f);
  const int rim = open.field->GetClosedCount();
  const std::string text = "3 -2\n0\t0\n 3 -2 -5 0 99 99 -2147483648 4 1";  // a repeat, rim, outside, lone 1
  GexFieldTestEnv env(30.0f, ParseBarrier(text.data(), text.size()));
  EXPECT_FALSE(env.field->GetCell(GexCellIndex(3, -2)).bFree);
  EXPECT_FALSE(env.field->GetCell(GexCellIndex(0, 0)).bFree);
  // Of the six whole pairs just (3, -2) and (0, 0) close something new. The repeated pair and the
  // rim cell (-5, 0) are closed already and must not be counted again.
  EXPECT_EQ(env.field->GetClosedCount(), rim + 2);
  // Radius 30 reaches column 5 and row 4, so both calls are one step outside and report that
  // nothing was closed.
  EXPECT_FALSE(env.field->CloseCell(6, 0));
  EXPECT_FALSE(env.field->CloseCell(0, -5));
}

// A pair counts once both its numbers are read; whatever follows the first unreadable token is
// dropped, even if it would parse.
TEST(GexFieldTest, BarrierParserReadsPairsUntilTheFirstNonNumber) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> pairs;
  };
  const Case cases[] = {
      {"3 -2 0 0", {{3, -2}, {0, 0}}},
      {"3\r\n-2\n\n0\t0\n", {{3, -2}, {0, 0}}},
      {"+4 5 7", {{4, 5}}},                    // a lone last number
      {"1 2 x 3 4", {{1, 2}}},                 // stops at a word
      {"1 2 3.5 4", {{1, 2}}},                 // 3 then ".5": not a row
      {"99999999999 1 2 3", {}},               // beyond int
      {"1 2 -", {{1, 2}}},
      {"", {}},
      {"   \n\t ", {}},
      {"1,2", {}},
  };
  for (const Case& c : cases) {
    const std::vector<ST_BARRIER_PAIR> got = ParseBarrier(c.text, std::char_traits<char>::length(c.text));
    std::vector<std::pair<int, int>> pairs;
    for (const ST_BARRIER_PAIR& p : got) pairs.emplace_back(p.column, p.row);
    EXPECT_EQ(pairs, c.pairs) << '"' << c.text << '"';
  }
  // The length of 3 ends the text right after the 2, where there is no terminator to stop at.
  const char noTerminator[] = {'1', ' ', '2', ' ', '3'};
  EXPECT_EQ(ParseBarrier(noTerminator, 3).size(), 1u);  // "1 2" only
  EXPECT_TRUE(ParseBarrier(nullptr, 10).empty());
}

// Checks the lookup against a brute force search over the cell centres, for the centres themselves
// and for 3000 seeded points.
TEST(GexFieldTest, CellUnderAPointIsTheNearestCentre) {
  GexFieldTestEnv env(60.0f);
  CGexField& f = *env.field;
  for (int i = 0; i < f.GetCellCount(); ++i) EXPECT_EQ(f.GetCellIndex(f.GetCell(i).x, f.GetCell(i).z), i);
  CrtSrand(7);
  // Wider than the radius of 60, so that some of the points fall outside the field.
  const float span = 70.0f;
  for (int n = 0; n < 3000; ++n) {
    const float x = (static_cast<float>(CrtRand() % 10001) / 5000.0f - 1.0f) * span;
    const float z = (static_cast<float>(CrtRand() % 10001) / 5000.0f - 1.0f) * span;
    int nearest = -1;
    float best = 0.0f;
    for (int i = 0; i < f.GetCellCount(); ++i) {
      const float d = (x - f.GetCell(i).x) * (x - f.GetCell(i).x) + (z - f.GetCell(i).z) * (z - f.GetCell(i).z);
      // The small margin keeps the earlier cell when two centres are equally far apart from
      // rounding.
      if (nearest < 0 || d < best - 1e-3f) {
        nearest = i;
        best = d;
      }
    }
    // The nearest centre, unless the point lies beyond the field's outermost cells.
    const int got = f.GetCellIndex(x, z);
    // A is the distance from a centre to the middle of an edge. A point farther than that from its
    // nearest centre lies in a cell's corner or outside the field, so -1 is accepted; a cell that
    // is returned must still be as near as the best one.
    if (best > CGexField::A * CGexField::A) {
      if (got >= 0) {
        const float dx = x - f.GetCell(got).x;
        const float dz = z - f.GetCell(got).z;
        EXPECT_LE(dx * dx + dz * dz, best + 1e-2f);
      }
      continue;
    }
    ASSERT_GE(got, 0) << x << "," << z;
    // Distances are compared, not indices, because a point on a shared edge has two equally near
    // centres and either cell is right.
    const float dg = (x - f.GetCell(got).x) * (x - f.GetCell(got).x) + (z - f.GetCell(got).z) * (z - f.GetCell(got).z);
    EXPECT_NEAR(dg, best, 1e-2f) << x << "," << z;
  }
  // Just beyond the centre cell's upper right edge: the upper right neighbour.
  const ST_GEX_CELL& centre = f.GetCell(f.GetCentreIndex());
  // The middle of that edge lies at (0.75 C, 0.5 A) from the centre, and the extra 0.05 steps
  // across it. Column 0 is even and column 1 sits half a cell higher, so the upper right neighbour
  // has the same row and the next index.
  EXPECT_EQ(f.GetCellIndex(centre.x + 0.75f * CGexField::C + 0.05f, centre.z + 0.5f * CGexField::A + 0.05f),
            f.GetCentreIndex() + 1);
}

// Infinite, NaN and huge coordinates must be turned down before they become an index, since
// converting such floats to int is undefined.
TEST(GexFieldTest, PointsOutsideTheFieldAreNoCell) {
  GexFieldTestEnv env(30.0f);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float points[][2] = {{60.0f, 0.0f}, {0.0f, -60.0f}, {-1e30f, 1e30f}, {inf, 0.0f}, {0.0f, -inf}, {nan, 0.0f},
                             {41.0f, 0.0f}, {0.0f, 40.0f}};
  for (const auto& p : points) {
    EXPECT_EQ(env.field->GetCellIndex(p[0], p[1]), -1) << p[0] << "," << p[1];
    EXPECT_EQ(env.field->GetCell(p[0], p[1]), nullptr);
  }
  // A field without InitCells has no cells, so even the origin finds nothing.
  CGexField empty;
  EXPECT_EQ(empty.GetCellIndex(0.0f, 0.0f), -1);
}

// Directions are sectors of 60 degrees, with the lower bound included: sector 0 runs from -30 up
// to but not including 30. Angles wrap, so 690 becomes -30 and gives 0, and -90 becomes 270 and
// gives 5. NaN gives 0.
TEST(GexFieldTest, DirectionsFromAngles) {
  const float angles[] = {-30.0f, 0.0f, 29.9f, 30.0f, 89.9f, 90.0f, 150.0f, 210.0f, 270.0f, 329.9f, 330.0f, 690.0f,
                          -90.0f, std::numeric_limits<float>::quiet_NaN()};
  const int expected[] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 5, 0, 0, 5, 0};
  CAroundGex around;
  for (std::size_t k = 0; k < std::size(angles); ++k) {
    EXPECT_EQ(HexDirectionFromAngle(angles[k]), expected[k]) << angles[k];
    around.SetDirectionFromAngle(angles[k]);
    EXPECT_EQ(around.GetDirection(), expected[k]);
  }
}

TEST(GexFieldTest, NeighbourBlocksPermuteTheSixAndGuardTheRim) {
  GexFieldTestEnv env(30.0f);
  const CGexField& f = *env.field;
  const int w = f.GetW();
  const int i = GexCellIndex(0, 0);  // even column
  CAroundGex around;
  const std::vector<int> down(around.Around(i), around.Around(i) + 6);
  // The facing neighbour comes first, then the two beside it, the two behind those and last the
  // opposite one. A new CAroundGex faces direction 0, which is down, one row width further in the
  // index.
  EXPECT_EQ(down, (std::vector<int>{i + w, i + w + 1, i + w - 1, i + 1, i - 1, i - w}));
  const int odd = GexCellIndex(1, 0);
  around.SetDirection(3);
  const std::vector<int> up(around.Around(odd), around.Around(odd) + 6);
  // Facing up from an odd column. The side neighbours on the row above are the upper ones here,
  // while for an even column they share the cell's own row.
  EXPECT_EQ(up, (std::vector<int>{odd - w, odd - w - 1, odd - w + 1, odd - 1, odd + 1, odd + w}));

  for (int cell = 0; cell < f.GetCellCount(); ++cell) {
    std::vector<int> first;
    for (int d = 0; d < 6; ++d) {
      around.SetDirection(d);
      std::vector<int> block(around.Around(cell), around.Around(cell) + 6);
      // Must be checked before the sort below, which loses the order within the block.
      EXPECT_EQ(block[0], CAroundGex::Neighbour(cell, d));
      std::sort(block.begin(), block.end());
      if (d == 0) first = block;
      EXPECT_EQ(block, first) << cell;
      for (int n : block) {
        // Asserted because n indexes the cells below. The guard stands in for a neighbour outside
        // the field and is skipped, having no position to measure.
        ASSERT_TRUE(f.IsInside(n) || n == f.GetGuardIndex());
        if (n == f.GetGuardIndex()) continue;
        // Neighbours are adjacent: their centres one cell apart.
        const float dx = f.GetCell(n).x - f.GetCell(cell).x;
        const float dz = f.GetCell(n).z - f.GetCell(cell).z;
        // Holds for the slanted neighbours too: they are 1.5 C across and A up or down, and with C
        // = 2 A / sqrt(3) that is sqrt(3 A * A + A * A) = 2 A.
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2.0f * CGexField::A, 1e-3f);
      }
    }
    const bool rim = std::abs(GexColumnOf(f, cell)) == f.GetH() || std::abs(GexRowOf(f, cell)) == f.GetV();
    if (rim) {
      EXPECT_NE(std::count(first.begin(), first.end(), f.GetGuardIndex()), 0) << cell;
    }
  }
}

TEST(GexFieldTest, OffsetsApplyAndMirror) {
  GexFieldTestEnv env(30.0f);
  const int w = env.field->GetW();
  // Mirroring an odd dcol takes one more row off, to cancel the row gained when leaving an odd
  // column. From (0, 0) the offset {1, 2} leads to (1, 2); from there {-1, -3} gives row 2 - 3 + 1
  // = 0. An even dcol is just negated.
  const ST_GEX_OFFSET m = MirrorGexOffset(ST_GEX_OFFSET{1, 2});
  EXPECT_EQ(m.dcol, -1);
  EXPECT_EQ(m.drow, -3);
  const ST_GEX_OFFSET e = MirrorGexOffset(ST_GEX_OFFSET{2, 1});
  EXPECT_EQ(e.dcol, -2);
  EXPECT_EQ(e.drow, -1);
  EXPECT_TRUE(ST_GEX_OFFSET{}.IsNone());

  struct Case {
    int column, row, dcol, drow, toColumn, toRow;
  };
  // From an even column the offset is taken as given; from an odd one an odd dcol lands a
  // row higher (odd columns sit half a cell up).
  const Case cases[] = {{0, 0, 1, 2, 1, 2}, {0, 0, -2, -1, -2, -1}, {1, 0, 1, 2, 2, 3}, {1, 0, 2, 1, 3, 1},
                        {-1, 0, 0, -2, -1, -2}, {-3, 1, -1, 0, -4, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(ApplyGexOffset(GexCellIndex(c.column, c.row), ST_GEX_OFFSET{c.dcol, c.drow}), GexCellIndex(c.toColumn, c.toRow))
        << c.column << "," << c.row << " + " << c.dcol << "," << c.drow;
  // Here the row rises by 2, where ApplyGexOffset takes the same start and offset to (3, 1), a
  // rise of 1. The two functions are not interchangeable from an odd column.
  EXPECT_EQ(ApplyGexOffsetInPlace(GexCellIndex(1, 0), ST_GEX_OFFSET{2, 1}), GexCellIndex(1, 0) + 2 - 2 * w);
  // An offset and then its mirror lead back to the start, from either column parity.
  for (const int start : {GexCellIndex(2, 0), GexCellIndex(-1, 1)})
    for (const ST_GEX_OFFSET o : {ST_GEX_OFFSET{1, 2}, ST_GEX_OFFSET{-1, 0}, ST_GEX_OFFSET{2, -1}, ST_GEX_OFFSET{3, 1}})
      EXPECT_EQ(ApplyGexOffset(ApplyGexOffset(start, o), MirrorGexOffset(o)), start) << o.dcol << "," << o.drow;
}

TEST(GexFieldTest, OutlinesAreRedForAllBlueForClosedThenGreenForTheCentre) {
  GexFieldTestEnv env(30.0f);
  const CGexField& f = *env.field;
  std::vector<CGexField::ST_VERTEX> all, closed;
  f.BuildOutlineVertices(all, closed);
  // Twelve vertices a cell: six edges as a line list, two ends each.
  ASSERT_EQ(all.size(), 99u * 12u);
  // The extra twelve are the centre cell's outline, put at the end so that it is drawn over the
  // others.
  ASSERT_EQ(closed.size(), static_cast<std::size_t>(f.GetClosedCount() + 1) * 12u);
  for (const auto& v : all) EXPECT_EQ(v.colour, CGexField::COLOUR_ALL);
  for (std::size_t k = 0; k + 12 < closed.size(); ++k) EXPECT_EQ(closed[k].colour, CGexField::COLOUR_CLOSED);
  const ST_GEX_CELL& centre = f.GetCell(f.GetCentreIndex());
  for (std::size_t k = closed.size() - 12; k < closed.size(); ++k) {
    EXPECT_EQ(closed[k].colour, CGexField::COLOUR_CENTRE);
    EXPECT_LE(std::fabs(closed[k].x - centre.x), CGexField::C + 1e-4f);
    EXPECT_LE(std::fabs(closed[k].z - centre.z), CGexField::A + 1e-4f);
  }
  // A closed line list: each edge ends where the next begins, the last where the first began.
  for (int e = 0; e < 6; ++e) {
    // The modulo closes the ring: for e = 5 vertex 11 is compared with vertex 0. Exact equality is
    // expected, so both edges must use the same corner value.
    EXPECT_EQ(all[2 * e + 1].x, all[(2 * e + 2) % 12].x);
    EXPECT_EQ(all[2 * e + 1].z, all[(2 * e + 2) % 12].z);
  }
}

}  // namespace
