// The culling strategy's own view volume, read back from the device's transforms and
// widened on three sides.
#include "render/FrustumCulling.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/RenderDevice.h"
#include "tests/render/RenderTestEnv.h"

namespace {

// The device holds the camera of the frustum tests: eye at the origin looking down +z,
// 90 degrees vertically, square, depth 1..100.
class FrustumCullingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_pD3DDevice, nullptr);
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    g_pD3DDevice->SetTransform(D3DTS_VIEW, &view);
    g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
    m_Frustum.Build(view * projection);
    m_Culling.Update(D3DXVECTOR3(5, 5, 5));  // the eye given is not used
  }

  static void Box(D3DXVECTOR3 out[8], D3DXVECTOR3 lo, D3DXVECTOR3 hi) {
    for (int i = 0; i < 8; ++i)
      out[i] = D3DXVECTOR3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  }

  CRenderTestEnv m_Env{16, 16};
  // Held by pointer: their destructors may throw, which a fixture's must not.
  std::unique_ptr<CFrustum> m_pFrustum = std::make_unique<CFrustum>();
  std::unique_ptr<CFrustumCulling> m_pCulling = std::make_unique<CFrustumCulling>();
  CFrustum& m_Frustum = *m_pFrustum;
  CFrustumCulling& m_Culling = *m_pCulling;
};

}  // namespace

TEST_F(FrustumCullingTest, PlanesAreTheDevicesWidenedOnThreeSides) {
  const float widened[CFrustum::FP_COUNT] = {0, 30, 10, 0, 10, 0};
  for (int i = 0; i < CFrustum::FP_COUNT; ++i) {
    const D3DXPLANE& own = m_Culling.GetPlane(i);
    const D3DXPLANE& plain = m_Frustum.GetPlane(i);
    EXPECT_FLOAT_EQ(own.a, plain.a) << i;
    EXPECT_FLOAT_EQ(own.b, plain.b) << i;
    EXPECT_FLOAT_EQ(own.c, plain.c) << i;
    EXPECT_NEAR(own.d, plain.d + widened[i], 1e-3f) << i;
  }
  EXPECT_TRUE(m_Culling.Load(""));
}

TEST_F(FrustumCullingTest, BoxesJustBeyondTheWidenedSides) {
  // At z = 50 the left side is x = -50 and a plane distance of 30 is 30 * sqrt(2) in x; the
  // bottom side is y = -50 and 10 is 10 * sqrt(2) in y.
  const float s2 = 1.41421356f;
  const struct {
    const char* what;
    D3DXVECTOR3 lo, hi;
    bool visible;
  } cases[] = {
      {"inside", {-1, -1, 49}, {1, 1, 51}, true},
      {"29 beyond the left", {-50 - 29 * s2 - 1, -1, 50}, {-50 - 29 * s2, 1, 50}, true},
      {"31 beyond the left", {-50 - 31 * s2 - 1, -1, 50}, {-50 - 31 * s2, 1, 50}, false},
      {"2 beyond the right", {52 + 1, -1, 50}, {52 + 2, 1, 50}, false},
      {"9 below the bottom", {-1, -50 - 9 * s2 - 1, 50}, {1, -50 - 9 * s2, 50}, true},
      {"11 below the bottom", {-1, -50 - 11 * s2 - 1, 50}, {1, -50 - 11 * s2, 50}, false},
      {"2 above the top", {-1, 53, 50}, {1, 54, 50}, false},
      {"far beyond the far plane", {-1, -1, 5000}, {1, 1, 5001}, true},
      {"behind the eye", {-1, -1, -5}, {1, 1, -2}, false},
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 box[8];
    Box(box, c.lo, c.hi);
    EXPECT_EQ(m_Culling.IsVisible(box, 7), c.visible) << c.what;
  }
  // Points use all six planes, the far one included (widened by 10).
  EXPECT_TRUE(m_Culling.IsPointVisible(0, 0, 109));
  EXPECT_FALSE(m_Culling.IsPointVisible(0, 0, 111));
  EXPECT_TRUE(m_Culling.IsPointVisible(-60, 0, 50));
  EXPECT_FALSE(m_Culling.IsPointVisible(0, 0, 0.4f));
}
