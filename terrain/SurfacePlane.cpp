/*
 * Drapes a turned, four-cornered outline over the terrain by clipping it against the faces near
 * its centre and making a textured triangle list of the pieces. SetCentre drives this: it shifts
 * the outline, rebuilds m_Vertices face by face, numbers the indices and, if asked to, fills the
 * buffers that Render draws. Clipping runs in the x/z plane, where a Point's y holds a world z;
 * heights come last, from the face planes. The arrays stay in memory, so a device reset only
 * refills the buffers.
 */
#include "terrain/SurfacePlane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/PolygonTests.h"
#include "core/Triangulate.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "terrain/FindFace.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;
constexpr DWORD PLANE_FVF = D3DFVF_XYZ | D3DFVF_TEX1;  // 0x102
constexpr UINT PLANE_VERTEX_BYTES = 20;
// Points closer than this (in x and z) are one point of a fragment's outline.
constexpr float SAME_POINT = 1e-4f;

using FaceCorners = std::array<D3DXVECTOR3, 3>;

// A clockwise polygon (inside to the right of each edge) through the points, in either
// order given.
std::unique_ptr<Polygon> ClockwisePolygon(const std::vector<Point>& points) {
  // Twice the signed area: positive means counterclockwise with z upwards, as for (0, 0), (1, 0),
  // (1, 1), which gives 1 and is inserted in reverse.
  float area = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    area += a.x * b.y - b.x * a.y;
  }
  auto polygon = std::make_unique<Polygon>();
  if (area > 0.0f) {
    for (auto it = points.rbegin(); it != points.rend(); ++it) polygon->Insert(*it);
  } else {
    for (const Point& p : points) polygon->Insert(p);
  }
  polygon->Advance(ROTATION_CLOCKWISE);  // the first point given or the last, current
  return polygon;
}

std::vector<Point> PointsOf(const Polygon& polygon) {
  std::vector<Point> points;
  Vertex* v = polygon.Current();
  for (unsigned i = 0; i < polygon.Size(); ++i, v = v->Cw()) points.push_back(*Vertex::PointOf(v));
  return points;
}

// A corner lying on the other shape's edge can turn up both in the containment tests and as a
// crossing; kept twice, it would give the outline an edge without length.
void AddUnique(std::vector<Point>& points, const Point& p) {
  for (const Point& q : points) {
    if (std::fabs(q.x - p.x) < SAME_POINT && std::fabs(q.y - p.y) < SAME_POINT) return;
  }
  points.push_back(p);
}

// The height at (x, z) of the plane through the face's corners.
float PlaneHeight(const FaceCorners& f, float x, float z) {
  const float x0 = f[0].x, y0 = f[0].y, z0 = f[0].z;
  const float x1 = f[1].x, y1 = f[1].y, z1 = f[1].z;
  const float x2 = f[2].x, y2 = f[2].y, z2 = f[2].z;
  // Corners (0, 0, 0), (1, 2, 0) and (0, 4, 1) give a denominator of -1 and, at x = z = 0.5, a sum
  // of -3, so the height there is 3.
  const float denominator = (x2 - x0) * (z1 - z0) - (z2 - z0) * (x1 - x0);
  if (denominator == 0.0f) return y0;  // a face without area in x/z
  return y0 + ((z - z0) * (y1 - y0) * (x2 - x0) + (z1 - z0) * (y2 - y0) * (x - x0) -
               (z2 - z0) * (x - x0) * (y1 - y0) - (z - z0) * (y2 - y0) * (x1 - x0)) /
                  denominator;
}

bool FaceContains(const FaceCorners& f, const Point& p) {
  const std::unique_ptr<Polygon> triangle =
      ClockwisePolygon({Point(f[0].x, f[0].z), Point(f[1].x, f[1].z), Point(f[2].x, f[2].z)});
  return PointInConvexPolygon(*triangle, p);
}

}  // namespace

CSurfacePlane::CSurfacePlane(const D3DXVECTOR2& corner0, const D3DXVECTOR2& corner1, const D3DXVECTOR2& corner2,
                             const D3DXVECTOR2& corner3, const D3DXVECTOR2& centre, float angleDegrees,
                             bool createBuffers)
    : m_pFindFace(CSingleton<CFindFace>::Instance()), m_bBuffers(createBuffers) {
  m_fAngle = angleDegrees * DEGREES_TO_RADIANS;
  const float c = std::cos(m_fAngle), s = std::sin(m_fAngle);
  // The corners are turned about the origin, so they are offsets from the centre. They must run
  // round a convex shape, 0 to 1 along x and 0 to 3 along z, because width and depth are taken
  // from those pairs before turning.
  std::vector<Point> outline;
  for (const D3DXVECTOR2* corner : {&corner0, &corner1, &corner2, &corner3})
    outline.emplace_back(corner->x * c - corner->y * s, corner->x * s + corner->y * c);
  m_pOutline = ClockwisePolygon(outline);
  m_vCorner0 = corner0;
  m_fWidth = std::fabs(corner0.x - corner1.x);
  m_fDepth = std::fabs(corner0.y - corner3.y);
  SetCentre(centre.x, centre.y);
}

CSurfacePlane::~CSurfacePlane() noexcept(false) { ReleaseBuffers(); }

void CSurfacePlane::SetCentre(float x, float z) {
  const Point shift(x - m_vLastCentre.x, z - m_vLastCentre.y);
  Point sum;
  Vertex* v = m_pOutline->Current();
  for (unsigned i = 0; i < m_pOutline->Size(); ++i, v = v->Cw()) {
    *Vertex::PointOf(v) += shift;
    sum += *Vertex::PointOf(v);
  }
  m_vCentre = D3DXVECTOR2(sum.x / 4.0f, sum.y / 4.0f);
  RebuildMesh();
  // No vertices are shared, so the indices run 0, 1, 2 and on; the cap in AddFaceFragments keeps
  // them within 16 bits.
  m_Indices.resize(static_cast<std::size_t>(m_nVertexCount));
  for (int i = 0; i < m_nVertexCount; ++i) m_Indices[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
  if (m_bBuffers) CreateBuffers();
  m_vLastCentre = D3DXVECTOR2(x, z);
}

void CSurfacePlane::RebuildMesh() {
  m_Vertices.clear();
  m_nVertexCount = 0;
  unsigned count = 0;
  const ST_INDEX* found =
      m_pFindFace->FindFacesNear(D3DXVECTOR3(m_vCentre.x, 0.0f, m_vCentre.y), SEARCH_HALF_SIZE, count);
  // All faces are gathered before any is clipped, because AddFaceFragments searches the whole list
  // for the face that gives a point its height. A face with a corner that has no known position is
  // left out.
  std::vector<FaceCorners> faces;
  for (unsigned i = 0; found != nullptr && i < count; ++i) {
    FaceCorners corners;
    bool known = true;
    for (int k = 0; k < 3; ++k) {
      const float* p = m_pFindFace->GetVertexPosition(found[i].m_nIndex[k]);
      known = known && p != nullptr;
      if (p != nullptr) corners[static_cast<std::size_t>(k)] = D3DXVECTOR3(p[0], p[1], p[2]);
    }
    if (known) faces.push_back(corners);
  }
  for (const FaceCorners& face : faces) AddFaceFragments(face, faces);
  m_nVertexCount = static_cast<int>(m_Vertices.size() / FLOATS_PER_VERTEX);
}

void CSurfacePlane::AddFaceFragments(const FaceCorners& face, const std::vector<FaceCorners>& faces) {
  const std::unique_ptr<Polygon> triangle =
      ClockwisePolygon({Point(face[0].x, face[0].z), Point(face[1].x, face[1].z), Point(face[2].x, face[2].z)});
  const std::vector<Point> triangleCorners = PointsOf(*triangle);
  const std::vector<Point> outlineCorners = PointsOf(*m_pOutline);
  // The overlap of two convex shapes has as corners the corners of each that lie in the other and
  // the crossings of their edges. Fewer than three points mean no overlap with an area.
  std::vector<Point> points;
  for (const Point& p : triangleCorners)
    if (PointInConvexPolygon(*m_pOutline, p)) AddUnique(points, p);
  for (const Point& p : outlineCorners)
    if (PointInConvexPolygon(*triangle, p)) AddUnique(points, p);
  for (std::size_t i = 0; i < triangleCorners.size(); ++i) {
    const Edge e(triangleCorners[i], triangleCorners[(i + 1) % triangleCorners.size()]);
    for (std::size_t j = 0; j < outlineCorners.size(); ++j) {
      const Edge f(outlineCorners[j], outlineCorners[(j + 1) % outlineCorners.size()]);
      Point crossing;
      if (CrossingPoint(e, f, crossing) == SEGMENT_SKEW_CROSS) AddUnique(points, crossing);
    }
  }
  if (points.size() < 3) return;

  // Clockwise around the point of smallest z, that point first.
  const auto lowest = std::min_element(points.begin(), points.end(),
                                       [](const Point& a, const Point& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  // No point lies below the origin, so the angles stay between 0 and pi and never wrap; sorting
  // them downwards goes clockwise, for example (0, 1) before (1, 0) around (0, 0).
  std::iter_swap(points.begin(), lowest);
  const Point origin = points.front();
  std::sort(points.begin() + 1, points.end(), [&](const Point& a, const Point& b) {
    return std::atan2(a.y - origin.y, a.x - origin.x) > std::atan2(b.y - origin.y, b.x - origin.x);
  });
  auto outline = std::make_unique<Polygon>();
  for (const Point& p : points) outline->Insert(p);
  outline->Advance(ROTATION_CLOCKWISE);

  // The largest mesh has 65535 vertices, or 21845 triangles, so its highest index is 65534.
  for (const std::unique_ptr<Polygon>& fragment : Triangulate(std::move(outline))) {
    // 16-bit indices: a mesh stops short of the limit.
    if (m_Vertices.size() / FLOATS_PER_VERTEX + 3 > std::numeric_limits<std::uint16_t>::max()) return;
    for (const Point& p : PointsOf(*fragment)) {
      // A point on an edge shared by faces takes its height from the first face in the list that
      // holds it, so the fragments on both sides agree there. The face being clipped serves when
      // rounding leaves the point in none.
      const FaceCorners* holder = &face;
      for (const FaceCorners& candidate : faces) {
        if (FaceContains(candidate, p)) {
          holder = &candidate;
          break;
        }
      }
      const D3DXVECTOR2 uv = TextureCoordinates(p.x, p.y);
      // Five floats per vertex, in the order PLANE_FVF declares: position, then u and v. LIFT
      // keeps the mesh out of the ground's own plane, where the two would flicker.
      m_Vertices.insert(m_Vertices.end(), {p.x, PlaneHeight(*holder, p.x, p.y) + LIFT, p.y, uv.x, uv.y});
    }
  }
}

D3DXVECTOR2 CSurfacePlane::TextureCoordinates(float x, float z) const {
  // Undoes the shift and the turn to get back to the corners' own axes. For corners (-2, -1), (2,
  // -1), (2, 1), (-2, 1) the centre maps to (0.5, 0.5), corner 0 to (0, 0) and corner 2 to (1, 1).
  // A side of zero length gives 0 instead of a division by zero.
  const float dx = x - m_vCentre.x, dz = z - m_vCentre.y;
  const float c = std::cos(-m_fAngle), s = std::sin(-m_fAngle);
  const float a = dx * c - dz * s;
  const float b = dx * s + dz * c;
  return D3DXVECTOR2(m_fWidth != 0.0f ? std::fabs(a - m_vCorner0.x) / m_fWidth : 0.0f,
                     m_fDepth != 0.0f ? std::fabs(b - m_vCorner0.y) / m_fDepth : 0.0f);
}

void CSurfacePlane::CreateBuffers() {
  // Released first, so an empty mesh leaves both pointers null and Render draws nothing.
  ReleaseBuffers();
  if (m_nVertexCount == 0 || g_pD3DDevice == nullptr) return;
  const auto count = static_cast<UINT>(m_nVertexCount);
  HRESULT hr = g_pD3DDevice->CreateVertexBuffer(count * PLANE_VERTEX_BYTES, D3DUSAGE_WRITEONLY, PLANE_FVF,
                                                D3DPOOL_MANAGED, &m_pVB, nullptr);
  CheckD3DResult(hr, "SurfacePlane", 120);
  void* data = nullptr;
  if (FAILED(hr) || m_pVB == nullptr || FAILED(m_pVB->Lock(0, 0, &data, 0)) || data == nullptr) {
    ReleaseBuffers();
    throw CGameException("CSurfacePlane: the vertex buffer could not be made", "SurfacePlane", 120);
  }
  std::memcpy(data, m_Vertices.data(), m_Vertices.size() * sizeof(float));
  m_pVB->Unlock();
  hr = g_pD3DDevice->CreateIndexBuffer(count / 3 * 6, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pIB,
                                       nullptr);
  CheckD3DResult(hr, "SurfacePlane", 131);
  data = nullptr;
  // Both buffers or neither: a failure here also gives up the vertex buffer already filled.
  if (FAILED(hr) || m_pIB == nullptr || FAILED(m_pIB->Lock(0, 0, &data, 0)) || data == nullptr) {
    ReleaseBuffers();
    throw CGameException("CSurfacePlane: the index buffer could not be made", "SurfacePlane", 131);
  }
  std::memcpy(data, m_Indices.data(), m_Indices.size() * sizeof(std::uint16_t));
  m_pIB->Unlock();
}

void CSurfacePlane::ReleaseBuffers() {
  if (m_pVB != nullptr) m_pVB->Release();
  if (m_pIB != nullptr) m_pIB->Release();
  m_pVB = nullptr;
  m_pIB = nullptr;
}

void CSurfacePlane::Render() {
  if (!IsVisible() || m_pEffect == nullptr || m_pVB == nullptr || m_pIB == nullptr || m_nVertexCount == 0) return;
  s_pCamera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  g_pD3DDevice->SetStreamSource(0, m_pVB, 0, PLANE_VERTEX_BYTES);
  g_pD3DDevice->SetIndices(m_pIB);
  g_pD3DDevice->SetFVF(PLANE_FVF);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    // Set after BeginPass, which applies the pass's own states and could otherwise replace the
    // texture.
    g_pD3DDevice->SetTexture(0, m_pTexture != nullptr ? m_pTexture->GetD3DBaseTexture() : nullptr);
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_nVertexCount), 0,
                                       static_cast<UINT>(m_nVertexCount / 3));
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CSurfacePlane::OnLostDevice() { ReleaseBuffers(); }

void CSurfacePlane::OnResetDevice() {
  if (m_bBuffers) CreateBuffers();
}
