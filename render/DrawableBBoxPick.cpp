// The box's pick tests: the cursor ray against the six faces, and the ray distance to the
// box's surface.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/Config.h"
#include "core/IntersectRayTriangle.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/Frustum.h"

namespace {

// The faces as quadrilaterals of corners, each wound clockwise as seen from outside.
constexpr int FACES[6][4] = {{0, 4, 6, 2}, {4, 5, 7, 6}, {1, 5, 4, 0}, {2, 6, 7, 3}, {3, 7, 5, 1}, {1, 0, 2, 3}};

constexpr int TRIANGLES[12][3] = {{0, 4, 6}, {0, 6, 2}, {6, 3, 2}, {6, 7, 3}, {7, 1, 3}, {7, 5, 1},
                                  {5, 4, 0}, {5, 0, 1}, {4, 5, 7}, {4, 7, 6}, {2, 1, 0}, {2, 3, 1}};

// Below this the ray counts as parallel to a face.
constexpr float PARALLEL_LIMIT = 0.001f;
// How far outside an edge a point may lie and still count as inside the face.
constexpr float EDGE_TOLERANCE = 0.01f;

}  // namespace

bool DrawableBBox::RayHitsFaces(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                const D3DXVECTOR3 corners[CORNER_COUNT]) {
  const float length = D3DXVec3Length(&direction);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  // The look-at frame along the ray; its up vector may not be parallel to the ray.
  const D3DXVECTOR3 target = origin + direction;
  D3DXVECTOR3 up(0, 1, 0);
  if (std::fabs(direction.y) > 0.999f * length) up = D3DXVECTOR3(0, 0, 1);
  D3DXMATRIX lookAt;
  D3DXMatrixLookAtLH(&lookAt, &origin, &target, &up);

  for (const auto& face : FACES) {
    const D3DXVECTOR3& p0 = corners[face[0]];
    const D3DXVECTOR3 e1 = corners[face[1]] - p0;
    const D3DXVECTOR3 e2 = corners[face[2]] - p0;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &e1, &e2);
    const float denominator = D3DXVec3Dot(&direction, &normal);
    if (!(std::fabs(denominator) >= PARALLEL_LIMIT)) continue;
    const D3DXVECTOR3 toFace = p0 - origin;
    const float t = D3DXVec3Dot(&toFace, &normal) / denominator;
    const D3DXVECTOR3 hit = origin + direction * t;
    D3DXVECTOR3 point;
    D3DXVec3TransformCoord(&point, &hit, &lookAt);
    if (!(point.z >= 0.0f)) continue;
    D3DXVECTOR3 quad[4];
    for (int i = 0; i < 4; ++i) D3DXVec3TransformCoord(&quad[i], &corners[face[i]], &lookAt);
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
      const D3DXVECTOR3& a = quad[i];
      const D3DXVECTOR3& b = quad[(i + 1) % 4];
      const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
      inside = cross <= EDGE_TOLERANCE;
    }
    if (inside) return true;
  }
  return false;
}

bool DrawableBBox::HitTestRay(const D3DXVECTOR3& cursor) const {
  if (!IsInFrustum() || s_pCamera == nullptr) return false;
  D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(std::max(g_nScreenWidth, 1)),
                        static_cast<DWORD>(std::max(g_nScreenHeight, 1)), 0.0f, 1.0f};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXVECTOR3 nearPoint(cursor.x, cursor.y, 0.0f);
  const D3DXVECTOR3 farPoint(cursor.x, cursor.y, 1.0f);
  D3DXVECTOR3 origin, end;
  const D3DXMATRIX& projection = s_pCamera->GetProjection();
  if (D3DXVec3Unproject(&origin, &nearPoint, &viewport, &projection, &identity, &identity) == nullptr ||
      D3DXVec3Unproject(&end, &farPoint, &viewport, &projection, &identity, &identity) == nullptr)
    return false;
  D3DXVECTOR3 viewCorners[CORNER_COUNT];
  const D3DXMATRIX& view = s_pCamera->GetView();
  for (int i = 0; i < CORNER_COUNT; ++i) D3DXVec3TransformCoord(&viewCorners[i], &m_WorldCorners[i], &view);
  return RayHitsFaces(origin, end - origin, viewCorners);
}

float DrawableBBox::RayDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const {
  float best = FLT_MAX;
  for (const auto& tri : TRIANGLES) {
    const D3DXVECTOR3& a = m_WorldCorners[tri[0]];
    const D3DXVECTOR3& b = m_WorldCorners[tri[1]];
    const D3DXVECTOR3& c = m_WorldCorners[tri[2]];
    // Both sides count: from inside a box (a house inside a town) its far side is hit.
    ST_RAY_TRIANGLE_HIT hit;
    if (IntersectRayTriangle(origin, direction, a, b, c, hit) || IntersectRayTriangle(origin, direction, a, c, b, hit)) {
      if (hit.t >= 0.0f && hit.t < best) best = hit.t;
    }
  }
  return best;
}
