#include "gui/DXUTRadioButton.h"

#include "gui/DXUTDialog.h"
#include "platform/VirtualKeys.h"

CDXUTRadioButton::CDXUTRadioButton(CDXUTDialog* dialog) : CDXUTCheckBox(dialog) {
  m_eType = DXUT_CONTROL_RADIOBUTTON;
}

bool CDXUTRadioButton::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
  if (!m_bVisible || !m_bEnabled) {
    m_bPressed = false;
    return false;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!ContainsPoint(point)) return false;
      m_bPressed = true;
      return true;
    case WM_LBUTTONUP:
      if (!m_bPressed) return false;
      m_bPressed = false;
      if (ContainsPoint(point)) SetCheckedInternal(true, true, true);
      return true;
    default:
      return false;
  }
}

bool CDXUTRadioButton::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
  if (!m_bVisible || !m_bEnabled || wParam != static_cast<WPARAM>(VK_SPACE)) return false;
  if (message == WM_KEYDOWN) {
    m_bPressed = true;
    return true;
  }
  if (message == WM_KEYUP && m_bPressed) {
    m_bPressed = false;
    SetCheckedInternal(true, true, true);
    return true;
  }
  return false;
}

void CDXUTRadioButton::OnHotkey() { SetCheckedInternal(true, true, true); }

void CDXUTRadioButton::SetCheckedInternal(bool checked, bool clearGroup, bool fromInput) {
  if (checked && clearGroup && m_pDialog != nullptr) m_pDialog->ClearRadioButtonGroup(m_nButtonGroup);
  m_bChecked = checked;
  if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_RADIOBUTTON_CHANGED, fromInput, this);
}
