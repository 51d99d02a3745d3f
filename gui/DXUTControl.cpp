/*
 * Gives a dialog control its base behaviour: one white element to start with, a bounding rectangle
 * derived from location and size, a hit test against it and the choice of drawing state.
 * SetLocation and SetSize both end in the virtual UpdateRects, so a derived control can lay out
 * its own parts there.
 */
#include "gui/DXUTControl.h"

#include <algorithm>

#include "gui/DXUTDialog.h"

CDXUTControl::CDXUTControl(CDXUTDialog* dialog) : m_pDialog(dialog) {
  m_Elements.resize(1);
  m_Elements[0].m_FontColor.Init(0xFFFFFFFFu);
  m_Elements[0].m_TextureColor.Init(0xFFFFFFFFu);
}

CDXUTControl::~CDXUTControl() = default;

void CDXUTControl::Render(float) {}

bool CDXUTControl::HandleKeyboard(UINT, WPARAM, LPARAM) { return false; }

bool CDXUTControl::HandleMouse(UINT, POINT, WPARAM, LPARAM) { return false; }

// The right and bottom edges lie outside: with x 10 and width 20, columns 10 to 29 hit, and a
// control of zero width is never hit.
bool CDXUTControl::ContainsPoint(POINT point) const {
  return point.x >= m_rcBoundingBox.left && point.x < m_rcBoundingBox.right && point.y >= m_rcBoundingBox.top &&
         point.y < m_rcBoundingBox.bottom;
}

void CDXUTControl::SetLocation(int x, int y) {
  m_x = x;
  m_y = y;
  UpdateRects();
}

void CDXUTControl::SetSize(int width, int height) {
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  UpdateRects();
}

void CDXUTControl::SetTextColor(D3DCOLOR color) {
  for (CDXUTElement& element : m_Elements) element.m_FontColor.m_States[DXUT_STATE_NORMAL] = color;
}

CDXUTElement* CDXUTControl::GetElement(unsigned index) {
  return index < m_Elements.size() ? &m_Elements[index] : nullptr;
}

void CDXUTControl::UpdateRects() { m_rcBoundingBox = RECT{m_x, m_y, m_x + m_width, m_y + m_height}; }

// The order of the tests decides: a disabled control that still has the focus reports disabled.
unsigned CDXUTControl::GetState() const {
  if (!m_bVisible) return DXUT_STATE_HIDDEN;
  if (!m_bEnabled) return DXUT_STATE_DISABLED;
  if (m_bHasFocus) return DXUT_STATE_FOCUS;
  if (m_bMouseOver) return DXUT_STATE_MOUSEOVER;
  return DXUT_STATE_NORMAL;
}
