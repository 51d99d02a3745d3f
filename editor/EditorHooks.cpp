#include "editor/EditorHooks.h"

void InstallEditorHooks() {}
void RemoveEditorHooks() {}
