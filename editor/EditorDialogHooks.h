#pragma once
// The world level's way to the editor window (render/EditorMode.h's hooks): making it,
// deleting it and its window messages.

#include "platform/WinTypes.h"

class CUpdateObject;

// Sets g_EditorHooks.createDialog, deleteDialog and dialogMsgProc. Call once at start-up
// (from InstallEditorHooks), before the first world level is made.
void InstallEditorDialogHooks();
// Clears those three hooks (tests, shutdown).
void RemoveEditorDialogHooks();

// The hooks' bodies. CreateEditorDialog deletes a dialog still alive, makes a new one and
// returns it to be added not owned (null when the editor is off). DeleteEditorDialog
// deletes it (nothing without one). EditorDialogMsgProc passes the message to the
// dialog: true when it took it (false without a dialog).
CUpdateObject* CreateEditorDialog();
void DeleteEditorDialog();
bool EditorDialogMsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
