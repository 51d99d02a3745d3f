#include "render/DrawableBBox.h"

#include <algorithm>
#include <cfloat>

#include "render/3DLine.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"

namespace {

// Corner pairs that differ in exactly one axis: the twelve edges of the box.
constexpr int EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace

DrawableBBox::DrawableBBox(CRenderObject3D* owner, const D3DXVECTOR3* corners, int kind)
    : CRenderObject3D("DrawableBBox"), m_pOwner(owner), m_nKind(kind) {
  // The corners stand as given; the extents are their bounds.
  ResetExtents();
  for (int i = 0; i < CORNER_COUNT; ++i) {
    const D3DXVECTOR3 c = corners != nullptr ? corners[i] : D3DXVECTOR3(0, 0, 0);
    m_LocalCorners[i] = c;
    m_vMin = D3DXVECTOR3(std::min(m_vMin.x, c.x), std::min(m_vMin.y, c.y), std::min(m_vMin.z, c.z));
    m_vMax = D3DXVECTOR3(std::max(m_vMax.x, c.x), std::max(m_vMax.y, c.y), std::max(m_vMax.z, c.z));
  }
  TransformCorners();
}

DrawableBBox::~DrawableBBox() noexcept(false) = default;

void DrawableBBox::Update(float /*elapsedMs*/) { TransformCorners(); }

void DrawableBBox::TransformCorners() {
  D3DXMATRIX world;
  if (m_pOwner != nullptr)
    m_pOwner->GetWorldMatrix(world);
  else
    D3DXMatrixIdentity(&world);
  for (int i = 0; i < CORNER_COUNT; ++i) D3DXVec3TransformCoord(&m_WorldCorners[i], &m_LocalCorners[i], &world);
}

bool DrawableBBox::IsInFrustum() const { return s_pFrustum == nullptr || s_pFrustum->IsBoxVisible(m_WorldCorners); }

float DrawableBBox::DistanceSqToCameraXZ() const {
  if (s_pCamera == nullptr) return 0.0f;
  D3DXVECTOR3 centre(0, 0, 0);
  for (const D3DXVECTOR3& c : m_WorldCorners) centre += c;
  centre /= static_cast<float>(CORNER_COUNT);
  const float dx = centre.x - s_pCamera->m_vPosition.x;
  const float dz = centre.z - s_pCamera->m_vPosition.z;
  return dx * dx + dz * dz;
}

void DrawableBBox::ResetExtents() {
  m_vMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  m_vMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void DrawableBBox::GrowExtents(const D3DXVECTOR3& point) {
  m_vMin = D3DXVECTOR3(std::min(m_vMin.x, point.x), std::min(m_vMin.y, point.y), std::min(m_vMin.z, point.z));
  m_vMax = D3DXVECTOR3(std::max(m_vMax.x, point.x), std::max(m_vMax.y, point.y), std::max(m_vMax.z, point.z));
  CornersFromExtents();
}

void DrawableBBox::SetExtents(const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
  m_vMin = min;
  m_vMax = max;
  CornersFromExtents();
}

void DrawableBBox::CornersFromExtents() {
  for (int i = 0; i < CORNER_COUNT; ++i) {
    m_LocalCorners[i] = D3DXVECTOR3((i & 2) != 0 ? m_vMax.x : m_vMin.x, (i & 4) != 0 ? m_vMax.y : m_vMin.y,
                                    (i & 1) != 0 ? m_vMax.z : m_vMin.z);
  }
  m_bEdgesStale = true;
  TransformCorners();
}

float DrawableBBox::GetDiagonalSq() const {
  const D3DXVECTOR3 d = m_WorldCorners[CORNER_COUNT - 1] - m_WorldCorners[0];
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

void DrawableBBox::PrepareEdges() {
  for (int e = 0; e < 12; ++e) {
    const D3DXVECTOR3& a = m_LocalCorners[EDGES[e][0]];
    const D3DXVECTOR3& b = m_LocalCorners[EDGES[e][1]];
    if (!m_Edges[e])
      m_Edges[e] = std::make_unique<C3DLine>(a, b, EDGE_COLOUR);
    else if (m_bEdgesStale)
      m_Edges[e]->SetPoints(a.x, a.y, a.z, b.x, b.y, b.z);
  }
  m_bEdgesStale = false;
}

void DrawableBBox::DrawEdges() {
  PrepareEdges();
  for (auto& edge : m_Edges) edge->Draw();
}

void DrawableBBox::RenderForOwner() {
  if (!m_bSelected || g_pD3DDevice == nullptr) return;
  DrawEdges();
}

void DrawableBBox::Render() {
  if (!m_bSelected || g_pD3DDevice == nullptr) return;
  D3DXMATRIX world;
  if (m_pOwner != nullptr)
    m_pOwner->GetWorldMatrix(world);
  else
    D3DXMatrixIdentity(&world);
  s_pCamera->Apply3D();
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  DrawEdges();
}
