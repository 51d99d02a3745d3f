/*
 * Turns editor controls, list items and world points into pixels of the game window and sends
 * clicks there through the harness. Control positions are summed from the dialog's origin, its
 * caption height and the control's own offset, so they are looked up afresh for each click. The
 * editor, its dialog and the camera are reached through their singletons, so the game must be
 * running first.
 */
#include "tests/e2e/support/EditorDriver.h"

#include <algorithm>
#include <cstdlib>

#include "editor/EditorDialog.h"
#include "editor/EditorUtils.h"
#include "gui/DXUTDialog.h"
#include "platform/TextEncoding.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/ScriptableRenderObject3D.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace nEditorDriver {

ST_ENGINE_RUN EditorRun() {
  ST_ENGINE_RUN run;
  run.width = kEditorWidth;
  run.height = kEditorHeight;
  run.commandLine = "";
  run.standInWorld = false;
  run.extraFiles["editorutils.lua"] = "enableEditor = true\n";
  return run;
}

EditorDialog* Window() { return EditorDialog::Instance(); }

// Needs an existing window: ControlCentre and ChooseItem call it only after their null checks.
int ClientTop() {
  EditorDialog* dialog = Window();
  return dialog->GetY() + (dialog->HasCaption() ? dialog->GetCaptionHeight() : 0);
}

bool ControlCentre(int id, int& x, int& y) {
  EditorDialog* dialog = Window();
  // A missing window also yields a null control, so the one test below covers both cases.
  const CDXUTControl* control = dialog != nullptr ? dialog->GetControl(id) : nullptr;
  if (control == nullptr || !control->GetVisible()) return false;
  x = dialog->GetX() + control->m_x + control->m_width / 2;
  y = ClientTop() + control->m_y + control->m_height / 2;
  return true;
}

bool ClickControl(CEngineHarness& game, int id) {
  int x = 0, y = 0;
  return ControlCentre(id, x, y) && game.ClickAt(x, y);
}

bool ChooseItem(CEngineHarness& game, int id, const std::string& utf8) {
  EditorDialog* dialog = Window();
  if (dialog == nullptr || !ClickControl(game, id) || !game.RunFrames(1)) return false;
  const CDXUTComboBox* combo = dialog->GetComboBox(id);
  if (combo == nullptr || !combo->IsOpened()) return false;
  // The combo box is searched and read back in code page 1251, so the UTF-8 text is converted
  // first.
  const std::string text = Cp1251FromUtf8(utf8);
  // The row counts from the top visible item: index 7 with top index 5 is row 2. Nothing is
  // scrolled, so an item outside the visible page fails. Passing the check also means the page
  // size is above zero for the division below.
  const int row = combo->FindItem(text) - combo->GetTopIndex();
  if (row < 0 || row >= combo->GetPageSize()) return false;
  const int rowHeight = static_cast<int>(combo->GetDropHeight()) / combo->GetPageSize();
  const int x = dialog->GetX() + combo->m_x + (combo->m_width - combo->GetScrollBarWidth()) / 2;
  // With rows 20 pixels high, row 2 is clicked 2 * 20 + 10 = 50 pixels below the box's lower edge.
  const int y = ClientTop() + combo->m_y + combo->m_height + row * rowHeight + rowHeight / 2;
  return game.ClickAt(x, y) && dialog->GetText(id) == text;
}

ScriptableRenderObject3D* Selected() {
  EditorUtils* editor = EditorUtils::Instance();
  DrawableBBox* box = editor != nullptr ? editor->GetSelected() : nullptr;
  // A selected box whose owner is of another type gives null, just as no selection does.
  return box != nullptr ? dynamic_cast<ScriptableRenderObject3D*>(box->GetOwner()) : nullptr;
}

D3DXVECTOR3 GroundPlace(ScriptableRenderObject3D* object) {
  D3DXMATRIX world;
  object->GetWorldMatrixOnGround(world);
  return D3DXVECTOR3(world._41, world._42, world._43);
}

void LookAt(CEngineHarness& game, const D3DXVECTOR3& target, float distance) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetOrbit(target, D3DXVECTOR3(-60.0f, 0.0f, 0.0f), distance);
  camera->UpdateNow();
  game.RunFrames(2);
}

bool ToScreen(const D3DXVECTOR3& p, int& x, int& y) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  return ProjectToPixel(p, camera->GetView() * camera->GetProjection(), kEditorWidth, kEditorHeight, 8, x, y);
}

int ColourDistance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
  return most;
}

}  // namespace nEditorDriver
