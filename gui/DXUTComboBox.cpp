/*
 * Joins a button-like field with a scrolling list of items. Mouse, keyboard, hot key and the
 * program's setters change the selection through Select, which reports to the dialog, while
 * removing items adjusts the indices directly and sends no selection event. Opening and closing go
 * through SetOpened, which also tells the dialog which box is open. UpdateRects derives the
 * rectangles that hit testing and drawing share, so it must run again when the drop height or
 * scroll bar width changes.
 */
#include "gui/DXUTComboBox.h"

#include <algorithm>

#include "gui/DXUTDialog.h"
#include "gui/DXUTDialogResourceManager.h"
#include "gui/DXUTSkinLayout.h"
#include "gui/DXUTWideText.h"
#include "platform/VirtualKeys.h"

namespace {

// The right and bottom edges lie outside, so a point on the line where field and list meet belongs
// to the list alone.
bool Inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Wheel steps of a WM_MOUSEWHEEL (120 a notch, up positive).
int WheelNotches(WPARAM wParam) { return static_cast<short>((wParam >> 16) & 0xFFFF) / 120; }

}  // namespace

CDXUTComboBox::CDXUTComboBox(CDXUTDialog* dialog) : CDXUTButton(dialog) {
  m_eType = DXUT_CONTROL_COMBOBOX;
  m_nItemHeight = CDXUTDialogResourceManager::TEXT_HEIGHT;
  // 0: the field and its text, 1: the drop button, 2: the drop-down list, 3: the
  // highlighted item.
  m_Elements.resize(4);
  m_Elements[0].m_eAlign = DXUT_ALIGN_LEFT;
  for (std::size_t i = 1; i < m_Elements.size(); ++i) {
    m_Elements[i].m_FontColor.Init(0xFF000000u);
    m_Elements[i].m_TextureColor.Init(0xFFFFFFFFu);
  }
}

void CDXUTComboBox::UpdateRects() {
  CDXUTControl::UpdateRects();
  // The drop button is a square of the control's height but never wider than the control: 100 by
  // 20 gives a 20 pixel button and an 80 pixel field.
  const int buttonWidth = std::min(m_height, m_width);
  m_rcButton = RECT{m_rcBoundingBox.right - buttonWidth, m_rcBoundingBox.top, m_rcBoundingBox.right,
                    m_rcBoundingBox.bottom};
  m_rcText = RECT{m_rcBoundingBox.left, m_rcBoundingBox.top, m_rcButton.left, m_rcBoundingBox.bottom};
  m_rcDropdown = RECT{m_rcBoundingBox.left, m_rcBoundingBox.bottom, m_rcBoundingBox.right,
                      m_rcBoundingBox.bottom + static_cast<LONG>(m_nDropHeight)};
  m_rcDropdownText = m_rcDropdown;
  // The scroll strip is cut from the right of the list; a strip wider than the list leaves empty
  // rows rather than a reversed rectangle.
  m_rcDropdownText.right = std::max(m_rcDropdown.left, m_rcDropdown.right - m_nSBWidth);
}

int CDXUTComboBox::GetPageSize() const {
  // Only whole rows count: a drop height of 100 with rows of 16 gives 6. The inner max prevents a
  // division by zero, the outer one a page of no rows.
  return std::max(1, static_cast<int>(m_nDropHeight) / std::max(1, m_nItemHeight));
}

void CDXUTComboBox::SetDropHeight(UINT height) {
  // The cap keeps the unsigned height positive when it is cast to signed types for the rectangles
  // and the page size.
  m_nDropHeight = std::min<UINT>(height, 4096);
  UpdateRects();
}

void CDXUTComboBox::SetScrollBarWidth(int width) {
  m_nSBWidth = std::clamp(width, 0, 1024);
  UpdateRects();
}

bool CDXUTComboBox::ContainsPoint(POINT point) const {
  return Inside(m_rcBoundingBox, point) || (m_bOpened && Inside(m_rcDropdown, point));
}

void CDXUTComboBox::SetOpened(bool opened) {
  // A request to open a hidden or disabled box becomes a close, so the press is still reset and
  // the dialog still told.
  if (opened && (!m_bVisible || !m_bEnabled)) opened = false;
  m_bOpened = opened;
  m_bDropPressed = false;
  if (opened) {
    // The chosen item is in view when the list opens.
    const int page = GetPageSize();
    const int last = m_Items.LastTop(page);
    // An item out of view becomes the first row, subject to the clamp below. With top 0 and a page
    // of 6, item 5 moves nothing, while item 6 sets the top to 6.
    if (m_nSelected >= 0 && (m_nSelected < m_nTop || m_nSelected >= m_nTop + page)) m_nTop = m_nSelected;
    m_nTop = std::clamp(m_nTop, 0, last);
  }
  if (m_pDialog == nullptr) return;
  // Only the box the dialog holds as open clears that entry, so closing this one cannot unregister
  // another.
  if (opened)
    m_pDialog->SetOpenComboBox(this);
  else if (m_pDialog->GetOpenComboBox() == this)
    m_pDialog->SetOpenComboBox(nullptr);
}

void CDXUTComboBox::SetVisible(bool visible) {
  CDXUTControl::SetVisible(visible);
  if (!visible) {
    m_bPressed = false;
    // Without this the dialog would keep a hidden box registered as the open one.
    SetOpened(false);
  }
}

void CDXUTComboBox::SetEnabled(bool enabled) {
  CDXUTControl::SetEnabled(enabled);
  if (!enabled) {
    m_bPressed = false;
    SetOpened(false);
  }
}

void CDXUTComboBox::OnFocusOut() {
  CDXUTControl::OnFocusOut();
  SetOpened(false);
}

int CDXUTComboBox::ItemAt(POINT point) const {
  return m_Items.ItemAt(m_rcDropdownText, point, m_nTop, m_nItemHeight, GetPageSize());
}

bool CDXUTComboBox::HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM) {
  if (!m_bVisible || !m_bEnabled) {
    m_bPressed = false;
    m_bDropPressed = false;
    return false;
  }
  const int page = GetPageSize();
  const int last = m_Items.LastTop(page);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (m_bOpened && Inside(m_rcDropdown, point)) {
        if (!Inside(m_rcDropdownText, point)) {
          // The scroll strip: a page up or down by which half was clicked.
          const LONG middle = (m_rcDropdown.top + m_rcDropdown.bottom) / 2;
          // With top 8 and a page of 6, the upper half asks for 2 and the lower half for 14,
          // before the clamp.
          m_nTop = std::clamp(m_nTop + (point.y < middle ? -page : page), 0, last);
          return true;
        }
        // The press only moves the highlight. The release looks the row up again, so dragging to
        // another row chooses that one.
        m_nFocused = ItemAt(point);
        m_bDropPressed = true;
        return true;
      }
      if (Inside(m_rcBoundingBox, point)) {
        m_bPressed = true;
        return true;
      }
      // A press anywhere else closes the list and goes on to what lies there.
      SetOpened(false);
      return false;
    case WM_LBUTTONUP:
      if (m_bPressed) {
        m_bPressed = false;
        if (Inside(m_rcBoundingBox, point)) SetOpened(!m_bOpened);
        return true;
      }
      if (m_bDropPressed) {
        m_bDropPressed = false;
        // The list can be closed between press and release, by Escape for example, and then no row
        // is chosen.
        const int index = m_bOpened ? ItemAt(point) : -1;
        if (index >= 0) {
          // Closed before Select, so a handler of the selection event finds the list already shut.
          SetOpened(false);
          Select(index, true);
        }
        return true;
      }
      return false;
    case WM_MOUSEWHEEL:
      if (!m_bOpened) return false;
      // Wheel up is positive and moves towards the first row: two notches up take a top of 5 to 3.
      m_nTop = std::clamp(m_nTop - WheelNotches(wParam), 0, last);
      return true;
    default:
      return false;
  }
}

bool CDXUTComboBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
  // Keys act on the press alone, so the button's press and release handling of the space key does
  // not apply here.
  if (!m_bVisible || !m_bEnabled || message != WM_KEYDOWN) return false;
  const int count = m_Items.Size();
  switch (static_cast<int>(wParam)) {
    case VK_ESCAPE:
      if (!m_bOpened) return false;
      SetOpened(false);
      return true;
    case VK_RETURN:
    case VK_SPACE:
      SetOpened(!m_bOpened);
      return true;
    // The arrows stop at the ends but still take the key. With nothing selected (-1), down chooses
    // item 0 and up does nothing.
    case VK_UP:
      if (m_nSelected > 0) Select(m_nSelected - 1, true);
      return true;
    case VK_DOWN:
      if (m_nSelected + 1 < count) Select(m_nSelected + 1, true);
      return true;
    default:
      return false;
  }
}

void CDXUTComboBox::OnHotkey() {
  // The hot key steps to the next item, round the end.
  if (m_bOpened || m_Items.Empty()) return;
  // With 3 items, (2 + 1) % 3 goes from the last back to 0, and -1 also gives 0. The check for an
  // empty list keeps the divisor from being zero.
  Select((m_nSelected + 1) % m_Items.Size(), true);
}

// The index is not checked here, so callers must pass a valid one. Choosing the item already
// selected sends the event again.
void CDXUTComboBox::Select(int index, bool fromInput) {
  m_nSelected = index;
  m_nFocused = index;
  if (m_pDialog != nullptr) m_pDialog->SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, fromInput, this);
}

void CDXUTComboBox::AddItem(const std::wstring& text, void* data) {
  m_Items.Add(text, data);
  // The size is 1 again for the first item added after the list was emptied, so that one is
  // selected too.
  if (m_Items.Size() == 1) Select(0, false);
}

void CDXUTComboBox::AddItem(const std::string& text, void* data) { AddItem(AnsiToWide(text), data); }

void CDXUTComboBox::RemoveItem(unsigned index) {
  if (!m_Items.Remove(index)) return;
  const int count = m_Items.Size();
  // The chosen item stays chosen when another goes; when it goes itself the next one (or
  // the last) takes its place.
  if (static_cast<int>(index) < m_nSelected) --m_nSelected;
  // With 3 items and item 2 chosen, removing item 0 has already made the choice 1; removing item 2
  // leaves 2 against a count of 2, so it falls to 1. Removing the only item gives -1, nothing
  // selected.
  if (m_nSelected >= count) m_nSelected = count - 1;
  m_nFocused = m_nSelected;
  m_nTop = std::clamp(m_nTop, 0, m_Items.LastTop(GetPageSize()));
  if (m_Items.Empty()) SetOpened(false);
}

void CDXUTComboBox::RemoveAllItems() {
  m_Items.Clear();
  m_nSelected = -1;
  m_nFocused = -1;
  m_nTop = 0;
  SetOpened(false);
}

int CDXUTComboBox::FindItem(const std::wstring& text, unsigned start) const { return m_Items.Find(text, start); }

int CDXUTComboBox::FindItem(const std::string& text, unsigned start) const { return FindItem(AnsiToWide(text), start); }

DXUTComboBoxItem* CDXUTComboBox::GetItem(unsigned index) { return m_Items.Get(index); }

DXUTComboBoxItem* CDXUTComboBox::GetSelectedItem() {
  return m_nSelected >= 0 ? GetItem(static_cast<unsigned>(m_nSelected)) : nullptr;
}

void* CDXUTComboBox::GetSelectedData() const {
  const DXUTComboBoxItem* item = m_Items.Get(m_nSelected);
  return item != nullptr ? item->m_pData : nullptr;
}

// Null means either that no item has this text or that the item's data is null; FindItem tells the
// two apart.
void* CDXUTComboBox::GetItemData(const std::wstring& text) const {
  const int index = FindItem(text);
  return index >= 0 ? m_Items[index].m_pData : nullptr;
}

bool CDXUTComboBox::SetSelectedByIndex(unsigned index) {
  if (!m_Items.Contains(index)) return false;
  Select(static_cast<int>(index), false);
  return true;
}

bool CDXUTComboBox::SetSelectedByText(const std::wstring& text) {
  const int index = FindItem(text);
  if (index < 0) return false;
  Select(index, false);
  return true;
}

bool CDXUTComboBox::SetSelectedByText(const std::string& text) { return SetSelectedByText(AnsiToWide(text)); }

bool CDXUTComboBox::SetSelectedByData(const void* data) {
  const int index = m_Items.FindData(data);
  if (index < 0) return false;
  Select(index, false);
  return true;
}

void CDXUTComboBox::Render(float) {
  if (!m_bVisible || m_pDialog == nullptr) return;
  unsigned state = GetState();
  // An open list keeps the field and button in their pressed colours after the mouse is released.
  if (m_bPressed || m_bOpened) state = DXUT_STATE_PRESSED;
  CDXUTElement& field = m_Elements[0];
  CDXUTElement& button = m_Elements[1];
  field.m_TextureColor.Blend(state);
  field.m_FontColor.Blend(state);
  button.m_TextureColor.Blend(state);
  m_pDialog->DrawSkin(field, m_rcText);
  m_pDialog->DrawSkin(button, m_rcButton);
  if (m_Items.Contains(m_nSelected)) {
    // The text starts a little past the field's rim, which the skin stretches with the field.
    RECT text = m_rcText;
    // The rim grows with the drawn width: a field twice as wide as in the skin has twice
    // FIELD_RIM, plus 4 pixels. Multiplying before dividing keeps the integer result from losing
    // the fraction early.
    text.left += 4 + nDXUTSkin::FIELD_RIM * (m_rcText.right - m_rcText.left) /
                         (nDXUTSkin::FIELD.right - nDXUTSkin::FIELD.left);
    m_pDialog->DrawText(m_Items[m_nSelected].m_strText, field, text);
  }
}

void CDXUTComboBox::RenderDropDown(float) {
  if (!m_bOpened || !m_bVisible || m_pDialog == nullptr) return;
  CDXUTElement& list = m_Elements[2];
  CDXUTElement& highlight = m_Elements[3];
  list.m_TextureColor.Blend(DXUT_STATE_NORMAL);
  list.m_FontColor.Blend(DXUT_STATE_NORMAL);
  highlight.m_TextureColor.Blend(DXUT_STATE_NORMAL);
  highlight.m_FontColor.Blend(DXUT_STATE_NORMAL);
  m_pDialog->DrawSkin(list, m_rcDropdown);
  // The scroll strip lies right of the rows; the thumb stands at the first shown row.
  const RECT strip{m_nSBWidth > 0 ? m_rcDropdownText.right : 0, m_rcDropdown.top,
                   m_nSBWidth > 0 ? m_rcDropdown.right : 0, m_rcDropdown.bottom};
  // A scroll bar width of 0 makes the strip's left and right both 0, an empty rectangle. The
  // highlight follows m_nFocused, not the selection, so it can show a pressed row that is not
  // chosen yet.
  m_Items.DrawRows(*m_pDialog, list, highlight, m_rcDropdownText, m_nItemHeight, m_nTop, GetPageSize(), m_nFocused,
                   m_rcDropdownText.left + 4, strip);
}
