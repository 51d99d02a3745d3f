/*
 * Checks that a pool hands out its elements in the order added, and throws while empty, both
 * before filling and after clearing.
 */
#include "core/ObjectPool.h"

#include <gtest/gtest.h>

TEST(ObjectPool, ConsecutiveUsersTakeConsecutiveElementsAndAnEmptyPoolIsAnError) {
  ObjectPool<int> pool;
  EXPECT_THROW(pool.GetCurrent(), CGameException);
  EXPECT_THROW(pool.Next(), CGameException);
  for (int i = 0; i < 3; ++i) pool.Add(i);
  // Five reads exceed the three elements, so the loop must run past the end.
  int seen[5];
  for (int& s : seen) {
    s = pool.GetCurrent();
    pool.Next();
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[2], 2);
  EXPECT_EQ(seen[3], 0);  // back to the first after the last
  pool.Clear();
  EXPECT_THROW(pool.GetCurrent(), CGameException);
}
