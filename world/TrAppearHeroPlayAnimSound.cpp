/*
 * Answers the sound manager's timing queries from a followed animation, while the place is copied
 * from the hero once, in the constructor. Without an animation the numeric queries give 0 and the
 * name falls back to the base class. The animation is a raw pointer that is not freed here, so it
 * must outlive the queries.
 */
#include "world/TrAppearHeroPlayAnimSound.h"

#include "mesh/SimpleAnimation.h"
#include "sound/UnitSoundManager.h"
#include "world/Hero.h"

TrAppearHeroPlayAnimSound::TrAppearHeroPlayAnimSound(CSimpleAnimation* animation, CRenderObject3D* object)
    : m_pAnimation(animation), m_pObject(object) {
  const CHero* hero = CHero::Instance();
  m_vPosition = hero->m_vPosition;  // the previous position stays
  m_bPositionDirty = true;
  m_vRotation = hero->m_vRotation;
  m_bRotationDirty = true;
  UpdateNow();
}

TrAppearHeroPlayAnimSound::~TrAppearHeroPlayAnimSound() noexcept(false) {
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance()) units->RemoveUnit(this);
}

void TrAppearHeroPlayAnimSound::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  // Kept until the next update, so the stretch played since then lies between GetLastAnimProgress
  // and GetAnimProgress.
  m_fLastProgress = GetAnimProgress();
}

float TrAppearHeroPlayAnimSound::GetAnimProgress() {
  const int frames = m_pAnimation != nullptr ? m_pAnimation->GetMeshFrameCount() : 0;
  // Avoids dividing by zero; otherwise frame 15 of 30 gives 0.5.
  if (frames <= 0) return 0.0f;
  return static_cast<float>(static_cast<unsigned>(m_pAnimation->GetCurrentFrame())) /
         static_cast<float>(static_cast<unsigned>(frames));
}

float TrAppearHeroPlayAnimSound::GetAnimDuration() {
  return m_pAnimation != nullptr ? m_pAnimation->GetDuration() : 0.0f;
}

const std::string& TrAppearHeroPlayAnimSound::GetAnimName() {
  return m_pAnimation != nullptr ? m_pAnimation->m_sName : CRenderObject3D::GetAnimName();
}

float TrAppearHeroPlayAnimSound::GetAnimFrameTime() {
  return m_pAnimation != nullptr ? m_pAnimation->GetFrameTime() : 0.0f;
}
