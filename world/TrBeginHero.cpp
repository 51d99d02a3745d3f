/*
 * Plays the appearance animation in the hero's place, then reveals the hero. The constructor
 * prepares shadow, animation and sound proxy; CTrigger::Update then calls Step until the animation
 * has finished. With no animation, nothing is prepared and the first Step shows the hero at once.
 */
#include "world/TrBeginHero.h"

#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "sound/UnitSoundManager.h"
#include "world/Hero.h"
#include "world/TrAppearHeroPlayAnimSound.h"

TrBeginHero::TrBeginHero(float yaw, CSimpleAnimation* animation, CUnitShadow* shadow)
    : CTrigger(2), m_pAnimation(animation), m_pHero(CHero::Instance()), m_pShadow(shadow) {
  if (m_pAnimation == nullptr) return;
  if (m_pShadow) {
    m_pShadow->SetModel(m_pAnimation->GetMesh(), m_pAnimation.get());
    m_pShadow->Show();
  }
  m_pAnimation->Show();
  m_pAnimation->SetGroundPosition(m_pHero->m_vPosition.x, m_pHero->m_vPosition.z);
  m_pAnimation->m_vRotation.y = yaw;
  m_pAnimation->m_bRotationDirty = true;
  m_pSound = std::make_unique<TrAppearHeroPlayAnimSound>(m_pAnimation.get(), m_pAnimation.get());
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance())
    units->AddUnit(m_pSound.get(), false, false);
}

TrBeginHero::~TrBeginHero() noexcept(false) {
  // The proxy and the shadow were both given the animation's pointer, so the animation is freed
  // last.
  m_pSound.reset();
  m_pShadow.reset();
  m_pAnimation.reset();
}

bool TrBeginHero::Step() {
  if (m_pSound) m_pSound->Update(13.0f);
  if (m_pAnimation) {
    m_pAnimation->MoveOnGround(m_pAnimation->GetShift(m_pAnimation->m_vRotation.y));
    if (!m_pAnimation->IsFinished()) return false;
  }
  m_pHero->UpdateNow();
  m_pHero->Show();
  // No member may be touched after this; the true result tells CTrigger::Update to return at once.
  delete this;
  return true;
}
