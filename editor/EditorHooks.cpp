#include "editor/EditorHooks.h"

#include "editor/EditorDialogHooks.h"
#include "editor/EditorTree.h"
#include "editor/EditorUtils.h"
#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/ScriptableRenderObject3D.h"
#include "script/ConsoleOutput.h"

namespace {

EditorUtils* Utilities() {
  EditorUtils* utilities = EditorUtils::Instance();
  return utilities != nullptr && utilities->m_bEnabled ? utilities : nullptr;
}

void AddBoxHook(DrawableBBox* box) {
  if (EditorUtils* u = Utilities()) u->AddBox(box);
}
void RemoveBoxHook(DrawableBBox* box) {
  // A box leaves the list even when the editor was switched off meanwhile.
  if (EditorUtils* u = EditorUtils::Instance()) u->RemoveBox(box);
}
void PushUndoHook(const ST_EDITOR_UNDO& record) {
  if (EditorUtils* u = Utilities()) u->PushUndo(record);
}
void SelectHook(ScriptableRenderObject3D* object) {
  if (EditorUtils* u = Utilities()) u->Select(object);
}
void AddTownHook(CRenderObject3D* town) {
  if (EditorUtils* u = Utilities()) u->AddTown(town);
}
void RemoveTownHook(CRenderObject3D* town) {
  if (EditorUtils* u = EditorUtils::Instance()) u->RemoveTown(town);
}
void ForgetObjectHook(CRenderObject3D* object) {
  if (EditorUtils* u = EditorUtils::Instance()) u->ForgetObject(object);
}
ScriptableRenderObject3D* CreateTreeHook(const nScript::Table& entry) {
  try {
    return new EditorTree(entry);
  } catch (const std::exception& error) {
    g_pfnConsoleOutput((std::string("EditorTree: ") + error.what() + "\n").c_str());
    return nullptr;
  }
}
CUpdateObject* UtilitiesHook() { return EditorUtils::Instance(); }

}  // namespace

void InstallEditorHooks() {
  g_EditorHooks.addBox = AddBoxHook;
  g_EditorHooks.removeBox = RemoveBoxHook;
  g_EditorHooks.pushUndo = PushUndoHook;
  g_EditorHooks.select = SelectHook;
  g_EditorHooks.addTown = AddTownHook;
  g_EditorHooks.removeTown = RemoveTownHook;
  g_EditorHooks.forgetObject = ForgetObjectHook;
  g_EditorHooks.createTree = CreateTreeHook;
  g_EditorHooks.utilities = UtilitiesHook;
  InstallEditorDialogHooks();
}

void RemoveEditorHooks() {
  g_EditorHooks.addBox = nullptr;
  g_EditorHooks.removeBox = nullptr;
  g_EditorHooks.pushUndo = nullptr;
  g_EditorHooks.select = nullptr;
  g_EditorHooks.addTown = nullptr;
  g_EditorHooks.removeTown = nullptr;
  g_EditorHooks.forgetObject = nullptr;
  g_EditorHooks.createTree = nullptr;
  g_EditorHooks.utilities = nullptr;
  RemoveEditorDialogHooks();
}
