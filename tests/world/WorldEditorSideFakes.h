#pragma once
// The world editor's side as the world object tests see it: an editor window that records
// what the objects do to it, the editor's hooks recording their calls, and one offscreen
// device (with the effects of the editor's lines and of the figures) shared by a suite.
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

// What the hooks saw; the hooks are plain functions, so they record into this one place.
struct ST_WORLD_EDITOR_SIDE_CALLS {
  std::vector<ScriptableRenderObject3D*> m_Selected;
  std::vector<CRenderObject3D*> m_AddedTowns;
  std::vector<CRenderObject3D*> m_RemovedTowns;
  std::vector<std::string> m_Trees;
  bool m_bTreeRefused = false;
  int m_nDialogsMade = 0;
  int m_nDialogsDeleted = 0;
  UINT m_nMessage = 0;
  bool m_bTakesMessages = false;
};
inline ST_WORLD_EDITOR_SIDE_CALLS g_WorldEditorSideCalls;

// The editor's tree as the hook makes it: a bare object bound to nothing.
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
inline CWorldEditorSideObject g_WorldEditorSideUtilities;
inline std::unique_ptr<CWorldEditorSideObject> g_pWorldEditorSideWindow;

// Sets the hooks for the test's lifetime, with the recording window as the editor's window,
// and switches the editor on; everything goes back afterwards.
class CWorldEditorSideHooks {
 public:
  CWorldEditorSideHooks() : m_Saved(g_EditorHooks), m_pSavedDialog(GetEditorDialog()) {
    g_WorldEditorSideCalls = ST_WORLD_EDITOR_SIDE_CALLS();
    g_EditorHooks = ST_EDITOR_HOOKS();
    // As the editor does, the selected object fills the window (objects made while their
    // house or town is still being made reach it half-made).
    g_EditorHooks.select = [](ScriptableRenderObject3D* object) {
      g_WorldEditorSideCalls.m_Selected.push_back(object);
      if (object != nullptr) object->EditorSelect();
    };
    g_EditorHooks.addTown = [](CRenderObject3D* town) { g_WorldEditorSideCalls.m_AddedTowns.push_back(town); };
    g_EditorHooks.removeTown = [](CRenderObject3D* town) { g_WorldEditorSideCalls.m_RemovedTowns.push_back(town); };
    g_EditorHooks.createTree = [](const nScript::Table& entry) -> ScriptableRenderObject3D* {
      g_WorldEditorSideCalls.m_Trees.push_back(CEditorFields::Text(entry, 1));
      if (g_WorldEditorSideCalls.m_bTreeRefused) return nullptr;
      return new CWorldEditorSideTree();
    };
    g_EditorHooks.utilities = []() -> CUpdateObject* { return &g_WorldEditorSideUtilities; };
    g_EditorHooks.createDialog = []() -> CUpdateObject* {
      ++g_WorldEditorSideCalls.m_nDialogsMade;
      g_pWorldEditorSideWindow = std::make_unique<CWorldEditorSideObject>();
      return g_pWorldEditorSideWindow.get();
    };
    g_EditorHooks.deleteDialog = []() {
      ++g_WorldEditorSideCalls.m_nDialogsDeleted;
      g_pWorldEditorSideWindow.reset();
    };
    g_EditorHooks.dialogMsgProc = [](HWND, UINT message, WPARAM, LPARAM) {
      g_WorldEditorSideCalls.m_nMessage = message;
      return g_WorldEditorSideCalls.m_bTakesMessages;
    };
    SetEditorDialog(&m_Dialog);
    SetWorldEditorEnabled(true);
  }
  ~CWorldEditorSideHooks() {
    SetWorldEditorEnabled(false);
    SetEditorDialog(m_pSavedDialog);
    g_EditorHooks = m_Saved;
    g_pWorldEditorSideWindow.reset();
  }
  CWorldEditorSideHooks(const CWorldEditorSideHooks&) = delete;
  CWorldEditorSideHooks& operator=(const CWorldEditorSideHooks&) = delete;

  CWorldEditorSideDialog m_Dialog;

 private:
  ST_EDITOR_HOOKS m_Saved;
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
