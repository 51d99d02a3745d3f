/*
 * Ages and draws one flat ring on the plane y = 0. The constructor reads sizes and times from the
 * effect once, Update derives alpha and diameter from the age alone, and Render hands both to the
 * effect. Since rings share that effect, each one sets its own matrix and alpha before Begin.
 */
#include "terrain/WaterCircle.h"

#include <algorithm>
#include <utility>

#include "core/TruncateToInt.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"

namespace {

// The ring quad's vertices: position, normal, one pair of texture coordinates.
constexpr UINT RING_VERTEX_BYTES = 32;

std::int64_t EffectInt(CEffect* effect, const char* name) {
  int value = 0;
  if (effect != nullptr) effect->GetInt(name, &value);
  return value;
}

float EffectFloat(CEffect* effect, const char* name) {
  float value = 0.0f;
  if (effect != nullptr) effect->GetFloat(name, &value);
  return value;
}

}  // namespace

CWaterCircle::CWaterCircle(const D3DXVECTOR3& pos, std::shared_ptr<CEffect> sharedEffect,
                           IDirect3DVertexBuffer9* quad, bool moving)
    : m_pVB(quad), m_pSharedEffect(std::move(sharedEffect)) {
  // The ring's own reference, given back in the destructor.
  if (m_pVB != nullptr) m_pVB->AddRef();
  CEffect* effect = m_pSharedEffect.get();
  SetEffect(effect);
  // The height of pos is dropped: the ring lies at y = 0 whatever the hero's depth.
  D3DXMatrixTranslation(&m_mPosition, pos.x, 0.0f, pos.z);
  m_fMinDiam = EffectFloat(effect, "fMinDiam");
  m_fMaxDiam = EffectFloat(effect, "fMaxDiam");
  m_dwLifeTime = EffectInt(effect, moving ? "dwRunAnimTime" : "dwStopAnimTime");
  m_dwGrowTime = EffectInt(effect, moving ? "dwRunGrowTime" : "dwStopGrowTime");
  m_dwFadeTime = EffectInt(effect, moving ? "dwRunFadeTime" : "dwStopFadeTime");
  // The divisors of the alpha and the growth: at least one millisecond each.
  m_dwLifeTime = std::max<std::int64_t>(m_dwLifeTime, 1);
  m_dwGrowTime = std::max<std::int64_t>(m_dwGrowTime, 1);
  // Needs the lifetime already raised to at least 1, or the upper bound would fall below the lower
  // one.
  m_dwFadeTime = std::clamp<std::int64_t>(m_dwFadeTime, 0, m_dwLifeTime - 1);
  m_fGrowRate = (m_fMaxDiam - m_fMinDiam) / static_cast<float>(m_dwLifeTime);
  m_fDiameter = m_fMinDiam;
}

CWaterCircle::~CWaterCircle() noexcept(false) {
  // The effect is detached while m_pSharedEffect still holds it, as members are destroyed only
  // after this body.
  SetEffect(nullptr);
  if (m_pVB != nullptr) m_pVB->Release();
  m_pVB = nullptr;
}

int CWaterCircle::AlphaAt(std::int64_t time, std::int64_t growTime, std::int64_t fadeTime, std::int64_t lifeTime) {
  // With grow 200, fade 800 and life 1000, time 50 gives 50 * 255 / 200 = 63, and time 900 gives
  // 255 - 100 * 255 / 200 = 128.
  if (time <= growTime) return static_cast<int>(time * 255 / std::max<std::int64_t>(growTime, 1));
  if (time < fadeTime) return 255;
  return static_cast<int>(255 - (time - fadeTime) * 255 / std::max<std::int64_t>(lifeTime - fadeTime, 1));
}

void CWaterCircle::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  m_nTime += TruncateToInt(elapsedMs);
  if (m_nTime >= m_dwLifeTime) {
    // The destructor takes the ring out of its collector; nothing of it is used after this.
    delete this;
    return;
  }
  m_nAlpha = std::clamp(AlphaAt(m_nTime, m_dwGrowTime, m_dwFadeTime, m_dwLifeTime), 0, 255);
  // Computed from the age rather than summed per frame, so no rounding error builds up: from 1 to
  // 3 over 1000 ms, age 500 gives 2.
  m_fDiameter = m_fGrowRate * static_cast<float>(m_nTime) + m_fMinDiam;
}

void CWaterCircle::Render() {
  if (!IsVisible() || m_pEffect == nullptr || m_pVB == nullptr || g_pD3DDevice == nullptr) return;
  s_pCamera->Apply3D();
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, m_fDiameter, 1.0f, m_fDiameter);
  // Row vectors: scaling comes first, otherwise the spawn point would be scaled too.
  const D3DXMATRIX world = scale * m_mPosition;
  g_pD3DDevice->SetStreamSource(0, m_pVB, 0, RING_VERTEX_BYTES);
  g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  m_pEffect->SetMatrix("mWorld", &world);
  // Alpha goes into the top byte; the shift is done unsigned because 128 and above would not fit a
  // signed int.
  m_pEffect->SetInt("dwTFactor", static_cast<int>(static_cast<std::uint32_t>(m_nAlpha) << 24));
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}
