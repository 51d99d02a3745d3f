#include "tactic/Arrow.h"

#include <algorithm>

#include "mesh/MatrixMeshSubObject.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinMeshObject.h"
#include "mesh/SkinTrack.h"
#include "tactic/TacticCreature.h"

namespace {

// The arrow's size against its shot model.
constexpr float ARROW_SCALE = 2.0f;
// Squared ground distance from the camera within which the trail simulates and draws.
constexpr float TRAIL_UPDATE_DISTANCE_SQ = 1000.0f * 1000.0f;

}  // namespace

Arrow::Arrow(CBaseMeshObject3D* shotMesh, int partIndex, int releaseFrame, CTacticCreature* shooter,
             const std::string& trailFile)
    : CRenderObject3D("Arrow"), m_pShooter(shooter), m_pShotMesh(shotMesh) {
  D3DXMatrixIdentity(&m_mReleasePose);
  D3DXMatrixIdentity(&m_mFlight);
  // The trail first: a definition that cannot be read leaves the shot mesh as it was.
  m_pTrail = std::make_unique<NParticleSystem::CParticleSystem>("ArrowTrail", nullptr, false);
  m_pTrail->LoadFromFile(trailFile);
  m_pTrail->SetUpdateDistanceSq(TRAIL_UPDATE_DISTANCE_SQ);

  auto* skin = dynamic_cast<SkinMeshObject*>(shotMesh);
  if (skin == nullptr || partIndex < 0) return;
  for (NSkinAnimation::CSkinMesh* level : skin->GetLevelMeshes()) {
    if (level == nullptr || static_cast<std::size_t>(partIndex) >= level->GetSubObjectCount()) continue;
    auto* part = dynamic_cast<NSkinAnimation::CMatrixMeshSubObject*>(level->GetSubObject(partIndex));
    if (part == nullptr) continue;
    part->m_bDrawnByMesh = false;
    m_Parts.push_back(part);
  }
  // The release pose: the part's bone at the shot's key frame (the bone key's rotation and
  // translation in the skinned meshes' basis), scaled to the arrow's size.
  D3DXMATRIX bone;
  if (m_Parts.empty() || skin->GetTrack() == nullptr ||
      !m_Parts.front()->PartMatrix(skin->GetTrack()->GetTracks(), releaseFrame, bone)) {
    return;
  }
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, ARROW_SCALE, ARROW_SCALE, ARROW_SCALE);
  m_mReleasePose = scale * bone;
}

Arrow::~Arrow() noexcept(false) {
  for (NSkinAnimation::CMatrixMeshSubObject* part : m_Parts) part->m_bDrawnByMesh = true;
}

void Arrow::Launch(CTacticCreature* target) {
  if (target == nullptr) return;
  LaunchTo(GetTargetPoint(target));
}

void Arrow::LaunchTo(const D3DXVECTOR3& end) {
  m_mFlight = m_mReleasePose;
  D3DXMATRIX shooter;
  GetShooterWorld(shooter);
  const D3DXVECTOR3 release(m_mReleasePose._41, m_mReleasePose._42, m_mReleasePose._43);
  D3DXVECTOR3 start;
  D3DXVec3TransformCoord(&start, &release, &shooter);
  m_bFlying = true;
  m_Arc.Build(start, end, LAUNCH_SPEED, LAUNCH_HEIGHT_FACTOR);
  m_fElapsed = 0.0f;
  m_fEmissionTime = 0.0f;
  m_pTrail->m_OriginPos.Set(start);
  m_pTrail->m_fStep = 1000.0f / m_fEmissionRate;
  m_pTrail->Start(0, 0.0f);
  m_fUpdateTime = 0.0f;
}

int Arrow::GetFlightSteps() const { return static_cast<int>(m_Arc.GetDuration() / m_fStep); }

void Arrow::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  if (!m_bFlying) {
    // After landing the trail is no longer fed; its last particles live on.
    if (m_pTrail->GetAliveCount() > 0) m_pTrail->Update(elapsedMs);
    return;
  }
  const float duration = m_Arc.GetDuration();
  const float t = m_fElapsed + elapsedMs;
  if (t <= duration) {
    const D3DXVECTOR3 point = m_Arc.PointAt(t);
    EmitTrail(elapsedMs);
    m_fElapsed = t;
    m_mFlight._41 = point.x;
    m_mFlight._42 = point.y;
    m_mFlight._43 = point.z;
    return;
  }
  // The frame passes the end: the arrow stops exactly there, and the trail gets only the
  // time that was left.
  const float left = duration - m_fElapsed;
  if (left > 0.0f) EmitTrail(left);
  m_fElapsed = duration;
  const D3DXVECTOR3& end = m_Arc.GetEnd();
  m_mFlight._41 = end.x;
  m_mFlight._42 = end.y;
  m_mFlight._43 = end.z;
  m_bFlying = false;
  m_pTrail->m_IsEmitting.m_Value = false;
  m_pTrail->m_fStep = 1000.0f / m_fTrailRate;
}

void Arrow::EmitTrail(float spanMs) {
  const float interval = 1000.0f / m_fEmissionRate;
  const float trailStep = 1000.0f / m_fTrailRate;
  // Emitter positions continue where the last span's whole intervals ended.
  float time = m_fElapsed - m_fEmissionTime;
  m_fEmissionTime += spanMs;
  while (m_fEmissionTime >= interval) {
    m_fEmissionTime -= interval;
    time += interval;
    m_pTrail->m_OriginPos.Set(m_Arc.PointAt(time));
    if (m_fUpdateTime >= trailStep) {
      m_pTrail->Simulate(NParticleSystem::CParticleSystem::SF_EMIT | NParticleSystem::CParticleSystem::SF_MOVE);
      m_fUpdateTime = 0.0f;
    } else {
      m_pTrail->Simulate(NParticleSystem::CParticleSystem::SF_EMIT);
    }
    m_fUpdateTime += interval;
  }
}

void Arrow::Render() {
  SetWorldTransform();
  auto* skin = dynamic_cast<SkinMeshObject*>(m_pShotMesh);
  if (!m_Parts.empty() && skin != nullptr) {
    const int level = std::clamp(GetShooterLod(), 0, static_cast<int>(m_Parts.size()) - 1);
    NSkinAnimation::CMatrixMeshSubObject* part = m_Parts[static_cast<std::size_t>(level)];
    // The shot mesh may not have been drawn yet (it only is while the shot plays).
    if (part->GetRememberedEffect() == nullptr) part->UseEffect(skin->GetEffect(), nullptr);
    if (m_bFlying) {
      // The release pose's orientation; only the translation follows the arc.
      part->DrawWithMatrix(m_mFlight, false, nullptr, 0);
    } else if (skin->GetTrack() != nullptr) {
      // In the hand: posed by the shooter's current frame.
      GetShooterWorld(m_mFlight);
      part->DrawWithMatrix(m_mFlight, true, &skin->GetTrack()->GetTracks(), GetShooterFrame());
    }
  }
  m_pTrail->Render();
}

void Arrow::GetShooterWorld(D3DXMATRIX& out) {
  if (m_pShooter == nullptr) {
    D3DXMatrixIdentity(&out);
    return;
  }
  m_pShooter->GetWorldMatrix(out);
}

int Arrow::GetShooterLod() { return m_pShooter != nullptr ? m_pShooter->GetLod() : 0; }

int Arrow::GetShooterFrame() {
  const CSimpleAnimation* animation = m_pShooter != nullptr ? m_pShooter->GetCurrentAnimation() : nullptr;
  return animation != nullptr ? animation->GetCurrentFrame() : 0;
}

D3DXVECTOR3 Arrow::GetTargetPoint(CTacticCreature* target) {
  return *target->GetPosition() + D3DXVECTOR3(0.0f, TARGET_HEIGHT * target->GetBoxHeight(), 0.0f);
}
