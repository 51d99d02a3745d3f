#include "gui/MaskButton.h"

CMaskButton::CMaskButton(CCallBackObject* owner, const std::string& effectName, const std::string& textureName)
    : CMaskControl(owner), CMeshObject2DRes(effectName) {
  LoadTexture(textureName, 1);
}

void CMaskButton::OnEnter() {
  CMaskControl::OnEnter();
  RestartAnimation(GetTexture());
  m_bHovered = true;
}

void CMaskButton::OnLeave() {
  CMaskControl::OnLeave();
  m_bHovered = false;
}

void CMaskButton::Render() {
  if (m_bHovered) CMeshObject2DRes::Render();
}
