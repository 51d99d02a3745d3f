#include "screens/SpellLogo.h"

#include "render/Effect.h"
#include "render/Texture.h"

CSpellLogo::CSpellLogo(CCallBackObject* owner, const std::string& picture, const std::string& appearanceVideo,
                       const std::string& glowVideo, const std::string& effect, const std::string& appearanceEffect,
                       const std::string& glowEffect, bool overlay)
    : CMeshObject2DRes(effect), CMaskRegion(owner) {
  if (!overlay) {
    m_pAppearance = std::make_unique<CSpellLogo>(nullptr, appearanceVideo, "", "", appearanceEffect, "", "", true);
    m_pGlow = std::make_unique<CSpellLogo>(nullptr, glowVideo, "", "", glowEffect, "", "", true);
  }
  CMaskRegion::m_sName = "picture";
  m_pPicture = std::make_unique<CTexture>(picture, 1);
  SetTexture(m_pPicture.get());
  SetSize(0.0f, 0.0f);
  m_pPicture->PlayFrames(0, 0);
}

CSpellLogo::~CSpellLogo() noexcept(false) {
  SetTexture(nullptr);
  m_pAppearance.reset();
  m_pGlow.reset();
}

void CSpellLogo::SetPositions(const D3DXVECTOR2 positions[3]) {
  SetPositionV(positions[0]);
  if (m_pAppearance) m_pAppearance->SetPositionV(positions[1]);
  if (m_pGlow) m_pGlow->SetPositionV(positions[2]);
}

void CSpellLogo::Update(float elapsedMs) {
  CMeshObject2DRes::Update(elapsedMs);
  if (m_pAppearance) m_pAppearance->Update(elapsedMs);
  if (m_pGlow) m_pGlow->Update(elapsedMs);
}

void CSpellLogo::FixedUpdate() {
  if (m_pAppearance) m_pAppearance->FixedUpdate();
  if (m_pGlow) m_pGlow->FixedUpdate();
}

void CSpellLogo::Render() {
  if (!m_bVisible) return;
  CMeshObject2DRes::Render();
  if (m_pAppearance && m_pGlow) {
    m_pAppearance->Render();
    m_pGlow->Render();
  }
}

void CSpellLogo::Restart() {
  for (CSpellLogo* logo : {this, m_pAppearance.get(), m_pGlow.get()}) {
    if (logo == nullptr) continue;
    const int last = static_cast<int>(logo->m_pPicture->GetFrameCount()) - 1;
    logo->m_pPicture->PlayFrames(0, last < 0 ? 0 : last);
    if (logo->GetEffect() != nullptr) logo->GetEffect()->RebindChangedTextures();
  }
}
