#pragma once
// A line of text in a rectangle. Also the base of the controls that show a caption.
#include <string>

#include "gui/DXUTControl.h"

class CDXUTStatic : public CDXUTControl {
 public:
  explicit CDXUTStatic(CDXUTDialog* dialog = nullptr);

  void Render(float elapsedSeconds) override;
  // Statics take no mouse: a click goes to what lies under them.
  bool ContainsPoint(POINT) const override { return false; }

  void SetText(const std::wstring& text) { m_strText = text; }
  // Code page 1251 text.
  void SetText(const std::string& text);
  void SetText(const char* text) { SetText(std::string(text != nullptr ? text : "")); }
  void SetText(const wchar_t* text) { SetText(std::wstring(text != nullptr ? text : L"")); }
  const std::wstring& GetText() const { return m_strText; }
  std::string GetTextA() const;

 protected:
  std::wstring m_strText;
};
