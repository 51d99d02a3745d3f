#include "mesh/SkinMeshObject.h"

#include <array>

#include "core/IntersectRayTriangle.h"
#include "mesh/SkinAnimationManager.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinTrack.h"
#include "render/Effect.h"
#include "render/EffectManager.h"

namespace {

// The box's 12 triangles over the corner convention of models.
constexpr std::array<std::array<std::int16_t, 3>, 12> BOX_TRIANGLES{{{0, 2, 1},
                                                                     {1, 2, 3},
                                                                     {0, 4, 6},
                                                                     {0, 6, 2},
                                                                     {0, 5, 4},
                                                                     {0, 1, 5},
                                                                     {7, 5, 1},
                                                                     {3, 7, 1},
                                                                     {2, 6, 3},
                                                                     {3, 6, 7},
                                                                     {4, 5, 7},
                                                                     {4, 7, 6}}};

}  // namespace

SkinMeshObject::SkinMeshObject(const std::string& animationName, const std::string& effectName) {
  Init(animationName);
  LoadEffect(effectName, false);
  ++s_nLiveSkinCount;
}

SkinMeshObject::SkinMeshObject(const std::string& animationName, CEffect* effect) {
  Init(animationName);
  if (effect != nullptr) LoadEffect(effect->GetName(), false);
  ++s_nLiveSkinCount;
}

void SkinMeshObject::Init(const std::string& animationName) {
  m_sName = animationName;
  NSkinAnimation::CSkinAnimationManager::Instance()->Load(animationName, m_Meshes, m_pTrack, m_Pairs);
  m_nFrameCount = m_pTrack->GetTracks().front().m_nFrameCount;
  m_nLodCount = static_cast<int>(m_Meshes.size());
  m_nCurrentLod = 0;
  m_nCurrentFrame = 0;
  m_bAnimate = true;
}

SkinMeshObject::~SkinMeshObject() noexcept(false) {
  m_Pairs.clear();
  m_Meshes.clear();
  if (--s_nLiveSkinCount == 0) DeleteManager();
}

void SkinMeshObject::DeleteManager() { KillSingleton<NSkinAnimation::CSkinAnimationManager>(); }

void SkinMeshObject::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  if (!m_bAnimate) return;
  if (++m_nCurrentFrame >= m_nFrameCount) m_nCurrentFrame = 0;
}

int SkinMeshObject::ClampLod(int lod) const {
  if (lod > m_nLodCount - 1) lod = m_nLodCount - 1;
  return lod < 0 ? 0 : lod;
}

void SkinMeshObject::DrawWithEffect(int lod) {
  SetWorldTransform();
  DrawPasses(lod);
}

void SkinMeshObject::DrawPasses(int lod) {
  m_Meshes[ClampLod(lod)]->Draw(m_pTrack->GetTracks(), m_nCurrentFrame, m_Pairs, m_pEffect);
}

void SkinMeshObject::DrawGeometry(int lod) {
  m_Meshes[ClampLod(lod)]->DrawInPass(m_pTrack->GetTracks(), m_nCurrentFrame, m_Pairs);
}

void SkinMeshObject::DrawGeometryCurrentLod() { DrawGeometry(m_nCurrentLod); }

const D3DXVECTOR3* SkinMeshObject::GetBoxCorners() { return m_Meshes.front()->GetBox(); }

bool SkinMeshObject::BoundDrawnPoints(int lod, const D3DXMATRIX& matrix, D3DXVECTOR2& lo, D3DXVECTOR2& hi) {
  m_Meshes[ClampLod(lod)]->BoundPosedPoints(m_pTrack->GetTracks(), m_nCurrentFrame, matrix, lo, hi);
  return true;
}

int SkinMeshObject::GetTrackLength() { return m_pTrack->GetRootTrackLength(); }

const D3DXVECTOR3* SkinMeshObject::GetTrackPoints() { return m_pTrack->GetRootTrackPoints(); }

bool SkinMeshObject::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                                  int frame) {
  // The finest level posed at the frame, as it is drawn.
  NSkinAnimation::CSkinMesh* mesh = m_Meshes.front();
  for (std::size_t i = 0; i < mesh->GetSubObjectCount(); ++i)
    if (mesh->GetSubObject(i)->IntersectAtFrame(m_pTrack->GetTracks(), origin, direction, matrix, frame)) return true;
  return false;
}

bool SkinMeshObject::PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3* corners) {
  for (const auto& t : BOX_TRIANGLES) {
    if (IntersectRayTriangle(origin, direction, corners[t[0]], corners[t[1]], corners[t[2]])) return true;
  }
  return false;
}

CEffect* SkinMeshObject::MakeEffectChangeable(const std::string& effectName) {
  for (ST_TEXTURE_EFFECT& pair : m_Pairs) {
    if (pair.m_pEffect == nullptr || pair.m_pEffect->GetName() != effectName) continue;
    CEffect* changeable = EffectManager::Instance()->CreateChangable(effectName);
    pair.ReleaseEffect();
    pair.m_pEffect = changeable;
    return changeable;
  }
  return nullptr;
}
