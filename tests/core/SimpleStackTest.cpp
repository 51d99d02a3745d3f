#include "core/SimpleStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using Record = ST_INFO_SORT<int, float>;

CSimpleStack<Record> Filled(const std::vector<float>& keys) {
  CSimpleStack<Record> s(keys.size() + 1);
  for (std::size_t i = 0; i < keys.size(); ++i) s.Push({static_cast<int>(i), keys[i]});
  return s;
}

std::vector<int> Items(CSimpleStack<Record>& s) {
  std::vector<int> items;
  for (const Record& r : s) items.push_back(r.item);
  return items;
}

bool SortedByKey(CSimpleStack<Record>& s) {
  return std::is_sorted(s.begin(), s.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
}

}  // namespace

TEST(SimpleStack, SortsOrderByKey) {
  std::mt19937 random(7);
  for (int n : {2, 3, 10, 37, 200}) {
    std::vector<float> keys(n);
    for (float& k : keys) k = static_cast<float>(random() % 50);  // many equal keys
    auto quick = Filled(keys);
    quick.QuickSort(0, n - 1);
    EXPECT_TRUE(SortedByKey(quick)) << n;
    auto shell = Filled(keys);
    EXPECT_EQ(shell.ShellSort(), n);
    EXPECT_TRUE(SortedByKey(shell)) << n;
    auto items = Items(shell);
    std::sort(items.begin(), items.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(items[i], i);  // a permutation: nothing lost or doubled
  }
}

TEST(SimpleStack, TrivialRangesStayAsTheyAre) {
  auto one = Filled({5.0f});
  one.QuickSort(0, 0);
  EXPECT_EQ(one.ShellSort(), 1);
  EXPECT_EQ(Items(one), std::vector<int>{0});
  auto some = Filled({3.0f, 1.0f, 2.0f});
  some.QuickSort(1, 1);
  EXPECT_EQ(Items(some), (std::vector<int>{0, 1, 2}));
  // Two equal keys: only the gap-1 pass runs, which keeps their order.
  auto two = Filled({4.0f, 4.0f});
  two.ShellSort();
  EXPECT_EQ(Items(two), (std::vector<int>{0, 1}));
}

TEST(SimpleStack, CapacityIsFixed) {
  CSimpleStack<int> s(2);
  s.Push(1);
  s.Push(2);
  EXPECT_THROW(s.Push(3), CGameException);
  EXPECT_EQ(s.Pop(), 2);
  EXPECT_EQ(s.GetCount(), 1u);
}
