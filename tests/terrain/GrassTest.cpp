// Node grass without a device: the grid placed around the camera's focus, scrolled after a
// jump of several cells, faded and tinted per cell, hidden where the presence map has no
// grass; hostile node files; the colour map's sampling.
#include "terrain/Grass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "tests/terrain/GrassTestEnv.h"

namespace {

constexpr std::uint32_t GRASS_TEST_TINT = 0x336699;

class GrassTest : public ::testing::Test {
 protected:
  // A 200 x 200 flat square at height 5, grass everywhere but west of x = -40, a plain
  // colour map, a 4 x 4 field of 4-unit cells (fade from half the field's width on).
  GrassTest() {
    m_Env.LoadHeights(-100, -100, 200, [](float, float) { return 5.0f; });
    CGrassMap* map = m_Env.Map();
    map->GetMap().Resize(200, 200);
    for (std::uint32_t r = 0; r < 200; ++r)
      for (std::uint32_t c = 60; c < 200; ++c) map->GetMap().Set(c, r, true);
    CBitmapFixture colors;
    colors.m_nWidth = colors.m_nHeight = 2;
    colors.ClearPixels();
    for (int i = 0; i < 4; ++i) colors.SetPixel(i % 2, i / 2, GRASS_TEST_TINT);
    m_sColors = m_Env.Files().WriteFile("Colors.bmp", colors.Build());
    m_Env.Files().WriteFile("FieldNodes.dat", GrassTestNodeBytes(4, 4.0f, {5}));
    // A frustum around everything the tests use.
    D3DXMATRIX scale, shift;
    D3DXMatrixScaling(&scale, 1e-4f, 1e-4f, 1e-5f);
    D3DXMatrixTranslation(&shift, 0.0f, 0.0f, 0.5f);
    CSingleton<CCamera>::Instance();
    CSingleton<CFrustum>::Instance()->Build(scale * shift);
  }
  ~GrassTest() override {
    m_pGrass.reset();
    KillSingleton<CCamera>();
    KillSingleton<CFrustum>();
  }

  // The field, its focus at (x, z): the camera 8 units south looking north, level.
  CGrass* Load(float x, float z, float fadeFactor = 0.5f) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->m_vPosition = D3DXVECTOR3(x, 20.0f, z - 8.0f);
    camera->m_vRotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_pGrass = std::make_unique<CGrass>(m_Env.Dir() + "Field", m_sColors, 4, 0, fadeFactor);
    m_pGrass->LoadNodes();
    return m_pGrass.get();
  }

  std::set<float> RowCentres() const {
    std::set<float> z;
    for (std::uint32_t r = 0; r < 4; ++r)
      for (std::uint32_t c = 0; c < 4; ++c) z.insert(m_pGrass->GetCell(r, c).m_fZ);
    return z;
  }

  CGrassTestEnv m_Env;
  std::string m_sColors;
  std::unique_ptr<CGrass> m_pGrass;
};

}  // namespace

TEST_F(GrassTest, LoadNodesPlacesTheFieldAroundTheFocusOnTheGround) {
  CGrass* grass = Load(20.0f, 30.0f);
  ASSERT_TRUE(grass->IsReady());
  EXPECT_FLOAT_EQ(grass->GetCellWidth(), 4.0f);
  EXPECT_FLOAT_EQ(grass->GetCurrentRect()[0], 12.0f);  // left
  EXPECT_FLOAT_EQ(grass->GetCurrentRect()[1], 38.0f);  // top
  const CGrassNode& topLeft = grass->GetCell(0, 0);
  EXPECT_FLOAT_EQ(topLeft.m_fX, 14.0f);
  EXPECT_FLOAT_EQ(topLeft.m_fZ, 36.0f);
  EXPECT_NEAR(topLeft.m_mWorld._42, 5.0f, 1e-4f);  // on the ground
  EXPECT_NEAR(topLeft.m_mWorld._11, 1.0f, 1e-5f);  // flat: no tilt
  EXPECT_NEAR(topLeft.m_mWorld._22, 1.0f, 1e-5f);
  EXPECT_EQ(topLeft.m_dwColor & 0xFFFFFFu, GRASS_TEST_TINT);  // the first placement is tinted too
  EXPECT_FALSE(grass->GetCell(1, 1).HasGeometry());  // cell 5 has empty ranges
  EXPECT_TRUE(grass->GetCell(1, 2).HasGeometry());
}

TEST_F(GrassTest, AJumpOfSeveralCellsMovesWholeCellsAndTheRectangleARowAtATime) {
  CGrass* grass = Load(0.0f, 0.0f);
  ASSERT_EQ(RowCentres(), (std::set<float>{-6, -2, 2, 6}));
  grass->UpdateCells(0.0f, 40.0f);
  // Each row goes just above the rectangle, which then grows by one cell.
  EXPECT_EQ(RowCentres(), (std::set<float>{10, 14, 18, 22}));
  EXPECT_FLOAT_EQ(grass->GetCurrentRect()[1], 24.0f);
  EXPECT_FLOAT_EQ(grass->GetCurrentRect()[5], 8.0f);
  for (std::uint32_t c = 0; c < 4; ++c) EXPECT_TRUE(grass->GetCell(0, c).m_bMoved);
  // A patch size per frame at most: a few more frames bring it around the focus and keep it.
  for (int frame = 0; frame < 4; ++frame) grass->UpdateCells(0.0f, 40.0f);
  EXPECT_EQ(RowCentres(), (std::set<float>{34, 38, 42, 46}));
  for (std::uint32_t c = 0; c < 4; ++c) EXPECT_FALSE(grass->GetCell(0, c).m_bMoved);
  // The same along x, westwards.
  grass->UpdateCells(-13.0f, 40.0f);
  std::set<float> x;
  for (std::uint32_t c = 0; c < 4; ++c) x.insert(grass->GetCell(0, c).m_fX);
  EXPECT_EQ(x, (std::set<float>{-18, -14, -10, -6}));
  EXPECT_FLOAT_EQ(grass->GetCurrentRect()[0], -20.0f);
}

TEST_F(GrassTest, FadeBytesFallFromTheFadeStartToTheFadeEnd) {
  CGrass* grass = Load(10.0f, 0.0f);  // fade from 4 to 8 units
  grass->UpdateCells(10.0f, 0.0f);
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 4; ++c) {
      const CGrassNode& cell = grass->GetCell(r, c);
      const double d = std::hypot(cell.m_fX - 10.0, cell.m_fZ);
      const double alpha = std::clamp(1.0 - (d - 4.0) / 4.0, 0.0, 1.0);
      EXPECT_NEAR(static_cast<double>(cell.m_dwColor >> 24), std::floor(alpha * 255 + 0.5), 1.0) << r << ", " << c;
      EXPECT_EQ(cell.m_dwColor & 0xFFFFFFu, GRASS_TEST_TINT);
      EXPECT_EQ(cell.m_bVisible, d < 8.0) << r << ", " << c;
    }
  EXPECT_EQ(grass->GetCell(1, 1).m_dwColor >> 24, 255u);  // centre cells: within the fade start
  const struct {
    float value;
    std::uint32_t byte;
  } bytes[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 128}, {0.999f, 255}, {1.0f, 255}, {7.0f, 255}, {std::nanf(""), 0}};
  for (const auto& b : bytes) EXPECT_EQ(CGrass::ChannelByte(b.value), b.byte) << b.value;
}

TEST_F(GrassTest, CellsAreHiddenWhereThePresenceMapHasNoGrass) {
  CGrass* grass = Load(-40.0f, 0.0f, 0.9f);
  grass->UpdateCells(-40.0f, 0.0f);
  int shown = 0;
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 4; ++c) {
      const CGrassNode& cell = grass->GetCell(r, c);
      const bool near = std::hypot(cell.m_fX + 40.0f, cell.m_fZ) < 8.0f;
      EXPECT_EQ(cell.m_bVisible, near && cell.m_fX >= -40.0f) << cell.m_fX << ", " << cell.m_fZ;
      shown += cell.m_bVisible;
    }
  EXPECT_GT(shown, 0);
  // Off the map altogether: nothing.
  for (int frame = 0; frame < 40; ++frame) grass->UpdateCells(150.0f, 0.0f);
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 4; ++c) EXPECT_FALSE(grass->GetCell(r, c).m_bVisible);
}

TEST_F(GrassTest, HostileNodeFilesAreRefusedNamingThem) {
  const std::string good = GrassTestNodeBytes(2, 4.0f);  // 16 vertices, 8 triangles, 4 cells
  const auto withU32 = [&good](std::size_t offset, std::uint32_t value) {
    std::string bytes = good;
    WriteLE32(&bytes[offset], value);
    return bytes;
  };
  const std::size_t cells = 48 + 32 * 16 + 6 * 8;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte too many", good + "x"},
      {"negative vertex count", withU32(0, 0xFFFFFFFFu)},
      {"huge vertex count", withU32(0, 0x7FFFFFFFu)},
      {"negative triangle count", withU32(4 + 32 * 16, 0x80000000u)},
      {"triangle count past the file", withU32(4 + 32 * 16, 9)},
      {"vertex range past V", withU32(cells + 4, 17)},
      {"vertex range reversed", withU32(cells, 5)},
      {"triangle range past T", withU32(cells + 12, 9)},
      {"triangle range reversed", withU32(cells + 8, 3)},
      {"base vertex past V", withU32(cells + 16, 13)},
      {"negative base vertex", withU32(cells + 16, 0xFFFFFFFFu)},
      {"index past V", withU32(4 + 32 * 16 + 4, 0xFFFF0000u)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = m_Env.Files().WriteFile("HostileNodes.dat", c.bytes);
    try {
      CGrassNodeFile file;
      file.Read(path, 2);
      ADD_FAILURE() << "accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find("HostileNodes.dat"), std::string::npos) << e.what();
    }
  }
  CGrassNodeFile file;
  ASSERT_NO_THROW(file.Read(m_Env.Files().WriteFile("GoodNodes.dat", good), 2));
  EXPECT_EQ(file.m_Cells.size(), 4u);
  EXPECT_THROW(file.Read(m_Env.Files().WriteFile("GoodNodes.dat", good), 3), CGameException);  // another grid
  std::string text;
  const std::vector<std::string> missing = RecordMissingFiles([&] {
    text = GameExceptionText([&] {
      CGrass grass(m_Env.Dir() + "Missing", m_sColors, 2, 0, 0.5f);
      grass.LoadNodes();
    });
  });
  EXPECT_EQ(missing.size(), 1u);
  EXPECT_NE(text.find("Невозможно открыть файл - '" + m_Env.Dir() + "MissingNodes.dat'"), std::string::npos) << text;
}

TEST_F(GrassTest, ColorMapBlendsBetweenPixelCentres) {
  CBitmapFixture picture;
  picture.m_nWidth = 2;
  picture.m_nHeight = 1;
  picture.ClearPixels();
  picture.SetPixel(0, 0, 0x000000);
  picture.SetPixel(1, 0, 0xFF8000);
  const std::string name = m_Env.Files().WriteFile("Blend.bmp", picture.Build());
  GrassColorMap map;
  EXPECT_THROW(map.Sample(0, 0), CGameException);
  EXPECT_THROW(map.Init(name, 0.0f, 10.0f), CGameException);
  EXPECT_THROW(map.Init(name, 10.0f, -1.0f), CGameException);
  map.Init(name, 20.0f, 10.0f);
  const struct {
    float x, red;
  } samples[] = {{-5.0f, 0.0f}, {5.0f, 1.0f}, {0.0f, 0.5f}, {-2.5f, 0.25f}, {-50.0f, 0.0f}, {50.0f, 1.0f}, {std::nanf(""), 0.5f}};
  for (const auto& s : samples) {
    const GrassColorMap::SColor color = map.Sample(s.x, 0.0f);
    EXPECT_NEAR(color.r, s.red, 1e-5f) << s.x;
    EXPECT_NEAR(color.g, s.red * 128.0f / 255.0f, 1e-5f) << s.x;
    EXPECT_EQ(color.a, 1.0f);
  }
}
