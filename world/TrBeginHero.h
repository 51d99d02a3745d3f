#pragma once
// The second half of the hero's appearance: the appearance animation plays where the hero
// will stand, moving by its root motion, with its shadow and sounds; when it has finished
// the hero is shown and the trigger goes, taking the animation, shadow and sound proxy.
#include <memory>

#include "world/Trigger.h"

class CHero;
class CSimpleAnimation;
class CUnitShadow;
class TrAppearHeroPlayAnimSound;

class TrBeginHero : public CTrigger {
 public:
  // Takes the animation and the shadow (either may be null); the animation is shown and
  // placed on the ground at the hero's x and z with the yaw.
  TrBeginHero(float yaw, CSimpleAnimation* animation, CUnitShadow* shadow);
  ~TrBeginHero() noexcept(false) override;

  // The proxy advances 13 ms, the animation moves by its root motion; once it has finished
  // the hero is shown and the trigger deletes itself (true).
  bool Step() override;

  CSimpleAnimation* GetAnimation() const { return m_pAnimation.get(); }
  TrAppearHeroPlayAnimSound* GetSoundProxy() const { return m_pSound.get(); }

 private:
  std::unique_ptr<CSimpleAnimation> m_pAnimation;
  CHero* m_pHero;
  std::unique_ptr<CUnitShadow> m_pShadow;
  std::unique_ptr<TrAppearHeroPlayAnimSound> m_pSound;
};
