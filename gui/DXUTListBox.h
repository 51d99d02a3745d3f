#pragma once
// A list of text items with data, one selected (or none, -1). A click on an item selects
// it and sends EVENT_LISTBOX_SELECTION; a second click on the same item within the double
// click time sends EVENT_LISTBOX_ITEM_DBLCLK. The wheel and a thin bar scroll it.
#include <string>

#include "gui/DXUTControl.h"
#include "gui/DXUTItemList.h"

struct DXUTListBoxItem : DXUTListItem {
  bool m_bSelected = false;
};

class CDXUTListBox : public CDXUTControl {
 public:
  explicit CDXUTListBox(CDXUTDialog* dialog = nullptr);

  void Render(float elapsedSeconds) override;
  bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
  bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  void UpdateRects() override;

  // Texts longer than 255 characters are cut.
  void AddItem(const std::wstring& text, void* data);
  void AddItem(const std::string& text, void* data);
  void AddItem(const char* text, void* data) { AddItem(std::string(text != nullptr ? text : ""), data); }
  void RemoveItem(unsigned index);
  void RemoveAllItems();
  // Null outside the list; the item's text may be written through SetText.
  DXUTListBoxItem* GetItem(int index);
  int GetSize() const { return m_Items.Size(); }
  // -1 when none.
  int GetSelectedIndex(int previousSelected = -1) const;
  DXUTListBoxItem* GetSelectedItem(int previousSelected = -1) { return GetItem(GetSelectedIndex(previousSelected)); }
  // A program change: the event goes out only when the dialog sends non-user events.
  void SelectItem(int index);
  void SetScrollBarWidth(int width);
  int GetScrollBarWidth() const { return m_nSBWidth; }
  int GetTopIndex() const { return m_nTop; }
  // The rows that fit (at least one).
  int GetPageSize() const;

 protected:
  void Select(int index, bool fromInput);
  int ItemAt(POINT point) const;

  CDXUTItemList<DXUTListBoxItem> m_Items;
  int m_nSelected = -1;
  int m_nTop = 0;
  int m_nSBWidth = 16;
  int m_nBorder = 6;
  int m_nMargin = 5;
  int m_nTextHeight = 16;
  RECT m_rcText{0, 0, 0, 0};
  RECT m_rcSelection{0, 0, 0, 0};
  bool m_bDrag = false;
  unsigned m_nLastClickTime = 0;
  int m_nLastClickItem = -1;
};
