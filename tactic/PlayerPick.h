#pragma once
// The ray under the mouse cursor in world space, from the camera's projection and view.
#include "platform/D3DX9Math.h"

class CContinent;

class CPlayerPick {
 public:
  // The ray through the cursor (cx, cy) in pixels of a screen of width x height: with P the
  // projection and M the inverse of the view, x' = (2 cx / width - 1) / P11,
  // y' = -(2 cy / height - 1) / P22, direction = x' row1(M) + y' row2(M) + row3(M), origin
  // = row4(M) (the eye). False when the screen has no size, P11 or P22 is 0 or the view has
  // no inverse: the ray is then the eye (the view's origin when known) with a zero
  // direction, which hits nothing.
  static bool MakeRay(float cx, float cy, float width, float height, const D3DXMATRIX& projection,
                      const D3DXMATRIX& view, D3DXVECTOR3& origin, D3DXVECTOR3& direction);

  // The continent's terrain under a ray, (x, z) of the hit. False when the ray misses the
  // ground, has no direction or there is no continent.
  static bool PickContinent(CContinent* continent, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float& x,
                            float& z);
  // Test seam: production code never sets it; tests of a battle laid without a continent
  // put their own ground here.
  static inline bool (*s_testSeamPickGround)(CContinent* continent, const D3DXVECTOR3& origin,
                                             const D3DXVECTOR3& direction, float& x, float& z) = &PickContinent;
};
