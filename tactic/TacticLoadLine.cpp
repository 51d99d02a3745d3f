#include "tactic/TacticLoadLine.h"

#include "render/Effect.h"
#include "render/RenderDevice.h"

namespace {

// The strip's pass and the background's pass of the effect.
constexpr unsigned kStripPass = 0;
constexpr unsigned kBackgroundPass = 1;

}  // namespace

CTacticLoadLine::CTacticLoadLine() {
  m_sName = "TacticLoadLine";
  LoadEffect("TacticalLoadLine", true);
  if (m_pEffect == nullptr) return;
  const struct {
    const char* name;
    float* value;
  } parameters[] = {{"fX", &m_fX},   {"fY", &m_fY},   {"fWidth", &m_fWidth},   {"fHeight", &m_fHeight},
                    {"fXB", &m_fXB}, {"fYB", &m_fYB}, {"fWidthB", &m_fWidthB}, {"fHeightB", &m_fHeightB}};
  for (const auto& parameter : parameters) m_pEffect->GetFloat(parameter.name, parameter.value);
}

CTacticLoadLine::~CTacticLoadLine() noexcept(false) { ReleaseEffect(); }

D3DXMATRIX CTacticLoadLine::ShiftMatrix() const {
  const float band = 1.0f / static_cast<float>(m_nBands);
  D3DXMATRIX shift;
  D3DXMatrixIdentity(&shift);
  shift._22 = band;
  shift._32 = static_cast<float>(m_nProgress) * band;
  return shift;
}

void CTacticLoadLine::Render() {
  if (m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  const D3DXMATRIX shift = ShiftMatrix();
  m_pEffect->SetMatrix("mShift", &shift);
  g_pD3DDevice->SetFVF(m_pQuad->m_dwFVF);
  g_pD3DDevice->SetStreamSource(0, m_pQuad->m_pVertexBuffer, 0, CUnitQuad::STRIDE);
  // The background first, then the strip over it.
  const struct {
    unsigned pass;
    float x, y, w, h;
  } quads[] = {{kBackgroundPass, m_fXB, m_fYB, m_fWidthB, m_fHeightB}, {kStripPass, m_fX, m_fY, m_fWidth, m_fHeight}};
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (const auto& quad : quads) {
    if (quad.pass >= passes) continue;
    SetPosition(quad.x, quad.y);
    SetSize(quad.w, quad.h);
    UpdateTransform();
    SetWorldTransform();
    m_pEffect->BeginPass(quad.pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}
