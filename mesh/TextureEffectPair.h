#pragma once
// A texture/effect pair of a skinned mesh set: a counted reference to a texture (or none)
// and an effect (or none). Copying adds a texture reference and clones the effect (the
// shared effect with one more reference, or a new private copy); destruction releases both.
#include <string>

#include "core/RefPtr.h"
#include "render/Texture.h"

class CEffect;

struct ST_TEXTURE_EFFECT {
  ST_TEXTURE_EFFECT() = default;
  ST_TEXTURE_EFFECT(const ST_TEXTURE_EFFECT& other);
  ST_TEXTURE_EFFECT(ST_TEXTURE_EFFECT&& other) noexcept;
  ST_TEXTURE_EFFECT& operator=(const ST_TEXTURE_EFFECT& other);
  ST_TEXTURE_EFFECT& operator=(ST_TEXTURE_EFFECT&& other) noexcept(false);
  ~ST_TEXTURE_EFFECT() noexcept(false);

  // A non-empty texture name creates a texture of that name (flags 0) in place of the old
  // one; a non-empty effect name releases the old effect and takes the shared one of that
  // name. An empty name leaves its half unchanged.
  void Set(const std::string& textureName, const std::string& effectName);
  void ReleaseEffect();

  CRefPtr<CTexture> m_pTexture;
  CEffect* m_pEffect = nullptr;
};
