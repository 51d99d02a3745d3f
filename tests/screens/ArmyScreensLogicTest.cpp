// The tables behind the army screen and the notes book, without a device: ranks (any rank
// read as the nearest of 0..9), the open places and hero place of each rank, the event
// tables' first indices, and the book's rest frames, turn start frames and file names.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "screens/ArmyScreenScene.h"
#include "screens/NotesBook.h"
#include "screens/NotesBookScene.h"
#include "screens/StatisticScreenScene.h"

namespace {

struct ST_RANK_CASE {
  int rank;
  const char* name;
  unsigned access;
  int heroPlace;
};

}  // namespace

TEST(ArmyScreenRanks, EveryRankAndRanksOutsideTheTableHaveNamesMasksAndHeroPlaces) {
  const ST_RANK_CASE cases[] = {
      {0, "0Soldier", 0x0001, 0},   {1, "1Sergeant", 0x0013, 4}, {2, "2Lieutenant", 0x0093, 7},
      {3, "3Captain", 0x0097, 7},   {4, "4Colonel", 0x00B7, 7},  {5, "5General", 0x02B7, 9},
      {6, "6Marshal", 0x02BF, 9},   {7, "7Lord", 0x02FF, 9},     {8, "8King", 0x03FF, 9},
      {9, "9Imperor", 0x07FF, 10},
      // Outside the table: the nearest rank (the statistics screen raises the rank without limit).
      {10, "9Imperor", 0x07FF, 10}, {1000, "9Imperor", 0x07FF, 10}, {INT_MAX, "9Imperor", 0x07FF, 10},
      {-1, "0Soldier", 0x0001, 0},  {INT_MIN, "0Soldier", 0x0001, 0},
  };
  for (const ST_RANK_CASE& c : cases) {
    SCOPED_TRACE(c.rank);
    EXPECT_STREQ(CArmyScreenScene::GetRankName(c.rank), c.name);
    EXPECT_EQ(CArmyScreenScene::GetAccessMask(c.rank), c.access);
    EXPECT_EQ(CArmyScreenScene::GetHeroPlaceOfRank(c.rank), c.heroPlace);
    // The hero place is the highest open place.
    int highest = -1;
    for (int k = 0; k < CArmyScreenScene::PLACE_COUNT; ++k)
      if ((c.access >> k & 1u) != 0) highest = k;
    EXPECT_EQ(highest, c.heroPlace);
  }
}

TEST(ArmyScreenRanks, PlacesStandTenPixelsUpAndLeftOfTheirTablePoint) {
  EXPECT_EQ(CArmyScreenScene::GetPlaceTablePosition(0), D3DXVECTOR2(52, 496));
  EXPECT_EQ(CArmyScreenScene::GetPlaceTablePosition(10), D3DXVECTOR2(164, 16));
  EXPECT_EQ(CArmyScreenScene::GetPlaceTablePosition(11), D3DXVECTOR2(0, 0));
  EXPECT_EQ(CArmyScreenScene::GetPlaceTablePosition(-1), D3DXVECTOR2(0, 0));
  EXPECT_EQ(CArmyScreenScene::GetPlaceMaskByte(0), 110);
  EXPECT_EQ(CArmyScreenScene::GetPlaceMaskByte(10), 210);
}

TEST(ScreenEventTables, OperationsStandingTwiceAreFoundAtTheirFirstIndex) {
  EXPECT_EQ(CArmyScreenScene::FindCallback(&CArmyScreenScene::OnPlaceClick), 0);
  EXPECT_EQ(CArmyScreenScene::FindCallback(&CArmyScreenScene::OnControlEnter), 1);
  EXPECT_EQ(CArmyScreenScene::FindCallback(&CArmyScreenScene::SetDefaultCursor), 2);
  EXPECT_EQ(CArmyScreenScene::FindCallback(nullptr), 3);
  EXPECT_EQ(CArmyScreenScene::FindCallback(&CArmyScreenScene::SetExitCursor), 5);
  EXPECT_EQ(CArmyScreenScene::FindCallback(&CArmyScreenScene::OnClose), 7);
  EXPECT_EQ(CNotesBookScene::FindCallback(&CNotesBookScene::SetExitCursor), 0);
  EXPECT_EQ(CNotesBookScene::FindCallback(&CNotesBookScene::SetDefaultCursor), 1);
  EXPECT_EQ(CNotesBookScene::FindCallback(&CNotesBookScene::OnClose), 2);
  EXPECT_EQ(CNotesBookScene::FindCallback(&CNotesBookScene::SetUseCursor), 3);
  EXPECT_EQ(CNotesBookScene::FindCallback(&CNotesBookScene::OnNextPage), 5);
  EXPECT_EQ(CNotesBookScene::FindCallback(&CNotesBookScene::OnPrevPage), 6);
  EXPECT_EQ(CNotesBookScene::FindCallback(nullptr), -1);
  EXPECT_EQ(CStatisticScreenScene::FindCallback(nullptr), 0);
}

TEST(NotesBookFrames, RestFramesOfEveryPageLastOrNot) {
  struct {
    int page;
    int last, more, position;
  } const cases[] = {{0, 0, 14, 0},    {1, 46, 58, 1},   {2, 92, 104, 2},  {3, 138, 150, 3}, {4, 184, 195, 4},
                     {5, 228, 242, 3}, {6, 184, 195, 4}, {7, 228, 242, 3}, {100, 184, 195, 4}, {-4, 0, 14, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(CNotesBook::GetTurnFrame(c.page, true), c.last);
    EXPECT_EQ(CNotesBook::GetTurnFrame(c.page, false), c.more);
    EXPECT_EQ(CNotesBook::GetPosition(c.page), c.position);
  }
}

TEST(NotesBookFrames, TurnsStartWhereTheLeftPageRests) {
  // Onto page p: from the rest frame of page p - 1 with more pages following.
  const int next[][2] = {{1, 14}, {2, 58}, {3, 104}, {4, 150}, {5, 195}, {6, 150}, {7, 195}};
  for (const auto& c : next) EXPECT_EQ(CNotesBook::GetNextStartFrame(c[0]), c[1]) << c[0];
  // Back onto page p >= 3: from where the page left rests, last or not; pages 0..2 from the
  // video's current frame.
  struct {
    int page;
    bool leftWasLast;
    int from;
  } const prev[] = {{3, true, 184}, {3, false, 195}, {4, true, 228}, {4, false, 242},
                    {5, true, 184}, {2, true, -1},   {1, false, -1}, {0, false, -1}};
  for (const auto& c : prev) EXPECT_EQ(CNotesBook::GetPrevStartFrame(c.page, c.leftWasLast), c.from) << c.page;
}

TEST(NotesBookFrames, StillAndMaskNamesStayInsideTheTable) {
  EXPECT_EQ(CNotesBook::GetStillName(0, true), "Notcl000.tga");
  EXPECT_EQ(CNotesBook::GetStillName(1, false), "Notcl058.tga");
  EXPECT_EQ(CNotesBook::GetMaskName(4, false), "maskSelectNotes195.bmp");
  EXPECT_EQ(CNotesBook::GetMaskName(2, true), "maskSelectNotes092.bmp");
  EXPECT_EQ(CNotesBook::GetStillName(99, true), "Notcl184.tga");
  EXPECT_EQ(CNotesBook::GetMaskName(-3, false), "maskSelectNotes014.bmp");
}
