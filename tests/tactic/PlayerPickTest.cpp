// The cursor's pick ray: a world point projected to the screen lies on the ray through that
// pixel; degenerate cameras and screens give an empty ray instead of NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/D3D9Defs.h"
#include "tactic/PlayerPick.h"

namespace {

// With d brought to unit length, the length of v × d is the perpendicular distance: v = (3, 0, 4)
// and d = (0, 0, 1) give 3. It measures to the endless line, so a point behind the origin can also
// score zero; the caller has to check the direction's sign itself.
float DistanceToRay(const D3DXVECTOR3& p, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  D3DXVECTOR3 d = direction;
  D3DXVec3Normalize(&d, &d);
  const D3DXVECTOR3 v = p - origin;
  D3DXVECTOR3 cross;
  D3DXVec3Cross(&cross, &v, &d);
  return D3DXVec3Length(&cross);
}

}  // namespace

TEST(PlayerPickTest, ProjectedPointsLieOnTheirRay) {
  const D3DXVECTOR3 eyes[] = {{0, 30, -40}, {12, 50, 7}, {-20, 8, 30}};
  const D3DXVECTOR3 points[] = {{0, 0, 0}, {5, 2, -3}, {-7, 0, 9}, {3, 4, 5}};
  const D3DXVECTOR3 at(1, 0, 2), up(0, 1, 0);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 1024.0f / 768.0f, 1.0f, 1000.0f);
  // The size must match the 1024 by 768 handed to MakeRay below, or the projected pixel and the
  // ray's pixel would differ.
  D3DVIEWPORT9 viewport{0, 0, 1024, 768, 0.0f, 1.0f};
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  for (const auto& eye : eyes) {
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    for (const auto& p : points) {
      D3DXVECTOR3 screen;
      D3DXVec3Project(&screen, &p, &viewport, &projection, &view, &world);
      D3DXVECTOR3 origin, direction;
      ASSERT_TRUE(CPlayerPick::MakeRay(screen.x, screen.y, 1024.0f, 768.0f, projection, view, origin, direction));
      // The ray has to start at the eye itself, not on the near plane one unit ahead of it.
      EXPECT_NEAR(origin.x, eye.x, 1e-3f);
      EXPECT_NEAR(origin.y, eye.y, 1e-3f);
      EXPECT_NEAR(origin.z, eye.z, 1e-3f);
      EXPECT_LT(DistanceToRay(p, origin, direction), 1e-2f);
      const D3DXVECTOR3 toPoint = p - origin;
      // DistanceToRay accepts a ray pointing backwards, so the dot product is what tells front
      // from back.
      EXPECT_GT(D3DXVec3Dot(&direction, &toPoint), 0.0f) << "the ray looks forward";
    }
  }
}

TEST(PlayerPickTest, DegenerateCamerasGiveAnEmptyRay) {
  D3DXMATRIX projection, view, singular, zeroP;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
  const D3DXVECTOR3 eye(0, 10, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  std::memset(&singular, 0, sizeof(singular));
  zeroP = projection;
  // Only the horizontal scale is cleared. Turning a pixel's x back into a view direction divides
  // by it, so no finite ray exists.
  zeroP._11 = 0.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    const char* name;
    float cx, cy, w, h;
    const D3DXMATRIX* p;
    const D3DXMATRIX* v;
  } cases[] = {
      {"zero width", 10, 10, 0, 600, &projection, &view},
      {"negative height", 10, 10, 800, -600, &projection, &view},
      {"NaN width", 10, 10, nan, 600, &projection, &view},
      {"singular view", 10, 10, 800, 600, &projection, &singular},
      {"P11 zero", 10, 10, 800, 600, &zeroP, &view},
      {"NaN cursor", nan, 10, 800, 600, &projection, &view},
  };
  for (const auto& c : cases) {
    // The values start non-zero so that the zero direction expected below must have been written
    // by the refusing call. The origin only has to be finite.
    D3DXVECTOR3 origin(1, 2, 3), direction(1, 2, 3);
    EXPECT_FALSE(CPlayerPick::MakeRay(c.cx, c.cy, c.w, c.h, *c.p, *c.v, origin, direction)) << c.name;
    EXPECT_EQ(direction, D3DXVECTOR3(0, 0, 0)) << c.name;
    EXPECT_TRUE(std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z)) << c.name;
  }
}
