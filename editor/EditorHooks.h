#pragma once
// Connects the layers below the editor to it: fills g_EditorHooks (render/EditorMode.h)
// with the editor utilities' list, selection and undo operations, the editor trees and
// the utilities object. Call once at start-up, before the first world level is made.
void InstallEditorHooks();
// Clears the hooks this library set (tests, shutdown).
void RemoveEditorHooks();
