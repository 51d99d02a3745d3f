#pragma once
// A button that shows the selected item's text and, clicked, opens a drop-down list of
// items below it. The open list is drawn above every other control of the dialog and takes
// the clicks over it first; choosing an item closes it, selects the item and sends
// EVENT_COMBOBOX_SELECTION_CHANGED; a click elsewhere closes it.
#include <string>

#include "gui/DXUTButton.h"
#include "gui/DXUTItemList.h"

struct DXUTComboBoxItem : DXUTListItem {
  bool m_bVisible = false;
};

class CDXUTComboBox : public CDXUTButton {
 public:
  explicit CDXUTComboBox(CDXUTDialog* dialog = nullptr);

  void Render(float elapsedSeconds) override;
  // Draws the open drop-down; the dialog calls it after every control.
  void RenderDropDown(float elapsedSeconds);
  bool HandleMouse(UINT message, POINT point, WPARAM wParam, LPARAM lParam) override;
  bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool ContainsPoint(POINT point) const override;
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  void OnHotkey() override;
  void OnFocusOut() override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void UpdateRects() override;

  // Texts longer than 255 characters are cut. The first item added is selected.
  void AddItem(const std::wstring& text, void* data);
  void AddItem(const std::string& text, void* data);
  void AddItem(const char* text, void* data) { AddItem(std::string(text != nullptr ? text : ""), data); }
  void RemoveItem(unsigned index);
  void RemoveAllItems();
  // The index of the first item of that text, -1 when none (the search starts at start).
  int FindItem(const std::wstring& text, unsigned start = 0) const;
  int FindItem(const std::string& text, unsigned start = 0) const;
  int FindItem(const char* text, unsigned start = 0) const { return FindItem(std::string(text != nullptr ? text : ""), start); }
  bool ContainsItem(const std::wstring& text, unsigned start = 0) const { return FindItem(text, start) >= 0; }
  DXUTComboBoxItem* GetItem(unsigned index);
  DXUTComboBoxItem* GetSelectedItem();
  // Null when nothing is selected.
  void* GetSelectedData() const;
  int GetSelectedIndex() const { return m_nSelected; }
  unsigned GetNumItems() const { return static_cast<unsigned>(m_Items.Size()); }
  void* GetItemData(const std::wstring& text) const;

  // Program changes: false (and nothing changed) when no item matches; the event goes out
  // only when the dialog sends non-user events.
  bool SetSelectedByIndex(unsigned index);
  bool SetSelectedByText(const std::wstring& text);
  bool SetSelectedByText(const std::string& text);
  bool SetSelectedByText(const char* text) { return SetSelectedByText(std::string(text != nullptr ? text : "")); }
  bool SetSelectedByData(const void* data);

  void SetDropHeight(UINT height);
  UINT GetDropHeight() const { return m_nDropHeight; }
  void SetScrollBarWidth(int width);
  int GetScrollBarWidth() const { return m_nSBWidth; }

  bool IsOpened() const { return m_bOpened; }
  // Opens or closes the drop-down list.
  void SetOpened(bool opened);
  int GetTopIndex() const { return m_nTop; }
  // The rows the drop-down shows at once (at least one).
  int GetPageSize() const;

 protected:
  int ItemAt(POINT point) const;
  void Select(int index, bool fromInput);

  CDXUTItemList<DXUTComboBoxItem> m_Items;
  int m_nSelected = -1;
  int m_nFocused = -1;
  int m_nTop = 0;
  UINT m_nDropHeight = 100;
  int m_nSBWidth = 16;
  int m_nItemHeight = 16;
  bool m_bOpened = false;
  bool m_bDropPressed = false;  // pressed inside the open drop-down
  RECT m_rcText{0, 0, 0, 0};
  RECT m_rcButton{0, 0, 0, 0};
  RECT m_rcDropdown{0, 0, 0, 0};
  RECT m_rcDropdownText{0, 0, 0, 0};
};
