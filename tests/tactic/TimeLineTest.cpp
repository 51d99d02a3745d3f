// The time line of cells: busy runs, walkers delayed by the stays they would meet, the
// wait on the first cell, lists beyond their first room, and no shared cell at any slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/CRuntime.h"
#include "tactic/GexOffset.h"
#include "tactic/TimeLine.h"
#include "tests/tactic/GexFieldTestEnv.h"

namespace {

TEST(TimeLineTest, CountBusyCountsTheRunFromTheStartSlot) {
  GexFieldTestEnv env(30.0f);
  CTimeLine line(env.field.get());
  ASSERT_EQ(line.GetCellCount(), 99);
  for (unsigned slot : {5u, 6u, 7u, 2u, 3u, 9u, 11u}) line.Reserve(4, slot);
  struct Case {
    unsigned start;
    unsigned busy;
  };
  const Case cases[] = {{5, 3}, {6, 2}, {7, 1}, {2, 2}, {3, 1}, {4, 0}, {8, 0}, {9, 1}, {11, 1}, {12, 0}};
  for (const Case& c : cases) EXPECT_EQ(line.CountBusy(4, c.start), c.busy) << c.start;
  EXPECT_EQ(line.CountBusy(5, 5), 0u);
  EXPECT_EQ(line.CountBusy(-1, 5), 0u);
  line.Reserve(1000, 1);  // outside: ignored
  line.Clear();
  EXPECT_EQ(line.CountBusy(4, 5), 0u);
}

TEST(TimeLineTest, SecondWalkerWaitsForTheStayItWouldMeet) {
  GexFieldTestEnv env(30.0f);
  CTimeLine line(env.field.get());
  // The first walker stays in cell 50 at steps 2..4; the second would enter it at step 2.
  const int first[] = {40, 41, 50, 50, 50, 52};
  const int second[] = {60, 61, 50, 62};
  EXPECT_EQ(line.ReserveWalk(first, 6, 0), 0u);
  EXPECT_EQ(line.ReserveWalk(second, 4, 0), 3u);
  // The wait keeps the starting cell: slots 0..2 there, then the walk from slot 3.
  EXPECT_EQ(line.CountBusy(60, 0), 4u);
  EXPECT_EQ(line.CountBusy(50, 5), 1u);
  // A third walker through cell 61 at step 1 and 50 at step 2 meets both: the scan restarts.
  const int third[] = {70, 61, 50};
  const unsigned delay = line.ReserveWalk(third, 3, 0);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(line.CountBusy(third[i], i + delay), 1u) << i;
  // Stays that follow one another join into one run.
  EXPECT_EQ(line.CountBusy(50, 2), 3u + 1u + 1u);
}

TEST(TimeLineTest, ListsGrowPastTheirFirstRoom) {
  GexFieldTestEnv env(30.0f);
  CTimeLine line(env.field.get());
  const std::vector<int> stay(CTimeLine::SLOTS + 200, 45);
  EXPECT_EQ(line.ReserveWalk(stay.data(), static_cast<unsigned>(stay.size()), 0), 0u);
  EXPECT_EQ(line.CountBusy(45, 0), CTimeLine::SLOTS + 200);
  const int pass[] = {45};
  EXPECT_EQ(line.ReserveWalk(pass, 1, 0), CTimeLine::SLOTS + 200);
}

TEST(TimeLineTest, AfterReservationsNoTwoWalkersShareACellInASlot) {
  GexFieldTestEnv env(40.0f);
  CTimeLine line(env.field.get());
  CrtSrand(5);
  for (int round = 0; round < 20; ++round) {
    line.Clear();
    struct Walker {
      std::vector<int> cells;
      unsigned delay;
    };
    // Creatures stand on cells of their own, and the walks of the others do not cross
    // them: a waiting walker keeps its cell to itself.
    std::vector<Walker> walkers(1 + CrtRand() % 8);
    std::vector<int> starts;
    for (std::size_t w = 0; w < walkers.size(); ++w) starts.push_back(GexCellIndex(2 * static_cast<int>(w) - 7, -4));
    for (std::size_t w = 0; w < walkers.size(); ++w) {
      int cell = starts[w];
      const int length = 5 + CrtRand() % 30;
      for (int k = 0; k < length; ++k) {
        walkers[w].cells.push_back(cell);
        const int next = CAroundGex::Neighbour(cell, CrtRand() % 6);
        const bool someonesStart = std::count(starts.begin(), starts.end(), next) != 0;
        if (env.field->IsInside(next) && !someonesStart && CrtRand() % 3 != 0) cell = next;
      }
      const unsigned wait = w == 0 ? 0u : static_cast<unsigned>(CrtRand() % 15);
      walkers[w].delay = line.ReserveWalk(walkers[w].cells.data(), static_cast<unsigned>(walkers[w].cells.size()), wait);
    }
    // Cell of a walker at a slot: its first cell while it waits, then its frames.
    const auto at = [](const Walker& w, unsigned slot) {
      if (slot < w.delay) return w.cells[0];
      return slot - w.delay < w.cells.size() ? w.cells[slot - w.delay] : -1;
    };
    for (unsigned slot = 0; slot < 200; ++slot)
      for (std::size_t a = 0; a < walkers.size(); ++a)
        for (std::size_t b = a + 1; b < walkers.size(); ++b) {
          const int ca = at(walkers[a], slot);
          if (ca >= 0) {
            EXPECT_NE(ca, at(walkers[b], slot)) << "slot " << slot << " round " << round;
          }
        }
  }
}

}  // namespace
