/*
 * Checks a radio button on a click or program call, clears its group and reports the change.
 */
#include "gui/DXUTRadioButton.h"

#include "gui/DXUTDialog.h"

CDXUTRadioButton::CDXUTRadioButton(CDXUTDialog* dialog) : CDXUTCheckBox(dialog) {
  m_eType = DXUT_CONTROL_RADIOBUTTON;
}

void CDXUTRadioButton::OnClicked() { SetCheckedInternal(true, true, true); }

void CDXUTRadioButton::SetCheckedInternal(bool checked, bool clearGroup, bool fromInput) {
  // Clearing comes first, so this button ends checked even if the clear reaches it.
  if (checked && clearGroup && m_pDialog != nullptr) m_pDialog->ClearRadioButtonGroup(m_nButtonGroup);
  m_bChecked = checked;
  if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_RADIOBUTTON_CHANGED, fromInput, this);
}
