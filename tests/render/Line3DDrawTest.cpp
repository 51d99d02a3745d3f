// 3D lines drawn on the offscreen device with the demo content's effects and read back:
// a coloured line in its place, the depth test switch, drawing inside the matrix stack,
// the shared effect's lifetime, and poly-lines shading each segment from start to end.
// With CORVANEX_SCREENSHOT_DIR set, the scenes are also written there.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "render/3DLine.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/PolyLine.h"
#include "render/RenderObject3D.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

constexpr std::uint32_t kClearLine3DDraw = 0xFF000000u;
constexpr std::uint32_t kQuad = 0xFF808080u;
constexpr unsigned kSize = 64;

// Rows y0..y1 of column x: whether one of them passes the test.
bool AnyInColumn(const ST_PIXELS& shot, unsigned x, unsigned y0, unsigned y1,
                 const std::function<bool(std::uint32_t)>& test) {
  for (unsigned y = y0; y <= y1; ++y)
    if (test(shot.At(x, y))) return true;
  return false;
}

auto Is(std::uint32_t colour) {
  return [colour](std::uint32_t pixel) { return RgbNear(pixel, colour, 2); };
}

class Line3DDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("3dlinecolor.fx", ContentFile("3DLineColor.fx")).Add("3dline.fx", ContentFile("3dline.fx"));
    m_Env.Mount();
    // The eye at the origin looking along +z, 90 degrees: a point (x, y, z) lands on pixel
    // column 32 + 32 x / z and row 32 - 32 y / z.
    LookFromOriginAlongZ();
  }
  void TearDown() override {
    if (CRenderObject3D::s_pMatrixStack != nullptr) CRenderObject3D::s_pMatrixStack->Release();
    CRenderObject3D::s_pMatrixStack = nullptr;
  }

  void BeginFrame() {
    ASSERT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearLine3DDraw, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
  }

  // A grey square from (-1, -2.5) to (1, 2.5) at z = 5, written into the depth buffer.
  static void DrawQuadInFront() {
    struct ST_VERTEX {
      float x, y, z;
      DWORD colour;
    };
    const ST_VERTEX quad[4] = {{-1, 2.5f, 5, kQuad}, {1, 2.5f, 5, kQuad}, {-1, -2.5f, 5, kQuad}, {1, -2.5f, 5, kQuad}};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    CSingleton<CCamera>::Instance()->Apply3D();
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
    g_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ST_VERTEX));
  }

  CRenderTestEnv m_Env{kSize, kSize};
};

}  // namespace

TEST_F(Line3DDrawTest, LinesLandInPlaceAndTheDepthTestDecidesOverGeometry) {
  // Both lines at z = 10 from x = -5 to 5 (columns 16 to 48), behind the square (columns
  // 26 to 38). The first, depth tested, at y = 0 (row 32); the second, without the test,
  // drawn through the matrix stack and moved down by its position to y = -2 (row 38.4).
  C3DLine hidden(-5, 0, 10, 5, 0, 10, 0xFFFF0000u);
  C3DLine over(D3DXVECTOR3(-5, 0, 10), D3DXVECTOR3(5, 0, 10), 0xFF00FF00u);
  over.SetDepthTest(false);
  over.SetPosition(D3DXVECTOR3(0, -2, 0));
  over.UpdateNow();
  ASSERT_EQ(D3DXCreateMatrixStack(0, &CRenderObject3D::s_pMatrixStack), D3D_OK);

  BeginFrame();
  DrawQuadInFront();
  hidden.Render();
  over.RenderHierarchy(false, 0);
  g_pD3DDevice->EndScene();
  const ST_PIXELS shot = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("line3d_depth");
  ASSERT_EQ(shot.m_nWidth, kSize);

  // Outside the square both lines show; inside it only the one without the depth test.
  EXPECT_TRUE(AnyInColumn(shot, 20, 30, 34, Is(0xFFFF0000u)));
  EXPECT_TRUE(AnyInColumn(shot, 44, 30, 34, Is(0xFFFF0000u)));
  EXPECT_FALSE(AnyInColumn(shot, 32, 28, 36, Is(0xFFFF0000u)));
  EXPECT_TRUE(AnyInColumn(shot, 20, 36, 41, Is(0xFF00FF00u)));
  EXPECT_TRUE(AnyInColumn(shot, 32, 36, 41, Is(0xFF00FF00u)));
  // The lines end where their points end, and stay on their rows.
  EXPECT_FALSE(AnyInColumn(shot, 10, 0, kSize - 1, [](std::uint32_t p) { return !RgbNear(p, kClearLine3DDraw, 2); }));
  EXPECT_FALSE(AnyInColumn(shot, 54, 0, kSize - 1, [](std::uint32_t p) { return !RgbNear(p, kClearLine3DDraw, 2); }));
  EXPECT_FALSE(AnyInColumn(shot, 20, 0, 28, [](std::uint32_t p) { return !RgbNear(p, kClearLine3DDraw, 2); }));
  EXPECT_TRUE(RgbNear(shot.At(32, 25), kQuad, 2));
}

TEST_F(Line3DDrawTest, MovedPointsAndANewColourAreDrawn) {
  C3DLine line(-5, 0, 10, 5, 0, 10, 0xFFFF0000u);
  line.SetPoints(-5, 3, 10, 5, 3, 10);  // row 22.4
  line.SetStart(-5, 3, 10);
  line.SetEnd(0, 3, 10);  // now columns 16 to 32 only
  line.SetColor(0xFF0000FFu);
  BeginFrame();
  line.Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS shot = m_Env.ReadBack();
  EXPECT_TRUE(AnyInColumn(shot, 20, 20, 25, Is(0xFF0000FFu)));
  EXPECT_FALSE(AnyInColumn(shot, 40, 0, kSize - 1, [](std::uint32_t p) { return !RgbNear(p, kClearLine3DDraw, 2); }));
  EXPECT_FALSE(AnyInColumn(shot, 20, 28, 36, [](std::uint32_t p) { return !RgbNear(p, kClearLine3DDraw, 2); }));
}

TEST_F(Line3DDrawTest, TheSharedEffectLivesWhileLinesLive) {
  EffectManager* manager = EffectManager::Instance();
  ASSERT_EQ(manager->GetSharedCount(), 0u);
  const int before = C3DLine::GetLiveCount();
  {
    C3DLine first(0, 0, 0, 1, 1, 1, 0);
    EXPECT_EQ(manager->GetSharedCount(), 1u);
    C3DLine second(0, 0, 0, 1, 1, 1, 0);
    EXPECT_EQ(manager->GetSharedCount(), 1u);
    EXPECT_EQ(C3DLine::GetLiveCount(), before + 2);
    EXPECT_TRUE(first.GetDepthTest());
  }
  EXPECT_EQ(manager->GetSharedCount(), 0u);
  C3DLine third(0, 0, 0, 1, 1, 1, 0);
  EXPECT_EQ(manager->GetSharedCount(), 1u);
}

TEST_F(Line3DDrawTest, PolyLineSegmentsShadeFromStartToEnd) {
  const std::vector<D3DXVECTOR3> points = {{-5, 3, 10}, {0, 3, 10}, {5, 3, 10}};  // row 22.4
  PolyLine line(g_pD3DDevice, points, 0xFFFF0000u, 0xFF0000FFu);
  EXPECT_EQ(line.GetVertexCount(), 4u);
  auto redder = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > (p & 0xFF) + 100; };
  auto bluer = [](std::uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 100; };
  auto lit = [](std::uint32_t p) { return !RgbNear(p, kClearLine3DDraw, 2); };

  auto draw = [&] {
    BeginFrame();
    g_pD3DDevice->SetFVF(D3DFVF_XYZ);
    line.Render();
    DWORD format = 0;
    g_pD3DDevice->GetFVF(&format);
    EXPECT_EQ(format, static_cast<DWORD>(D3DFVF_XYZ));  // put back afterwards
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  };
  ST_PIXELS shot = draw();
  CRenderTestEnv::SaveScreenshot("polyline");
  // Each segment starts red and ends blue: columns 17 and 34 near a start, 30 and 46 near an end.
  for (unsigned x : {17u, 34u}) EXPECT_TRUE(AnyInColumn(shot, x, 20, 25, redder)) << x;
  for (unsigned x : {30u, 46u}) EXPECT_TRUE(AnyInColumn(shot, x, 20, 25, bluer)) << x;

  // Moved down to y = -3 (row 41.6) with the colours kept.
  std::vector<D3DXVECTOR3> moved = points;
  for (D3DXVECTOR3& p : moved) p.y = -3;
  line.SetPoints(moved);
  shot = draw();
  EXPECT_FALSE(AnyInColumn(shot, 17, 18, 27, lit));
  EXPECT_TRUE(AnyInColumn(shot, 17, 39, 44, redder));
  EXPECT_TRUE(AnyInColumn(shot, 46, 39, 44, bluer));
}

TEST_F(Line3DDrawTest, PolyLineCountsAreChecked) {
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const CGameException& e) {
      return std::string(e.what()).substr(0, std::string(e.what()).find("\n---"));
    }
    return std::string();
  };
  EXPECT_EQ(message([] { PolyLine line(g_pD3DDevice, {{0, 0, 0}}, 0, 0); }),
            "PolyLine: Количество вершин должно быть не менее 2");
  EXPECT_EQ(message([] { PolyLine line(g_pD3DDevice, {}, 0, 0); }), "PolyLine: Количество вершин должно быть не менее 2");
  PolyLine line(g_pD3DDevice, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 0);
  for (std::size_t count : {2u, 4u, 0u})
    EXPECT_EQ(message([&] { line.SetPoints(std::vector<D3DXVECTOR3>(count)); }),
              "PolyLine: Количество переданных вершин должно быть равно количеству вершин в линии")
        << count;
  EXPECT_EQ(message([&] { line.SetPoints(std::vector<D3DXVECTOR3>(3)); }), "");
}
