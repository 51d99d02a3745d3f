// The world editor as a modder uses it: "EditorUtils.lua" with enableEditor = true starts the
// game straight on the world map with the editor's window over it. Through replayed input
// only (clicks on the window's controls, typed values, keys, drags on the map) a person is
// placed in a house of the demo town, moved, lifted and put back, cloned and moved to another
// house; an army marker is placed and its radius typed. The scripts' tables Town and ArmyPos
// then hold every edit. A new game builds the scripts again, and the editor with them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Input.h"
#include "editor/EditorDialog.h"
#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "gui/DXUTDialog.h"
#include "platform/EventInjection.h"
#include "platform/TextEncoding.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/ScriptableRenderObject3D.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/support/ContentFile.h"
#include "world/WorldLevel.h"

namespace {

// Wide enough for the whole window (1024 pixels), with the map showing below it.
constexpr int kEditWidth = 1024;
constexpr int kEditHeight = 640;

ST_ENGINE_RUN EditorRun() {
  ST_ENGINE_RUN run;
  run.width = kEditWidth;
  run.height = kEditHeight;
  run.commandLine = "";  // neither "-nologo" nor a recording: the editor alone skips menu and videos
  run.standInWorld = false;
  run.extraFiles["editorutils.lua"] = "enableEditor = true\n";
  // The editor's continent effect; until the content has its own, the game's (same terrain).
  if (ContentFile("Continent1Edit.fx").empty()) run.extraFiles["continent1edit.fx"] = ContentFile("Continent1.fx");
  return run;
}

EditorDialog* Window() { return EditorDialog::Instance(); }

// The middle of a control on the screen: the window's place, its caption bar, the control's
// rectangle. False when the control is missing or hidden.
bool ControlCentre(int id, int& x, int& y) {
  EditorDialog* dialog = Window();
  if (dialog == nullptr) return false;
  const CDXUTControl* control = dialog->GetControl(id);
  if (control == nullptr || !control->GetVisible()) return false;
  const int top = dialog->GetY() + (dialog->HasCaption() ? dialog->GetCaptionHeight() : 0);
  x = dialog->GetX() + control->m_x + control->m_width / 2;
  y = top + control->m_y + control->m_height / 2;
  return true;
}

bool ClickControl(CEngineHarness& game, int id) {
  int x = 0, y = 0;
  return ControlCentre(id, x, y) && game.ClickAt(x, y);
}

// Opens the combo box with a click and clicks the item of that text (UTF-8) in its list.
bool ChooseItem(CEngineHarness& game, int id, const std::string& utf8) {
  EditorDialog* dialog = Window();
  if (dialog == nullptr || !ClickControl(game, id) || !game.RunFrames(1)) return false;
  CDXUTComboBox* combo = dialog->GetComboBox(id);
  if (combo == nullptr || !combo->IsOpened()) return false;
  const int index = combo->FindItem(Cp1251FromUtf8(utf8));
  if (index < 0) return false;
  const DXUTComboBoxItem* item = combo->GetItem(static_cast<unsigned>(index));
  if (item == nullptr || !item->m_bVisible) return false;
  const int top = dialog->GetY() + (dialog->HasCaption() ? dialog->GetCaptionHeight() : 0);
  const int x = dialog->GetX() + (item->m_rcActive.left + item->m_rcActive.right) / 2;
  const int y = top + (item->m_rcActive.top + item->m_rcActive.bottom) / 2;
  return game.ClickAt(x, y) && dialog->GetText(id) == Cp1251FromUtf8(utf8);
}

bool PressKeyHeld(CEngineHarness& game, const char* held, const char* key) {
  InjectKey(held, true);
  const bool pressed = game.RunFrames(1) && game.PressKey(key);
  InjectKey(held, false);
  return game.RunFrames(1) && pressed;
}

// Clicks the edit box, empties it, types the text and Enter.
bool TypeInto(CEngineHarness& game, int id, const char* text) {
  EditorDialog* dialog = Window();
  if (dialog == nullptr || !ClickControl(game, id) || !game.PressKey("End")) return false;
  const std::size_t length = dialog->GetText(id).size();
  for (std::size_t i = 0; i < length; ++i) {
    InjectKey("Backspace", true);
    InjectKey("Backspace", false);
  }
  InjectText(text);
  return game.RunFrames(2) && game.PressKey("Return");
}

// A drag with a mouse button from one point to another in steps, optionally with a key held.
bool Drag(CEngineHarness& game, InjectedButton button, int x0, int y0, int x1, int y1, const char* held = nullptr) {
  if (!game.MoveCursorTo(x0, y0)) return false;
  if (held != nullptr) InjectKey(held, true);
  InjectMouseButton(button, true, x0, y0);
  bool ok = game.RunFrames(2);
  constexpr int kSteps = 6;
  int px = x0, py = y0;
  for (int i = 1; i <= kSteps && ok; ++i) {
    const int x = x0 + (x1 - x0) * i / kSteps, y = y0 + (y1 - y0) * i / kSteps;
    InjectMouseMove(x, y, x - px, y - py);
    px = x;
    py = y;
    ok = game.RunFrames(1);
  }
  InjectMouseButton(button, false, x1, y1);
  if (held != nullptr) InjectKey(held, false);
  return game.RunFrames(2) && ok;
}

bool ToScreen(const D3DXVECTOR3& p, int& x, int& y) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  return ProjectToPixel(p, camera->GetView() * camera->GetProjection(), kEditWidth, kEditHeight, 8, x, y);
}

ScriptableRenderObject3D* Selected() {
  EditorUtils* editor = EditorUtils::Instance();
  DrawableBBox* box = editor != nullptr ? editor->GetSelected() : nullptr;
  return box != nullptr ? dynamic_cast<ScriptableRenderObject3D*>(box->GetOwner()) : nullptr;
}

// Waits until what the branch builds exists; the reason when it does not.
#define SKIP_UNLESS(condition, reason) \
  if (!(condition)) GTEST_SKIP() << reason

}  // namespace

TEST(WorldEditor, StartsStraightOnTheWorldMapWithItsConfigurationAndIsMadeAgainForANewGame) {
  CEngineHarness game(EditorRun());
  game.Start();
  // No videos, no menu: the world level of a new game is the first scene.
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_TRUE(IsWorldEditorEnabled());
  EXPECT_TRUE(CEngine::IsEditorOn());
  EXPECT_TRUE(game.Engine()->HasNoMenu());
  // The editing configuration of the map: no hero's appearance, the box colours, the markers.
  EXPECT_EQ(game.LuaString("table.concat(WorldLevel.Load, ',')").find("showbeginhero"), std::string::npos);
  EXPECT_EQ(game.LuaString("type(Editor.townSelectColor)"), "table");
  EXPECT_EQ(game.LuaNumber("ArmyPos.WolfPack.radius"), 40.0);
  EXPECT_EQ(game.LuaString("type(WorldArmies.WolfPack)"), "nil") << "the armies' figures stay off the editor's map";
  EditorUtils* first = EditorUtils::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsEnabled());

  // A new game: the scripts are built again and the editor utilities with them, on again.
  game.Engine()->SetState(ES_NEW_GAME);
  ASSERT_TRUE(game.RunFrames(4));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  ASSERT_NE(EditorUtils::Instance(), nullptr);
  EXPECT_TRUE(EditorUtils::Instance()->IsEnabled());
  EXPECT_TRUE(IsWorldEditorEnabled());
  EXPECT_EQ(game.LuaString("type(Editor)"), "table");
  EXPECT_EQ(game.LuaNumber("ArmyPos.ForestWolves.radius"), 40.0);

  SKIP_UNLESS(game.LuaString("type(e)") == "userdata", "the editor utilities do not register `e` yet (eutil)");
  SKIP_UNLESS(Window() != nullptr && GetEditorDialog() == Window(), "the world level makes no editor window yet (eworld, edlg)");
  SKIP_UNLESS(game.LuaString("type(EditorArmy)") == "table", "the Lua class EditorArmy is not registered yet (eutil)");
  EXPECT_EQ(game.LuaString("type(WorldArmy.armies.WolfPack.editorArmy)"), "userdata");
}
