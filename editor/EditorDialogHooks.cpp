#include "editor/EditorDialogHooks.h"

#include "editor/EditorDialog.h"
#include "render/EditorMode.h"

void InstallEditorDialogHooks() {
  g_EditorHooks.createDialog = CreateEditorDialog;
  g_EditorHooks.deleteDialog = DeleteEditorDialog;
  g_EditorHooks.dialogMsgProc = EditorDialogMsgProc;
}

void RemoveEditorDialogHooks() {
  g_EditorHooks.createDialog = nullptr;
  g_EditorHooks.deleteDialog = nullptr;
  g_EditorHooks.dialogMsgProc = nullptr;
}

CUpdateObject* CreateEditorDialog() {
  if (!IsWorldEditorEnabled()) return nullptr;
  DeleteEditorDialog();
  return new EditorDialog();
}

void DeleteEditorDialog() { delete EditorDialog::Instance(); }

bool EditorDialogMsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorDialog* dialog = EditorDialog::Instance();
  return dialog != nullptr && dialog->MsgProc(hwnd, message, wParam, lParam);
}
