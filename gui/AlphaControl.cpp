/*
 * Loads a control's texture and tests points against its rectangle, measured from m_vPosition: at
 * x = 100 and width 50, 100 to 150 hits.
 */
#include "gui/AlphaControl.h"

CAlphaControl::CAlphaControl(CCallBackObject* owner, const std::string& textureName, const std::string& effectName)
    : CControls(owner), CMeshObject2D(effectName) {
  LoadTexture(textureName, 1);
}

bool CAlphaControl::HitTest(float x, float y) {
  if (!IsVisible()) return false;
  const float dx = x - m_vPosition.x, dy = y - m_vPosition.y;
  return dx >= 0 && dx <= m_vSize.x && dy >= 0 && dy <= m_vSize.y;
}
