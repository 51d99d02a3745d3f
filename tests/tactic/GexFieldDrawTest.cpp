// The hex field's outlines drawn on the offscreen device from above and read back: red for
// every cell, blue over the closed ones (rim and barrier), green round the centre cell; a
// hidden grid draws nothing. A missing barrier file is reported and the field is built
// without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

constexpr unsigned kGexDrawSize = 128;
constexpr float kGexEyeHeight = 60.0f;
constexpr std::uint32_t kGexClear = 0xFF000000u;

class GexFieldDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("gexfield.fx", ContentFile("GexField.fx")).Add("barrier.bar", "2 -1\n");
    m_Env.Mount();
    // From 60 units above the centre looking down, +x to the right and +z up the picture.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0.0f, kGexEyeHeight, 0.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 200.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
  }

  ST_PIXELS Draw(CGexField& field) {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGexClear, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
    CSingleton<CCamera>::Instance()->Apply3D();
    field.Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  // Whether a pixel within one of the ground point (x, z) has the colour.
  static bool GexColourNear(const ST_PIXELS& shot, float x, float z, std::uint32_t colour) {
    const int cx = static_cast<int>((0.5f + 0.5f * x / kGexEyeHeight) * kGexDrawSize);
    const int cy = static_cast<int>((0.5f - 0.5f * z / kGexEyeHeight) * kGexDrawSize);
    for (int y = cy - 1; y <= cy + 1; ++y)
      for (int px = cx - 1; px <= cx + 1; ++px)
        if (px >= 0 && y >= 0 && px < static_cast<int>(kGexDrawSize) && y < static_cast<int>(kGexDrawSize) &&
            RgbNear(shot.At(static_cast<unsigned>(px), static_cast<unsigned>(y)), colour, 8))
          return true;
    return false;
  }

  CRenderTestEnv m_Env{kGexDrawSize, kGexDrawSize};
};

TEST_F(GexFieldDrawTest, OutlinesAreRedForOpenBlueForClosedAndGreenForTheCentre) {
  CGexField field;
  field.Init(0.0f, 0.0f, 0.0f, 30.0f);
  EXPECT_FALSE(field.GetCell(GexCellIndex(2, -1)).bFree);  // from the barrier file
  const std::uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;

  const ST_PIXELS hidden = Draw(field);
  for (unsigned k = 0; k < hidden.m_Data.size(); ++k) ASSERT_TRUE(RgbNear(hidden.m_Data[k], kGexClear, 2)) << k;

  field.Show();
  const ST_PIXELS shot = Draw(field);
  CRenderTestEnv::SaveScreenshot("gex_field");
  // The middle of each cell's top edge, z + A above its centre.
  const auto top = [&](int column, int row) {
    const ST_GEX_CELL& c = field.GetCell(GexCellIndex(column, row));
    return D3DXVECTOR2(c.x, c.z + CGexField::A);
  };
  const D3DXVECTOR2 centre = top(0, 0), open = top(-2, 1), rim = top(0, 3), barrier = top(2, -1);
  EXPECT_TRUE(GexColourNear(shot, centre.x, centre.y, green));
  EXPECT_TRUE(GexColourNear(shot, open.x, open.y, red));
  EXPECT_FALSE(GexColourNear(shot, open.x, open.y, blue));
  EXPECT_TRUE(GexColourNear(shot, rim.x, rim.y, blue));  // shared with the closed top row
  EXPECT_TRUE(GexColourNear(shot, barrier.x, barrier.y, blue));
  // Inside a cell nothing is drawn.
  const ST_GEX_CELL& inner = field.GetCell(GexCellIndex(-2, 1));
  EXPECT_TRUE(GexColourNear(shot, inner.x, inner.z, kGexClear));
}

TEST(GexFieldMissingBarrierTest, AMissingBarrierFileIsReportedAndTheFieldIsBuiltWithoutIt) {
  CRenderTestEnv env{kGexDrawSize, kGexDrawSize};
  REQUIRE_DEVICE(env);
  env.Add("gexfield.fx", ContentFile("GexField.fx"));
  env.Mount();
  CGexField field;
  const std::vector<std::string> missing = RecordMissingFiles([&] { field.Init(0.0f, 0.0f, 0.0f, 30.0f); });
  EXPECT_EQ(missing, std::vector<std::string>{"barrier.bar"});
  EXPECT_TRUE(field.GetCell(GexCellIndex(2, -1)).bFree);
}

}  // namespace
