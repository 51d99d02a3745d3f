// The view volume's planes from a look-at and perspective pair, and the visibility tests.
#include "render/Frustum.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Eye at the origin looking down +z; 90 degrees vertically, square, depth 1..100.
class FrustumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    m_Frustum->Build(view * projection);
  }

  static void Box(D3DXVECTOR3 out[8], D3DXVECTOR3 lo, D3DXVECTOR3 hi) {
    for (int i = 0; i < 8; ++i)
      out[i] = D3DXVECTOR3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  }

  // Held by pointer: the singleton base lets its destructor throw, which a fixture must not.
  std::unique_ptr<CFrustum> m_Frustum = std::make_unique<CFrustum>();
};

}  // namespace

TEST_F(FrustumTest, PlanesAreNormalisedAndFaceInwards) {
  const float r = 0.70710678f;
  const D3DXPLANE expected[] = {{-r, 0, r, 0}, {r, 0, r, 0},     {0, r, r, 0},
                                {0, -r, r, 0}, {0, 0, -1, 100}, {0, 0, 1, -0.5025126f}};
  for (int i = 0; i < CFrustum::FP_COUNT; ++i) {
    const D3DXPLANE& p = m_Frustum->GetPlane(i);
    EXPECT_NEAR(p.a, expected[i].a, 1e-5f) << i;
    EXPECT_NEAR(p.b, expected[i].b, 1e-5f) << i;
    EXPECT_NEAR(p.c, expected[i].c, 1e-5f) << i;
    EXPECT_NEAR(p.d, expected[i].d, 1e-2f) << i;
  }
}

TEST_F(FrustumTest, PointsSpheresCirclesAndBoxes) {
  EXPECT_TRUE(m_Frustum->IsPointVisible(0, 0, 10));
  // The near side is w + z >= 0: z >= q / (1 + q) = 0.5025 for this projection.
  EXPECT_FALSE(m_Frustum->IsPointVisible(0, 0, 0.5f));
  EXPECT_TRUE(m_Frustum->IsPointVisible(0, 0, 0.51f));
  EXPECT_FALSE(m_Frustum->IsPointVisible(11, 0, 10));   // right of the 45 degree side
  EXPECT_FALSE(m_Frustum->IsPointVisible(0, 0, 101));

  EXPECT_TRUE(m_Frustum->IsSphereVisible(11, 0, 10, 1));    // reaches in
  EXPECT_FALSE(m_Frustum->IsSphereVisible(13, 0, 10, 1));
  // High above the top plane, but the circle test ignores height.
  EXPECT_FALSE(m_Frustum->IsSphereVisible(0, 500, 10, 1));
  EXPECT_TRUE(m_Frustum->IsCircleVisible(0, 10, 1));
  const float point[2] = {30, 10};
  EXPECT_FALSE(m_Frustum->IsCircleVisible(point, 1));

  D3DXVECTOR3 box[8];
  Box(box, {9, -1, 9}, {12, 1, 12});  // straddles the right plane
  EXPECT_TRUE(m_Frustum->IsBoxVisible(box));
  Box(box, {-1, -1, -5}, {1, 1, -2});  // behind the eye
  EXPECT_FALSE(m_Frustum->IsBoxVisible(box));
  EXPECT_FALSE(m_Frustum->IsQuadVisible(box));

  // Vertices of 24 bytes moved by a world matrix into view.
  struct V {
    float x, y, z, u, v, w;
  } vertices[2] = {{0, 0, -5, 0, 0, 0}, {1, 0, -5, 0, 0, 0}};
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  EXPECT_FALSE(m_Frustum->IsAnyVertexVisible24(vertices, 2, world));
  D3DXMatrixTranslation(&world, 0, 0, 20);
  EXPECT_TRUE(m_Frustum->IsAnyVertexVisible24(vertices, 2, world));
}

TEST_F(FrustumTest, BoxCircleAndQuadEdgeCases) {
  struct Case {
    const char* what;
    D3DXVECTOR3 lo, hi;
    // The quad is the box's four lower corners, the circle the box's centre with radius 0.5.
    bool box, quad, circle;
  } cases[] = {
      {"inside", {-1, -1, 9}, {1, 1, 11}, true, true, true},
      {"straddles the left plane", {-12, -1, 9}, {-9, 1, 11}, true, true, true},
      {"wholly left", {-14, -1, 9}, {-12, 1, 11}, false, false, false},
      {"behind the eye", {-1, -1, -5}, {1, 1, -2}, false, false, false},
      {"beyond the far plane", {-1, -1, 101}, {1, 1, 105}, false, false, false},
      {"straddles the far plane", {-1, -1, 99}, {1, 1, 105}, true, true, false},
      // Above the top plane: only the height-blind tests let it through.
      {"high above", {-1, 200, 9}, {1, 210, 11}, false, true, true},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 box[8];
    Box(box, c.lo, c.hi);
    const D3DXVECTOR3 quad[4] = {box[0], box[1], box[4], box[5]};
    EXPECT_EQ(m_Frustum->IsBoxVisible(box), c.box) << c.what;
    EXPECT_EQ(m_Frustum->IsQuadVisible(quad), c.quad) << c.what;
    const D3DXVECTOR3 centre = (c.lo + c.hi) * 0.5f;
    EXPECT_EQ(m_Frustum->IsCircleVisible(centre.x, centre.z, 0.5f), c.circle) << c.what;
  }
  // A circle reaching across a side plane by its radius: distance <= -r rejects.
  const float r = 0.70710678f;
  EXPECT_TRUE(m_Frustum->IsCircleVisible(11, 10, 0.75f));  // 1 * r beyond the right side
  EXPECT_FALSE(m_Frustum->IsCircleVisible(11, 10, r * 0.9f));
  EXPECT_FALSE(m_Frustum->IsCircleVisible(0, -2, 1));  // behind the near side
}

TEST_F(FrustumTest, VertexRecordsUseTheirStride) {
  // Records of 32 bytes: the second position starts at byte 32. Read with a stride of 24
  // it would be taken from the middle of the first record's tail.
  struct V32 {
    float x, y, z, pad[5];
  } v32[2] = {{0, 0, -5, {0, 0, 0, 0, 0}}, {0, 0, 10, {0, 0, 0, 0, 0}}};
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  // One vertex behind, one in front: the near plane has one inside, so does every other.
  EXPECT_TRUE(m_Frustum->IsAnyVertexVisible32(v32, 2, world));
  EXPECT_FALSE(m_Frustum->IsAnyVertexVisible32(v32, 1, world));
  EXPECT_FALSE(m_Frustum->IsAnyVertexVisible32(v32, 0, world));
  // Each plane may be satisfied by a different vertex: one left of the view and one right
  // of it pass, though neither is inside.
  V32 apart[2] = {{-30, 0, 10, {}}, {30, 0, 10, {}}};
  EXPECT_TRUE(m_Frustum->IsAnyVertexVisible32(apart, 2, world));
  EXPECT_FALSE(m_Frustum->IsBoxVisible(std::array<D3DXVECTOR3, 8>{}.data()));  // all at the eye
}

TEST_F(FrustumTest, SharedPlaneBuilderMatchesBuild) {
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(100, 50, -20), at(130, 40, 60), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 80 * 0.0174533f, 4.0f / 3.0f, 1.0f, 30000.0f);
  m_Frustum->Build(view * projection);
  D3DXPLANE planes[CFrustum::FP_COUNT];
  CFrustum::BuildPlanes(view * projection, planes);
  for (int i = 0; i < CFrustum::FP_COUNT; ++i) {
    EXPECT_EQ(planes[i], m_Frustum->GetPlane(i)) << i;
    const D3DXVECTOR3 normal(planes[i].a, planes[i].b, planes[i].c);
    EXPECT_NEAR(D3DXVec3Length(&normal), 1.0f, 1e-6f) << i;
  }
  EXPECT_TRUE(m_Frustum->IsPointVisible(at));
  EXPECT_FALSE(m_Frustum->IsPointVisible(eye));
}
