/*
 * Turns left presses and the cursor's position into click, enter and leave events for flat
 * controls. Presses are handled before the hit tests, so they reach the control hovered at the end
 * of the last update.
 */
#include "gui/AlphaControlManager.h"

#include "core/Input.h"
#include "gui/Cursor.h"

CAlphaControlManager::CAlphaControlManager()
    : m_pCursor(CSingleton<CCursor>::Instance()), m_pInput(CSingleton<CInput>::Instance()) {
  Show();
}

void CAlphaControlManager::SetVisible(bool visible) {
  CRenderObject::SetVisible(visible);
  for (CAlphaControl* control : m_Controls) control->SetVisible(visible);
}

void CAlphaControlManager::Update(float /*elapsedMs*/) {
  for (const NInput::E_BC_TYPE button : m_pInput->m_Buttons)
    if (button == NInput::BC_LEFT_DOWN && m_pHovered != nullptr) m_pHovered->OnClick();

  const float x = m_pCursor->m_vPosition800.x, y = m_pCursor->m_vPosition800.y;
  bool hit = false;
  for (CAlphaControl* control : m_Controls) {
    if (!control->HitTest(x, y)) continue;
    hit = true;
    // The search goes on after a hit: of two overlapping controls, the one added later ends up
    // hovered.
    if (control == m_pHovered) continue;
    if (m_pHovered != nullptr) m_pHovered->OnLeave();
    m_pHovered = control;
    control->OnEnter();
  }
  if (!hit && m_pHovered != nullptr) {
    m_pHovered->OnLeave();
    m_pHovered = nullptr;
  }
}
