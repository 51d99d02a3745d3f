#include "gui/MaskControlsManager.h"

#include "core/Input.h"
#include "gui/Cursor.h"

CMaskControlsManager::CMaskControlsManager()
    : m_pCursor(CSingleton<CCursor>::Instance()), m_pInput(CSingleton<CInput>::Instance()) {}

CMaskControlsManager::CMaskControlsManager(const std::string& bitmapName, int x, int y)
    : CMaskControlsManager() {
  m_pMask = new CMaskTexture(bitmapName);
  m_bOwnsMask = true;
  SetMaskOffset(x, y);
}

CMaskControlsManager::~CMaskControlsManager() noexcept(false) {
  if (m_bOwnsMask) delete m_pMask;
}

void CMaskControlsManager::SetMask(CMaskTexture* mask) {
  if (mask == m_pMask) return;  // the same mask stays as it is, owned or not
  if (m_bOwnsMask) delete m_pMask;
  m_pMask = mask;
  m_bOwnsMask = false;
}

int CMaskControlsManager::IndexUnderCursor() const {
  if (m_pMask == nullptr) return 0;
  const float x = m_pCursor->GetPositionX() - static_cast<float>(m_nOffsetX);
  const float y = m_pCursor->GetPositionY() - static_cast<float>(m_nOffsetY);
  if (!(x >= 0 && y >= 0 && x < static_cast<float>(m_pMask->GetWidth()) &&
        y < static_cast<float>(m_pMask->GetHeight())))
    return 0;
  return m_pMask->GetByte(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void CMaskControlsManager::Update(float /*elapsedMs*/) {
  if (!m_bEnabled) return;
  for (const NInput::E_BC_TYPE button : m_pInput->m_Buttons)
    if (button == NInput::BC_LEFT_DOWN && m_nHovered >= 0 && m_Slots[m_nHovered] != nullptr)
      m_Slots[m_nHovered]->OnClick();

  const int index = IndexUnderCursor();
  if (index == m_nHovered) return;
  if (m_nHovered >= 0 && m_Slots[m_nHovered] != nullptr) m_Slots[m_nHovered]->OnLeave();
  m_nHovered = index;
  if (m_Slots[index] != nullptr) m_Slots[index]->OnEnter();
}
