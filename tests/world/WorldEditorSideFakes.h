#pragma once
// The world editor's side as the world object tests see it: an editor window that records
// what the objects do to it, a recording editor host, and one offscreen device (with the
// effects of the editor's lines and of the figures) shared by a suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "render/ScriptableRenderObject3D.h"
#include "script/Table.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeEditorHost.h"

// An editor window that records what the objects do to it: the log keeps the order, the
// maps the last state of each control.
class CWorldEditorSideDialog : public iEditorDialog {
 public:
  void ShowGroups(int index, bool show) override {
    m_Groups[index] = show;
    m_Log.push_back("groups " + std::to_string(index));
  }
  void ShowPanel(int index, bool show) override {
    if (show) m_Panels.insert(index);
    m_Log.push_back("panel " + std::to_string(index));
  }
  void OnGUIEvent(unsigned event, int id) override {
    EXPECT_EQ(event, 0u) << "a change made in code is passed on as event 0";
    m_Log.push_back("event " + std::to_string(id));
  }
  void SetText(int id, const std::string& text) override { m_Texts[id] = text; }
  std::string GetText(int id) const override {
    const auto it = m_Texts.find(id);
    return it != m_Texts.end() ? it->second : std::string();
  }
  void RemoveAllItems(int id) override { m_Items[id].clear(); }
  void AddItem(int id, const std::string& text, void* data) override { m_Items[id].emplace_back(text, data); }
  void SelectByText(int id, const std::string& text) override {
    m_Chosen[id] = text;
    m_Log.push_back("choose " + std::to_string(id) + " " + text);
  }
  void SelectByIndex(int id, int index) override { m_Chosen[id] = "#" + std::to_string(index); }
  void SelectByData(int id, const void* data) override { m_ChosenData[id] = data; }
  void* GetSelectedData(int) const override { return nullptr; }
  std::vector<std::string> GetItems(int id) const override {
    std::vector<std::string> texts;
    const auto it = m_Items.find(id);
    if (it != m_Items.end())
      for (const auto& item : it->second) texts.push_back(item.first);
    return texts;
  }
  bool IsChecked(int id) const override { return m_Checked.count(id) != 0 && m_Checked.at(id); }
  void SetChecked(int id, bool checked) override { m_Checked[id] = checked; }
  void Press(int) override {}
  bool IsMinimized() const override { return false; }
  void SetMinimized(bool) override {}
  void AddTown(const std::string& name, CRenderObject3D* town) override { m_Towns.emplace_back(name, town); }
  void RemoveTown(const std::string& name) override { m_RemovedTowns.push_back(name); }
  void ForgetData(const void* data) override { m_Forgotten.push_back(data); }

  // Whether the combo was chosen by that text and the window reacted after it.
  bool ChoseThenReacted(int id, const std::string& text) const {
    const auto chosen = std::find(m_Log.begin(), m_Log.end(), "choose " + std::to_string(id) + " " + text);
    return chosen != m_Log.end() && std::find(chosen, m_Log.end(), "event " + std::to_string(id)) != m_Log.end();
  }
  std::size_t IndexOf(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(m_Log.begin(), m_Log.end(), entry) - m_Log.begin());
  }

  std::vector<std::string> m_Log;
  std::map<int, bool> m_Groups;
  std::set<int> m_Panels;
  std::map<int, std::string> m_Texts;
  std::map<int, std::string> m_Chosen;
  std::map<int, const void*> m_ChosenData;
  std::map<int, std::vector<std::pair<std::string, void*>>> m_Items;
  std::map<int, bool> m_Checked;
  std::vector<std::pair<std::string, CRenderObject3D*>> m_Towns;
  std::vector<std::string> m_RemovedTowns;
  std::vector<const void*> m_Forgotten;
};

// The editor's tree as the host makes it: a bare object bound to nothing.
class CWorldEditorSideTree : public ScriptableRenderObject3D {
 public:
  CWorldEditorSideTree() : ScriptableRenderObject3D("tree", nullptr, nullptr) {}
  void Render() override {}
};

// The editor's window and utilities as the level holds them.
class CWorldEditorSideObject : public CUpdateObject {
 public:
  void Update(float) override {}
  void Render() override {}
};

// A recording editor host for the test's lifetime, with the recording window as the
// editor's window, and the editor switched on; everything goes back afterwards. As the
// editor does, the selected object fills the window (objects made while their house or
// town is still being made reach it half-made); trees are made until the test refuses them.
class CWorldEditorSideHost {
 public:
  CWorldEditorSideHost() : m_pSavedDialog(GetEditorDialog()) {
    m_Host.m_OnSelect = [](ScriptableRenderObject3D* object) {
      if (object != nullptr) object->EditorSelect();
    };
    m_Host.m_CreateTree = [this](const nScript::Table& entry) -> ScriptableRenderObject3D* {
      m_Trees.push_back(CEditorFields::Text(entry, 1));
      if (m_bTreeRefused) return nullptr;
      return new CWorldEditorSideTree();
    };
    m_Host.m_pUtilities = m_pUtilities.get();
    m_Host.m_CreateDialog = [this]() -> CUpdateObject* {
      m_pWindow = std::make_unique<CWorldEditorSideObject>();
      return m_pWindow.get();
    };
    m_Host.m_DeleteDialog = [this]() { m_pWindow.reset(); };
    SetEditorDialog(&m_Dialog);
    SetWorldEditorEnabled(true);
  }
  ~CWorldEditorSideHost() {
    SetWorldEditorEnabled(false);
    SetEditorDialog(m_pSavedDialog);
  }
  CWorldEditorSideHost(const CWorldEditorSideHost&) = delete;
  CWorldEditorSideHost& operator=(const CWorldEditorSideHost&) = delete;

  CFakeEditorHost m_Host;
  CWorldEditorSideDialog m_Dialog;
  // The name (first field) of each tree entry asked for; whether the host refuses trees.
  std::vector<std::string> m_Trees;
  bool m_bTreeRefused = false;
  std::unique_ptr<CWorldEditorSideObject> m_pUtilities = std::make_unique<CWorldEditorSideObject>();
  std::unique_ptr<CWorldEditorSideObject> m_pWindow;

 private:
  iEditorDialog* m_pSavedDialog;
};

// The editor's marker lines and boxes need the device and its effects: one per suite.
class CWorldEditorSideDevice {
 public:
  static void Open() {
    if (s_nUsers++ == 0) s_pEnv = std::make_unique<CRenderTestEnv>(16, 16);
  }
  static void Close() {
    if (--s_nUsers == 0) s_pEnv.reset();
  }
  static bool Ready() { return s_pEnv != nullptr && s_pEnv->Ready(); }
  // Mounts, in the folder of the file system env, an archive with the effects of the
  // editor's lines and of the figures.
  static void MountEffects(const CFileSystemEnv& files) {
    CArchiveFixture archive(1);
    archive.Add("3dlinecolor.fx", ContentFile("3DLineColor.fx"))
        .Add("figure.fx", TEXTURE_ONLY_EFFECT)
        .Add("unitsshadow.fx", TEXTURE_ONLY_EFFECT)
        .Add("unittoshadow.fx", TEXTURE_ONLY_EFFECT)
        .Add("objectstoshadow.fx", TEXTURE_ONLY_EFFECT);
    files.WriteArchive(0, archive.Build());
    files.Mount();
  }

 private:
  static inline std::unique_ptr<CRenderTestEnv> s_pEnv;
  static inline int s_nUsers = 0;
};
