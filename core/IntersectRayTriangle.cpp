/*
 * Finds the hit by solving for the barycentric weights with cross and dot products. The weights
 * stay scaled by the determinant until the hit is certain, so misses cost no division.
 */
#include "core/IntersectRayTriangle.h"

bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                          const D3DXVECTOR3& b, const D3DXVECTOR3& c, ST_RAY_TRIANGLE_HIT& hit) {
  const D3DXVECTOR3 e = b - a;
  const D3DXVECTOR3 f = c - a;
  D3DXVECTOR3 p;
  D3DXVec3Cross(&p, &direction, &f);
  const float det = D3DXVec3Dot(&e, &p);
  // The determinant is positive only when the direction runs against the front normal. The negated
  // comparison also rejects NaN.
  if (!(det > 0.0f) || det < 0.0001f) return false;
  const D3DXVECTOR3 t = origin - a;
  const float u = D3DXVec3Dot(&t, &p);
  if (u < 0.0f || u > det) return false;
  D3DXVECTOR3 q;
  D3DXVec3Cross(&q, &t, &e);
  const float w = D3DXVec3Dot(&direction, &q);
  if (w < 0.0f || u + w > det) return false;
  hit.u = u / det;
  hit.w = w / det;
  hit.t = D3DXVec3Dot(&f, &q) / det;
  hit.point = a + e * hit.u + f * hit.w;
  return true;
}

bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                          const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
  ST_RAY_TRIANGLE_HIT ignored;
  return IntersectRayTriangle(origin, direction, a, b, c, ignored);
}
