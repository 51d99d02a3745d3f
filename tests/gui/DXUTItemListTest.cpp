// The item store of the combo and list boxes: cut texts, searches and indices outside it.
#include <gtest/gtest.h>

#include <string>

#include "gui/DXUTItemList.h"

namespace {

// Checks the list on its own, without a dialog or a control. Each test builds its own copy through
// ThreeItems, so a removal in one never reaches another. The two equal texts around an overlong
// one serve the searches, the index checks, the row hits and the scroll thumb alike.
struct ST_TEST_ITEM : DXUTListItem {};

// Only the addresses matter: as item data they tell the two "a" items apart.
int g_A = 1, g_B = 2;

CDXUTItemList<ST_TEST_ITEM> ThreeItems() {
  CDXUTItemList<ST_TEST_ITEM> list;
  list.Add(L"a", &g_A);
  list.Add(std::wstring(300, L'x'), nullptr);
  list.Add(L"a", &g_B);
  return list;
}

}  // namespace

TEST(CDXUTItemListTest, TextsAreCutAndSearchesCutAlike) {
  CDXUTItemList<ST_TEST_ITEM> list = ThreeItems();
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list[1].m_strText.size(), DXUTListItem::MAX_TEXT);
  EXPECT_EQ(list.Find(std::wstring(400, L'x')), 1) << "a longer text finds the item it made";
  // The stored text has 255 characters, so 254 must not match: a prefix is not enough.
  EXPECT_EQ(list.Find(std::wstring(254, L'x')), -1);
  EXPECT_EQ(list.Find(L"a"), 0);
  EXPECT_EQ(list.Find(L"a", 1), 2) << "the search starts at start";
  EXPECT_EQ(list.Find(L"a", 1000), -1);
  EXPECT_EQ(list.FindData(&g_B), 2);
  EXPECT_EQ(list.FindData(nullptr), 1);
  EXPECT_EQ(list.FindData(&list), -1);
  ST_TEST_ITEM item;
  // 257 characters in all: the cut drops the last y and the z.
  item.SetText(std::string(256, 'y') + "z");
  EXPECT_EQ(item.m_strText, std::wstring(255, L'y'));
}

TEST(CDXUTItemListTest, IndicesOutsideTheListGiveNothing) {
  CDXUTItemList<ST_TEST_ITEM> list = ThreeItems();
  // The low 32 bits of 1LL << 40 are zero, so an index narrowed to int before the range check
  // would pass as item 0.
  for (const long long index : {-1LL, 3LL, 1LL << 40, -(1LL << 40)}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list.Get(index), nullptr);
    EXPECT_FALSE(list.Contains(index));
  }
  EXPECT_FALSE(list.Remove(3));
  EXPECT_FALSE(list.Remove(static_cast<std::size_t>(-1)));
  EXPECT_EQ(list.Size(), 3);
  ASSERT_TRUE(list.Remove(0));
  // The items behind the removed one move down, from 2 to 1 here.
  EXPECT_EQ(list.Get(1)->m_pData, &g_B);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Find(L"a"), -1);
}

TEST(CDXUTItemListTest, RowsUnderThePointAndTheLastTop) {
  // Three items shown from item 1 in rows of 10 below (0, 100), two rows at most.
  const CDXUTItemList<ST_TEST_ITEM> list = ThreeItems();
  // The right and bottom edges lie outside: x = 50 and y = 160 miss.
  const RECT rows{0, 100, 50, 160};
  struct ST_CASE {
    POINT point;
    int index;
  };
  const ST_CASE cases[] = {
      {{0, 100}, 1},  {{49, 109}, 1}, {{10, 110}, 2},  {{10, 120}, -1},  // past the last item
      {{10, 99}, -1}, {{50, 105}, -1}, {{-1, 105}, -1}, {{10, 160}, -1},
  };
  for (const ST_CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
    EXPECT_EQ(list.ItemAt(rows, c.point, 1, 10, 2), c.index);
  }
  EXPECT_EQ(list.ItemAt(rows, POINT{10, 125}, 0, 10, 2), -1) << "below the page";
  // (125 - 100) / 10 is row 2, which only a page of three rows holds.
  EXPECT_EQ(list.ItemAt(rows, POINT{10, 125}, 0, 10, 3), 2);
  EXPECT_EQ(list.ItemAt(rows, POINT{10, 105}, 0, 0, 3), -1) << "a zero row height counts as one";
  // 3 items - 2 rows = 1; a page longer than the list gives 0, not a negative top.
  EXPECT_EQ(list.LastTop(2), 1);
  EXPECT_EQ(list.LastTop(5), 0);
}

TEST(CDXUTItemListTest, TheScrollThumbStandsForTheShownRows) {
  const CDXUTItemList<ST_TEST_ITEM> list = ThreeItems();
  const RECT strip{90, 0, 100, 300};
  RECT thumb{0, 0, 0, 0};
  EXPECT_FALSE(list.ScrollThumb(strip, 0, 3, &thumb)) << "no thumb when every item fits";
  ASSERT_TRUE(list.ScrollThumb(strip, 0, 1, &thumb));
  EXPECT_EQ(thumb.top, 0);
  EXPECT_EQ(thumb.bottom, 100) << "a third of the strip for one row of three";
  ASSERT_TRUE(list.ScrollThumb(strip, 2, 1, &thumb));
  EXPECT_EQ(thumb.left, 90);
  EXPECT_EQ(thumb.right, 100);
  EXPECT_EQ(thumb.bottom, 300) << "the last row shown puts the thumb at the bottom";
  // A third of 6 pixels would be 2, so the minimum applies.
  ASSERT_TRUE(list.ScrollThumb(RECT{0, 0, 10, 6}, 0, 1, &thumb));
  EXPECT_EQ(thumb.bottom - thumb.top, 4) << "never thinner than 4 pixels";
}
