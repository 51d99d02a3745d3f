#include "render/EditorMode.h"

namespace {

bool g_bWorldEditorEnabled = false;

}  // namespace

bool IsWorldEditorEnabled() { return g_bWorldEditorEnabled; }

void SetWorldEditorEnabled(bool enabled) { g_bWorldEditorEnabled = enabled; }
