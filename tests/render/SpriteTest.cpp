// The video sprite: drawn only while bound, over its rectangle in pixels, with the texture
// given last; Release gives everything back.
#include "render/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "render/EffectManager.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/render/SurfacePixels.h"

namespace {

constexpr std::uint32_t kClearSprite = 0xFF202020u, kRed = 0xFFE00000u, kBlue = 0xFF0000E0u;

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("movie.fx", ReadWholeFile(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "Movie.fx"))
        .Add("red.tga", MakeSolidTga(8, 8, kRed))
        .Add("blue.tga", MakeSolidTga(8, 8, kBlue));
    m_Env.Mount();
  }

  // One frame: the clear, then the drawing.
  template <class Draw>
  ST_PIXELS Frame(Draw draw) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearSprite, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    draw();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{256, 256};
};

}  // namespace

TEST_F(SpriteTest, DrawsItsRectangleOnlyWhileBound) {
  CTexture red("red.tga", 0), blue("blue.tga", 0);
  CSprite sprite(g_pD3DDevice);
  sprite.SetTexture(red.GetD3DBaseTexture());
  sprite.SetRect(10, 20, 64, 32);

  ST_PIXELS shot = Frame([&] { sprite.Draw(); });
  ExpectProbes(shot, {{10, 20, kClearSprite}, {40, 40, kClearSprite}});

  shot = Frame([&] {
    sprite.Bind();
    sprite.Draw();
  });
  ExpectProbes(shot, {{10, 20, kRed}, {73, 51, kRed}, {40, 30, kRed}, {9, 20, kClearSprite}, {10, 19, kClearSprite},
                      {74, 51, kClearSprite}, {73, 52, kClearSprite}});

  // A new texture while bound is on the device at once; the default rectangle of a new
  // sprite is 0, 0, 100, 100.
  CSprite other(g_pD3DDevice);
  shot = Frame([&] {
    sprite.SetTexture(blue.GetD3DBaseTexture());
    sprite.Draw();
    sprite.Unbind();
    sprite.Draw();
  });
  ExpectProbes(shot, {{40, 30, kBlue}, {5, 5, kClearSprite}});

  shot = Frame([&] {
    other.SetTexture(red.GetD3DBaseTexture());
    other.Bind();
    other.Draw();
  });
  ExpectProbes(shot, {{0, 0, kRed}, {99, 99, kRed}, {100, 99, kClearSprite}, {99, 100, kClearSprite}});
}

TEST_F(SpriteTest, ReleaseGivesBackTheSharedEffect) {
  EffectManager* effects = EffectManager::Instance();
  {
    CSprite a(g_pD3DDevice);
    CSprite b(g_pD3DDevice);
    EXPECT_EQ(effects->GetSharedCount(), 1u);
    a.Release();
    a.Release();
    a.Bind();
    a.Draw();  // nothing to draw with
  }
  EXPECT_EQ(effects->GetSharedCount(), 0u);
}
