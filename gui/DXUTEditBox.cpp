/*
 * Edits and draws one line of text around two indices: the caret, kept between 0 and the text's
 * length, and the first shown character. Input changes the text and caret at once, while scrolling
 * waits for Render, which moves the first shown character until the caret fits. A click is
 * measured from that same character, so it lands on what is drawn. Keyboard edits send events
 * through the dialog; the text setters do not.
 */
#include "gui/DXUTEditBox.h"

#include <algorithm>

#include "gui/DXUTDialog.h"
#include "platform/VirtualKeys.h"

CDXUTEditBox::CDXUTEditBox(CDXUTDialog* dialog) : CDXUTControl(dialog) {
  m_eType = DXUT_CONTROL_EDITBOX;
  // 0: the text and the field behind it, 1: the border, 2: the caret.
  m_Elements.resize(3);
  m_Elements[0].m_TextureColor.Init(0xC0202020u);
  m_Elements[1].m_TextureColor.Init(0xFFA0A0A0u);
  m_Elements[2].m_TextureColor.Init(0xFFFFFFFFu);
  m_Elements[1].m_FontColor.Init(0xFFFFFFFFu);
  m_Elements[2].m_FontColor.Init(0xFFFFFFFFu);
}

// Takes border plus spacing off the left and right but only the border off top and bottom: with
// the defaults 5 and 4, a box 100 by 24 leaves 82 by 14 for text. The max calls keep a tiny box
// from giving a negative size.
void CDXUTEditBox::UpdateRects() {
  CDXUTControl::UpdateRects();
  const int inset = m_nBorder + m_nSpacing;
  m_rcText = m_rcBoundingBox;
  m_rcText.left += inset;
  m_rcText.top += m_nBorder;
  m_rcText.right = std::max(m_rcText.left, m_rcText.right - inset);
  m_rcText.bottom = std::max(m_rcText.top, m_rcText.bottom - m_nBorder);
}

void CDXUTEditBox::SetBorderWidth(int border) {
  m_nBorder = std::clamp(border, 0, 64);
  UpdateRects();
}

void CDXUTEditBox::SetSpacing(int spacing) {
  m_nSpacing = std::clamp(spacing, 0, 64);
  UpdateRects();
}

void CDXUTEditBox::SetTextColor(D3DCOLOR color) { m_Elements[0].m_FontColor.m_States[DXUT_STATE_NORMAL] = color; }

// The scroll index goes back to 0 so it cannot point past a shorter text; the next Render scrolls
// to the caret again.
void CDXUTEditBox::SetText(const std::wstring& text, bool) {
  m_strText = text.size() > MAX_TEXT ? text.substr(0, MAX_TEXT) : text;
  m_nCaret = static_cast<int>(m_strText.size());
  m_nFirstVisible = 0;
}

void CDXUTEditBox::SetText(const std::string& cp1251, bool selectAll) { SetText(AnsiToWide(cp1251), selectAll); }

void CDXUTEditBox::ClearText() {
  m_strText.clear();
  m_nCaret = 0;
  m_nFirstVisible = 0;
}

void CDXUTEditBox::OnFocusIn() {
  CDXUTControl::OnFocusIn();
  m_fBlinkTime = 0.0f;
}

// Needs a caret within the text, as it serves as the insert position.
bool CDXUTEditBox::InsertChar(wchar_t ch) {
  if (m_strText.size() >= MAX_TEXT) return false;
  m_strText.insert(m_strText.begin() + m_nCaret, ch);
  ++m_nCaret;
  return true;
}

bool CDXUTEditBox::HandleMouse(UINT message, POINT point, WPARAM, LPARAM) {
  if (!m_bVisible || !m_bEnabled) return false;
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return false;
  if (!ContainsPoint(point)) return false;
  // The caret goes to the character boundary nearest the click.
  const int target = point.x - m_rcText.left;
  int caret = m_nFirstVisible;
  const int length = static_cast<int>(m_strText.size());
  int before = 0;
  while (caret < length && m_pDialog != nullptr) {
    const int after = m_pDialog->GetTextWidth(m_strText.substr(m_nFirstVisible, caret + 1 - m_nFirstVisible));
    // Stops at the middle of a character: if the first is 10 wide, a click at 4 stays before it
    // and one at 5 passes it.
    if (target < (before + after) / 2) break;
    before = after;
    ++caret;
  }
  m_nCaret = std::clamp(caret, 0, length);
  m_fBlinkTime = 0.0f;
  return true;
}

bool CDXUTEditBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
  if (!m_bVisible || !m_bEnabled) return false;
  const int length = static_cast<int>(m_strText.size());
  // Called once text and caret are both updated, so the event's receiver reads the new state.
  const auto changed = [this] {
    m_fBlinkTime = 0.0f;
    if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_EDITBOX_CHANGE, true, this);
  };
  if (message == WM_CHAR) {
    // The game's character messages carry one code page 1251 byte.
    if (wParam > 0xFF) return false;
    const auto byte = static_cast<unsigned char>(wParam);
    if (byte == VK_RETURN) {
      if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_EDITBOX_STRING, true, this);
      return true;
    }
    if (byte == VK_BACK) {
      if (m_nCaret > 0) {
        m_strText.erase(static_cast<std::size_t>(m_nCaret - 1), 1);
        --m_nCaret;
        changed();
      }
      return true;
    }
    if (byte < 0x20 || byte == 0x7F) return false;  // Tab, Escape and other controls
    const wchar_t ch = WideFromAnsiByte(byte);
    if (ch == 0xFFFD) return true;  // the page's unused byte types nothing
    // A full text sends no event, yet the key still counts as handled.
    if (InsertChar(ch)) changed();
    return true;
  }
  if (message != WM_KEYDOWN && message != WM_KEYUP) return false;
  // Escape and Tab stay with the program; every other key belongs to the typing, so that
  // no hot key or editor key acts while the box has the keyboard.
  if (wParam == static_cast<WPARAM>(VK_ESCAPE) || wParam == static_cast<WPARAM>(VK_TAB)) return false;
  if (message == WM_KEYUP) return true;
  switch (static_cast<int>(wParam)) {
    case VK_DELETE:
      if (m_nCaret < length) {
        m_strText.erase(static_cast<std::size_t>(m_nCaret), 1);
        changed();
      }
      break;
    case VK_LEFT:
      if (m_nCaret > 0) --m_nCaret;
      break;
    case VK_RIGHT:
      if (m_nCaret < length) ++m_nCaret;
      break;
    case VK_HOME:
      m_nCaret = 0;
      break;
    case VK_END:
      m_nCaret = length;
      break;
    default:
      break;
  }
  // Restarting the blink keeps the caret visible while it moves.
  m_fBlinkTime = 0.0f;
  return true;
}

void CDXUTEditBox::Render(float elapsedSeconds) {
  if (!m_bVisible || m_pDialog == nullptr) return;
  const unsigned state = GetState();
  CDXUTElement& field = m_Elements[0];
  CDXUTElement& border = m_Elements[1];
  field.m_TextureColor.Blend(state);
  field.m_FontColor.Blend(state);
  border.m_TextureColor.Blend(state);
  // The border is drawn as a whole rectangle and the field then goes over its middle, so the order
  // matters.
  if (m_nBorder > 0) m_pDialog->DrawSkin(border, m_rcBoundingBox);
  RECT inner = m_rcBoundingBox;
  inner.left += m_nBorder;
  inner.top += m_nBorder;
  inner.right = std::max(inner.left, inner.right - m_nBorder);
  inner.bottom = std::max(inner.top, inner.bottom - m_nBorder);
  m_pDialog->DrawSkin(field, inner);

  // Scroll so that the caret stays inside the field.
  const int width = m_rcText.right - m_rcText.left;
  // A caret that moved left of the view pulls the view back to it; this also keeps the substr
  // lengths below from going negative.
  m_nFirstVisible = std::clamp(m_nFirstVisible, 0, m_nCaret);
  // Drops characters from the left until the run before the caret fits: with 10-pixel characters
  // and a width of 82, a run of 100 loses two.
  while (m_nFirstVisible < m_nCaret &&
         m_pDialog->GetTextWidth(m_strText.substr(m_nFirstVisible, m_nCaret - m_nFirstVisible)) > width)
    ++m_nFirstVisible;
  m_pDialog->DrawText(m_strText.substr(m_nFirstVisible), field, m_rcText);

  if (!m_bHasFocus) return;
  m_fBlinkTime += std::max(0.0f, elapsedSeconds);
  if (m_fBlinkTime > 1.0f) m_fBlinkTime = 0.0f;
  // Shown for the first half second of each one-second cycle, hidden for the rest.
  if (m_fBlinkTime >= 0.5f) return;
  const int x = m_rcText.left + m_pDialog->GetTextWidth(m_strText.substr(m_nFirstVisible, m_nCaret - m_nFirstVisible));
  CDXUTElement& caret = m_Elements[2];
  caret.m_TextureColor.Blend(DXUT_STATE_NORMAL);
  m_pDialog->DrawRect(RECT{x, m_rcText.top + 1, x + 2, m_rcText.bottom - 1}, caret.m_TextureColor.m_Current);
}
