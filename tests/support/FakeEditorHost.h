#pragma once
// The editor host of tests that build boxes, world objects or a world level by hand: it
// records what it was given and answers what the test set. Made, it installs itself in the
// editor's slot (replacing the host there); destroyed, it gives the slot back to the host it replaced. Until the test
// says otherwise it has no editor: no utilities, no tree, no window.
#include <functional>
#include <vector>

#include "core/HostSlot.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"

class CFakeEditorHost final : public IEditorHost {
 public:
  CFakeEditorHost() = default;
  CFakeEditorHost(const CFakeEditorHost&) = delete;
  CFakeEditorHost& operator=(const CFakeEditorHost&) = delete;

  void AddBox(DrawableBBox* box) override { m_AddedBoxes.push_back(box); }
  void RemoveBox(DrawableBBox* box) override { m_RemovedBoxes.push_back(box); }
  void PushUndo(const ST_EDITOR_UNDO& record) override { m_Undo.push_back(record); }
  void Select(ScriptableRenderObject3D* object) override {
    m_Selected.push_back(object);
    if (m_OnSelect) m_OnSelect(object);
  }
  void AddTown(CRenderObject3D* town) override { m_AddedTowns.push_back(town); }
  void RemoveTown(CRenderObject3D* town) override { m_RemovedTowns.push_back(town); }
  void ForgetObject(CRenderObject3D* object) override { m_Forgotten.push_back(object); }
  ScriptableRenderObject3D* CreateTree(const nScript::Table& entry) override {
    return m_CreateTree ? m_CreateTree(entry) : nullptr;
  }
  CUpdateObject* Utilities() override { return m_pUtilities; }
  CUpdateObject* CreateDialog() override {
    ++m_nDialogsMade;
    return m_CreateDialog ? m_CreateDialog() : nullptr;
  }
  void DeleteDialog() override {
    ++m_nDialogsDeleted;
    if (m_DeleteDialog) m_DeleteDialog();
  }
  bool TakesEscape() override { return m_bTakesEscape; }
  bool IsSelection(const DrawableBBox* box) override { return box != nullptr && box == m_pSelection; }
  bool DialogMsgProc(HWND, UINT message, WPARAM, LPARAM) override {
    m_nMessage = message;
    return m_bTakesMessages;
  }

  // What the host was given, in order.
  std::vector<DrawableBBox*> m_AddedBoxes;
  std::vector<DrawableBBox*> m_RemovedBoxes;
  std::vector<ST_EDITOR_UNDO> m_Undo;
  std::vector<ScriptableRenderObject3D*> m_Selected;
  std::vector<CRenderObject3D*> m_AddedTowns;
  std::vector<CRenderObject3D*> m_RemovedTowns;
  std::vector<CRenderObject3D*> m_Forgotten;
  int m_nDialogsMade = 0;
  int m_nDialogsDeleted = 0;
  UINT m_nMessage = 0;

  // Its answers. Select runs m_OnSelect after recording (as the editor fills its window
  // from the new selection); CreateTree and CreateDialog return what theirs make (none
  // without); DeleteDialog runs m_DeleteDialog.
  std::function<void(ScriptableRenderObject3D*)> m_OnSelect;
  std::function<ScriptableRenderObject3D*(const nScript::Table&)> m_CreateTree;
  std::function<CUpdateObject*()> m_CreateDialog;
  std::function<void()> m_DeleteDialog;
  CUpdateObject* m_pUtilities = nullptr;
  bool m_bTakesMessages = false;
  bool m_bTakesEscape = false;
  const DrawableBBox* m_pSelection = nullptr;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<IEditorHost>::CScope m_Scope{this};
};
