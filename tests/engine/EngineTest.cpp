// The engine's small helpers that need no start-up.
#include <gtest/gtest.h>

#include "engine/Engine.h"

// Checks number-to-text conversion, the mapping between screen sizes and settings indices in both
// directions, and the state of a freshly constructed engine. The conversions are called on the
// class itself, so only the last test builds an engine.
TEST(Engine, IntToStringIsTheDecimalText) {
  for (const auto& [value, text] : std::vector<std::pair<int, std::string>>{
           {0, "0"}, {7, "7"}, {-12, "-12"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}}) {
    EXPECT_EQ(CEngine::IntToString(value), text);
  }
}

TEST(Engine, ResolutionIndexOfTheSettingsSize) {
  // 1024x600 expects 1, so width 1024 matches whatever the height, while 1280 needs the height to
  // tell index 2 from 3.
  struct Case {
    unsigned width, height;
    int expected;
  };
  // Each match overwrites the last; an unknown size leaves the index as it was (here 0).
  for (const Case& c : {Case{800, 600, 0}, Case{1024, 768, 1}, Case{1280, 960, 2}, Case{1280, 1024, 3},
                        Case{1600, 1200, 4}, Case{1152, 864, 0}, Case{1024, 600, 1}}) {
    // Reset for each case: otherwise 1152x864, which matches nothing, would still hold the 4 left
    // by 1600x1200.
    int index = 0;
    CEngine::ResolutionIndex(c.width, c.height, index);
    EXPECT_EQ(index, c.expected) << c.width << "x" << c.height;
  }
}

TEST(Engine, ResolutionSizeOfAnIndex) {
  struct Case {
    int index;
    std::uint32_t width, height;
  };
  for (const Case& c : {Case{0, 800, 600}, Case{1, 1024, 768}, Case{2, 1280, 960}, Case{3, 1280, 1024},
                        Case{4, 1600, 1200}, Case{5, 800, 600}, Case{-1, 800, 600}}) {
    // Starting from zero shows that out-of-range indices (5 and -1) really write the 800x600
    // fallback.
    std::uint32_t width = 0, height = 0;
    CEngine::ResolutionSize(c.index, width, height);
    EXPECT_EQ(width, c.width) << c.index;
    EXPECT_EQ(height, c.height) << c.index;
  }
}

TEST(Engine, ConstructedEmpty) {
  CEngine engine;
  EXPECT_EQ(engine.GetState(), ES_QUIT);
  EXPECT_EQ(engine.GetCurrentScene(), nullptr);
  EXPECT_EQ(engine.m_pConfig, nullptr);
  EXPECT_TRUE(engine.m_sSaveName.empty());
  EXPECT_FALSE(engine.Frame());  // ES_QUIT ends the loop at once
}
