// The dialog's handling of window messages.
#include "gui/DXUTDialog.h"
#include <cstdint>


bool CDXUTDialog::MsgProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      return HandleMouseMessage(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
      return HandleKeyMessage(message, wParam, lParam);
    default:
      return false;
  }
}

bool CDXUTDialog::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bMinimized || !IsVisible()) return false;
  // The focused control first, while it can still take the keyboard.
  if (m_pFocus != nullptr) {
    if (!m_pFocus->GetVisible() || !m_pFocus->GetEnabled())
      ClearFocus();
    else if (m_pFocus->HandleKeyboard(message, wParam, lParam))
      return true;
  }
  if (message != WM_KEYDOWN || wParam == 0) return false;
  // Then the hot keys of the controls that can be pressed.
  for (const auto& control : m_Controls) {
    if (control->GetHotkey() == wParam && control->GetVisible() && control->GetEnabled()) {
      control->OnHotkey();
      return true;
    }
  }
  return false;
}

void CDXUTDialog::OnMouseMove(POINT point) {
  CDXUTControl* over = GetControlAtPoint(point);
  if (over == m_pMouseOver) return;
  if (m_pMouseOver != nullptr) m_pMouseOver->OnMouseLeave();
  m_pMouseOver = over;
  if (over != nullptr) over->OnMouseEnter();
}

bool CDXUTDialog::HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsVisible()) return false;
  // The game cursor in screen pixels: x in the low word, y in the high word.
  const auto packed = static_cast<std::uintptr_t>(lParam);
  const auto screenX = static_cast<int>(static_cast<short>(packed & 0xFFFF));
  const auto screenY = static_cast<int>(static_cast<short>((packed >> 16) & 0xFFFF));
  const POINT point{screenX - m_x, screenY - m_y - (m_bCaption ? m_nCaptionHeight : 0)};

  if (m_bMinimized) {
    m_pPressed = nullptr;
    return false;
  }

  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return false;
    case WM_MOUSEWHEEL: {
      if (m_pOpenCombo != nullptr) return m_pOpenCombo->HandleMouse(message, point, wParam, lParam);
      CDXUTControl* control = GetControlAtPoint(point);
      return control != nullptr && control->HandleMouse(message, point, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      bool closed = false;
      if (m_pOpenCombo != nullptr) {
        CDXUTComboBox* combo = m_pOpenCombo;
        if (combo->HandleMouse(message, point, wParam, lParam)) {
          m_pPressed = combo;
          RequestFocus(combo);
          return true;
        }
        closed = true;  // the press outside closed it and goes on
      }
      CDXUTControl* control = GetControlAtPoint(point);
      if (control == nullptr) {
        ClearFocus();
        m_pPressed = nullptr;
        return closed;
      }
      if (control->CanHaveFocus())
        RequestFocus(control);
      else
        ClearFocus();
      if (control->HandleMouse(message, point, wParam, lParam)) {
        m_pPressed = control;
        return true;
      }
      return closed;
    }
    case WM_LBUTTONUP: {
      CDXUTControl* pressed = m_pPressed;
      m_pPressed = nullptr;
      // The release goes to the control that was pressed, wherever it happens: the control
      // acts only when it is over itself. The release of a press the dialog took is the
      // dialog's too, so that nothing beneath acts on half a click.
      if (pressed == nullptr) return false;
      pressed->HandleMouse(message, point, wParam, lParam);
      return true;
    }
    default: {
      // Other buttons: a press closes an open list; the controls use the left button only.
      if ((message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) && m_pOpenCombo != nullptr) {
        m_pOpenCombo->SetOpened(false);
        return true;
      }
      return false;
    }
  }
}
