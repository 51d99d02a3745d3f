/*
 * Setters write into maps keyed by control id and getters read the same maps back, while calls
 * such as presses and group switches are appended to lists in call order. No call triggers
 * another: a press only leaves its id behind. The members are public, so a test can prepare state
 * or read the records directly.
 */
#pragma once
// An editor window for the editor utilities' tests: texts by id, combo items with data,
// check boxes, and a record of presses, shown groups and selections by data; a rectangle
// stands for the window on the screen.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/EditorMode.h"

class CUtilsFakeDialog : public iEditorDialog {
 public:
  struct ST_ITEM {
    std::string m_sText;
    // Not owned; ForgetData nulls it when the object goes.
    void* m_pData = nullptr;
  };

  void ShowGroups(int index, bool show) override { m_Groups.emplace_back(index, show); }
  void ShowPanel(int index, bool show) override { m_Panels.emplace_back(index, show); }
  void OnGUIEvent(unsigned, int id) override { m_Events.push_back(id); }
  void SetText(int id, const std::string& text) override { m_Texts[id] = text; }
  std::string GetText(int id) const override {
    const auto it = m_Texts.find(id);
    return it != m_Texts.end() ? it->second : std::string();
  }
  void RemoveAllItems(int id) override { m_Items[id].clear(); }
  void AddItem(int id, const std::string& text, void* data) override { m_Items[id].push_back({text, data}); }
  // Shares the map with SetText, so GetText returns the selection even if no item has that text.
  void SelectByText(int id, const std::string& text) override { m_Texts[id] = text; }
  void SelectByIndex(int, int) override {}
  void SelectByData(int id, const void* data) override { m_SelectedByData.emplace_back(id, data); }
  // Null even after SelectByData, which only records its call.
  void* GetSelectedData(int) const override { return nullptr; }
  std::vector<std::string> GetItems(int id) const override {
    std::vector<std::string> texts;
    const auto it = m_Items.find(id);
    if (it != m_Items.end())
      for (const ST_ITEM& item : it->second) texts.push_back(item.m_sText);
    return texts;
  }
  // The count check comes first because at() throws for an id never set.
  bool IsChecked(int id) const override { return m_Checked.count(id) != 0 && m_Checked.at(id); }
  void SetChecked(int id, bool checked) override { m_Checked[id] = checked; }
  void Press(int id) override { m_Presses.push_back(id); }
  bool IsMinimized() const override { return m_bMinimized; }
  void SetMinimized(bool minimized) override { m_bMinimized = minimized; }
  void AddTown(const std::string&, CRenderObject3D*) override {}
  void RemoveTown(const std::string&) override {}
  // Items stay listed with their text; only matching pointers are nulled, in every list.
  void ForgetData(const void* data) override {
    for (auto& [id, items] : m_Items)
      for (ST_ITEM& item : items)
        if (item.m_pData == data) item.m_pData = nullptr;
  }
  // Right and bottom are exclusive: with {10, 10, 20, 20}, x = 19 is inside and 20 is not. The
  // initial zeros contain no point.
  bool IsPointOver(int x, int y) const override {
    return x >= m_Over[0] && y >= m_Over[1] && x < m_Over[2] && y < m_Over[3];
  }
  // Only the first item with the text changes; later duplicates keep their data.
  void SetItemData(int id, const std::string& text, void* data) override {
    for (ST_ITEM& item : m_Items[id])
      if (item.m_sText == text) {
        item.m_pData = data;
        return;
      }
  }

  std::map<int, std::string> m_Texts;
  std::map<int, std::vector<ST_ITEM>> m_Items;
  std::map<int, bool> m_Checked;
  std::vector<int> m_Presses;
  std::vector<int> m_Events;
  std::vector<std::pair<int, bool>> m_Groups;
  std::vector<std::pair<int, bool>> m_Panels;
  // ForgetData leaves these pointers, so compare them but don't dereference them.
  std::vector<std::pair<int, const void*>> m_SelectedByData;
  bool m_bMinimized = false;
  // The window's rectangle: left, top, right, bottom (empty at first).
  int m_Over[4] = {0, 0, 0, 0};
};
