/*
 * Keeps a scrolling list of texts with at most one selected row and turns mouse and key input into
 * selection and scrolling. Clicks, keys and program calls all end in Select, which updates the
 * index, the item flags and the first shown row before the dialog hears of it. UpdateRects derives
 * the row area from the bounding box; page size, hit test and drawing depend on it, so it must run
 * first.
 */
#include "gui/DXUTListBox.h"

#include <algorithm>

#include "gui/DXUTDialog.h"
#include "gui/DXUTDialogResourceManager.h"
#include "gui/DXUTWideText.h"
#include "platform/VirtualKeys.h"

namespace {

// Two clicks on one item this close together (ms) are a double click.
constexpr unsigned DOUBLE_CLICK_MS = 500;

}  // namespace

CDXUTListBox::CDXUTListBox(CDXUTDialog* dialog) : CDXUTControl(dialog) {
  m_eType = DXUT_CONTROL_LISTBOX;
  m_nTextHeight = CDXUTDialogResourceManager::TEXT_HEIGHT;
  // 0: the list and its text, 1: the selected item.
  m_Elements.resize(2);
  // Both entries must exist by now: Render indexes 0 and 1 without a check.
  m_Elements[0].m_TextureColor.Init(0xC0303030u);
  m_Elements[1].m_TextureColor.Init(0xFF4060A0u);
  m_Elements[1].m_FontColor.Init(0xFFFFFFFFu);
}

void CDXUTListBox::UpdateRects() {
  CDXUTControl::UpdateRects();
  m_rcSelection = m_rcBoundingBox;
  // Right and bottom edges are held at or beyond left and top, so a box smaller than its borders
  // gives an empty area, not an inverted one. For a box from x 0 to 200, a bar of 16, a border of
  // 6 and a margin of 5, rows span 6 to 178 and text starts at 11.
  m_rcSelection.right = std::max(m_rcSelection.left, m_rcSelection.right - m_nSBWidth);
  m_rcSelection.left += m_nBorder;
  m_rcSelection.top += m_nBorder;
  m_rcSelection.right = std::max(m_rcSelection.left, m_rcSelection.right - m_nBorder);
  m_rcSelection.bottom = std::max(m_rcSelection.top, m_rcSelection.bottom - m_nBorder);
  m_rcText = m_rcSelection;
  m_rcText.left = std::min(m_rcText.right, m_rcText.left + m_nMargin);
}

void CDXUTListBox::SetScrollBarWidth(int width) {
  m_nSBWidth = std::clamp(width, 0, 1024);
  UpdateRects();
}

int CDXUTListBox::GetPageSize() const {
  // Partial rows do not count: 88 pixels with a text height of 16 give 5.
  return std::max(1, static_cast<int>(m_rcSelection.bottom - m_rcSelection.top) / std::max(1, m_nTextHeight));
}

void CDXUTListBox::AddItem(const std::wstring& text, void* data) { m_Items.Add(text, data); }

void CDXUTListBox::AddItem(const std::string& text, void* data) { AddItem(AnsiToWide(text), data); }

void CDXUTListBox::RemoveItem(unsigned index) {
  if (!m_Items.Remove(index)) return;
  // The selection follows its item: with 5 selected, removing item 2 leaves 4. No event is sent.
  if (static_cast<int>(index) < m_nSelected)
    --m_nSelected;
  else if (static_cast<int>(index) == m_nSelected)
    m_nSelected = -1;
  m_nTop = std::clamp(m_nTop, 0, m_Items.LastTop(GetPageSize()));
  // Indices may have shifted, so a remembered click could pair with a different item.
  m_nLastClickItem = -1;
}

void CDXUTListBox::RemoveAllItems() {
  m_Items.Clear();
  m_nSelected = -1;
  m_nTop = 0;
  m_nLastClickItem = -1;
}

DXUTListBoxItem* CDXUTListBox::GetItem(int index) {
  return m_Items.Get(index);
}

int CDXUTListBox::GetSelectedIndex(int previousSelected) const {
  // One selection only: a search after an index finds nothing more.
  if (previousSelected >= 0) return -1;
  return m_Items.Contains(m_nSelected) ? m_nSelected : -1;
}

void CDXUTListBox::SelectItem(int index) {
  // -1 passes and clears the selection; other indices outside the list change nothing.
  if (index != -1 && !m_Items.Contains(index)) return;
  Select(index, false);
}

void CDXUTListBox::Select(int index, bool fromInput) {
  m_nSelected = index;
  for (int i = 0; i < m_Items.Size(); ++i) m_Items[i].m_bSelected = i == index;
  if (index >= 0) {
    const int page = GetPageSize();
    if (index < m_nTop) m_nTop = index;
    // Scrolls just far enough to make the item the last shown row: index 7 with a page of 5 and
    // top 0 gives top 3.
    if (index >= m_nTop + page) m_nTop = index - page + 1;
  }
  if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_LISTBOX_SELECTION, fromInput, this);
}

int CDXUTListBox::ItemAt(POINT point) const {
  return m_Items.ItemAt(m_rcSelection, point, m_nTop, m_nTextHeight, GetPageSize());
}

bool CDXUTListBox::HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM) {
  if (!m_bVisible || !m_bEnabled) {
    // Forgets a press under way, so its release cannot select after the list is enabled again.
    m_bDrag = false;
    return false;
  }
  const int page = GetPageSize();
  const int last = m_Items.LastTop(page);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!ContainsPoint(point)) return false;
      if (point.x >= m_rcBoundingBox.right - m_nSBWidth) {
        // The scroll strip: a page by which half was clicked.
        const LONG middle = (m_rcBoundingBox.top + m_rcBoundingBox.bottom) / 2;
        m_nTop = std::clamp(m_nTop + (point.y < middle ? -page : page), 0, last);
        return true;
      }
      // Selection waits for the release, and the row under the release point counts, not the one
      // pressed.
      m_bDrag = true;
      return true;
    case WM_LBUTTONUP: {
      if (!m_bDrag) return false;
      m_bDrag = false;
      const int index = ItemAt(point);
      if (index < 0) return true;
      const unsigned now = m_pDialog != nullptr ? m_pDialog->GetTimeMs() : 0;
      // The unsigned difference stays right when the clock wraps. Clicks at 1000 and 1400 pair up;
      // 1000 and 1501 do not.
      const bool twice = index == m_nLastClickItem && now - m_nLastClickTime <= DOUBLE_CLICK_MS;
      Select(index, true);
      if (twice && m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_LISTBOX_ITEM_DBLCLK, true, this);
      // A finished pair is forgotten, so a third quick click starts a new pair instead of making
      // another double click.
      m_nLastClickItem = twice ? -1 : index;
      m_nLastClickTime = now;
      return true;
    }
    case WM_MOUSEWHEEL: {
      // The high word is signed: -120 is one notch down and moves the top row on by 3. Values
      // short of 120 either way truncate to no movement.
      const int notches = static_cast<short>((wParam >> 16) & 0xFFFF) / 120;
      m_nTop = std::clamp(m_nTop - 3 * notches, 0, last);
      return true;
    }
    default:
      return false;
  }
}

bool CDXUTListBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
  if (!m_bVisible || !m_bEnabled || message != WM_KEYDOWN || m_Items.Empty()) return false;
  const int count = m_Items.Size();
  int index = m_nSelected;
  switch (static_cast<int>(wParam)) {
    case VK_UP: index = std::max(0, index - 1); break;
    case VK_DOWN: index = std::min(count - 1, index + 1); break;
    case VK_PRIOR: index = std::max(0, index - GetPageSize()); break;
    // With nothing selected (-1) the page counts from row 0, so a page of 5 goes to row 5, not 4.
    case VK_NEXT: index = std::min(count - 1, std::max(0, index) + GetPageSize()); break;
    case VK_HOME: index = 0; break;
    case VK_END: index = count - 1; break;
    default: return false;
  }
  // A key that cannot move the selection is still consumed, but sends no event.
  if (index != m_nSelected) Select(index, true);
  return true;
}

void CDXUTListBox::Render(float) {
  if (!m_bVisible || m_pDialog == nullptr) return;
  const unsigned state = GetState();
  CDXUTElement& list = m_Elements[0];
  CDXUTElement& selected = m_Elements[1];
  list.m_TextureColor.Blend(state);
  list.m_FontColor.Blend(state);
  selected.m_TextureColor.Blend(state);
  selected.m_FontColor.Blend(state);
  m_pDialog->DrawSkin(list, m_rcBoundingBox);
  // The scroll strip lies at the right edge; the thumb stands at the first shown row.
  const RECT strip{m_nSBWidth > 0 ? m_rcBoundingBox.right - m_nSBWidth : 0, m_rcBoundingBox.top,
                   m_nSBWidth > 0 ? m_rcBoundingBox.right : 0, m_rcBoundingBox.bottom};
  m_Items.DrawRows(*m_pDialog, list, selected, m_rcSelection, m_nTextHeight, m_nTop, GetPageSize(), m_nSelected,
                   m_rcText.left, strip);
}
