// The half-size picture of the game: its size, one Init only, drawing into it with the
// frame counter marked, capturing the back buffer, and a device reset between pictures.
#include "render/BackBufferTexture.h"

#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/GameException.h"
#include "render/MeshObject2DRes.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/render/SurfacePixels.h"

namespace {

constexpr const char* kSolidEffect = TEXTURE_ONLY_EFFECT;

constexpr std::uint32_t kGreen = 0xFF00C000u;

class BackBufferTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("solid.fx", kSolidEffect).Add("green.tga", MakeSolidTga(4, 4, kGreen));
    m_Env.Mount();
    CBackBufferTexture::s_pFrameCounter = &m_nFrame;
  }
  void TearDown() override {
    KillSingleton<CBackBufferTexture>();
    CBackBufferTexture::s_pFrameCounter = nullptr;
  }

  // Draws a green rectangle given in screen pixels into the texture.
  void DrawGreen(CBackBufferTexture* target, float x, float y, float w, float h) {
    CMeshObject2DRes quad("solid");
    quad.LoadTexture("green.tga", 0);
    quad.SetPosition(x, y);
    quad.SetSize(w, h);
    quad.UpdateNow();
    CRenderObject::s_pCamera->ResetMode();
    target->BeginScene();
    EXPECT_EQ(m_nFrame, 0xFFFFFFFFu);
    quad.Render();
    target->EndScene();
  }

  std::uint32_t m_nFrame = 41;
  CRenderTestEnv m_Env{1024, 768};
};

}  // namespace

TEST_F(BackBufferTextureTest, HalfTheConfiguredScreen) {
  const struct {
    int width, height;
    UINT halfWidth, halfHeight;
  } cases[] = {{1024, 768, 512, 384}, {1023, 767, 511, 383}};
  for (const auto& c : cases) {
    g_nScreenWidth = c.width;
    g_nScreenHeight = c.height;
    CBackBufferTexture* target = CSingleton<CBackBufferTexture>::Instance();
    target->Init();
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(target->GetSurface()->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.halfWidth);
    EXPECT_EQ(desc.Height, c.halfHeight);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    KillSingleton<CBackBufferTexture>();
  }
}

TEST_F(BackBufferTextureTest, InitOnlyOnce) {
  CBackBufferTexture* target = CSingleton<CBackBufferTexture>::Instance();
  target->Init();
  try {
    target->Init();
    FAIL() << "a second Init went through";
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e), "Нельзя дважды инициализировать CBackBufferTexture");
  }
}

TEST_F(BackBufferTextureTest, DrawsAHalfSizePicture) {
  CBackBufferTexture* target = CSingleton<CBackBufferTexture>::Instance();
  target->Init();
  // Screen pixels (200, 100) to (400, 300) are (100, 50) to (200, 150) of the texture.
  DrawGreen(target, 200, 100, 200, 200);
  EXPECT_EQ(m_nFrame, 41u);
  const ST_PIXELS picture = ReadSurface(target->GetSurface());
  ASSERT_EQ(picture.m_nWidth, 512u);
  ExpectProbes(picture, {{100, 50, kGreen}, {199, 149, kGreen}, {150, 100, kGreen}});
  // Elsewhere the clear: transparent black.
  for (const auto& [x, y] : {std::pair{99u, 50u}, {200u, 149u}, {0u, 0u}, {511u, 383u}})
    EXPECT_EQ(picture.At(x, y), 0u) << x << ", " << y;
  // The back buffer was not touched and is the target again.
  IDirect3DSurface9* current = nullptr;
  IDirect3DSurface9* back = nullptr;
  g_pD3DDevice->GetRenderTarget(0, &current);
  g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(current, back);
  current->Release();
  back->Release();
}

TEST_F(BackBufferTextureTest, CapturesTheBackBufferHalved) {
  CBackBufferTexture* target = CSingleton<CBackBufferTexture>::Instance();
  target->Init();
  // Left half red, right half blue, a white band over rows 400 to 599.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  const D3DRECT right{512, 0, 1024, 768}, band{0, 400, 1024, 600};
  g_pD3DDevice->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  g_pD3DDevice->Clear(1, &band, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  target->CaptureBackBuffer();
  const ST_PIXELS picture = ReadSurface(target->GetSurface());
  ASSERT_EQ(picture.m_nHeight, 384u);
  ExpectProbes(picture, {{10, 10, 0xFFFF0000u}, {254, 190, 0xFFFF0000u}, {258, 10, 0xFF0000FFu},
                         {500, 190, 0xFF0000FFu}, {10, 250, 0xFFFFFFFFu}, {500, 250, 0xFFFFFFFFu},
                         {10, 310, 0xFFFF0000u}, {500, 310, 0xFF0000FFu}});
}

TEST_F(BackBufferTextureTest, SurvivesADeviceReset) {
  CBackBufferTexture* target = CSingleton<CBackBufferTexture>::Instance();
  target->Init();
  DrawGreen(target, 0, 0, 100, 100);
  auto* cache = CSingleton<CManager<CTextureNode>>::Instance();

  PlatformSimulateDeviceLoss(g_pD3DDevice);
  cache->OnLostDevice();
  target->OnLostDevice();
  EXPECT_EQ(target->GetSurface(), nullptr);
  // Nothing to draw into until the reset.
  try {
    target->BeginScene();
    FAIL() << "BeginScene without a surface went through";
  } catch (const CGameException& e) {
    EXPECT_EQ(std::string(e).rfind("Ошибка при begin Render to surface в CBackBufferTexture: 'D3DERR_INVALIDCALL", 0),
              0u)
        << std::string(e);
  }
  EXPECT_EQ(m_nFrame, 41u);
  // The texture holds nothing back: the reset goes through.
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  cache->OnResetDevice();
  target->OnResetDevice();
  ASSERT_NE(target->GetSurface(), nullptr);

  DrawGreen(target, 400, 400, 100, 100);
  const ST_PIXELS picture = ReadSurface(target->GetSurface());
  ASSERT_EQ(picture.m_nWidth, 512u);
  ExpectProbes(picture, {{200, 200, kGreen}, {249, 249, kGreen}});
  EXPECT_EQ(picture.At(10, 10), 0u);  // the picture before the reset is gone
  // A second reset callback without a loss keeps what exists.
  IDirect3DSurface9* surface = target->GetSurface();
  target->OnResetDevice();
  EXPECT_EQ(target->GetSurface(), surface);
}
