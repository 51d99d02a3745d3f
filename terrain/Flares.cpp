/*
 * Builds one textured quad per configured flare and draws them just beyond the near plane, on the
 * line through the screen's centre and the sun. The device callbacks own the list: losing the
 * device empties it, and an empty list is what lets a reset build it again. Render takes the sun's
 * state and projected place, lets the fade decide whether and how strongly to draw, then places
 * the quads in view space.
 */
#include "terrain/Flares.h"

#include <algorithm>

#include "core/GameErrors.h"
#include "platform/Counter.h"
#include "platform/D3DX9Math.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "script/KWLuaRecords.h"
#include "terrain/Sun.h"

namespace {

constexpr DWORD FLARE_FVF = D3DFVF_XYZ | D3DFVF_TEX1;  // 0x102
constexpr float PI = 3.141593f;

struct ST_FLARE_VERTEX {
  float x, y, z, u, v;
};
static_assert(sizeof(ST_FLARE_VERTEX) == CFlares::VERTEX_BYTES);

}  // namespace

std::uint32_t CFlares::SystemMilliseconds() {
  std::int64_t count = 0, frequency = 1;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  if (frequency <= 0) return 0;
  // Whole ticks per millisecond: a frequency of 10,000,000 divides the count by 10,000. The cast
  // wraps, which the fade's unsigned difference tolerates.
  return static_cast<std::uint32_t>(count / (frequency / 1000 > 0 ? frequency / 1000 : 1));
}

CFlares::CFlares(CSun* sun) : CRenderObject(std::string()), m_pSun(sun) {
  LoadEffect("flares", true);
  OnResetDevice();
}

CFlares::~CFlares() noexcept(false) { OnLostDevice(); }

// Buffers in D3DPOOL_DEFAULT must be released before the device can be reset.
void CFlares::OnLostDevice() {
  for (ST_FLARE& flare : m_Flares) {
    delete flare.m_pTexture;
    if (flare.m_pVB != nullptr) flare.m_pVB->Release();
  }
  m_Flares.clear();
}

void CFlares::OnResetDevice() {
  if (!m_Flares.empty() || g_pD3DDevice == nullptr) return;
  KWFlares records;
  records.Read();
  m_Flares.reserve(records.m_Flares.size());
  for (const ST_CFG_FLARE& record : records.m_Flares) {
    ST_FLARE flare;
    flare.m_fPosition = record.m_fValues[0];
    flare.m_fSize = record.m_fValues[1];
    m_Flares.push_back(flare);
    ST_FLARE& added = m_Flares.back();
    added.m_pTexture = new CTexture(record.m_sName, 0);
    CheckD3DResult(g_pD3DDevice->CreateVertexBuffer(4 * VERTEX_BYTES, D3DUSAGE_WRITEONLY, FLARE_FVF, D3DPOOL_DEFAULT,
                                                    &added.m_pVB, nullptr),
                   "Flares", 186);
    const float h = added.m_fSize / 2.0f;
    // Triangle strip order, centred on the origin so that the rotation turns the quad about its
    // own middle.
    const ST_FLARE_VERTEX quad[4] = {{-h, -h, 0, 0, 1}, {-h, h, 0, 0, 0}, {h, -h, 0, 1, 1}, {h, h, 0, 1, 0}};
    void* data = nullptr;
    if (added.m_pVB != nullptr && SUCCEEDED(added.m_pVB->Lock(0, 0, &data, 0))) {
      std::copy(std::begin(quad), std::end(quad), static_cast<ST_FLARE_VERTEX*>(data));
      added.m_pVB->Unlock();
    }
  }
  // Larger position factors are drawn first; equal ones keep their configured order.
  std::stable_sort(m_Flares.begin(), m_Flares.end(),
                   [](const ST_FLARE& a, const ST_FLARE& b) { return a.m_fPosition > b.m_fPosition; });
}

void CFlares::Render() {
  m_bDrawn = false;
  if (!IsVisible() || m_pSun == nullptr || m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  const int state = m_pSun->GetSunState();
  if (state == CSun::SS_OFF_SCREEN) return;
  const D3DXVECTOR3 sun = m_pSun->GetProjected();
  const D3DXMATRIX& projection = s_pCamera->GetProjection();
  const float n = s_pCamera->m_fZNear + 0.01f;
  // Undoes the projection at depth n: a view-space x of scaleX * sun.x lands on sun.x again. With
  // sun.x 0.6, a position factor of 0.5 puts the flare at 0.3, 0 at the centre, and a negative one
  // on the opposite side.
  const float scaleX = projection._11 != 0.0f ? n / projection._11 : 0.0f;
  const float scaleY = projection._22 != 0.0f ? n / projection._22 : 0.0f;
  if (!m_Fade.Step(state, sun.x, sun.y, m_Clock())) return;
  m_bDrawn = true;
  D3DXMATRIX rotation, inverseView;
  // Half a turn from the centre to 1.2: sun.x 0.6 gives minus a quarter turn.
  D3DXMatrixRotationZ(&rotation, -(sun.x / 1.2f) * PI);
  D3DXMatrixInverse(&inverseView, nullptr, &s_pCamera->GetView());
  s_pCamera->Apply3D();
  g_pD3DDevice->SetFVF(FLARE_FVF);
  m_pEffect->SetInt("dwFading", static_cast<int>(m_Fade.GetColour()));
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    for (const ST_FLARE& flare : m_Flares) {
      if (flare.m_pVB == nullptr) continue;
      D3DXMATRIX place;
      D3DXMatrixTranslation(&place, scaleX * sun.x * flare.m_fPosition, scaleY * sun.y * flare.m_fPosition, n);
      // The inverse view cancels the camera's view transform, so the quad stays fixed to the
      // screen.
      const D3DXMATRIX world = rotation * place * inverseView;
      g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
      g_pD3DDevice->SetStreamSource(0, flare.m_pVB, 0, VERTEX_BYTES);
      g_pD3DDevice->SetTexture(0, flare.m_pTexture != nullptr ? flare.m_pTexture->GetD3DBaseTexture() : nullptr);
      m_pEffect->CommitChanges();
      g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}
