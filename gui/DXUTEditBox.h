#pragma once
// A single line of editable wide text. A click gives it the keyboard focus; typed
// characters arrive as WM_CHAR with a code page 1251 byte (the game's messages) and are
// inserted at the caret; Backspace, Delete, Left, Right, Home and End edit and move.
// Every change sends EVENT_EDITBOX_CHANGE; Enter sends EVENT_EDITBOX_STRING. Leaving the
// box without Enter sends nothing more.
#include <string>

#include "gui/DXUTControl.h"
#include "gui/DXUTWideText.h"

class CDXUTEditBox : public CDXUTControl {
 public:
  // The longest text the box keeps; further characters are refused.
  static constexpr std::size_t MAX_TEXT = 255;

  explicit CDXUTEditBox(CDXUTDialog* dialog = nullptr);

  void Render(float elapsedSeconds) override;
  bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
  bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  void OnFocusIn() override;
  void UpdateRects() override;

  // A program change: sends no event. Longer texts are cut to MAX_TEXT; the caret goes to
  // the end (or stays at the start with selectAll false and an empty text).
  void SetText(const std::wstring& text, bool selectAll = false);
  void SetText(const std::string& cp1251, bool selectAll = false);
  void SetText(const char* cp1251, bool selectAll = false) { SetText(std::string(cp1251 != nullptr ? cp1251 : ""), selectAll); }
  void SetText(const wchar_t* text, bool selectAll = false) { SetText(std::wstring(text != nullptr ? text : L""), selectAll); }
  const std::wstring& GetText() const { return m_strText; }
  std::string GetTextA() const { return WideToAnsi(m_strText); }
  int GetTextLength() const { return static_cast<int>(m_strText.size()); }
  void ClearText();

  void SetBorderWidth(int border);
  int GetBorderWidth() const { return m_nBorder; }
  void SetSpacing(int spacing);
  int GetCaret() const { return m_nCaret; }
  void SetTextColor(D3DCOLOR color) override;

 protected:
  // Inserts one character at the caret; false when the text is full.
  bool InsertChar(wchar_t ch);

  std::wstring m_strText;
  int m_nCaret = 0;
  int m_nFirstVisible = 0;
  int m_nBorder = 5;
  int m_nSpacing = 4;
  RECT m_rcText{0, 0, 0, 0};
  float m_fBlinkTime = 0.0f;
};
