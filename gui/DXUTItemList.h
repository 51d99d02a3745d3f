#pragma once
// The items of the list controls (combo box, list box): texts of at most MAX_TEXT
// characters, each with the caller's data, kept in the order they were added. Texts are cut
// as they are stored and a search cuts the wanted text alike, so a long text finds the item
// it made. Indices outside the list give null or -1, never a fault.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct DXUTListItem {
  static constexpr std::size_t MAX_TEXT = 255;
  // The text cut to MAX_TEXT characters.
  static std::wstring Cut(const std::wstring& text);
  void SetText(const std::wstring& text) { m_strText = Cut(text); }
  // A cp1251 text.
  void SetText(const std::string& cp1251);

  std::wstring m_strText;
  void* m_pData = nullptr;
  RECT m_rcActive{0, 0, 0, 0};
};

template <class TItem>
class CDXUTItemList {
 public:
  void Add(const std::wstring& text, void* data) {
    TItem item;
    item.SetText(text);
    item.m_pData = data;
    m_Items.push_back(std::move(item));
  }
  // False (and nothing removed) outside the list.
  bool Remove(std::size_t index) {
    if (index >= m_Items.size()) return false;
    m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  void Clear() { m_Items.clear(); }
  // The index of the first item of that text from start on, -1 when none.
  int Find(const std::wstring& text, std::size_t start = 0) const {
    const std::wstring wanted = DXUTListItem::Cut(text);
    for (std::size_t i = start; i < m_Items.size(); ++i)
      if (m_Items[i].m_strText == wanted) return static_cast<int>(i);
    return -1;
  }
  // The index of the first item holding data, -1 when none.
  int FindData(const void* data) const {
    for (std::size_t i = 0; i < m_Items.size(); ++i)
      if (m_Items[i].m_pData == data) return static_cast<int>(i);
    return -1;
  }
  // Null outside the list.
  TItem* Get(long long index) { return Contains(index) ? &m_Items[static_cast<std::size_t>(index)] : nullptr; }
  const TItem* Get(long long index) const {
    return Contains(index) ? &m_Items[static_cast<std::size_t>(index)] : nullptr;
  }
  bool Contains(long long index) const { return index >= 0 && index < Size(); }
  int Size() const { return static_cast<int>(m_Items.size()); }
  // The highest first shown index of a list showing pageSize rows (0 when all fit).
  int LastTop(int pageSize) const { return std::max(0, Size() - pageSize); }
  // The thumb of a scroll strip (its height standing for the whole list) when pageSize rows
  // are shown from item top: false, and no thumb, when every item fits.
  bool ScrollThumb(const RECT& strip, int top, int pageSize, RECT* thumb) const {
    const int count = Size();
    if (count <= pageSize) return false;
    const LONG height = strip.bottom - strip.top;
    const LONG size = std::max<LONG>(4, height * pageSize / count);
    const LONG y = strip.top + (height - size) * top / std::max(1, count - pageSize);
    *thumb = RECT{strip.left, y, strip.right, y + size};
    return true;
  }
  // Draws the shown rows through the dialog: from item top, pageSize rows at most, each
  // rowHeight high from the top of rows and as wide; the lit item's row gets the highlight
  // behind it; each text starts at textLeft. Every drawn item keeps its row as its active
  // rectangle. Then, when strip is wider than 0 and not every item fits, the scroll thumb.
  template <class TDialog, class TElement>
  void DrawRows(TDialog& dialog, TElement& normal, TElement& highlight, const RECT& rows, int rowHeight, int top,
                int pageSize, int lit, LONG textLeft, const RECT& strip) {
    for (int row = 0; row < pageSize && top + row < Size(); ++row) {
      const int index = top + row;
      RECT rect{rows.left, rows.top + row * rowHeight, rows.right, rows.top + (row + 1) * rowHeight};
      m_Items[static_cast<std::size_t>(index)].m_rcActive = rect;
      if (index == lit) dialog.DrawSkin(highlight, rect);
      rect.left = textLeft;
      dialog.DrawText(m_Items[static_cast<std::size_t>(index)].m_strText, index == lit ? highlight : normal, rect);
    }
    RECT thumb;
    if (strip.right > strip.left && ScrollThumb(strip, top, pageSize, &thumb)) dialog.DrawRect(thumb, 0xFF808080u);
  }
  // The item under point when the list is shown in rows of rowHeight from the top of rows,
  // starting at item top and pageSize rows at most: -1 outside rows, below the last row or
  // below the last item.
  int ItemAt(const RECT& rows, POINT point, int top, int rowHeight, int pageSize) const {
    if (point.x < rows.left || point.x >= rows.right || point.y < rows.top || point.y >= rows.bottom) return -1;
    const int row = (point.y - rows.top) / std::max(1, rowHeight);
    const int index = top + row;
    return row < pageSize && index < Size() ? index : -1;
  }
  bool Empty() const { return m_Items.empty(); }
  TItem& operator[](std::size_t index) { return m_Items[index]; }
  const TItem& operator[](std::size_t index) const { return m_Items[index]; }
  typename std::vector<TItem>::iterator begin() { return m_Items.begin(); }
  typename std::vector<TItem>::iterator end() { return m_Items.end(); }

 private:
  std::vector<TItem> m_Items;
};
