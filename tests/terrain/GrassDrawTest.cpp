// Node grass drawn offscreen with the demo's effect, seen from straight above: the cells show
// where the presence map has grass and not over bare ground, a cell with empty ranges is
// skipped, and a device loss and reset bring the field back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/Frustum.h"
#include "terrain/Grass.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"
#include "tests/core/BitmapFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/terrain/GrassTestEnv.h"

namespace {

constexpr unsigned GRASS_DRAW_SIDE = 64;

class GrassDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : RecordMissingFiles([&] { Prepare(); })) ADD_FAILURE() << name;
  }
  void Prepare() {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("nodegrass.fx", ContentFile("NodeGrass.fx")).Add("white.tga", MakeSolidTga(4, 4, 0xFFFFFFFFu));
    m_Env.Mount();
    const std::string dir = m_Env.Dir();
    GrassTestLoadHeights(dir, -100, -100, 200, [](float, float) { return 5.0f; });
    // Grass east of x = 0 only.
    CGrassMap* map = CSingleton<CGrassMap>::Instance();
    map->GetMap().Resize(200, 200);
    for (std::uint32_t r = 0; r < 200; ++r)
      for (std::uint32_t c = 100; c < 200; ++c) map->GetMap().Set(c, r, true);
    CBitmapFixture colors;
    colors.ClearPixels();
    colors.SetPixel(0, 0, 0x40A060);
    std::ofstream(dir + "Colors.bmp", std::ios::binary) << colors.Build();
    // 4 x 4 cells of 4 units; cell 6 (row 1, column 2: centre (2, 2)) is empty.
    std::ofstream(dir + "FieldNodes.dat", std::ios::binary) << GrassTestNodeBytes(4, 4.0f, {6});

    // Straight down from 25 units above the ground at the origin, z up the screen.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 30, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    camera->m_vPosition = D3DXVECTOR3(0, 30, -8);  // the focus: 8 units ahead, the origin
    camera->m_vRotation = D3DXVECTOR3(0, 0, 0);
    CSingleton<CFrustum>::Instance()->Build(view * projection);

    m_pGrass = std::make_unique<CGrass>(dir + "Field", dir + "Colors.bmp", 4, 0, 0.9f);
    m_pGrass->LoadTexture("white.tga", 0);
    m_pGrass->LoadEffect("NodeGrass", true);
    m_pGrass->LoadNodes();
  }
  void TearDown() override {
    m_pGrass.reset();
    KillSingleton<CGrassMap>();
    KillSingleton<CMapHeight>();
  }

  ST_PIXELS Draw() {
    m_pGrass->Update(0.0f);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    m_pGrass->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }
  // The pixel over the ground point (x, 5, z).
  static std::uint32_t Over(const ST_PIXELS& pixels, float x, float z) {
    const auto px = static_cast<unsigned>((0.5f + 0.5f * x / 25.0f) * GRASS_DRAW_SIDE);
    const auto py = static_cast<unsigned>((0.5f - 0.5f * z / 25.0f) * GRASS_DRAW_SIDE);
    return pixels.At(px, py);
  }
  static bool Green(std::uint32_t pixel) {
    const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return g > 60 && g > r && g > b;
  }

  CRenderTestEnv m_Env{GRASS_DRAW_SIDE, GRASS_DRAW_SIDE};
  std::unique_ptr<CGrass> m_pGrass;
};

}  // namespace

TEST_F(GrassDrawTest, CellsShowWhereTheMapHasGrassOnly) {
  const ST_PIXELS pixels = Draw();
  CRenderTestEnv::SaveScreenshot("NodeGrassFromAbove");
  EXPECT_TRUE(Green(Over(pixels, 2.0f, -2.0f))) << std::hex << Over(pixels, 2.0f, -2.0f);
  EXPECT_TRUE(Green(Over(pixels, 6.0f, -2.0f))) << std::hex << Over(pixels, 6.0f, -2.0f);
  EXPECT_TRUE(Green(Over(pixels, 2.0f, 6.0f))) << std::hex << Over(pixels, 2.0f, 6.0f);
  // Bare ground west of x = 0, the empty cell, and beyond the fade radius.
  for (const auto& [x, z] : {std::pair{-2.0f, -2.0f}, std::pair{-6.0f, 2.0f}, std::pair{2.0f, 2.0f}, std::pair{6.0f, 6.0f}})
    EXPECT_EQ(Over(pixels, x, z) & 0xFFFFFFu, 0u) << x << ", " << z;
  // Right half within the fade radius: (2, -6), (2, -2), (2, 6), (6, -2), (6, 2), (2, 2) empty.
  EXPECT_EQ(m_pGrass->GetDrawnCells(), 5);
}

TEST_F(GrassDrawTest, DeviceLossAndResetBringTheFieldBack) {
  m_pGrass->OnLostDevice();
  EXPECT_EQ(Over(Draw(), 2.0f, -2.0f) & 0xFFFFFFu, 0u);
  m_pGrass->OnResetDevice();
  EXPECT_TRUE(Green(Over(Draw(), 2.0f, -2.0f)));
  EXPECT_EQ(m_pGrass->GetDrawnCells(), 5);
}
