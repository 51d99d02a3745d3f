/*
 * Passes calls from the lower layers on to the editor's single instances. The class keeps no
 * pointer of its own: each call looks the instance up again, so utilities or a dialog may come and
 * go between calls. Additions and queries pass through EnabledUtilities and fall away while the
 * editor is off, whereas removals need only an existing instance, so an entry added earlier can
 * still be taken out.
 */
#include "engine/EngineEditorHost.h"

#include <exception>
#include <string>

#include "editor/EditorDialog.h"
#include "editor/EditorTree.h"
#include "editor/EditorUtils.h"
#include "render/EditorMode.h"
#include "script/ConsoleOutput.h"

namespace {

// The utilities while the editor is on in them; null otherwise.
EditorUtils* EnabledUtilities() {
  EditorUtils* utilities = EditorUtils::Instance();
  return utilities != nullptr && utilities->IsEnabled() ? utilities : nullptr;
}

}  // namespace

void CEngineEditorHost::AddBox(DrawableBBox* box) {
  if (EditorUtils* utilities = EnabledUtilities()) utilities->AddBox(box);
}

void CEngineEditorHost::RemoveBox(DrawableBBox* box) {
  // A box leaves the list even when the editor was switched off meanwhile.
  if (EditorUtils* utilities = EditorUtils::Instance()) utilities->RemoveBox(box);
}

void CEngineEditorHost::PushUndo(const ST_EDITOR_UNDO& record) {
  if (EditorUtils* utilities = EnabledUtilities()) utilities->PushUndo(record);
}

void CEngineEditorHost::Select(ScriptableRenderObject3D* object) {
  if (EditorUtils* utilities = EnabledUtilities()) utilities->Select(object);
}

void CEngineEditorHost::AddTown(CRenderObject3D* town) {
  if (EditorUtils* utilities = EnabledUtilities()) utilities->AddTown(town);
}

void CEngineEditorHost::RemoveTown(CRenderObject3D* town) {
  if (EditorUtils* utilities = EditorUtils::Instance()) utilities->RemoveTown(town);
}

void CEngineEditorHost::ForgetObject(CRenderObject3D* object) {
  if (EditorUtils* utilities = EditorUtils::Instance()) utilities->ForgetObject(object);
}

ScriptableRenderObject3D* CEngineEditorHost::CreateTree(const nScript::Table& entry) {
  try {
    // A constructor that throws a std::exception ends as null here, so the caller must check the
    // result.
    return new EditorTree(entry);
  } catch (const std::exception& error) {
    g_pfnConsoleOutput((std::string("EditorTree: ") + error.what() + "\n").c_str());
    return nullptr;
  }
}

bool CEngineEditorHost::TakesEscape() {
  const EditorUtils* utilities = EnabledUtilities();
  return utilities != nullptr && utilities->HasSomethingToCancel();
}

bool CEngineEditorHost::IsSelection(const DrawableBBox* box) {
  const EditorUtils* utilities = EnabledUtilities();
  // Without the null test, a null box would match an empty selection.
  return utilities != nullptr && box != nullptr && utilities->GetSelected() == box;
}

// Handed out even while the editor is off, unlike what EnabledUtilities gives.
CUpdateObject* CEngineEditorHost::Utilities() { return EditorUtils::Instance(); }

CUpdateObject* CEngineEditorHost::CreateDialog() {
  if (!IsWorldEditorEnabled()) return nullptr;
  // With the editor off the return above comes first, so a dialog still alive is left alone.
  DeleteDialog();
  return new EditorDialog();
}

// Deleting null does nothing, so no dialog need exist.
void CEngineEditorHost::DeleteDialog() { delete EditorDialog::Instance(); }

bool CEngineEditorHost::DialogMsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorDialog* dialog = EditorDialog::Instance();
  return dialog != nullptr && dialog->MsgProc(hwnd, message, wParam, lParam);
}
