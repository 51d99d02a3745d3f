// The animation item text: the three parts of "object, animation, weight" and the items
// that are refused.
#include "editor/AnimItemText.h"

#include <gtest/gtest.h>

// Runs SplitAnimItem over a table of accepted and refused texts, then feeds it a text built by
// MakeAnimItem to show that the two agree on separator and number format.
TEST(AnimItemText, SplitsThreePartsAndRefusesTheRest) {
  struct {
    const char* m_szText;
    bool m_bOk;
    // Refused rows give only the text and the flag; these defaults are read only when m_bOk is
    // true.
    const char* m_szA = "";
    const char* m_szB = "";
    float m_fC = 0.0f;
  } const cases[] = {
      {"a, b, 0.50", true, "a", "b", 0.5f},
      {"Mill, turn, 1", true, "Mill", "turn", 1.0f},
      {"x, , -2.25", true, "x", "", -2.25f},
      {", b, 3", true, "", "b", 3.0f},
      {"a, b", false},
      {"a b 0.5", false},
      {"", false},
      {"a,b,0.5", false},
      {"a, b, c, 0.5", false},
      {"a, b, ", false},
      {"a, b, x", false},
      {"a, b, 0.5x", false},
      {"a, b, nan", false},
      {"a, b, inf", false},
      {"a, b, 1e999", false},
  };
  for (const auto& c : cases) {
    // The starting values match no expected result, so a write made before a refusal would show up
    // in a or weight.
    std::string a = "?", b = "?";
    float weight = -7.0f;
    EXPECT_EQ(SplitAnimItem(c.m_szText, a, b, weight), c.m_bOk) << c.m_szText;
    if (c.m_bOk) {
      EXPECT_EQ(a, c.m_szA) << c.m_szText;
      EXPECT_EQ(b, c.m_szB) << c.m_szText;
      EXPECT_FLOAT_EQ(weight, c.m_fC) << c.m_szText;
    } else {
      // A refused item leaves the outputs alone.
      EXPECT_EQ(a, "?");
      EXPECT_EQ(weight, -7.0f);
    }
  }
}

// The weight is written with two decimals, so 0.5 becomes "0.50" and reads back as the same
// number.
TEST(AnimItemText, TheMadeTextSplitsBack) {
  const std::string text = MakeAnimItem("Wheel", "spin", 0.5f);
  EXPECT_EQ(text, "Wheel, spin, 0.50");
  std::string a, b;
  float c = 0.0f;
  ASSERT_TRUE(SplitAnimItem(text, a, b, c));
  EXPECT_EQ(a, "Wheel");
  EXPECT_EQ(b, "spin");
  EXPECT_FLOAT_EQ(c, 0.5f);
}
