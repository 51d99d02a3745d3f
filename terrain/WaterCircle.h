#pragma once
// One ring on the water around a wading hero: it grows from the effect's smallest to its
// largest diameter over its lifetime, fades in over the grow time, stays opaque, and fades
// out from the fade time (counted from its birth) to the end of its life, when it deletes
// itself. The ring manager's quad and effect are shared: each ring holds a reference on
// both, so a ring outliving its manager still draws from live objects.
#include <cstdint>
#include <memory>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CEffect;

class CWaterCircle : public CRenderObject {
 public:
  // The ring's numbers come from the effect: "fMinDiam", "fMaxDiam" and, for a moving hero,
  // "dwRunAnimTime", "dwRunGrowTime", "dwRunFadeTime", else the "dwStop..." ones. A grow
  // time or lifetime below 1 ms counts as 1 ms and a fade time at or past the lifetime as
  // one millisecond before it, so that no step divides by zero.
  CWaterCircle(const D3DXVECTOR3& pos, std::shared_ptr<CEffect> effect, IDirect3DVertexBuffer9* quad, bool moving);
  ~CWaterCircle() noexcept(false) override;

  // Advances the ring; once its time reaches the lifetime the ring deletes itself (leaving
  // its collector) and must not be touched again by the caller.
  void Update(float elapsedMs) override;
  // Draws the quad scaled to the diameter at the spawn point, with alpha in "dwTFactor".
  void Render() override;

  // The ring's opacity (0..255) at a time of its life, in integer arithmetic.
  static int AlphaAt(std::int64_t time, std::int64_t growTime, std::int64_t fadeTime, std::int64_t lifeTime);

  int GetAlpha() const { return m_nAlpha; }
  float GetDiameter() const { return m_fDiameter; }
  std::int64_t GetLifeTime() const { return m_dwLifeTime; }
  std::int64_t GetGrowTime() const { return m_dwGrowTime; }
  std::int64_t GetFadeTime() const { return m_dwFadeTime; }

 private:
  IDirect3DVertexBuffer9* m_pVB = nullptr;  // one reference held
  std::shared_ptr<CEffect> m_pSharedEffect;  // m_pEffect, kept alive while the ring lives
  float m_fMinDiam = 0.0f;
  float m_fMaxDiam = 0.0f;
  std::int64_t m_dwLifeTime = 1;
  float m_fGrowRate = 0.0f;
  std::int64_t m_dwGrowTime = 1;
  std::int64_t m_dwFadeTime = 0;
  float m_fDiameter = 0.0f;
  std::int64_t m_nTime = 0;
  int m_nAlpha = 0;
  D3DXMATRIX m_mPosition;
};
