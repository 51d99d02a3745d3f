/*
 * Does the arithmetic behind the continent's drawing: ray picking, shadow and mask texture
 * matrices, the cloud scroll and the ordering of faces for the index buffer. ShadowLight yields
 * the factor k and the azimuth that ShadowMatrix takes. CountVisibleFaces gives the room
 * FillVisibleFaces needs, so both must see the same cells and the same visibility answers. Apart
 * from a scratch buffer in PartitionPlainGrass, no state is kept between calls.
 */
#include "terrain/ContinentGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/IntersectRayTriangle.h"

namespace {

constexpr float kLightDistance = 2000.0f;
constexpr float kMinShadowHeight = 1414.2134673670462f;
constexpr float kShadowHeight = 1414.2135f;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.2831855f;

D3DXVECTOR3 PositionOf(const ST_TERRAIN_VERTEX& v) { return D3DXVECTOR3(v.m_vPos[0], v.m_vPos[1], v.m_vPos[2]); }

}  // namespace

bool CContinentGeometry::PickRay(const std::vector<ST_TERRAIN_VERTEX>& vertices, const std::vector<ST_INDEX>& faces,
                                 const D3DXVECTOR3& eye, const D3DXVECTOR3& origin, const D3DXVECTOR3& dir,
                                 float* outX, float* outZ) {
  // The flag also says whether best is valid, so its start value of 0 cannot shut out the first
  // face.
  bool hit = false;
  float best = 0.0f;
  D3DXVECTOR3 bestPoint(0, 0, 0);
  for (const ST_INDEX& face : faces) {
    if (face.m_nIndex[0] >= vertices.size() || face.m_nIndex[1] >= vertices.size() ||
        face.m_nIndex[2] >= vertices.size())
      continue;
    ST_RAY_TRIANGLE_HIT h;
    if (!IntersectRayTriangle(origin, dir, PositionOf(vertices[face.m_nIndex[0]]),
                              PositionOf(vertices[face.m_nIndex[1]]), PositionOf(vertices[face.m_nIndex[2]]), h))
      continue;
    // A face behind the origin lies on the line, not on the ray.
    if (h.t < 0.0f) continue;
    const D3DXVECTOR3& point = h.point;
    // Nearness is measured from eye, not from the ray's origin, so the smallest t need not win.
    const D3DXVECTOR3 d = point - eye;
    const float distance = D3DXVec3Dot(&d, &d);
    if (!hit || distance < best) {
      hit = true;
      best = distance;
      bestPoint = point;
    }
  }
  if (!hit) return false;
  // Either output may be null when the caller wants only one coordinate.
  if (outX != nullptr) *outX = bestPoint.x;
  if (outZ != nullptr) *outZ = bestPoint.z;
  return true;
}

void CContinentGeometry::ShadowLight(const D3DXVECTOR3& lightDir, D3DXVECTOR3& offset, float& k, float& azimuth) {
  // 0 - v rather than -v: a light with no x or z part gives +0, whose azimuth is 0.
  offset = D3DXVECTOR3(0.0f - lightDir.x * kLightDistance, 0.0f - lightDir.y * kLightDistance,
                       0.0f - lightDir.z * kLightDistance);
  // Both height constants round to the same float, so this is a plain clamp. It also keeps the
  // length above zero for the division below. A light of (1, 0, 0) gives the offset (-2000,
  // 1414.2135, 0) and k = 0.577.
  if (offset.y < kMinShadowHeight) offset.y = kShadowHeight;
  k = std::fabs(offset.y) / D3DXVec3Length(&offset);
  azimuth = std::atan2(offset.x, offset.z);
  // atan2 is negative just where x is, so one added turn moves the result into the positive range:
  // -pi/2 becomes 3 pi/2.
  if (offset.x < 0.0f) azimuth += kTwoPi;
}

// Row vectors pass through the factors from left to right: move the cell's centre to the origin,
// scale three cells to length 1, rotate, then squash by k and move to 0.5. With n = 12 and cx = 4
// the centre is 4.5 / 12 = 0.375; the block's edge at 0.5 becomes (0.5 - 0.375) * 4 = 0.5 before
// the rotation.
D3DXMATRIX CContinentGeometry::ShadowMatrix(int cx, int cz, int n, float cellWidth, float cellDepth, float k,
                                            float azimuth) {
  const float cells = static_cast<float>(n > 0 ? n : 1);
  D3DXMATRIX a, s, r, b, out;
  D3DXMatrixIdentity(&a);
  // Row 3 holds the translation, because a 2D texture coordinate enters as (u, v, 1).
  a._31 = -(static_cast<float>(cx) + 0.5f) / cells;
  a._32 = -(static_cast<float>(cz) + 0.5f) / cells;
  // A zero depth is replaced by 1 to keep the scale finite.
  const float depth = cellDepth != 0.0f ? cellDepth : 1.0f;
  D3DXMatrixScaling(&s, cellWidth * (cells / 3.0f) / depth, cells / 3.0f, 1.0f);
  D3DXMatrixRotationZ(&r, kPi - azimuth);
  D3DXMatrixIdentity(&b);
  b._22 = k;
  b._31 = 0.5f;
  b._32 = 0.5f;
  D3DXMatrixMultiply(&out, &a, &s);
  D3DXMatrixMultiply(&out, &out, &r);
  D3DXMatrixMultiply(&out, &out, &b);
  return out;
}

D3DXMATRIX CContinentGeometry::MaskMatrix(const D3DXVECTOR3& eye, float width, float depth) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // The two offsets run in opposite directions: an eye at x = width / 4 gives 0.75, one at z =
  // depth / 4 gives 0.25. A zero size gives the same offsets as an eye at 0.
  m._31 = width != 0.0f ? 1.0f - eye.x / width : 1.0f;
  m._32 = depth != 0.0f ? eye.z / depth : 0.0f;
  return m;
}

float CContinentGeometry::ScrollClouds(float current, float speed) {
  const float next = current + speed;
  // The remainder is dropped, not carried over: 0.95 + 0.1 restarts at 0, while a sum of exactly 1
  // is kept.
  return next > 1.0f ? 0.0f : next;
}

unsigned CContinentGeometry::CountVisibleFaces(const CellFaces& cells, const CellVisible& visible) {
  unsigned count = 0;
  for (unsigned x = 0; x < cells.size(); ++x)
    for (unsigned z = 0; z < cells[x].size(); ++z)
      if (visible(x, z)) count += static_cast<unsigned>(cells[x][z].size());
  return count;
}

unsigned CContinentGeometry::FillVisibleFaces(const CellFaces& cells, const CellVisible& visible, int cx, int cz,
                                              ST_INDEX* out, unsigned& nearFaces) {
  unsigned written = 0;
  const auto isNear = [cx, cz](unsigned x, unsigned z) {
    // The casts to int keep the differences signed; with unsigned ones a cell left of the camera
    // would wrap to a huge distance.
    return std::abs(static_cast<int>(x) - cx) <= 1 && std::abs(static_cast<int>(z) - cz) <= 1;
  };
  for (int group = 0; group < 2; ++group) {
    for (unsigned x = 0; x < cells.size(); ++x)
      for (unsigned z = 0; z < cells[x].size(); ++z) {
        // Each cell belongs to exactly one of the two groups, and visible is asked only in that
        // group's pass, so once per cell.
        if (isNear(x, z) != (group == 0) || !visible(x, z)) continue;
        const std::vector<ST_INDEX>& faces = cells[x][z];
        // An empty vector may return a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (!faces.empty()) std::memcpy(out + written, faces.data(), faces.size() * sizeof(ST_INDEX));
        written += static_cast<unsigned>(faces.size());
      }
    if (group == 0) nearFaces = written;
  }
  return written;
}

unsigned CContinentGeometry::PartitionPlainGrass(ST_INDEX* faces, unsigned count,
                                                 const std::vector<ST_TERRAIN_VERTEX>& vertices,
                                                 const ST_GRASS_RANGE& range) {
  // Inside by a margin: the interpolation between the corners must not reach the edges.
  constexpr float kHeightMargin = 0.01f;
  constexpr float kUpMargin = 0.001f;
  const auto corner = [&](std::uint16_t index) {
    if (index >= vertices.size()) return false;
    const ST_TERRAIN_VERTEX& v = vertices[index];
    // A range of 10 to 50 thus accepts corner heights from 10.01 to 49.99.
    return v.m_vPos[1] >= range.m_fMinHeight + kHeightMargin && v.m_vPos[1] <= range.m_fMaxHeight - kHeightMargin &&
           v.m_vNormal[1] >= range.m_fMinUp + kUpMargin;
  };
  // Stable without std::stable_partition's temporary buffer (this runs every frame): the
  // plain faces move forward in place, the others wait in a buffer that keeps its room.
  thread_local std::vector<ST_INDEX> others;
  others.clear();
  unsigned plain = 0;
  for (unsigned i = 0; i < count; ++i) {
    const ST_INDEX& face = faces[i];
    if (corner(face.m_nIndex[0]) && corner(face.m_nIndex[1]) && corner(face.m_nIndex[2]))
      faces[plain++] = face;
    else
      others.push_back(face);
  }
  // Each face went to one of the two groups, so the others fill exactly the count - plain places
  // left.
  std::copy(others.begin(), others.end(), faces + plain);
  return plain;
}
