#pragma once
// The one-sided ray/triangle test of picking: true when the ray from origin along
// direction passes through the triangle a, b, c seen from its front, the side towards
// which (b - a) × (c - a) points. Back faces and nearly edge-on triangles (determinant
// below 0.0001) never hit; no distance is computed, so a triangle behind the origin on the
// ray's line also counts.
#include "platform/D3DX9Math.h"

bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                          const D3DXVECTOR3& b, const D3DXVECTOR3& c);

// The same test, also giving where the line meets the triangle: the barycentric weights u
// (of b) and w (of c), the line parameter t (point = origin + t x direction; negative when
// the triangle lies behind the origin) and the point itself. The outputs are written only
// on a hit.
struct ST_RAY_TRIANGLE_HIT {
  float u = 0.0f;
  float w = 0.0f;
  float t = 0.0f;
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
};
bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                          const D3DXVECTOR3& b, const D3DXVECTOR3& c, ST_RAY_TRIANGLE_HIT& hit);
