#pragma once
// What the layers below the world editor ask of it: the selection boxes (render), the
// editable world objects and the world level (world) reach the editor's lists, selection,
// undo, trees and window through this host. The editor library sits above them, so the
// engine implements it (engine/EngineEditorHost.h, calling into editor/) and installs it at
// start-up in CHostSlot<IEditorHost>; tests install a stand-in
// (tests/support/FakeEditorHost.h).
//
// The host is there whether or not the editor is on: callers ask it only in editor mode
// (IsWorldEditorEnabled, render/EditorMode.h), and "no editor utilities", "no tree",
// "no window" are its answers.
#include "platform/WinTypes.h"

class CRenderObject3D;
class CUpdateObject;
class DrawableBBox;
class ScriptableRenderObject3D;
struct ST_EDITOR_UNDO;

namespace nScript {
class Table;
}

class IEditorHost {
 public:
  static constexpr const char* HOST_NAME = "editor host (IEditorHost)";

  virtual ~IEditorHost() = default;

  // The editor's list of selection boxes: a box made in editor mode joins it, and leaves it
  // when deleted (even when the editor was switched off meanwhile).
  virtual void AddBox(DrawableBBox* box) = 0;
  virtual void RemoveBox(DrawableBBox* box) = 0;
  // A drag or a typed value changed an object: the values before it.
  virtual void PushUndo(const ST_EDITOR_UNDO& record) = 0;
  // The object's box becomes the selection (null: none). World objects call it when the
  // editor creates them.
  virtual void Select(ScriptableRenderObject3D* object) = 0;
  // The editor's list of towns.
  virtual void AddTown(CRenderObject3D* town) = 0;
  virtual void RemoveTown(CRenderObject3D* town) = 0;
  // Whether Escape now cancels something of the editor's: an add mode, a drag of the
  // selection or a link. Escape is then the editor's, not the world map's game menu's.
  virtual bool TakesEscape() = 0;
  // Whether the box is the editor's selection now.
  virtual bool IsSelection(const DrawableBBox* box) = 0;
  // An editable object is being destroyed: nothing of the editor may keep pointing at it
  // (undo records, pick candidates, the selection, dialog items).
  virtual void ForgetObject(CRenderObject3D* object) = 0;
  // The editor's tree for one entry of a house's "Trees"; null when it cannot be made.
  virtual ScriptableRenderObject3D* CreateTree(const nScript::Table& entry) = 0;

  // The world level's side. The editor utilities, added to the level's collector not owned
  // (null: none).
  virtual CUpdateObject* Utilities() = 0;
  // Makes the editor window and returns it to be added not owned (null: none);
  // DeleteDialog deletes it (nothing without one).
  virtual CUpdateObject* CreateDialog() = 0;
  virtual void DeleteDialog() = 0;
  // The window's message handler: true when it took the message (false without a window).
  virtual bool DialogMsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
