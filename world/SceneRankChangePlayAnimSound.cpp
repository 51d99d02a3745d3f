#include "world/SceneRankChangePlayAnimSound.h"

#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "sound/UnitSoundManager.h"
#include "world/Hero.h"

SceneRankChangePlayAnimSound::SceneRankChangePlayAnimSound(CSimpleAnimation* animation)
    : CRenderObject3D(std::string()), m_pAnimation(animation) {
  CHero* hero = CHero::Instance();
  m_vPosition = hero->m_vPosition;
  m_vRotation = hero->m_vRotation;
  m_bPositionDirty = true;
  m_bRotationDirty = true;
  UpdateTransform();
}

SceneRankChangePlayAnimSound::~SceneRankChangePlayAnimSound() noexcept(false) {
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->RemoveUnit(this);
}

float SceneRankChangePlayAnimSound::GetAnimProgress() {
  const int frames = m_pAnimation->GetMeshFrameCount();
  return frames > 0 ? static_cast<float>(m_pAnimation->GetMesh()->m_nCurrentFrame) / static_cast<float>(frames) : 0.0f;
}

float SceneRankChangePlayAnimSound::GetAnimDuration() {
  return m_pAnimation->GetFrameTime() * static_cast<float>(m_pAnimation->GetMeshFrameCount());
}

const std::string& SceneRankChangePlayAnimSound::GetAnimName() { return m_pAnimation->GetName(); }

float SceneRankChangePlayAnimSound::GetAnimFrameTime() { return m_pAnimation->GetFrameTime(); }
