#pragma once
// A push button: pressed by a click inside it, it sends EVENT_BUTTON_CLICKED when the
// button is released over it; released elsewhere it does nothing. Its hot key clicks it.
#include "gui/DXUTStatic.h"

class CDXUTButton : public CDXUTStatic {
 public:
  explicit CDXUTButton(CDXUTDialog* dialog = nullptr);

  void Render(float elapsedSeconds) override;
  bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
  bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool ContainsPoint(POINT point) const override { return CDXUTControl::ContainsPoint(point); }
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  void OnHotkey() override;

  bool IsPressed() const { return m_bPressed; }

 protected:
  // What a click does: a release over the control after a press in it, the space key
  // released after its press, or the hot key. The button sends EVENT_BUTTON_CLICKED; check
  // boxes and radio buttons change their state instead.
  virtual void OnClicked();

  bool m_bPressed = false;
};
