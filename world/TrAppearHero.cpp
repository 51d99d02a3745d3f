/*
 * Plays the hero's appearance: a hidden body keeps the time while a separate animation, its
 * shadow, a sound and a particle burst make up the scene. The constructor builds them all at the
 * hero's place and hides the hero. The first Update starts the sound, and Step advances the body
 * until its frame returns to 0. Step then hands the animation and shadow to a new TrBeginHero and
 * deletes this trigger.
 */
#include "world/TrAppearHero.h"

#include "core/Scene.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/MeshObject3D.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "script/LuaArrayRecords.h"
#include "sound/Sound2D.h"
#include "sound/UnitSoundManager.h"
#include "world/Hero.h"
#include "world/TrAppearHeroPlayAnimSound.h"
#include "world/TrBeginHero.h"
#include "world/TriggersManager.h"

namespace {

// The appearance animation's model and its frames.
constexpr const char* kAppearanceModel = "WarriorAppearance.skm;1;WarriorAppearance.ska";
constexpr int kAppearanceFirst = 1;
constexpr int kAppearanceLast = 385;
// The burst of light starts this far above the hero.
constexpr float kParticlesHeight = 6.0f;

}  // namespace

TrAppearHero::TrAppearHero() : CTrigger(2) {
  CHero* hero = CHero::Instance();
  CScene* owner = CTriggersManager::GetOwnerScene();

  m_pBody = std::make_unique<CMeshObject3D>("body", "Creature", 1);
  m_pBody->m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_pBody->m_bScaleDirty = true;
  m_pBody->SetGroundPosition(hero->m_vPosition.x, hero->m_vPosition.z);
  m_pBody->m_bRootMotion = true;
  m_pBody->m_vRotation = hero->m_vRotation;
  m_pBody->m_bRotationDirty = true;
  m_pBody->FixedUpdate();
  m_pBody->m_bAnimate = false;  // this trigger steps it
  if (owner != nullptr) owner->AddObjectNotOwned(m_pBody.get());

  ST_ANIM_RANGE range;
  range.m_sName = kAppearanceModel;
  range.m_nFirst = kAppearanceFirst;
  range.m_nLast = kAppearanceLast;
  m_pAnimation = new CSimpleAnimation(range, CreateMeshObject(kAppearanceModel, "Creature", 1), true);
  m_pAnimation->m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_pAnimation->m_bScaleDirty = true;
  m_pAnimation->m_bOwnTransform = true;
  m_pFigure = m_pAnimation;

  // Keeps raw pointers to the animation and the body, so it is made after both and destroyed
  // before them.
  m_pSound = std::make_unique<TrAppearHeroPlayAnimSound>(m_pAnimation, m_pBody.get());
  if (NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance())
    units->AddUnit(m_pSound.get(), false, false);

  m_pAnimation->Hide();
  hero->Hide();

  // Built over the animation and its mesh, so the animation has to exist first and is deleted
  // after the shadow.
  m_pShadow = new CUnitShadow(m_pAnimation->GetMesh(), m_pAnimation, true, "unitToShadow");
  if (owner != nullptr) {
    owner->AddObjectNotOwned(m_pShadow);
    owner->AddObjectNotOwned(m_pAnimation);
  }
  m_pShadow->Hide();

  // The burst lives in the owner scene, which draws it and deletes it (without one, in the
  // trigger).
  m_pParticles = new NParticleSystem::CParticleSystem(std::string(), owner, false);
  if (owner == nullptr) m_pOwnParticles.reset(m_pParticles);
  m_pParticles->LoadFromFile("HeroAppearance.psp");
  // With the hero at height 10 the burst starts at 16.
  m_pParticles->SetPosition(hero->m_vPosition + D3DXVECTOR3(0.0f, kParticlesHeight, 0.0f));
  m_pParticles->Start(0, 0.0f);

  m_bSoundPending = true;
  s_pCurrent = this;
}

TrAppearHero::~TrAppearHero() noexcept(false) {
  // Cleared only when it still points here, so that a trigger created later stays current.
  if (s_pCurrent == this) s_pCurrent = nullptr;
  m_pSound.reset();
  m_pBody.reset();
  // Not handed on (the trigger went before its end): the animation and shadow go too.
  delete m_pShadow;
  // Both pointers are null after the handover in Step, and deleting null does nothing.
  delete m_pAnimation;
}

bool TrAppearHero::Update(float elapsedMs) {
  if (m_bSoundPending) {
    NSound::Sound2D* sound = NSound::GetSound2D(SOUND);
    const NSound::UnitSoundManager* units = NSound::UnitSoundManager::Instance();
    // Without a unit sound manager the sound plays at volume 1.
    sound->SetVolume(units != nullptr ? units->GetMasterVolume() : 1.0f, false);
    sound->Play(1, 0);
    m_bSoundPending = false;
  }
  if (m_pSound) m_pSound->Update(elapsedMs);
  return CTrigger::Update(elapsedMs);
}

bool TrAppearHero::Step() {
  m_pBody->StepAnimation();
  if (m_pBody->m_nCurrentFrame != 0) return false;
  // The new trigger receives the raw pointers. They are nulled below before the delete, or the
  // destructor would destroy objects already handed on.
  new TrBeginHero(m_pBody->m_vRotation.y, m_pAnimation, m_pShadow);
  m_pAnimation = nullptr;
  m_pShadow = nullptr;
  m_pFigure = nullptr;
  delete this;
  // The object is gone by now: no member may be touched here, nor by the caller after true.
  return true;
}
