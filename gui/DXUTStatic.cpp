/*
 * Stores a caption as wide text and draws it in the bounding box, converting code page 1251 text
 * on the way in and out.
 */
#include "gui/DXUTStatic.h"

#include "gui/DXUTDialog.h"
#include "gui/DXUTWideText.h"

CDXUTStatic::CDXUTStatic(CDXUTDialog* dialog) : CDXUTControl(dialog) { m_eType = DXUT_CONTROL_STATIC; }

void CDXUTStatic::SetText(const std::string& text) { m_strText = AnsiToWide(text); }

std::string CDXUTStatic::GetTextA() const { return WideToAnsi(m_strText); }

void CDXUTStatic::Render(float) {
  if (!m_bVisible || m_pDialog == nullptr) return;
  CDXUTElement& element = m_Elements[0];
  // Only enabled or disabled selects the text colour state here.
  element.m_FontColor.Blend(m_bEnabled ? DXUT_STATE_NORMAL : DXUT_STATE_DISABLED);
  m_pDialog->DrawText(m_strText, element, m_rcBoundingBox);
}
