/*
 * Extracts the six planes of a view volume from a combined matrix and tests points, spheres,
 * circles, boxes and raw vertices against them. The tests work plane by plane and reject a shape
 * only when a single plane excludes it. Shapes near a corner of the volume can therefore pass
 * although they lie outside.
 */
#include "render/Frustum.h"

#include <cmath>
#include <cstring>

namespace {

// Unit normals make the plane equation a distance in world units, which the radius tests compare
// with r.
D3DXPLANE Normalised(float a, float b, float c, float d) {
  const D3DXPLANE p(a, b, c, d);
  D3DXPLANE out;
  return *D3DXPlaneNormalize(&out, &p);
}

// With no corners this gives true, so an empty set counts as outside.
bool AllOutside(const D3DXPLANE& p, const D3DXVECTOR3* corners, int count) {
  for (int i = 0; i < count; ++i)
    if (D3DXPlaneDotCoord(&p, &corners[i]) > 0.0f) return false;
  return true;
}

}  // namespace

// Points are row vectors, so clip x is the point times column 1 and w the point times column 4.
// Inside the right edge x < w, which makes the plane col4 - col1. For an identity matrix that is
// (-1, 0, 0, 1), so x = 0.5 has distance 0.5 and x = 2 has -1.
void CFrustum::BuildPlanes(const D3DXMATRIX& m, D3DXPLANE planes[FP_COUNT]) {
  planes[FP_RIGHT] = Normalised(m._14 - m._11, m._24 - m._21, m._34 - m._31, m._44 - m._41);
  planes[FP_LEFT] = Normalised(m._14 + m._11, m._24 + m._21, m._34 + m._31, m._44 + m._41);
  planes[FP_BOTTOM] = Normalised(m._14 + m._12, m._24 + m._22, m._34 + m._32, m._44 + m._42);
  planes[FP_TOP] = Normalised(m._14 - m._12, m._24 - m._22, m._34 - m._32, m._44 - m._42);
  planes[FP_FAR] = Normalised(m._14 - m._13, m._24 - m._23, m._34 - m._33, m._44 - m._43);
  planes[FP_NEAR] = Normalised(m._14 + m._13, m._24 + m._23, m._34 + m._33, m._44 + m._43);
}

bool CFrustum::IsBoxInside(const D3DXPLANE planes[FP_COUNT], std::initializer_list<int> which,
                           const D3DXVECTOR3* corners, int count) {
  for (int i : which)
    if (AllOutside(planes[i], corners, count)) return false;
  return true;
}

void CFrustum::Build(const D3DXMATRIX& m) { BuildPlanes(m, m_Planes); }

bool CFrustum::IsPointVisible(float x, float y, float z) const {
  const D3DXVECTOR3 p(x, y, z);
  // The negated comparison also rejects a distance that is not a number.
  for (const D3DXPLANE& plane : m_Planes)
    if (!(D3DXPlaneDotCoord(&plane, &p) > 0.0f)) return false;
  return true;
}

// With r = 2, a centre 1.5 outside a plane still passes, while one exactly 2 outside is rejected.
bool CFrustum::IsSphereVisible(float x, float y, float z, float r) const {
  const D3DXVECTOR3 p(x, y, z);
  for (const D3DXPLANE& plane : m_Planes)
    if (D3DXPlaneDotCoord(&plane, &p) <= -r) return false;
  return true;
}

// Leaving out b * y measures the centre as if it stood at height 0.
bool CFrustum::IsCircleVisible(float x, float z, float r) const {
  for (int i : {FP_RIGHT, FP_LEFT, FP_FAR, FP_NEAR}) {
    const D3DXPLANE& p = m_Planes[i];
    if (p.a * x + p.c * z + p.d <= -r) return false;
  }
  return true;
}

bool CFrustum::IsBoxVisible(const D3DXVECTOR3 corners[8]) const {
  return IsBoxInside(m_Planes, {FP_RIGHT, FP_LEFT, FP_BOTTOM, FP_TOP, FP_FAR, FP_NEAR}, corners, 8);
}

bool CFrustum::IsQuadVisible(const D3DXVECTOR3 corners[4]) const {
  return IsBoxInside(m_Planes, {FP_RIGHT, FP_LEFT, FP_FAR, FP_NEAR}, corners, 4);
}

bool CFrustum::IsAnyVertexVisible32(const void* vertices, unsigned count, const D3DXMATRIX& world) const {
  return IsAnyVertexVisible(vertices, count, 32, world);
}

bool CFrustum::IsAnyVertexVisible24(const void* vertices, unsigned count, const D3DXMATRIX& world) const {
  return IsAnyVertexVisible(vertices, count, 24, world);
}

// Different vertices may satisfy different planes, so a mesh spanning the volume passes with no
// vertex inside it. No vertices at all gives false.
bool CFrustum::IsAnyVertexVisible(const void* vertices, unsigned count, unsigned stride,
                                  const D3DXMATRIX& world) const {
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  for (const D3DXPLANE& plane : m_Planes) {
    bool inside = false;
    for (unsigned i = 0; i < count && !inside; ++i) {
      D3DXVECTOR3 p;
      // Copying the position avoids any demand on the alignment of the records.
      std::memcpy(&p, bytes + std::size_t{i} * stride, sizeof p);
      D3DXVec3TransformCoord(&p, &p, &world);
      inside = D3DXPlaneDotCoord(&plane, &p) > 0.0f;
    }
    if (!inside) return false;
  }
  return true;
}
