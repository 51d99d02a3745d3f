#include "gui/MaskControl.h"

#include "render/Texture.h"

void CMaskControl::RestartAnimation(CTexture* texture) {
  if (texture == nullptr) return;
  texture->m_bChanged = texture->m_nCurrent != texture->m_nFirst;
  texture->m_nCurrent = texture->m_nFirst;
}
