// The moving troop's sorts (attackers by path length, destination records by dist and
// fdist, larger first) and the bounds put on the scripts' kill counts.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/SimpleStack.h"
#include "tactic/MovingTroop.h"

// Runs the static sorts and the kill count bound of CMovingTroop on plain tables, with null
// creatures, so neither a field nor Lua is set up.
TEST(MovingTroopSortTest, SortsAndKillCountBoundsFollowTheirRules) {
  CSimpleStack<CMovingTroop::AttackerRecord> records(64);
  for (unsigned n : {0u, 1u, 7u, 38u, 39u, 60u}) {
    records.Clear();
    // Keys run 11, 2, 16 and repeat after 23 records, so the longer lists also sort ties.
    for (unsigned i = 0; i < n; ++i) records.Push({nullptr, (i * 37u + 11u) % 23u});
    CMovingTroop::SortByKey(records);
    for (unsigned i = 1; i < n; ++i) EXPECT_GE(records[i - 1].key, records[i].key) << n;
  }
  NMovingTroop::ST_DIST_NUM_FDIST dist[5] = {{1, 0, 5.0f}, {3, 1, 1.0f}, {1, 2, 9.0f}, {3, 3, 2.0f}, {2, 4, 0.0f}};
  CMovingTroop::SortByDist(dist, 5);
  std::set<unsigned> nums;
  for (unsigned i = 0; i < 5; ++i) {
    nums.insert(dist[i].num);
    if (i > 0) {
      EXPECT_GE(dist[i - 1].dist, dist[i].dist);
    }
  }
  // Five distinct nums prove that the sort neither lost nor doubled a record; the order among
  // equal dists is left open.
  EXPECT_EQ(nums.size(), 5u);
  CMovingTroop::SortByFDist(dist, 5);
  // The largest fdist, 9.0, belongs to num 2 and the smallest, 0.0, to num 4.
  EXPECT_EQ(dist[0].num, 2u);
  EXPECT_EQ(dist[4].num, 4u);

  struct Bound {
    double answer;
    unsigned limit, count;
  };
  // Fractions are cut, so 3.99 gives 3; negatives and NaN give 0, and 1e300 stops at the limit 10.
  // C++ leaves converting such out-of-range doubles to unsigned undefined.
  const Bound bounds[] = {{3.0, 10, 3}, {3.99, 10, 3}, {0.5, 10, 0}, {-1.0, 10, 0}, {-1e300, 10, 0},
                          {std::nan(""), 10, 0}, {1e300, 10, 10}, {INFINITY, 4, 4}, {-INFINITY, 4, 0}, {12, 16, 12}};
  for (const Bound& b : bounds) EXPECT_EQ(CMovingTroop::BoundKillCount(b.answer, b.limit), b.count) << b.answer;
}
