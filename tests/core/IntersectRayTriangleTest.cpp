// The one-sided ray/triangle test: rays through the front of a triangle hit, rays from
// behind, beside it or along its plane do not.
#include "core/IntersectRayTriangle.h"

#include <gtest/gtest.h>

namespace {

struct ST_RAY_CASE {
  const char* m_szWhat;
  D3DXVECTOR3 m_vOrigin;
  D3DXVECTOR3 m_vDirection;
  bool m_bHit;
};

// The triangle (0, 0, 0), (0, 1, 0), (1, 0, 0): (b - a) × (c - a) points to -z, so its
// front faces a viewer at negative z.
const D3DXVECTOR3 kA(0, 0, 0), kB(0, 1, 0), kC(1, 0, 0);

}  // namespace

TEST(IntersectRayTriangle, HitsOnlyTheFrontInsideTheTriangle) {
  const ST_RAY_CASE cases[] = {
      {"front, inside", {0.25f, 0.25f, -5}, {0, 0, 1}, true},
      {"front, slanted", {-1, -1, -5}, {0.25f, 0.25f, 1}, true},
      {"front, on the corner a", {0, 0, -5}, {0, 0, 1}, true},
      {"front, on the edge b-c", {0.5f, 0.5f, -5}, {0, 0, 1}, true},
      {"back side", {0.25f, 0.25f, 5}, {0, 0, -1}, false},
      {"front, beside the triangle", {0.75f, 0.75f, -5}, {0, 0, 1}, false},
      {"front, below the triangle", {0.25f, -0.1f, -5}, {0, 0, 1}, false},
      {"along the plane", {-1, 0.25f, 0}, {1, 0, 0}, false},
      {"nearly edge-on", {-1, 0.25f, -0.00001f}, {1, 0, 0.00001f}, false},
      {"no direction", {0.25f, 0.25f, -5}, {0, 0, 0}, false},
      // No distance is computed: the triangle behind the origin on the same line counts.
      {"front, origin beyond the plane", {0.25f, 0.25f, 5}, {0, 0, 1}, true},
  };
  for (const ST_RAY_CASE& c : cases) {
    EXPECT_EQ(IntersectRayTriangle(c.m_vOrigin, c.m_vDirection, kA, kB, kC), c.m_bHit) << c.m_szWhat;
    // The same triangle wound the other way round shows its back to the same rays.
    if (c.m_bHit) {
      EXPECT_FALSE(IntersectRayTriangle(c.m_vOrigin, c.m_vDirection, kA, kC, kB)) << c.m_szWhat;
    }
  }
}

TEST(IntersectRayTriangle, HitGivesTheWeightsTheLineParameterAndThePoint) {
  ST_RAY_TRIANGLE_HIT hit;
  ASSERT_TRUE(IntersectRayTriangle({0.25f, 0.5f, -4}, {0, 0, 2}, kA, kB, kC, hit));
  EXPECT_FLOAT_EQ(hit.u, 0.5f);   // weight of b = (0, 1, 0)
  EXPECT_FLOAT_EQ(hit.w, 0.25f);  // weight of c = (1, 0, 0)
  EXPECT_FLOAT_EQ(hit.t, 2.0f);   // origin + 2 x direction lies on the plane
  EXPECT_FLOAT_EQ(hit.point.x, 0.25f);
  EXPECT_FLOAT_EQ(hit.point.y, 0.5f);
  EXPECT_FLOAT_EQ(hit.point.z, 0.0f);
  // Behind the origin: still a hit on the line, with a negative parameter.
  ASSERT_TRUE(IntersectRayTriangle({0.25f, 0.5f, 3}, {0, 0, 1}, kA, kB, kC, hit));
  EXPECT_FLOAT_EQ(hit.t, -3.0f);
  // A miss leaves the outputs as they were.
  EXPECT_FALSE(IntersectRayTriangle({0.75f, 0.75f, -5}, {0, 0, 1}, kA, kB, kC, hit));
  EXPECT_FLOAT_EQ(hit.t, -3.0f);
}
