#pragma once
// The hero's appearance at the start of a new game: a body and a burst of light where the
// hero stands, with the sound "get_level2_01.wav"; once the body's animation has run
// through, TrBeginHero plays the appearance animation and then shows the hero.
#include <memory>

#include "world/Trigger.h"

class CMeshObject3D;
class CRenderObject;
class CSimpleAnimation;
class CUnitShadow;
class TrAppearHeroPlayAnimSound;
#include "mesh/ParticleSystem.h"

class TrAppearHero : public CTrigger {
 public:
  // Needs the hero (CHero::Instance) and a current triggers manager; the body, the
  // animation and its shadow are lent to the current owner scene's collector.
  TrAppearHero();
  ~TrAppearHero() noexcept(false) override;

  // Plays the pending sound once, advances the sound proxy, then the fixed steps.
  bool Update(float elapsedMs) override;
  // The body advances one frame; when it wraps to 0 TrBeginHero takes over and this
  // trigger deletes itself (true).
  bool Step() override;

  // The appearance in progress, published for the world level (null when none).
  static inline TrAppearHero* s_pCurrent = nullptr;
  // The figure the level's icons entry adds to the scene (the appearance animation).
  CRenderObject* GetFigure() const { return m_pFigure; }

  CMeshObject3D* GetBody() const { return m_pBody.get(); }
  NParticleSystem::CParticleSystem* GetParticles() const { return m_pParticles; }
  bool IsSoundPending() const { return m_bSoundPending; }

  // The sound of the appearance.
  static constexpr const char* SOUND = "get_level2_01.wav";

 protected:
  CRenderObject* m_pFigure = nullptr;

 private:
  std::unique_ptr<CMeshObject3D> m_pBody;
  CSimpleAnimation* m_pAnimation = nullptr;  // handed on to TrBeginHero
  NParticleSystem::CParticleSystem* m_pParticles = nullptr;
  std::unique_ptr<NParticleSystem::CParticleSystem> m_pOwnParticles;
  CUnitShadow* m_pShadow = nullptr;  // handed on to TrBeginHero
  std::unique_ptr<TrAppearHeroPlayAnimSound> m_pSound;
  bool m_bSoundPending = false;
};
