#pragma once
// The one-sided ray/triangle test of picking: true when the ray from origin along
// direction passes through the triangle a, b, c seen from its front, the side towards
// which (b - a) × (c - a) points. Back faces and nearly edge-on triangles (determinant
// below 0.0001) never hit; no distance is computed, so a triangle behind the origin on the
// ray's line also counts.
#include "platform/D3DX9Math.h"

bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                          const D3DXVECTOR3& b, const D3DXVECTOR3& c);
