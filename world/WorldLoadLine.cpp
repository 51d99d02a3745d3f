#include "world/WorldLoadLine.h"

#include "render/RenderDevice.h"
#include "render/Effect.h"
#include "render/Texture.h"

namespace {

// The effect's strings naming each class's pictures: background, alpha, bar.
struct ST_CLASS_ART {
  const char* background;
  const char* alpha;
  const char* bar;
};
constexpr ST_CLASS_ART CLASS_ART[] = {
    {"sWarriorBgnd", "sWarriorAlpha", "sWarriorBar"},
    {"sMageBgnd", "sMageAlpha", "sMageBar"},
    {"sValkyrBgnd", "sValkyrAlpha", "sValkyrBar"},
};

}  // namespace

WorldLoadLine::WorldLoadLine(int heroType) {
  m_sName = "WorldLoadLine";
  LoadEffect("WorldLoadLine", true);
  if (heroType >= 0 && heroType < static_cast<int>(std::size(CLASS_ART))) {
    const ST_CLASS_ART& art = CLASS_ART[heroType];
    m_pBackground = Bind(art.background, "tBgnd");
    m_pAlpha = Bind(art.alpha, "tAlpha");
    m_pBar = Bind(art.bar, "tBar");
  }
  m_pEffect->GetFloat("fX", &m_fX);
  m_pEffect->GetFloat("fY", &m_fY);
  m_pEffect->GetFloat("fWidth", &m_fWidth);
  m_pEffect->GetFloat("fHeight", &m_fHeight);
  m_pEffect->GetFloat("fXB", &m_fXB);
  m_pEffect->GetFloat("fYB", &m_fYB);
  m_pEffect->GetFloat("fWidthB", &m_fWidthB);
  m_pEffect->GetFloat("fHeightB", &m_fHeightB);
}

WorldLoadLine::~WorldLoadLine() noexcept(false) {
  // The effect is a private copy: unbinding is not needed before the textures go.
  ReleaseEffect();
}

std::unique_ptr<CTexture> WorldLoadLine::Bind(const char* stringParameter, const char* textureParameter) {
  const char* name = nullptr;
  m_pEffect->GetString(stringParameter, &name);
  if (name == nullptr || *name == '\0') return nullptr;
  auto texture = std::make_unique<CTexture>(name, 0);
  m_pEffect->SetTexture(textureParameter, texture.get());
  return texture;
}

D3DXMATRIX WorldLoadLine::ShiftMatrix() const {
  const float step = 1.0f / BANDS;
  return D3DXMATRIX(1, 0, 0, 0,  //
                    0, step, 0, 0,  //
                    0, static_cast<float>(m_nProgress) * step, 1, 0,  //
                    0, 0, 0, 1);
}

void WorldLoadLine::DrawQuad(unsigned pass, float x, float y, float w, float h) {
  SetPosition(x, y);
  SetSize(w, h);
  UpdateTransform();
  SetWorldTransform();
  m_pEffect->BeginPass(pass);
  g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  m_pEffect->EndPass();
}

void WorldLoadLine::Render() {
  if (m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  const D3DXMATRIX shift = ShiftMatrix();
  m_pEffect->SetMatrix("mShift", &shift);
  g_pD3DDevice->SetFVF(m_pQuad->m_dwFVF);
  g_pD3DDevice->SetStreamSource(0, m_pQuad->m_pVertexBuffer, 0, CUnitQuad::STRIDE);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  if (passes > BACKGROUND_PASS) DrawQuad(BACKGROUND_PASS, m_fXB, m_fYB, m_fWidthB, m_fHeightB);
  if (passes > BAR_PASS) DrawQuad(BAR_PASS, m_fX, m_fY, m_fWidth, m_fHeight);
  m_pEffect->End();
}
