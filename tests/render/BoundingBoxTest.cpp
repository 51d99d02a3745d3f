// The box of eight corners: moving its corners by a matrix and the frustum test of the
// moved corners. No device is needed.
#include "render/BoundingBox.h"

#include <gtest/gtest.h>

#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Frustum.h"

namespace {

// A cube of half size 1 around the centre: bit 1 of the index picks +x, bit 2 +y, bit 0 +z.
void UnitCorners(D3DXVECTOR3 out[8], const D3DXVECTOR3& centre) {
  for (int i = 0; i < 8; ++i)
    out[i] = centre + D3DXVECTOR3((i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f);
}

class BoundingBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A camera at the origin looking down +z: 90 degrees, near 1, far 100.
    D3DXMATRIX view, projection, viewProjection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    CSingleton<CCamera>::Instance();
    CSingleton<CFrustum>::Instance()->Build(viewProjection);
  }
  void TearDown() override { KillSingleton<CCamera>(); }
};

}  // namespace

TEST_F(BoundingBoxTest, DefaultCornersAreAtTheOrigin) {
  BoundingBox box;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(box.GetCorners()[i], D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(box.GetTransformedCorners()[i], D3DXVECTOR3(0, 0, 0));
  }
}

TEST_F(BoundingBoxTest, TransformMovesEveryCornerWithTheDivisionByW) {
  D3DXVECTOR3 corners[8];
  UnitCorners(corners, D3DXVECTOR3(0, 0, 0));
  BoundingBox box(corners);
  EXPECT_EQ(box.GetTransformedCorners()[7], corners[7]);

  D3DXMATRIX m;
  D3DXMatrixScaling(&m, 2, 3, 4);
  m._41 = 10;
  m._44 = 2;  // every moved point is then divided by 2
  box.Transform(m);
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3& c = corners[i];
    const D3DXVECTOR3 expected((c.x * 2 + 10) / 2, c.y * 3 / 2, c.z * 4 / 2);
    EXPECT_EQ(box.GetTransformedCorners()[i], expected) << i;
    EXPECT_EQ(box.GetCorners()[i], c) << i;  // the local corners stay
  }
}

TEST_F(BoundingBoxTest, VisibilityIsTheFrustumTestOfTheMovedCorners) {
  struct Case {
    D3DXVECTOR3 move;
    bool visible;
  };
  const Case cases[] = {
      {{0, 0, 10}, true},      // straight ahead
      {{0, 0, -10}, false},    // behind
      {{0, 0, 200}, false},    // beyond the far plane
      {{30, 0, 10}, false},    // far to the right
      {{10.5f, 0, 10}, true},  // straddling the right plane
  };
  D3DXVECTOR3 corners[8];
  UnitCorners(corners, D3DXVECTOR3(0, 0, 0));
  BoundingBox box(corners);
  for (const Case& c : cases) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, c.move.x, c.move.y, c.move.z);
    box.Transform(m);
    EXPECT_EQ(box.IsVisible(), c.visible) << c.move.x << ", " << c.move.z;
  }
  // The visibility flag of the base has no say.
  box.Hide();
  EXPECT_TRUE(box.IsVisible());
}
