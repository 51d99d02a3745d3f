// The window icon: a round medallion (transparent corners, gold rim, night-blue field) with
// the raven in its middle; registered under the resource number the window class names.
#include "engine/GameIcon.h"

#include <gtest/gtest.h>

TEST(GameIcon, AMedallionWithTheRavenInside) {
  const std::vector<DWORD> pixels = GameIconPixels();
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(GAME_ICON_SIZE * GAME_ICON_SIZE));
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * GAME_ICON_SIZE + x]; };
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}})
    EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;  // transparent corners
  EXPECT_EQ(at(16, 1), 0xFFD4A640u);                  // the rim
  EXPECT_EQ(at(16, 4), 0xFF1B2A4Au);                  // the field above the raven
  EXPECT_EQ(at(18, 19), 0xFF0C0C10u);                 // the raven's body
  int raven = 0;
  for (DWORD p : pixels) raven += p == 0xFF0C0C10u;
  EXPECT_GT(raven, 120);  // a figure, not a speck
  EXPECT_TRUE(RegisterGameIcon());
}
