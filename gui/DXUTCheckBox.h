#pragma once
// A box with a caption that is checked or not; a click (on release over it) or its hot key
// toggles it and sends EVENT_CHECKBOX_CHANGED.
#include "gui/DXUTButton.h"

class CDXUTCheckBox : public CDXUTButton {
 public:
  explicit CDXUTCheckBox(CDXUTDialog* dialog = nullptr);

  void Render(float elapsedSeconds) override;
  void UpdateRects() override;

  bool GetChecked() const { return m_bChecked; }
  // A change made by the program: the event goes out only when the dialog sends non-user
  // events.
  void SetChecked(bool checked) { SetCheckedInternal(checked, false); }

 protected:
  void OnClicked() override;
  // The dialog clears radio groups without events.
  friend class CDXUTDialog;
  virtual void SetCheckedInternal(bool checked, bool fromInput);

  bool m_bChecked = false;
  RECT m_rcButton{0, 0, 0, 0};
  RECT m_rcText{0, 0, 0, 0};
};
