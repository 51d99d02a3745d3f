// The spell book's pure parts: the slot table and the reader of "SpellIconPos.dat" fed
// hostile files.
#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "screens/SpellBookScene.h"

namespace {

// Each number is followed by a blank, or by a line break after every 13th, so the text always ends
// in a separator. A test can append one more token directly: Numbers(103) + "nan" is 104 tokens,
// not a glued "1nan".
std::string Numbers(int count, const std::string& number = "1") {
  std::string text;
  for (int i = 0; i < count; ++i) text += number + (i % 13 == 12 ? "\n" : " ");
  return text;
}

}  // namespace

TEST(SpellBookSlots, SlotsAndLevelNumberPairsMapBothWays) {
  // The row index is the slot and the row holds its level and number, so slot 6 is level 2, number
  // 3.
  const int table[10][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {4, 1}};
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(CSpellBookScene::SlotLevel(slot), table[slot][0]) << slot;
    EXPECT_EQ(CSpellBookScene::SlotNumber(slot), table[slot][1]) << slot;
    EXPECT_EQ(CSpellBookScene::SlotOf(table[slot][0], table[slot][1]), slot) << slot;
  }
  // Pairs within 1..4 that the table lacks fall on slot 0; anything outside 1..4 is no slot.
  for (const auto& pair : {std::pair{2, 4}, {3, 3}, {4, 4}}) EXPECT_EQ(CSpellBookScene::SlotOf(pair.first, pair.second), 0);
  for (const auto& pair : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 5}, {-1, -1}})
    EXPECT_EQ(CSpellBookScene::SlotOf(pair.first, pair.second), -1);
  // Levels and numbers start at 1, so 0 from both getters marks a slot outside 0..9.
  for (int slot : {-1, 10, 1000}) {
    EXPECT_EQ(CSpellBookScene::SlotLevel(slot), 0);
    EXPECT_EQ(CSpellBookScene::SlotNumber(slot), 0);
  }
  EXPECT_STREQ(CSpellBookScene::SchoolName(2), "air");
  EXPECT_STREQ(CSpellBookScene::SchoolName(4), "");
}

TEST(SpellBookPlaces, AGoodFileGivesItsNumbersInOrder) {
  std::string text;
  // Even entries end in a tab and odd ones gain ".5" and a CRLF, mixing separators and fractions:
  // i = 1 writes "-49.5", i = 103 writes "53.5".
  for (int i = 0; i < 104; ++i) text += std::to_string(i - 50) + (i % 2 ? ".5\r\n" : "\t");
  text = "  \n" + text + "\n\n";
  const CSpellBookScene::Positions p = CSpellBookScene::ParsePositions(text, "SpellIconPos.dat");
  EXPECT_EQ(p[0], -50.0f);
  EXPECT_EQ(p[1], -49.5f);
  EXPECT_EQ(p[103], 53.5f);
  // The limits themselves and a leading plus are accepted.
  EXPECT_EQ(CSpellBookScene::ParsePositions("16384 -16384 +7 " + Numbers(101), "f")[2], 7.0f);
}

TEST(SpellBookPlaces, HostileFilesAreRefusedNamingTheFile) {
  // Where a single bad token is tested, the count is still 104, so the token itself must cause the
  // refusal and not the count. The zero byte case passes a length of 2, since a plain literal
  // would end before the byte.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"blank", " \n\t \r\n"},
      {"fewer numbers", Numbers(103)},
      {"one too many", Numbers(105)},
      {"NaN", Numbers(103) + "nan"},
      {"NaN upper", "NAN " + Numbers(103)},
      {"inf", Numbers(50) + "inf " + Numbers(53)},
      {"-infinity", Numbers(50) + "-infinity " + Numbers(53)},
      {"1e9", Numbers(103) + "1e9"},
      {"beyond the limit", Numbers(103) + "16384.5"},
      {"huge", Numbers(103) + std::string(400, '9')},
      {"letters", Numbers(52) + "abc " + Numbers(51)},
      {"number glued to letters", Numbers(103) + "12px"},
      {"hexadecimal", Numbers(103) + "0x10"},
      {"comma decimal", Numbers(103) + "1,5"},
      {"two signs", Numbers(103) + "+-3"},
      {"lone sign", Numbers(103) + "-"},
      {"zero byte", Numbers(103) + std::string("1\0", 2)},
      {"comment", "# places\n" + Numbers(104)},
  };
  for (const auto& c : cases) {
    try {
      // A call that returns reaches ADD_FAILURE. An exception of another type is not caught here
      // and fails the test as well.
      CSpellBookScene::ParsePositions(c.text, "SpellIconPos.dat");
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find("SpellIconPos.dat"), std::string::npos) << c.what << ": " << e.what();
    }
  }
}
