// The GUI in the running engine: the game-drawn cursor (made at start-up, moved by the
// mouse at twice its motion, drawn over the scene once it shows a state) and the way GUI
// screens ask the engine for scene switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "platform/EventInjection.h"
#include "tests/e2e/support/EngineHarness.h"

TEST(EngineGUI, TheCursorFollowsTheMouseAndIsDrawnOverTheSceneOnceItShowsAState) {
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

TEST(EngineGUI, ScreensAskTheEngineForSceneSwitchesThroughItsState) {
  CEngineHarness game;
  game.Start();
  ASSERT_NE(GUIScene::s_Hooks.request, nullptr);
  ASSERT_NE(GUIScene::s_Hooks.cancelTarget, nullptr);
  CEngine* engine = game.Engine();
  const struct {
    E_GUI_ENGINE_REQUEST request;
    E_ENGINE_STATE state;
  } cases[] = {{E_GUI_ENGINE_REQUEST::NextScene, ES_NEXT_SCENE},
               {E_GUI_ENGINE_REQUEST::ReturnScene, ES_RETURN_SCENE},
               {E_GUI_ENGINE_REQUEST::NewGame, ES_NEW_GAME}};
  for (const auto& c : cases) {
    GUIScene::s_Hooks.request(c.request);
    EXPECT_EQ(engine->GetState(), c.state);
    engine->SetState(ES_UPDATE);
  }
  EXPECT_EQ(GUIScene::s_Hooks.cancelTarget(), nullptr);  // no world level yet
  EXPECT_TRUE(game.RunFrames(2));
}
