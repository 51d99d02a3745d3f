#pragma once
// An editor window for tests of code that reads the window by control id: check boxes and
// radio buttons are a set of checked ids the test sets directly (no groups: the test checks
// exactly the ids it wants), texts a map; everything else is recorded or ignored.
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/EditorMode.h"

class CFakeEditorDialog : public iEditorDialog {
 public:
  // Checks exactly these ids, clearing the rest.
  void Check(std::initializer_list<int> ids) { m_Checked = std::set<int>(ids); }

  void ShowGroups(int, bool) override {}
  void ShowPanel(int, bool) override {}
  void OnGUIEvent(unsigned, int id) override { m_Events.push_back(id); }
  void SetText(int id, const std::string& text) override { m_Texts[id] = text; }
  std::string GetText(int id) const override {
    const auto it = m_Texts.find(id);
    return it != m_Texts.end() ? it->second : std::string();
  }
  void RemoveAllItems(int) override {}
  void AddItem(int, const std::string&, void*) override {}
  void SelectByText(int, const std::string&) override {}
  void SelectByIndex(int, int) override {}
  void SelectByData(int, const void*) override {}
  void* GetSelectedData(int) const override { return nullptr; }
  std::vector<std::string> GetItems(int) const override { return {}; }
  bool IsChecked(int id) const override { return m_Checked.count(id) != 0; }
  void SetChecked(int id, bool checked) override {
    if (checked)
      m_Checked.insert(id);
    else
      m_Checked.erase(id);
  }
  void Press(int id) override { m_Events.push_back(id); }
  bool IsMinimized() const override { return m_bMinimized; }
  void SetMinimized(bool minimized) override { m_bMinimized = minimized; }
  void AddTown(const std::string&, CRenderObject3D*) override {}
  void RemoveTown(const std::string&) override {}
  void ForgetData(const void* data) override { m_Forgotten.push_back(data); }

  std::set<int> m_Checked;
  std::map<int, std::string> m_Texts;
  std::vector<int> m_Events;
  std::vector<const void*> m_Forgotten;
  bool m_bMinimized = false;
};

// Makes the fake the editor window for its lifetime.
class CFakeEditorDialogScope {
 public:
  CFakeEditorDialogScope() : m_pPrevious(GetEditorDialog()) { SetEditorDialog(&m_Dialog); }
  ~CFakeEditorDialogScope() { SetEditorDialog(m_pPrevious); }
  CFakeEditorDialogScope(const CFakeEditorDialogScope&) = delete;
  CFakeEditorDialogScope& operator=(const CFakeEditorDialogScope&) = delete;
  CFakeEditorDialog& operator*() { return m_Dialog; }
  CFakeEditorDialog* operator->() { return &m_Dialog; }

 private:
  CFakeEditorDialog m_Dialog;
  iEditorDialog* m_pPrevious;
};
