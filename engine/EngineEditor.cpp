// CEngine: the world editor's place in the engine. The editor utilities (editor/) belong to
// the script state: they run the script "EditorUtils", register the global `e` and read
// "enableEditor", so they are made again whenever the scripts are built again, in the new
// state. With the editor on the run has no main menu and no start-up videos, the world map
// is configured by "worldlevelEdit" and the default device state is "DefaultEdit".
#include <memory>
#include <string>

#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "render/EditorMode.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "script/ConsoleOutput.h"
#include "script/VM.h"

bool CEngine::IsEditorOn() { return IsWorldEditorEnabled(); }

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

void CEngine::MakeDialogResources() {
  if (m_pDialogResources || g_pD3DDevice == nullptr) return;
  m_pDialogResources = std::make_unique<CDXUTDialogResourceManager>();
  // A manager that could not load its resources stays unready: the window draws nothing,
  // the editor still works.
  if (SUCCEEDED(m_pDialogResources->OnCreateDevice(g_pD3DDevice))) m_pDialogResources->OnResetDevice();
}

void CEngine::DialogResourcesLost() {
  if (m_pDialogResources) m_pDialogResources->OnLostDevice();
}

void CEngine::DialogResourcesReset() {
  if (m_pDialogResources) m_pDialogResources->OnResetDevice();
}

void CEngine::DropDialogResources() {
  if (!m_pDialogResources) return;
  m_pDialogResources->OnDestroyDevice();
  m_pDialogResources.reset();
}
