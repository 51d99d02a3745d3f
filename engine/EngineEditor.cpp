// CEngine: the world editor's place in the engine. The editor utilities (editor/) belong to
// the script state: they run the script "EditorUtils", register the global `e` and read
// "enableEditor", so they are made again whenever the scripts are built again, in the new
// state. With the editor on the run has no main menu and no start-up videos, the world map
// is configured by "worldlevelEdit" and the default device state is "DefaultEdit".
#include <string>

#include "editor/EditorHooks.h"
#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "render/EditorMode.h"
#include "render/EffectManager.h"
#include "script/ConsoleOutput.h"
#include "script/VM.h"

bool CEngine::IsEditorOn() { return IsWorldEditorEnabled(); }

void CEngine::InstallEditor() { InstallEditorHooks(); }

void CEngine::MakeEditorUtils() {
  KillEditorUtils();
  // Made by hand rather than through EditorUtils::Create: at start-up the effect manager,
  // which the link line's effect comes from, does not exist yet (the link line follows the
  // default effect there, MakeEditorLinkLine).
  EditorUtils::m_instance = new EditorUtils;
  if (EffectManager::Instance() != nullptr && g_pD3DDevice != nullptr) MakeEditorLinkLine();
  if (IsEditorOn()) g_pfnConsoleOutput("World editor on (EditorUtils.lua: enableEditor)\n");
}

void CEngine::KillEditorUtils() {
  EditorUtils* editor = EditorUtils::m_instance;
  if (editor == nullptr) return;
  // The scene whose collector held it has gone already.
  editor->m_pCollector = nullptr;
  editor->DestroyLinkLine();
  EditorUtils::Destroy();
}

void CEngine::MakeEditorLinkLine() {
  if (EditorUtils* editor = EditorUtils::m_instance) editor->CreateLinkLine();
}

void CEngine::DropEditorLinkLine() {
  if (EditorUtils* editor = EditorUtils::m_instance) editor->DestroyLinkLine();
}

void CEngine::RunWorldLevelScript() {
  nScript::VM::Instance()->DoFile(IsEditorOn() ? "worldlevelEdit" : "worldlevel");
}
