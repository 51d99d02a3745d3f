#include "gui/MaskButtonExt.h"

CMaskButtonExt::CMaskButtonExt(CCallBackObject* owner, const std::string& effectName, const std::string& normalTexture,
                               const std::string& hoverTexture, const std::string& altTexture)
    : CMaskControl(owner),
      CMeshObject2DRes(effectName),
      m_pHoverTexture(std::make_unique<CTexture>(hoverTexture, 1)),
      m_pNormalTexture(std::make_unique<CTexture>(normalTexture, 1)) {
  if (!altTexture.empty()) m_pAltTexture = std::make_unique<CTexture>(altTexture, 1);
  SetTexture(m_pNormalTexture.get());
  SetSize(0, 0);
}

CMaskButtonExt::~CMaskButtonExt() noexcept(false) {
  // The textures go before the base that borrows one of them.
  SetTexture(nullptr);
}

void CMaskButtonExt::ShowTexture(CTexture* texture) {
  SetTexture(texture);
  RestartAnimation(texture);
  SetSize(0, 0);
}

void CMaskButtonExt::OnEnter() {
  CMaskControl::OnEnter();
  if (m_bNormalMode) ShowTexture(m_pHoverTexture.get());
}

void CMaskButtonExt::OnLeave() {
  CMaskControl::OnLeave();
  if (m_bNormalMode) ShowTexture(m_pNormalTexture.get());
}

void CMaskButtonExt::SetNormalMode(bool normal) {
  if (!m_pAltTexture) return;
  m_bNormalMode = normal;
  SetTexture(normal ? m_pNormalTexture.get() : m_pAltTexture.get());
  SetSize(0, 0);
}
