#include "mesh/BaseMeshObject3D.h"

#include "core/IntersectRayTriangle.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "render/Effect.h"

namespace {

const D3DXVECTOR3 s_NoBox[8] = {};

}  // namespace

CBaseMeshObject3D::CBaseMeshObject3D(const std::string& name, const std::string& effectName, int loadFlags) {
  TakeManager();
  LoadEffect(effectName, false);
  // An effect that brings its own textures needs none from the model.
  if (m_pEffect != nullptr && m_pEffect->GetOwnTextureCount() != 0) loadFlags |= GDL_NO_TEXTURES;
  m_pModel = s_pManager->Get(name, loadFlags);
  m_nFrameCount = m_pModel->GetFrameCount();
  m_nLodCount = m_pModel->GetLodCount();
  m_sName = m_pModel->GetName();
  ++s_nLiveCount;
}

CBaseMeshObject3D::CBaseMeshObject3D(const std::string& name, CEffect* effect, int loadFlags) {
  TakeManager();
  SetEffect(effect);
  if (m_pEffect != nullptr && m_pEffect->GetOwnTextureCount() != 0) loadFlags |= GDL_NO_TEXTURES;
  m_pModel = s_pManager->Get(name, loadFlags);
  m_nFrameCount = m_pModel->GetFrameCount();
  m_nLodCount = m_pModel->GetLodCount();
  m_sName = m_pModel->GetName();
  ++s_nLiveCount;
}

CBaseMeshObject3D::CBaseMeshObject3D() {
  TakeManager();
  ++s_nLiveCount;
}

void CBaseMeshObject3D::TakeManager() {
  // A manager that was deleted (the engine's end) is never used again, even while an object
  // of its time is still alive.
  if (s_nLiveCount == 0 || s_pManager != CSingleton<CMO3DManager>::m_instance)
    s_pManager = CSingleton<CMO3DManager>::Instance();
}

CBaseMeshObject3D::~CBaseMeshObject3D() noexcept(false) {
  --s_nLiveCount;
  if (m_pModel == nullptr) return;
  // The model (and the name it holds) may go with this release.
  const std::string name = m_pModel->GetName();
  m_pModel = nullptr;
  // An object that outlived its manager lost its model with it.
  if (s_pManager == CSingleton<CMO3DManager>::m_instance) s_pManager->Release(name);
}

void CBaseMeshObject3D::Render() { DrawWithEffect(m_nCurrentLod); }

float CBaseMeshObject3D::GetHeight() {
  // The model's own box (a layered model measures its first model); objects without a gdl
  // model measure the box they report.
  const D3DXVECTOR3* box = m_pModel != nullptr ? m_pModel->m_vBoxCorners : GetBoxCorners();
  return box[4].y - box[0].y;
}

void CBaseMeshObject3D::DrawWithEffect(int lod) {
  if (!IsVisible()) return;
  SetWorldTransform();
  DrawPasses(lod);
}

void CBaseMeshObject3D::DrawGeometry(int lod) {
  if (!IsVisible() || m_pModel == nullptr) return;
  m_pModel->Render(m_nCurrentFrame, lod);
}

void CBaseMeshObject3D::DrawGeometryCurrentLod() { DrawGeometry(m_nCurrentLod); }

void CBaseMeshObject3D::DrawPasses(int lod) {
  if (!IsVisible() || m_pEffect == nullptr || m_pModel == nullptr) return;
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    m_pModel->Render(m_nCurrentFrame, lod);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CBaseMeshObject3D::DrawPassesCurrentLod() { DrawPasses(m_nCurrentLod); }

int CBaseMeshObject3D::GetTriangleCount() { return m_pModel != nullptr ? m_pModel->GetTriangleCount(m_nCurrentLod) : 0; }

int CBaseMeshObject3D::GetVertexCount() { return m_pModel != nullptr ? m_pModel->GetVertexCount() : 0; }

const D3DXVECTOR3* CBaseMeshObject3D::GetBoxCorners() { return m_pModel != nullptr ? m_pModel->m_vBoxCorners : s_NoBox; }

bool CBaseMeshObject3D::BoundDrawnPoints(int /*lod*/, const D3DXMATRIX& /*matrix*/, D3DXVECTOR2& /*lo*/,
                                         D3DXVECTOR2& /*hi*/) {
  return false;
}

int CBaseMeshObject3D::GetTrackLength() {
  return m_pModel != nullptr ? static_cast<int>(m_pModel->m_Track.size()) : 0;
}

const D3DXVECTOR3* CBaseMeshObject3D::GetTrackPoints() {
  return m_pModel != nullptr ? m_pModel->m_Track.data() : nullptr;
}

bool CBaseMeshObject3D::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                     const D3DXMATRIX& matrix, int frame) {
  return m_pModel != nullptr && m_pModel->IntersectRay(origin, direction, matrix, frame);
}

bool CBaseMeshObject3D::IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                             const D3DXMATRIX& matrix, int frame) {
  return m_pModel != nullptr && m_pModel->IntersectRayReversed(origin, direction, matrix, frame);
}

bool CBaseMeshObject3D::PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                const D3DXVECTOR3* corners) {
  if (m_pModel == nullptr || corners == nullptr) return false;
  // The model refuses box triangles whose indices lie outside the 8 corners.
  for (const std::int16_t* t : m_pModel->m_BoxTriangles) {
    if (IntersectRayTriangle(origin, direction, corners[t[0]], corners[t[1]], corners[t[2]])) return true;
  }
  return false;
}

void CBaseMeshObject3D::AdvanceFrame(int delta) {
  if (m_nFrameCount == 0) return;
  int frame = m_nCurrentFrame + delta;
  if (frame < 0) {
    frame += m_nFrameCount;
  } else if (frame >= m_nFrameCount) {
    frame -= m_nFrameCount;
  }
  m_nCurrentFrame = frame;
}
