// The engine's window modes, default states, product logo and synthesized mouse messages on
// the running engine: the full-screen switch and the lighter reset into a mode change the
// window and the back buffer while the game goes on drawing, and the options show the mode
// the window is in; the default states come back;
// the product logo plays; the input's buffered mouse events reach the scene as messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/ProcessGlobals.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/D3D9Device.h"
#include "platform/DIKeyCodes.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/VideoClip.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

struct ST_SIZE {
  int width = 0;
  int height = 0;
  bool operator==(const ST_SIZE&) const = default;
};

ST_SIZE BackBufferSize(const CEngineHarness& game) {
  ST_SIZE size;
  game.BackBuffer(&size.width, &size.height);
  return size;
}

// Runs frames until the device is usable again after a mode change.
bool RunUntilTheDeviceWorks(CEngineHarness& game) {
  return game.RunUntil([] { return g_pD3DDevice->TestCooperativeLevel() == D3D_OK; }, 8) && game.RunFrames(2);
}

}  // namespace

TEST(EngineModes, ToggleFullScreenSwitchesTheWindowModeAndTheGameDrawsOn) {
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  ASSERT_TRUE(game.RunFrames(2));
  const std::vector<std::uint32_t> before = game.BackBuffer();
  ASSERT_FALSE(IsFullScreenWindow(g_hWnd));

  for (const bool fullScreen : {true, false}) {
    engine->ToggleFullScreen();
    EXPECT_EQ(engine->m_pConfig->m_bFullScreen != 0, fullScreen);
    EXPECT_EQ(IsFullScreenWindow(g_hWnd) != FALSE, fullScreen);
    ASSERT_TRUE(RunUntilTheDeviceWorks(game));
    EXPECT_EQ(BackBufferSize(game), (ST_SIZE{480, 360}));
    EXPECT_EQ(game.BackBuffer(), before) << "the same picture; full screen " << fullScreen;
  }
}

TEST(EngineModes, TheOptionsShowTheWindowModeTheGameRunsIn) {
  // The settings ask for full screen; the game starts in its window all the same, and a
  // reset is what covers the display.
  ST_ENGINE_RUN run;
  run.fullScreen = true;
  CEngineHarness game(run);
  game.Start();
  CEngine* engine = game.Engine();
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_FALSE(IsFullScreenWindow(g_hWnd));
  EXPECT_EQ(game.LuaString("tostring(GUIScene.Options.Param.IsFullScreen)"), "false") << "a window shown as full screen";
  for (int toggle = 0; toggle < 2; ++toggle) {
    engine->ToggleFullScreen();
    ASSERT_TRUE(RunUntilTheDeviceWorks(game));
    EXPECT_EQ(game.LuaString("tostring(GUIScene.Options.Param.IsFullScreen)"),
              IsFullScreenWindow(g_hWnd) != FALSE ? "true" : "false")
        << "after toggle " << toggle;
  }
}

TEST(EngineModes, ResetDeviceWithModeSizesTheBackBufferAndTheGameDrawsOn) {
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  ASSERT_TRUE(game.RunFrames(2));

  engine->ResetDeviceWithMode(640, 480, true);
  EXPECT_TRUE(IsFullScreenWindow(g_hWnd));
  EXPECT_EQ(BackBufferSize(game), (ST_SIZE{640, 480}));
  EXPECT_EQ(engine->m_pConfig->m_bFullScreen, 0) << "the settings are not changed";
  ASSERT_TRUE(RunUntilTheDeviceWorks(game));
  EXPECT_EQ(BackBufferSize(game), (ST_SIZE{640, 480}));
  const std::vector<std::uint32_t> wide = game.BackBuffer();
  EXPECT_NE(std::count(wide.begin(), wide.end(), 0u), static_cast<std::ptrdiff_t>(wide.size())) << "nothing drawn";

  // Windowed: the window goes back to the settings' size, and the back buffer with it.
  engine->ResetDeviceWithMode(0, 0, false);
  EXPECT_FALSE(IsFullScreenWindow(g_hWnd));
  ASSERT_TRUE(RunUntilTheDeviceWorks(game));
  EXPECT_EQ(BackBufferSize(game), (ST_SIZE{480, 360}));
}

TEST(EngineModes, RestoreRenderStatesPutsTheDefaultEffectsStatesBack) {
  CEngineHarness game;
  game.Start();
  // The states of content/Default.fx, each first set to something else.
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD other, expected;
  } cases[] = {
      {D3DRS_ZENABLE, FALSE, TRUE},
      {D3DRS_CULLMODE, D3DCULL_NONE, D3DCULL_CCW},
      {D3DRS_LIGHTING, FALSE, TRUE},
      {D3DRS_ALPHABLENDENABLE, TRUE, FALSE},
      {D3DRS_TEXTUREFACTOR, 0x12345678u, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) g_pD3DDevice->SetRenderState(c.state, c.other);
  game.Engine()->RestoreRenderStates();
  for (const auto& c : cases) {
    DWORD value = 0;
    g_pD3DDevice->GetRenderState(c.state, &value);
    EXPECT_EQ(value, c.expected) << "state " << c.state;
  }
}

TEST(EngineModes, PlayStartLogoPlaysTheProductLogo) {
  static unsigned s_nLastFrame = 0;
  static int s_nVideos = 0;
  s_nLastFrame = 0;
  s_nVideos = 0;
  CVideoClip::s_testSeamFrameShown = [](unsigned shown) {
    if (shown == 1) ++s_nVideos;
    s_nLastFrame = shown;
  };
  CEngineHarness game;  // "-nologo": no start-up videos
  game.Start();
  game.Engine()->PlayStartLogo();
  CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
  EXPECT_EQ(s_nVideos, 1);
  EXPECT_EQ(s_nLastFrame, 12u) << "the product logo's 12 frames, to its end";
  EXPECT_TRUE(game.RunFrames(2));
}

namespace {

// Notes every message; handles those of the right button only.
class CMessageScene : public CScene {
 public:
  struct ST_MESSAGE {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ST_MESSAGE&) const = default;
  };
  bool MsgProc(HWND /*hwnd*/, UINT message, WPARAM wParam, LPARAM lParam) override {
    m_Messages.push_back({message, wParam, lParam});
    return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
  }
  std::vector<ST_MESSAGE> m_Messages;
};

}  // namespace

TEST(EngineModes, SynthesizeMouseMessagesGivesTheSceneTheBufferedMouseEvents) {
  using namespace NInput;
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  CInput* input = engine->m_pInput;
  CMessageScene scene;
  CScene* const running = engine->m_pCurrentScene;
  engine->m_pCurrentScene = &scene;

  engine->m_pCursor->m_vPosition = D3DXVECTOR2(123.7f, 45.2f);
  input->m_Buttons.Clear();
  for (E_BC_TYPE button : {BC_LEFT_DOWN, BC_RIGHT_DOWN, BC_RIGHT_UP, BC_LEFT_UP, BC_NONE, BC_MIDDLE_DOWN})
    input->m_Buttons.Push(button);
  input->m_bMoved = true;
  input->m_bLeftDown = false;
  input->m_bMiddleDown = true;
  input->m_KeyState[DIK_RSHIFT] = 0x80;
  input->m_KeyState[DIK_LCONTROL] = 0x80;
  const WPARAM flags = MK_MBUTTON | MK_SHIFT | MK_CONTROL;
  const LPARAM at = (45 << 16) | 123;
  engine->SynthesizeMouseMessages();
  using M = CMessageScene::ST_MESSAGE;
  EXPECT_EQ(scene.m_Messages,
            (std::vector<M>{{WM_MOUSEMOVE, flags, at}, {WM_LBUTTONDOWN, flags, at}, {WM_RBUTTONDOWN, flags, at},
                            {WM_RBUTTONUP, flags, at}, {WM_LBUTTONUP, flags, at}, {WM_MBUTTONDOWN, flags, at}}));
  // The handled events are consumed; the others stay for the input's readers.
  EXPECT_EQ(std::vector<E_BC_TYPE>(input->m_Buttons.begin(), input->m_Buttons.end()),
            (std::vector<E_BC_TYPE>{BC_LEFT_DOWN, BC_NONE, BC_NONE, BC_LEFT_UP, BC_NONE, BC_MIDDLE_DOWN}));

  // No motion, no move message; the consumed events are not given again.
  scene.m_Messages.clear();
  input->m_bMoved = false;
  input->m_KeyState[DIK_RSHIFT] = input->m_KeyState[DIK_LCONTROL] = 0;
  engine->SynthesizeMouseMessages();
  EXPECT_EQ(scene.m_Messages, (std::vector<M>{{WM_LBUTTONDOWN, MK_MBUTTON, at},
                                              {WM_LBUTTONUP, MK_MBUTTON, at},
                                              {WM_MBUTTONDOWN, MK_MBUTTON, at}}));
  engine->m_pCurrentScene = running;
}
