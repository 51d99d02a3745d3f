/*
 * Checks that CutQuotedValues shortens long quoted values and long messages, leaves a short quoted
 * value as it is, and changes nothing when run on its own output. One test goes through
 * THROW_GAME_EXCEPTION, to check that the text of a thrown error is kept small too.
 */
#include "core/CutQuotedValues.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"

TEST(CutQuotedValues, HugeQuotedValuesAreCutAndTheRestKept) {
  // 8u << 20 is 8388608, the byte count that the expected notes spell out.
  const std::string huge(8u << 20, 'x');
  // Two-byte letters: a cut that split one would leave a broken character.
  std::string letters;
  // 400 letters of two UTF-8 bytes each give the 800 bytes named in the expected note.
  for (int i = 0; i < 400; ++i) letters += "ж";
  struct Case {
    std::string text;
    std::string start;  // what the result begins with
    std::string end;    // what it ends with
  };
  const Case cases[] = {
      {"no texture 'stone.dds'", "no texture 'stone.dds'", "'stone.dds'"},
      {"no texture '" + huge + "' here", "no texture 'xxx", "...(8388608 bytes)' here"},
      {"no \"" + huge + "\" and 'a'", "no \"xxx", "...(8388608 bytes)\" and 'a'"},
      {"open '" + huge, "open 'xxx", "...(8388608 bytes)"},
      {"name '" + letters + "'", "name 'жжж", "...(800 bytes)'"},
  };
  for (const Case& c : cases) {
    const std::string cut = CutQuotedValues(c.text);
    SCOPED_TRACE(cut.substr(0, 40));
    EXPECT_LE(cut.size(), 300u);
    EXPECT_EQ(cut.rfind(c.start, 0), 0u);
    EXPECT_EQ(cut.substr(cut.size() - c.end.size()), c.end);
    // Text that passes through twice must not be cut again or gather a second note.
    EXPECT_EQ(CutQuotedValues(cut), cut);
    // Whole characters only: every byte that continues one follows a letter's first byte.
    const std::size_t note = cut.find("...(");
    if (c.text.find("ж") != std::string::npos) EXPECT_EQ(cut.substr(note - 2, 2), "ж");
  }
}

TEST(CutQuotedValues, AHugeMessageWithoutQuotesKeepsItsHeadAndEnd) {
  const std::string text = "open: " + std::string(8u << 20, 'y') + "\n---line = 12";
  const std::string cut = CutQuotedValues(text);
  EXPECT_LE(cut.size(), MAX_MESSAGE);
  EXPECT_EQ(cut.rfind("open: yyy", 0), 0u);
  // 13 is the length of the tail: one newline, three dashes and the nine characters of "line =
  // 12".
  EXPECT_EQ(cut.substr(cut.size() - 13), "\n---line = 12");
  EXPECT_NE(cut.find("...("), std::string::npos);
}

TEST(CutQuotedValues, AnErrorQuotingAHugeValueStaysSmall) {
  try {
    THROW_GAME_EXCEPTION("no texture '" + std::string(8u << 20, 't') + "'");
  } catch (const CGameException& e) {
    EXPECT_LT(e.size(), 512u);
    EXPECT_NE(e.find("---line = "), std::string::npos);
  }
}
