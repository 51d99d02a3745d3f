// The game-drawn cursor in the running engine: made at start-up, moved by the mouse (twice
// its motion), drawn over the scene once it shows a state.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/EventInjection.h"
#include "tests/e2e/support/EngineHarness.h"

TEST(EngineCursor, FollowsTheMouseAndIsDrawnOverTheSceneOnceItShowsAState) {
  CEngineHarness game;
  game.Start();
  CCursor* cursor = game.Engine()->m_pCursor;
  ASSERT_NE(cursor, nullptr);
  ASSERT_TRUE(game.RunFrames(2));
  const D3DXVECTOR2 start = cursor->m_vPosition;
  int width = 0;
  const std::vector<std::uint32_t> without = game.BackBuffer(&width);

  InjectMouseMove(100, 100, 30, 20);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_FLOAT_EQ(cursor->m_vPosition.x, start.x + 60.0f);
  EXPECT_FLOAT_EQ(cursor->m_vPosition.y, start.y + 40.0f);

  cursor->SetState("Default");
  ASSERT_TRUE(game.RunFrames(2));
  const std::vector<std::uint32_t> with = game.BackBuffer();
  int changed = 0;
  const int x0 = static_cast<int>(cursor->m_vPosition.x), y0 = static_cast<int>(cursor->m_vPosition.y);
  for (int y = y0 - 2; y < y0 + 16; ++y) {
    for (int x = x0 - 2; x < x0 + 16; ++x) changed += with[y * width + x] != without[y * width + x] ? 1 : 0;
  }
  EXPECT_GT(changed, 10) << "no cursor drawn at " << x0 << ", " << y0;
}
