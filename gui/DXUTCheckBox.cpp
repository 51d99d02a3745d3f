/*
 * Adds a checked state to the button's press and click handling. A click toggles it through
 * SetCheckedInternal, the path program changes take too, with only the fromInput flag telling them
 * apart. UpdateRects splits the control into box and caption, and Render draws the mark over the
 * box.
 */
#include "gui/DXUTCheckBox.h"

#include "gui/DXUTDialog.h"

CDXUTCheckBox::CDXUTCheckBox(CDXUTDialog* dialog) : CDXUTButton(dialog) {
  m_eType = DXUT_CONTROL_CHECKBOX;
  m_Elements[0].m_eAlign = DXUT_ALIGN_LEFT;
  // Element 1: the check mark.
  m_Elements.resize(2);
  m_Elements[1].m_FontColor.Init(0xFFFFFFFFu);
  m_Elements[1].m_TextureColor.Init(0xFFFFFFFFu);
}

void CDXUTCheckBox::OnClicked() { SetCheckedInternal(!m_bChecked, true); }

void CDXUTCheckBox::SetCheckedInternal(bool checked, bool fromInput) {
  // Stored before the event, so a handler reads the new value. Setting the value it already has
  // still sends the event.
  m_bChecked = checked;
  if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_CHECKBOX_CHANGED, fromInput, this);
}

void CDXUTCheckBox::UpdateRects() {
  CDXUTControl::UpdateRects();
  // The box is a square of the control's height on the left, the caption after it.
  m_rcButton = RECT{m_rcBoundingBox.left, m_rcBoundingBox.top, m_rcBoundingBox.left + m_height,
                    m_rcBoundingBox.bottom};
  m_rcText = m_rcBoundingBox;
  // The gap is a quarter of the height: at height 20 the caption starts 25 pixels from the left
  // edge.
  m_rcText.left += m_height + m_height / 4;
}

void CDXUTCheckBox::Render(float) {
  if (!m_bVisible || m_pDialog == nullptr) return;
  unsigned state = GetState();
  if (m_bPressed) state = DXUT_STATE_PRESSED;
  CDXUTElement& box = m_Elements[0];
  box.m_TextureColor.Blend(state);
  box.m_FontColor.Blend(state);
  m_pDialog->DrawSkin(box, m_rcButton);
  m_pDialog->DrawText(m_strText, box, m_rcText);
  if (m_bChecked) {
    CDXUTElement& mark = m_Elements[1];
    mark.m_TextureColor.Blend(state);
    m_pDialog->DrawSkin(mark, m_rcButton);
  }
}
