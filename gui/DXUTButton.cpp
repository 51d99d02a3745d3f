/*
 * Turns a press and a release into a click. HandleMouse and HandleKeyboard share one pressed flag,
 * set by the press and cleared by the release, and both end in the virtual OnClicked, as does
 * OnHotkey, so a derived control can change what a click does by overriding that alone. Render
 * reads the same flag for the pressed colours and the one pixel shift.
 */
#include "gui/DXUTButton.h"

#include "gui/DXUTDialog.h"
#include "platform/VirtualKeys.h"

CDXUTButton::CDXUTButton(CDXUTDialog* dialog) : CDXUTStatic(dialog) {
  m_eType = DXUT_CONTROL_BUTTON;
  m_Elements[0].m_eAlign = DXUT_ALIGN_CENTER;
}

bool CDXUTButton::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
  if (!m_bVisible || !m_bEnabled) {
    // Drops a press begun before the button was hidden or disabled, so that its release cannot
    // click later.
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
      // Only a release over the button clicks it.
      if (ContainsPoint(point)) OnClicked();
      // The release is taken even outside the button, because it ends a press that began here.
      return true;
    default:
      return false;
  }
}

bool CDXUTButton::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
  if (!m_bVisible || !m_bEnabled || wParam != static_cast<WPARAM>(VK_SPACE)) return false;
  if (message == WM_KEYDOWN) {
    m_bPressed = true;
    return true;
  }
  if (message == WM_KEYUP && m_bPressed) {
    m_bPressed = false;
    OnClicked();
    return true;
  }
  return false;
}

void CDXUTButton::OnHotkey() { OnClicked(); }

void CDXUTButton::OnClicked() {
  if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_BUTTON_CLICKED, true, this);
}

void CDXUTButton::Render(float) {
  if (!m_bVisible || m_pDialog == nullptr) return;
  unsigned state = GetState();
  if (m_bPressed) state = DXUT_STATE_PRESSED;
  CDXUTElement& face = m_Elements[0];
  face.m_TextureColor.Blend(state);
  face.m_FontColor.Blend(state);
  RECT rect = m_rcBoundingBox;
  if (m_bPressed) {
    rect.left += 1;
    rect.top += 1;
    rect.right += 1;
    rect.bottom += 1;
  }
  m_pDialog->DrawSkin(face, rect);
  m_pDialog->DrawText(m_strText, face, rect);
}
