#include "gui/Icon.h"

CIcon::CIcon(CCallBackObject* owner, const std::string& textureName)
    : CAlphaControl(owner, textureName, "icons"), m_sTexture(textureName) {}

void CIcon::OnEnter() {
  SetSizeCentered(m_vSize.x * HOVER_SCALE, m_vSize.y * HOVER_SCALE);
  CAlphaControl::OnEnter();
}

void CIcon::OnLeave() {
  SetSizeCentered(m_vSize.x / HOVER_SCALE, m_vSize.y / HOVER_SCALE);
  CAlphaControl::OnLeave();
}

void CIcon::Blink(const std::string& textureName) {
  if (m_bBlinking) return;
  LoadTexture(textureName, 1);
  m_bBlinking = true;
}

void CIcon::Unblink() {
  if (!m_bBlinking) return;
  LoadTexture(m_sTexture, 0);
  m_bBlinking = false;
}
