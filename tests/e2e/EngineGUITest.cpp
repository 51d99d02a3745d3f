// The GUI in the running engine: the game-drawn cursor (made at start-up, standing on the
// system pointer, drawn over the scene once it shows a state) and the way GUI
// screens ask the engine for scene switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/HostSlot.h"
#include "core/ProcessGlobals.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/GUIHost.h"
#include "platform/EventInjection.h"
#include "platform/Window.h"
#include "tests/e2e/support/EngineHarness.h"

// The cursor stands where the system pointer is in the window, whatever motion the mouse
// reported with it, from the first frame on; in a window drawn at another size than its back
// buffer, the pointer is scaled to the back buffer.
TEST(EngineGUI, TheCursorStandsOnThePointerAndIsDrawnOverTheSceneOnceItShowsAState) {
  CEngineHarness game;
  game.Start();
  CCursor* cursor = game.Engine()->m_pCursor;
  ASSERT_NE(cursor, nullptr);
  InjectMouseMove(150, 90, 7, 3);  // the pointer entered the window far from where it was
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(D3DXVECTOR2(cursor->m_vPosition), D3DXVECTOR2(150, 90));
  ASSERT_TRUE(game.RunFrames(1));
  int width = 0;
  const std::vector<std::uint32_t> without = game.BackBuffer(&width);

  InjectMouseMove(100, 100, -50, 10);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(D3DXVECTOR2(cursor->m_vPosition), D3DXVECTOR2(100, 100));

  cursor->SetState("Default");
  ASSERT_TRUE(game.RunFrames(2));
  const std::vector<std::uint32_t> with = game.BackBuffer();
  int changed = 0;
  const int x0 = static_cast<int>(cursor->m_vPosition.x), y0 = static_cast<int>(cursor->m_vPosition.y);
  for (int y = y0 - 2; y < y0 + 16; ++y) {
    for (int x = x0 - 2; x < x0 + 16; ++x) changed += with[y * width + x] != without[y * width + x] ? 1 : 0;
  }
  EXPECT_GT(changed, 10) << "no cursor drawn at " << x0 << ", " << y0;

  // The window drawn at half the back buffer's size: its pixels are two of the back buffer's.
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(g_hWnd, &rect));
  MoveWindow(g_hWnd, rect.left, rect.top, (rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2, TRUE);
  InjectMouseMove(60, 40, -40, -60);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(D3DXVECTOR2(cursor->m_vPosition), D3DXVECTOR2(120, 80));
}

TEST(EngineGUI, ScreensAskTheEngineForSceneSwitchesThroughItsState) {
  CEngineHarness game;
  game.Start();
  IGUIHost& host = CHostSlot<IGUIHost>::Get();
  CEngine* engine = game.Engine();
  const struct {
    E_GUI_ENGINE_REQUEST request;
    E_ENGINE_STATE state;
  } cases[] = {{E_GUI_ENGINE_REQUEST::NextScene, ES_NEXT_SCENE},
               {E_GUI_ENGINE_REQUEST::ReturnScene, ES_RETURN_SCENE},
               {E_GUI_ENGINE_REQUEST::NewGame, ES_NEW_GAME}};
  for (const auto& c : cases) {
    host.Request(c.request);
    EXPECT_EQ(engine->GetState(), c.state);
    engine->SetState(ES_UPDATE);
  }
  EXPECT_EQ(host.GetCancelTarget(), nullptr);  // no world level yet
  EXPECT_TRUE(game.RunFrames(2));
}
