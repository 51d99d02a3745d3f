#pragma once
// The engine's answers to what the layers below the world editor ask of it
// (render/EditorHost.h): each passes the call on to the editor library (editor/). The
// editor utilities answer while they exist; those that add to the editor's lists (boxes,
// towns, the selection, undo) only while the editor is on in them. Owned and installed by
// CEngineHosts (engine/EngineHosts.h); tests of the editor install one of their own.
#include "render/EditorHost.h"

class CEngineEditorHost final : public IEditorHost {
 public:
  // The editor utilities' lists, selection and undo: nothing without enabled utilities; a
  // box, a town or an object that goes leaves them whenever the utilities exist.
  void AddBox(DrawableBBox* box) override;
  void RemoveBox(DrawableBBox* box) override;
  void PushUndo(const ST_EDITOR_UNDO& record) override;
  void Select(ScriptableRenderObject3D* object) override;
  void AddTown(CRenderObject3D* town) override;
  void RemoveTown(CRenderObject3D* town) override;
  void ForgetObject(CRenderObject3D* object) override;
  // False without enabled utilities.
  bool TakesEscape() override;
  // False without enabled utilities.
  bool IsSelection(const DrawableBBox* box) override;
  // A new EditorTree bound to the entry; null, with the reason on the console, when the
  // entry makes none.
  ScriptableRenderObject3D* CreateTree(const nScript::Table& entry) override;

  // The editor utilities (null before they are made).
  CUpdateObject* Utilities() override;
  // A new EditorDialog, the one still alive deleted first; null while the editor is off.
  CUpdateObject* CreateDialog() override;
  void DeleteDialog() override;
  bool DialogMsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};
