/*
 * Keeps the editor switch and window pointer in file-local variables; replacing the pointer never
 * deletes the window it held.
 */
#include "render/EditorMode.h"

namespace {

bool g_bWorldEditorEnabled = false;
iEditorDialog* g_pEditorDialog = nullptr;

}  // namespace

bool IsWorldEditorEnabled() { return g_bWorldEditorEnabled; }

void SetWorldEditorEnabled(bool enabled) { g_bWorldEditorEnabled = enabled; }

iEditorDialog* GetEditorDialog() { return g_pEditorDialog; }

void SetEditorDialog(iEditorDialog* dialog) { g_pEditorDialog = dialog; }
