/*
 * Manages the ownership of a texture and effect pair: the texture counts its references through
 * CRefPtr, while the effect is a raw pointer cloned and released by hand. Both assignments, Set
 * and the destructor drop the old effect through ReleaseEffect.
 */
#include "mesh/TextureEffectPair.h"

#include <utility>

#include "render/Effect.h"
#include "render/EffectManager.h"

ST_TEXTURE_EFFECT::ST_TEXTURE_EFFECT(const ST_TEXTURE_EFFECT& other)
    : m_pTexture(other.m_pTexture), m_pEffect(other.m_pEffect != nullptr ? other.m_pEffect->Clone() : nullptr) {}

ST_TEXTURE_EFFECT::ST_TEXTURE_EFFECT(ST_TEXTURE_EFFECT&& other) noexcept
    : m_pTexture(std::move(other.m_pTexture)), m_pEffect(std::exchange(other.m_pEffect, nullptr)) {}

ST_TEXTURE_EFFECT& ST_TEXTURE_EFFECT::operator=(const ST_TEXTURE_EFFECT& other) {
  if (this == &other) return *this;
  // Cloned before the old effect is released, so an exception from Clone leaves this pair as it
  // was.
  CEffect* effect = other.m_pEffect != nullptr ? other.m_pEffect->Clone() : nullptr;
  ReleaseEffect();
  m_pEffect = effect;
  m_pTexture = other.m_pTexture;
  return *this;
}

ST_TEXTURE_EFFECT& ST_TEXTURE_EFFECT::operator=(ST_TEXTURE_EFFECT&& other) noexcept(false) {
  if (this == &other) return *this;
  ReleaseEffect();
  m_pEffect = std::exchange(other.m_pEffect, nullptr);
  m_pTexture = std::move(other.m_pTexture);
  return *this;
}

ST_TEXTURE_EFFECT::~ST_TEXTURE_EFFECT() noexcept(false) { ReleaseEffect(); }

void ST_TEXTURE_EFFECT::ReleaseEffect() {
  // The member is cleared before Release runs, so a second call, such as the destructor's, cannot
  // release the same reference twice.
  CEffect* effect = std::exchange(m_pEffect, nullptr);
  if (effect != nullptr) effect->Release();
}

void ST_TEXTURE_EFFECT::Set(const std::string& textureName, const std::string& effectName) {
  if (!textureName.empty()) m_pTexture = new CTexture(textureName, 0);
  if (!effectName.empty()) {
    CEffect* effect = EffectManager::Instance()->GetShared(effectName);
    ReleaseEffect();
    m_pEffect = effect;
  }
}
