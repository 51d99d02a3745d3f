// The engine's back-buffer texture: made at start-up at half the window's size, drawn again
// with the previous scene and the checkers after a device reset, gone at shutdown; a screen
// opened over a scene shows that scene, shaded, around its window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "platform/D3D9Device.h"
#include "render/BackBufferTexture.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"

namespace {

// Title opens Menu with a way back, so that Title is the previous scene.
const char* const BACKDROP_SCENES = R"(
TestScenes = {
  First = "Title",
  Title = { Color = 0xFFC08040 },
  Menu = { Color = 0xFF804020 },
}
)";

// The first pixel of the texture's level 0.
std::uint32_t FirstPixel(CTexture* texture) {
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* copy = nullptr;
  std::uint32_t pixel = 0x12345678u;
  if (FAILED(texture->GetD3DTexture()->GetSurfaceLevel(0, &surface))) return pixel;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
      SUCCEEDED(g_pD3DDevice->GetRenderTargetData(surface, copy)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    pixel = *static_cast<const std::uint32_t*>(locked.pBits);
    copy->UnlockRect();
  }
  if (copy != nullptr) copy->Release();
  surface->Release();
  return pixel;
}

}  // namespace

TEST(EngineBackdrop, TheBackBufferTextureIsDrawnAgainAfterAReset) {
  {
    CEngineHarness game({.extraFiles = {{"testscenes.lua", BACKDROP_SCENES}}});
    game.Start();
    CEngine* engine = game.Engine();
    CBackBufferTexture* backdrop = CBackBufferTexture::m_instance;
    ASSERT_NE(backdrop, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backdrop->GetSurface()->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 240u);
    EXPECT_EQ(desc.Height, 180u);
    EXPECT_EQ(CBackBufferTexture::s_pFrameCounter, &engine->m_nFrame);

    ASSERT_TRUE(game.RunFrames(2));
    game.LuaRun("TestScenes.Title.Next = 'Menu'; TestScenes.Title.Return = true");
    ASSERT_TRUE(game.RunFrames(2));
    ASSERT_NE(engine->GetPrevScene(), nullptr);
    EXPECT_EQ(engine->GetPrevScene()->GetName(), "Title");

    PlatformSimulateDeviceLoss(g_pD3DDevice);
    ASSERT_TRUE(game.RunUntil([] { return g_pD3DDevice->TestCooperativeLevel() == D3D_OK; }, 8));
    // The previous scene under the checkers: half the title's colour (0xC08040), half the
    // checkers' dark corner square (0x30343C). The title stands far from the clear colour and
    // the checkers, so that a backdrop not drawn again or drawn without the title fails.
    ASSERT_NE(backdrop->GetSurface(), nullptr);
    const std::uint32_t corner = FirstPixel(backdrop->GetTexture());
    EXPECT_TRUE(NearColour(corner, 0x785A3Eu, 3)) << std::hex << corner;
    // The frame counter went on as before.
    const std::uint32_t frame = engine->m_nFrame;
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(engine->m_nFrame, frame + 1);
  }
  EXPECT_EQ(CBackBufferTexture::m_instance, nullptr);
  EXPECT_EQ(CBackBufferTexture::s_pFrameCounter, nullptr);
}

TEST(EngineBackdrop, AScreenOpenedOverASceneShowsItShadedAroundItsWindow) {
  const char* const scenes = R"(
TestScenes = {
  First = "Title",
  Title = { Color = 0xFFE0D0C0 },
  Screen = { GUI = "TestScreen" },
}
)";
  CEngineHarness game({.extraFiles = {{"testscenes.lua", scenes}}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  game.LuaRun("TestScenes.Title.Next = 'Screen'");
  ASSERT_TRUE(game.RunUntil([&] { return dynamic_cast<GUIScene*>(game.Engine()->GetCurrentScene()) != nullptr; }, 20));
  ASSERT_TRUE(game.Step());
  int width = 0;
  const std::vector<std::uint32_t> shot = game.BackBuffer(&width);
  // The screen's window leaves the corners free: the title shows there through the checkers.
  // The top left corner is left out: the cursor stands there.
  const int height = static_cast<int>(shot.size()) / width;
  for (const auto& [x, y] : {std::pair{width - 5, 6}, std::pair{4, height - 5}, std::pair{width - 5, height - 5}}) {
    const std::uint32_t pixel = shot[static_cast<std::size_t>(y) * width + x];
    EXPECT_TRUE(ShadedOver(pixel, 0xE0D0C0u)) << x << ", " << y << ": " << std::hex << pixel;
  }
}
