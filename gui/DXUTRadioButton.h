#pragma once
// A check box in a button group: checking one clears the others of its group in the same
// dialog. A click or the hot key checks it (never unchecks) and sends
// EVENT_RADIOBUTTON_CHANGED.
#include "gui/DXUTCheckBox.h"

class CDXUTRadioButton : public CDXUTCheckBox {
 public:
  explicit CDXUTRadioButton(CDXUTDialog* dialog = nullptr);


  // clearGroup: the rest of the group is unchecked first. fromInput: a user action (the
  // event is always sent); otherwise only when the dialog sends non-user events.
  void SetChecked(bool checked, bool clearGroup = true, bool fromInput = false) {
    SetCheckedInternal(checked, clearGroup, fromInput);
  }
  UINT GetButtonGroup() const { return m_nButtonGroup; }
  void SetButtonGroup(UINT group) { m_nButtonGroup = group; }

 protected:
  void OnClicked() override;
  virtual void SetCheckedInternal(bool checked, bool clearGroup, bool fromInput);
  // Through a check box pointer a radio button still clears its group.
  void SetCheckedInternal(bool checked, bool fromInput) override { SetCheckedInternal(checked, true, fromInput); }

  UINT m_nButtonGroup = 0;
};
