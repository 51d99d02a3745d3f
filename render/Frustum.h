#pragma once
// The six planes of the camera's view volume, rebuilt by the camera whenever its matrices
// change while the game runs; drawable objects test themselves against it before drawing.
// Planes are normalised and face inwards: a point p is inside a plane when
// a*p.x + b*p.y + c*p.z + d > 0.
#include <initializer_list>

#include "core/Singleton.h"
#include "platform/D3DX9Math.h"

class CFrustum : public CSingleton<CFrustum> {
 public:
  enum E_PLANE { FP_RIGHT, FP_LEFT, FP_BOTTOM, FP_TOP, FP_FAR, FP_NEAR, FP_COUNT };

  // Planes from M = view * projection, column k being (M1k, M2k, M3k, M4k): right = col4 -
  // col1, left = col4 + col1, bottom = col4 + col2, top = col4 - col2, far = col4 - col3,
  // near = col4 + col3 (the w + z >= 0 side of depth 0..1).
  void Build(const D3DXMATRIX& viewProjection);
  // The same six planes into planes[FP_COUNT], for the culling strategies' own copies.
  static void BuildPlanes(const D3DXMATRIX& viewProjection, D3DXPLANE planes[FP_COUNT]);
  // The box rule over the listed planes: false when one of them has all count corners at
  // distance <= 0.
  static bool IsBoxInside(const D3DXPLANE planes[FP_COUNT], std::initializer_list<int> which,
                          const D3DXVECTOR3* corners, int count);

  // Strictly inside all six planes.
  bool IsPointVisible(float x, float y, float z) const;
  bool IsPointVisible(const D3DXVECTOR3& p) const { return IsPointVisible(p.x, p.y, p.z); }
  // False as soon as one plane's distance is <= -r.
  bool IsSphereVisible(float x, float y, float z, float r) const;
  bool IsSphereVisible(const D3DXVECTOR3& c, float r) const { return IsSphereVisible(c.x, c.y, c.z, r); }
  // The sphere test on the right, left, far and near planes without the y term.
  bool IsCircleVisible(float x, float z, float r) const;
  bool IsCircleVisible(const float point[2], float r) const { return IsCircleVisible(point[0], point[1], r); }
  // False when some plane has all eight corners at distance <= 0.
  bool IsBoxVisible(const D3DXVECTOR3 corners[8]) const;
  // The box rule for four corners over the right, left, far and near planes.
  bool IsQuadVisible(const D3DXVECTOR3 corners[4]) const;
  // Vertex records of 32 or 24 bytes whose first three floats are the position, moved by
  // world: every plane must have at least one of them strictly inside.
  bool IsAnyVertexVisible32(const void* vertices, unsigned count, const D3DXMATRIX& world) const;
  bool IsAnyVertexVisible24(const void* vertices, unsigned count, const D3DXMATRIX& world) const;

  const D3DXPLANE& GetPlane(int i) const { return m_Planes[i]; }

 private:
  bool IsAnyVertexVisible(const void* vertices, unsigned count, unsigned stride, const D3DXMATRIX& world) const;

  D3DXPLANE m_Planes[FP_COUNT] = {};
};
