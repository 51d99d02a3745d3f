#include "core/IntersectRayTriangle.h"

bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                          const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
  const D3DXVECTOR3 e = b - a;
  const D3DXVECTOR3 f = c - a;
  D3DXVECTOR3 p;
  D3DXVec3Cross(&p, &direction, &f);
  const float det = D3DXVec3Dot(&e, &p);
  if (!(det > 0.0f) || det < 0.0001f) return false;
  const D3DXVECTOR3 t = origin - a;
  const float u = D3DXVec3Dot(&t, &p);
  if (u < 0.0f || u > det) return false;
  D3DXVECTOR3 q;
  D3DXVec3Cross(&q, &t, &e);
  const float w = D3DXVec3Dot(&direction, &q);
  return w >= 0.0f && u + w <= det;
}
