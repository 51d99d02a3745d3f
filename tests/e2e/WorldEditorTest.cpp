// The world editor as a modder uses it: "EditorUtils.lua" with enableEditor = true starts the
// game straight on the world map with the editor's window over it. Through replayed input
// only (clicks on the window's controls, typed values, keys, drags on the map) a person is
// placed in a house of the demo town, moved, lifted and put back, cloned and moved to another
// house; an army marker is placed and its radius typed. The scripts' tables Town and ArmyPos
// then hold every edit. A new game builds the scripts again, and the editor with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/Input.h"
#include "editor/EditorDialog.h"
#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/DXUTDialog.h"
#include "platform/EventInjection.h"
#include "platform/TextEncoding.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorMode.h"
#include "render/iHeightMap.h"
#include "render/ScriptableRenderObject3D.h"
#include "screens/MainMenuScene.h"
#include "tests/e2e/support/EditorDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/WorldLevel.h"

namespace {

using namespace nEditorDriver;

// A left press on the map: the editor takes two presses made less than 200 ms apart for a
// double click, which undoes the first click's work and picks. A
// fast run of frames would make that of two scripted single clicks, so each waits first.
bool ClickOnMap(CEngineHarness& game, int x, int y) {
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  return game.ClickAt(x, y);
}

// Clicks a place of the window where no control is: the keyboard leaves the edit box that
// had it (a focused edit box takes every key, the editor's too).
bool ClickWindowBackground(CEngineHarness& game) {
  EditorDialog* dialog = Window();
  if (dialog == nullptr || dialog->IsMinimized()) return false;
  for (int y = EditorDialog::HEIGHT - 8; y > 0; y -= 6)
    for (int x = EditorDialog::WIDTH - 8; x > 0; x -= 6)
      if (dialog->GetControlAtPoint(POINT{x, y}) == nullptr) {
        const int top = dialog->GetY() + (dialog->HasCaption() ? dialog->GetCaptionHeight() : 0);
        return ClickOnMap(game, dialog->GetX() + x, top + y);  // the background reaches the map
      }
  return false;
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
  if (button == InjectedButton::Left) std::this_thread::sleep_for(std::chrono::milliseconds(250));  // see ClickOnMap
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
  // The release is taken after the last motion, in an update of its own: wait for it.
  const CInput* input = CSingleton<CInput>::Instance();
  const auto released = [input, button] {
    return button == InjectedButton::Left ? !input->m_bLeftDown
                                          : button == InjectedButton::Middle ? !input->m_bMiddleDown : !input->m_bRightDown;
  };
  return game.RunUntil(released, 8) && game.RunFrames(2) && ok;
}

// How many pixels of the square around (x, y) clearly change when the house is moved far
// away: the model covers much of the square, the boxes' edges little; the house's shadow
// on the ground, which moves with it, darkens the grass only a little. -1 without a back
// buffer of the run's size.
int PixelsTheHouseCovers(CEngineHarness& game, ScriptableRenderObject3D* house, int x, int y, int half, int* total) {
  const std::vector<std::uint32_t> shown = game.BackBuffer();
  const D3DXVECTOR3 position = *house->GetPosition();
  house->SetPosition(position + D3DXVECTOR3(400.0f, 0, 0));
  house->UpdateTransform();
  if (!game.RunFrames(2)) return -1;
  const std::vector<std::uint32_t> hidden = game.BackBuffer();
  if (shown.size() != static_cast<std::size_t>(kEditorWidth) * kEditorHeight || hidden.size() != shown.size()) return -1;
  constexpr int kClearlyDifferent = 48;
  int differ = 0;
  *total = 0;
  for (int py = std::max(0, y - half); py < std::min(kEditorHeight, y + half); ++py) {
    for (int px = std::max(0, x - half); px < std::min(kEditorWidth, x + half); ++px) {
      const std::size_t i = static_cast<std::size_t>(py) * kEditorWidth + px;
      ++*total;
      if (ColourDistance(shown[i], hidden[i]) > kClearlyDifferent) ++differ;
    }
  }
  return differ;
}


}  // namespace

TEST(WorldEditor, StartsStraightOnTheWorldMapWithItsConfigurationAndIsMadeAgainForEachSession) {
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

  // The game menu's way back to the main menu opens the menu (the editor only skipped it at
  // the start); a new game from there is a new editing session, with the editor on again
  // (the old world level switched it off when it went).
  game.Engine()->SetState(ES_MAIN_MENU);
  ASSERT_TRUE(game.RunFrames(4));
  EXPECT_FALSE(game.WorldLevelIsCurrent());
  ASSERT_NE(game.Engine()->GetMainMenu(), nullptr);
  EXPECT_EQ(game.Engine()->GetCurrentScene(), static_cast<CScene*>(game.Engine()->GetMainMenu()));
  game.Engine()->SetState(ES_NEW_GAME);
  ASSERT_TRUE(game.RunFrames(4));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  EXPECT_TRUE(IsWorldEditorEnabled());

  ASSERT_TRUE(game.LuaString("type(e)") == "userdata") << "the editor utilities do not register `e`";
  ASSERT_TRUE(Window() != nullptr && GetEditorDialog() == Window()) << "the world level makes no editor window";
  ASSERT_TRUE(game.LuaString("type(EditorArmy)") == "table") << "the Lua class EditorArmy is not registered";
  EXPECT_EQ(game.LuaString("type(WorldArmy.armies.WolfPack.editorArmy)"), "userdata");
}

namespace {

// The number of entries of a Lua list.
int Count(CEngineHarness& game, const std::string& list) {
  return static_cast<int>(game.LuaNumber("#(" + list + " or {})"));
}

// Where the object stands in the world.
D3DXVECTOR3 WorldPlace(ScriptableRenderObject3D* object) {
  D3DXMATRIX world;
  object->GetWorldMatrix(world);
  return D3DXVECTOR3(world._41, world._42, world._43);
}

// The point of the continent under the pixel, as the editor places objects there.
bool GroundUnder(CEngineHarness& game, int x, int y, D3DXVECTOR3& point) {
  return game.MoveCursorTo(x, y) && CEngine::GetWorldLevel()->PickContinentPoint(point);
}

}  // namespace

TEST(WorldEditor, EditsMadeThroughTheWindowAndOnTheMapReachTheScriptsTables) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(Window() != nullptr) << "the world level makes no editor window";
  EditorDialog* dialog = Window();
  const std::string smithy = "Town.Riverford.Houses.Smithy";
  const std::string mill = "Town.Riverford.Houses.Mill";

  // The window's rows as drawn: the town row and the gizmo's radio buttons.
  for (int id : {319, 329, 330, 331, 433, 434, 435}) {
    int x = 0, y = 0;
    EXPECT_TRUE(ControlCentre(id, x, y)) << "control " << id << " is not shown";
  }
  const std::vector<std::string> towns = dialog->GetItems(319);
  ASSERT_TRUE(std::find(towns.begin(), towns.end(), "Riverford") != towns.end()) << "the window's town list is not filled";

  // The town, then its house: each becomes the selection.
  ASSERT_TRUE(ChooseItem(game, 319, "Riverford"));
  ASSERT_TRUE(Selected() != nullptr) << "choosing a town selects nothing";
  ASSERT_TRUE(ChooseItem(game, 320, "Smithy"));
  ScriptableRenderObject3D* house = Selected();
  ASSERT_NE(house, nullptr);

  // A person: the group, the template, then Add, which waits for a click on the map.
  ASSERT_TRUE(ChooseItem(game, 438, "NPC"));
  // The window's effect list comes from loose files, which the game does not index: give it
  // the figures' effect, which choosing a person then selects.
  if (dialog->GetItems(394).empty()) dialog->AddItem(394, "Creature.ef", nullptr);
  ASSERT_TRUE(ChooseItem(game, 387, "Miller"));
  EXPECT_EQ(dialog->GetText(394), "Creature.ef");
  // The gizmo in the world's frame.
  ASSERT_TRUE(ClickControl(game, 332));
  EXPECT_TRUE(dialog->IsChecked(332));
  ASSERT_TRUE(ClickControl(game, 448));
  EXPECT_EQ(dialog->GetText(448), "Click");
  EXPECT_EQ(EditorUtils::Instance()->GetAddMode(), EAM_NPC);
  ASSERT_NE(dialog->GetButton(448)->GetElement(0), nullptr);
  EXPECT_EQ(dialog->GetButton(448)->GetElement(0)->m_FontColor.m_States[0], EditorDialog::ARMED_BUTTON_COLOUR);

  // The window folds away (ToggleDialog) and the map shows the house from above.
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_TRUE(dialog->IsMinimized());
  LookAt(game, GroundPlace(house), 60.0f);
  const int npcs = Count(game, smithy + ".Npcs");
  D3DXVECTOR3 ground;
  ASSERT_TRUE(GroundUnder(game, kEditorWidth / 2 + 40, kEditorHeight / 2 + 60, ground));
  ASSERT_TRUE(ClickOnMap(game, kEditorWidth / 2 + 40, kEditorHeight / 2 + 60));
  ASSERT_EQ(Count(game, smithy + ".Npcs"), npcs + 1) << "the person is not in the house's list";
  const std::string entry = smithy + ".Npcs[" + std::to_string(npcs + 1) + "]";
  EXPECT_EQ(game.LuaString(entry + "[1]"), "Miller");
  ScriptableRenderObject3D* npc = Selected();
  ASSERT_NE(npc, nullptr);
  EXPECT_NE(npc, house);
  EXPECT_NEAR(WorldPlace(npc).x, ground.x, 0.5f);
  EXPECT_NEAR(WorldPlace(npc).z, ground.z, 0.5f);
  EXPECT_EQ(dialog->GetText(448), "Add") << "a placement leaves the add mode";

  // Shift-drag along X (the axis key, then the gizmo in the world frame): the person moves
  // along the world's x only, and the move is written into the entry.
  ASSERT_TRUE(game.PressKey("X"));
  EXPECT_TRUE(dialog->IsChecked(433));
  const D3DXVECTOR3 before = WorldPlace(npc);
  const std::size_t undoDepth = EditorUtils::Instance()->GetUndoList().size();
  ASSERT_TRUE(Drag(game, InjectedButton::Left, kEditorWidth / 2, kEditorHeight - 60, kEditorWidth / 2 + 18, kEditorHeight - 60,
                   "Left Shift"));
  const D3DXVECTOR3 moved = WorldPlace(npc);
  EXPECT_GT(moved.x, before.x + 2.0f);
  EXPECT_NEAR(moved.z, before.z, 0.5f);
  EXPECT_EQ(EditorUtils::Instance()->GetUndoList().size(), undoDepth + 1);
  const double luaX = game.LuaNumber(entry + "[2][1]");
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_NEAR(game.LuaNumber(entry + "[2][1]"), luaX, 1e-3);

  // A height and a heading typed into the window; Ctrl+Z takes the height back.
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_FALSE(dialog->IsMinimized());
  ASSERT_TRUE(TypeInto(game, 389, "7.5"));
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_NEAR(npc->m_vPosition.y, 7.5f, 1e-3f);
  EXPECT_NEAR(game.LuaNumber(entry + "[2][2]"), 7.5, 1e-3);
  ASSERT_TRUE(ClickWindowBackground(game));
  ASSERT_TRUE(PressKeyHeld(game, "Left Ctrl", "Z"));
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_NEAR(npc->m_vPosition.y, 0.0f, 1e-3f);
  EXPECT_NEAR(game.LuaNumber(entry + "[2][2]"), 0.0, 1e-3);
  ASSERT_TRUE(TypeInto(game, 392, "135"));
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_NEAR(game.LuaNumber(entry + "[3]"), 135.0, 1e-3);
  ASSERT_TRUE(ClickWindowBackground(game));

  // Ctrl+click clones the person into the same house; the clone is the selection.
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_TRUE(dialog->IsMinimized());
  LookAt(game, GroundPlace(house), 60.0f);
  int px = 0, py = 0;
  InjectKey("Left Ctrl", true);
  const bool clicked = ClickOnMap(game, kEditorWidth / 2, kEditorHeight - 40);
  InjectKey("Left Ctrl", false);
  ASSERT_TRUE(clicked && game.RunFrames(1));
  ASSERT_EQ(Count(game, smithy + ".Npcs"), npcs + 2);
  ScriptableRenderObject3D* clone = Selected();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, npc);
  EXPECT_EQ(game.LuaString(smithy + ".Npcs[" + std::to_string(npcs + 2) + "][1]"), "Miller");

  // A middle drag from the clone onto the mill moves it into the mill's list.
  const int millNpcs = Count(game, mill + ".Npcs");
  int mx = 0, my = 0;
  D3DXVECTOR3 millPlace(0, 0, 0);
  {
    const double x = game.LuaNumber("Town.Riverford.Pos[1] + " + mill + ".Pos[1]");
    const double z = game.LuaNumber("Town.Riverford.Pos[3] + " + mill + ".Pos[3]");
    millPlace = D3DXVECTOR3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    millPlace.y = GroundPlace(house).y + 4.0f;
  }
  LookAt(game, (GroundPlace(clone) + millPlace) * 0.5f, 60.0f);
  ASSERT_TRUE(ToScreen(GroundPlace(clone), px, py));
  ASSERT_TRUE(ToScreen(millPlace, mx, my)) << "the mill is off the screen";
  ASSERT_TRUE(Drag(game, InjectedButton::Middle, px, py, mx, my));
  EXPECT_EQ(Count(game, smithy + ".Npcs"), npcs + 1);
  EXPECT_EQ(Count(game, mill + ".Npcs"), millNpcs + 1);
  EXPECT_EQ(game.LuaString(mill + ".Npcs[" + std::to_string(millNpcs + 1) + "][1]"), "Miller");

  // Everything is in the scripts' tables: the placed person's heading and the moved clone.
  EXPECT_NEAR(game.LuaNumber(entry + "[3]"), 135.0, 1e-3);
  EXPECT_NEAR(game.LuaNumber(entry + "[2][1]"), luaX, 1e-3);
  EXPECT_EQ(Count(game, mill + ".Npcs"), millNpcs + 1);

  // A new game: the scripts and the editor are made again, and the editor still places.
  game.Engine()->SetState(ES_NEW_GAME);
  ASSERT_TRUE(game.RunFrames(4));
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Count(game, smithy + ".Npcs"), npcs) << "a new game reads the town from its script again";
  ASSERT_TRUE(ChooseItem(game, 319, "Riverford"));
  ASSERT_TRUE(ChooseItem(game, 320, "Smithy"));
  ASSERT_TRUE(ChooseItem(game, 438, "NPC"));
  // This time the effect list stays as the game fills it (empty: it lists loose files).
  ASSERT_TRUE(ChooseItem(game, 387, "Brenna"));
  ASSERT_TRUE(ClickControl(game, 448));
  ASSERT_TRUE(game.PressKey("F2"));
  LookAt(game, GroundPlace(Selected()), 60.0f);
  ASSERT_TRUE(ClickOnMap(game, kEditorWidth / 2 + 40, kEditorHeight / 2 + 60));
  ASSERT_EQ(Count(game, smithy + ".Npcs"), npcs + 1);
  EXPECT_EQ(game.LuaString(smithy + ".Npcs[" + std::to_string(npcs + 1) + "][1]"), "Brenna");
  EXPECT_EQ(game.LuaString(smithy + ".Npcs[" + std::to_string(npcs + 1) + "][4]"), "Creature")
      << "without a chosen effect a person takes the figures' effect";

  // An army marker placed on the map, its radius typed: the town list's prompt shows the
  // army row.
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_TRUE(ChooseItem(game, 319, Utf8FromCp1251(EditorDialog::Prompt(EditorDialog::EP_TOWN))));
  ASSERT_TRUE(ChooseItem(game, 462, "WolfPack"));
  ASSERT_TRUE(ClickControl(game, 463));
  EXPECT_EQ(Window()->GetText(463), "Click");
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_TRUE(GroundUnder(game, kEditorWidth / 2 - 80, kEditorHeight / 2 + 40, ground));
  ASSERT_TRUE(ClickOnMap(game, kEditorWidth / 2 - 80, kEditorHeight / 2 + 40));
  EXPECT_NEAR(game.LuaNumber("ArmyPos.WolfPack.x"), ground.x, 0.5);
  EXPECT_NEAR(game.LuaNumber("ArmyPos.WolfPack.z"), ground.z, 0.5);
  ASSERT_TRUE(game.LuaString("type(WorldArmy.armies.WolfPack.editorArmy)") == "userdata") << "no army marker: the Lua class EditorArmy is not registered";
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_TRUE(TypeInto(game, 470, "55"));
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(game.LuaNumber("ArmyPos.WolfPack.radius"), 55.0);
}

namespace {

// Starts an editing session, chooses Riverford's mill in the window, folds the window away
// and waits until the loading picture has faded from the map: the mill, or null when a step
// fails.
ScriptableRenderObject3D* StartWithTheMillSelected(CEngineHarness& game) {
  game.Start();
  if (!game.RunFrames(2) || Window() == nullptr || !ChooseItem(game, 319, "Riverford") ||
      !ChooseItem(game, 320, "Mill"))
    return nullptr;
  ScriptableRenderObject3D* house = Selected();
  return house != nullptr && game.PressKey("F2") && game.RunUndrawnUntilFadeEnds() ? house : nullptr;
}

}  // namespace

// The towns' contents are drawn on the editor's map: with the camera over a house, the
// pixels around it change when the house is moved away.
TEST(WorldEditor, DrawsTheHousesOfTheTownsOnTheMap) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr) << "the mill could not be chosen in the window";
  const D3DXVECTOR3 place = GroundPlace(house);
  LookAt(game, place, 30.0f);  // near enough that the mill fills much of the square read below
  int x = 0, y = 0;
  ASSERT_TRUE(ToScreen(place + D3DXVECTOR3(0, 4.0f, 0), x, y)) << "the house is off the screen";

  int total = 0;
  const int differ = PixelsTheHouseCovers(game, house, x, y, 40, &total);
  ASSERT_GE(differ, 0) << "no back buffer to read";
  EXPECT_GT(differ, total / 4) << differ << " of " << total << " pixels differ: the house is not drawn";
}

// The jump key brings the camera to the selection: after it, and after the frames that
// follow, the house stands in the middle of the screen and is drawn there.
TEST(WorldEditor, TheJumpKeyBringsTheSelectedHouseIntoTheMiddleOfTheScreen) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr) << "the mill could not be chosen in the window";
  ASSERT_TRUE(game.PressKey("F"));
  ASSERT_TRUE(game.RunFrames(10));
  const D3DXVECTOR3 place = GroundPlace(house);
  const CCamera* camera = CSingleton<CCamera>::Instance();
  int x = 0, y = 0;
  ASSERT_TRUE(ToScreen(place + D3DXVECTOR3(0, 4.0f, 0), x, y))
      << "the house is off the screen: eye (" << camera->m_vPosition.x << ", " << camera->m_vPosition.y << ", "
      << camera->m_vPosition.z << "), house (" << place.x << ", " << place.y << ", " << place.z << ")";
  EXPECT_NEAR(x, kEditorWidth / 2, kEditorWidth / 4);
  EXPECT_NEAR(y, kEditorHeight / 2, kEditorHeight / 4);
  // The house's box holds the house's contents, not the ground between them and the
  // world's origin: the camera stands near.
  const D3DXVECTOR3 toHouse = place - camera->m_vPosition;
  EXPECT_LT(D3DXVec3Length(&toHouse), 200.0f) << "the camera stands too far to see the house";

  int total = 0;
  const int differ = PixelsTheHouseCovers(game, house, x, y, 30, &total);
  ASSERT_GE(differ, 0) << "no back buffer to read";
  EXPECT_GT(differ, total / 4) << differ << " of " << total << " pixels differ: the house is not drawn";

  // The look-down key turns the camera straight down where it stands.
  const float yaw = camera->m_vRotation.y;
  ASSERT_TRUE(game.PressKey("F3"));
  EXPECT_NEAR(camera->m_vRotation.x, -89.9f, 1e-3f);
  EXPECT_EQ(camera->m_vRotation.y, yaw);
}


// What a window system delivers between two frames of a busy game: the motion to a place and
// a quick click there (the button up 12 ms after it went down) all arrive before the next
// frame, with nothing run between them.
namespace {

void QuickClickInOneFrame(CEngineHarness& game, int x, int y) {
  const D3DXVECTOR2 from = game.Engine()->m_pCursor->m_vPosition;
  InjectMouseMove(x, y, x - static_cast<int>(from.x), y - static_cast<int>(from.y));
  InjectMouseButton(InjectedButton::Left, true, x, y);
  InjectMouseButton(InjectedButton::Left, false, x, y);
}

// The middle of the item of that text in the open drop-down list of the combo box.
bool ItemCentre(int id, const std::string& utf8, int& x, int& y) {
  EditorDialog* dialog = Window();
  const CDXUTComboBox* combo = dialog != nullptr ? dialog->GetComboBox(id) : nullptr;
  if (combo == nullptr || !combo->IsOpened()) return false;
  const int row = combo->FindItem(Cp1251FromUtf8(utf8)) - combo->GetTopIndex();
  if (row < 0 || row >= combo->GetPageSize()) return false;
  const int rowHeight = static_cast<int>(combo->GetDropHeight()) / combo->GetPageSize();
  const int top = dialog->GetY() + (dialog->HasCaption() ? dialog->GetCaptionHeight() : 0);
  x = dialog->GetX() + combo->m_x + (combo->m_width - combo->GetScrollBarWidth()) / 2;
  y = top + combo->m_y + combo->m_height + row * rowHeight + rowHeight / 2;
  return true;
}

}  // namespace

// A quick click that arrives together with the motion to it lands where it was made: it
// opens the drop-down list of a combo box the cursor was not over, and then chooses an item.
TEST(WorldEditor, AQuickClickArrivingWithTheMotionToItOpensTheListAndChoosesTheItem) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && Window() != nullptr);
  ASSERT_TRUE(game.MoveCursorTo(kEditorWidth / 2, kEditorHeight - 80));  // over the map, away from the window
  int x = 0, y = 0;
  ASSERT_TRUE(ControlCentre(319, x, y));
  QuickClickInOneFrame(game, x, y);
  ASSERT_TRUE(game.RunUntil([] { return Window()->GetComboBox(319)->IsOpened(); }, 4)) << "the list did not open";
  ASSERT_TRUE(ItemCentre(319, "Riverford", x, y));
  QuickClickInOneFrame(game, x, y);
  EXPECT_TRUE(game.RunUntil([] { return Window()->GetText(319) == "Riverford"; }, 4)) << "the item was not chosen";
  EXPECT_NE(Selected(), nullptr);
}

// A drag whose last motion and release come in one batch still moves the selection by all
// of its motion.
TEST(WorldEditor, ADragWhoseReleaseComesWithItsLastMotionMovesTheHouse) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr);
  LookAt(game, GroundPlace(house), 60.0f);
  const int x = kEditorWidth / 2, y = kEditorHeight - 60;
  ASSERT_TRUE(game.MoveCursorTo(x, y));
  const D3DXVECTOR3 before = *house->GetPosition();
  InjectMouseButton(InjectedButton::Left, true, x, y);
  ASSERT_TRUE(game.RunFrames(1));
  InjectMouseMove(x + 40, y, 40, 0);
  InjectMouseButton(InjectedButton::Left, false, x + 40, y);
  ASSERT_TRUE(game.RunFrames(3));
  const D3DXVECTOR3 after = *house->GetPosition();
  const D3DXVECTOR3 moved = after - before;
  EXPECT_GT(D3DXVec3Length(&moved), 10.0f) << "the house did not move";
}

// With the editor on, the wheel and the keys toward and away move the camera along its view,
// also after the jump to a selection, which leaves the camera standing where it was put.
TEST(WorldEditor, TheWheelAndPageKeysMoveTheCameraAfterTheJumpToASelection) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr);
  ASSERT_TRUE(game.PressKey("F"));
  ASSERT_TRUE(game.Step());
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 place = GroundPlace(house);
  const auto toHouse = [&] {
    const D3DXVECTOR3 d = place - camera->m_vPosition;
    return D3DXVec3Length(&d);
  };
  const float start = toHouse();
  ASSERT_TRUE(game.MoveCursorTo(kEditorWidth / 2, kEditorHeight - 80));

  ASSERT_TRUE(InjectMouseWheel(1));
  EXPECT_TRUE(game.RunUntil([&] { return toHouse() < start - 1.0f; }, 6)) << "the wheel did not bring it nearer";
  const float wheeled = toHouse();
  ASSERT_TRUE(InjectMouseWheel(-1));
  EXPECT_TRUE(game.RunUntil([&] { return toHouse() > wheeled + 1.0f; }, 6)) << "the wheel did not take it away";

  const float away = toHouse();
  ASSERT_TRUE(InjectKey("PageDown", true));
  const bool nearer = game.RunUntil([&] { return toHouse() < away - 1.0f; }, 60);
  ASSERT_TRUE(InjectKey("PageDown", false));
  EXPECT_TRUE(nearer) << "PgDn did not bring it nearer";
  ASSERT_TRUE(game.RunFrames(30));  // the motion brakes to a stop
  const float near = toHouse();
  ASSERT_TRUE(InjectKey("PageUp", true));
  const bool farther = game.RunUntil([&] { return toHouse() > near + 1.0f; }, 60);
  ASSERT_TRUE(InjectKey("PageUp", false));
  EXPECT_TRUE(farther) << "PgUp did not take it away";
}

// A double click on the map that arrives with the motion to it, after the cursor rested on a
// control of the window: both presses reach the editor there (the second one counted by the
// window system as the second click), and the pick on empty ground clears the selection.
TEST(WorldEditor, ADoubleClickArrivingWithTheMotionFromTheWindowPicksOnTheMap) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr);
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_FALSE(Window()->IsMinimized());
  // Far from the towns: no box under the cursor.
  LookAt(game, GroundPlace(house) + D3DXVECTOR3(0.0f, 0.0f, -600.0f), 60.0f);
  int x = 0, y = 0;
  ASSERT_TRUE(ControlCentre(329, x, y));  // the gizmo's Move button
  ASSERT_TRUE(game.MoveCursorTo(x, y));
  ASSERT_EQ(Selected(), house);

  const int mapX = kEditorWidth / 2, mapY = kEditorHeight - 90;  // below the window, above the bottom bar
  InjectMouseMove(mapX, mapY, mapX - x, mapY - y);
  InjectMouseButton(InjectedButton::Left, true, mapX, mapY, 1);
  InjectMouseButton(InjectedButton::Left, false, mapX, mapY, 1);
  InjectMouseButton(InjectedButton::Left, true, mapX, mapY, 2);
  InjectMouseButton(InjectedButton::Left, false, mapX, mapY, 2);
  EXPECT_TRUE(game.RunUntil([] { return Selected() == nullptr; }, 4)) << "the double click did not reach the editor";
  EXPECT_EQ(Window()->GetText(319), EditorDialog::Prompt(EditorDialog::EP_TOWN));
}

namespace {

// Runs the loop through the next update: the input polls once, and the editor handles what
// the poll took.
bool RunOneUpdate(CEngineHarness& game) {
  CEngine* engine = game.Engine();
  return game.RunUntil([engine] { return engine->GetState() == ES_UPDATE; }, 4) && game.RunFrames(1);
}

// The left presses among the mouse-button events of the last poll.
int LeftPressesPolled() {
  const CInput* input = CSingleton<CInput>::m_instance;
  int presses = 0;
  for (std::size_t i = 0; input != nullptr && i < input->m_Buttons.GetCount(); ++i)
    if (input->m_Buttons[i] == NInput::BC_LEFT_DOWN) ++presses;
  return presses;
}

}  // namespace

// A machine with slow frames: two clicks on the map, the second with the motion before it,
// are handled in updates 300 ms apart. They make a double click (the pick on empty ground
// drops the selection) when the presses themselves came less than 200 ms apart, and two
// single clicks (the selection stays) when they did not.
TEST(WorldEditor, ClicksAreTimedWhenTheyWereMadeNotWhenASlowFrameHandlesThem) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr);
  // Far from the towns: no box under the cursor.
  LookAt(game, GroundPlace(house) + D3DXVECTOR3(0.0f, 0.0f, -600.0f), 60.0f);
  const int mapX = kEditorWidth / 2, mapY = kEditorHeight - 90;  // below the window, above the bottom bar
  ASSERT_TRUE(game.MoveCursorTo(mapX, mapY));
  ASSERT_EQ(Selected(), house);

  struct Case {
    int pressesApartMs;
    bool doubleClick;
  };
  // The single clicks first: the double click's pick leaves nothing selected.
  for (const Case& c : {Case{400, false}, Case{120, true}}) {
    SCOPED_TRACE(c.pressesApartMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // apart from any earlier press
    InjectMouseButton(InjectedButton::Left, true, mapX, mapY, 1);
    InjectMouseButton(InjectedButton::Left, false, mapX, mapY, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.pressesApartMs));
    InjectMouseMove(mapX + 1, mapY, 1, 0);
    InjectMouseButton(InjectedButton::Left, true, mapX + 1, mapY, 1);
    InjectMouseButton(InjectedButton::Left, false, mapX + 1, mapY, 1);
    // The first press alone in one update (the motion waits for the next poll), the second
    // one in an update a slow frame later.
    ASSERT_TRUE(RunOneUpdate(game));
    ASSERT_EQ(LeftPressesPolled(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(RunOneUpdate(game));
    ASSERT_EQ(LeftPressesPolled(), 1);
    EXPECT_EQ(Selected() == nullptr, c.doubleClick);
    ASSERT_TRUE(game.MoveCursorTo(mapX, mapY));
  }
}

namespace {

// How many pixels of the rows [top, bottom) clearly differ between two pictures of the run,
// left of the compass in the top right corner, whose needle moves.
int DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int top, int bottom) {
  constexpr int kCompassLeft = kEditorWidth - 128;
  int differ = 0;
  for (int y = std::max(0, top); y < std::min(kEditorHeight, bottom); ++y)
    for (int x = 0; x < kCompassLeft; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kEditorWidth + x;
      if (ColourDistance(a[i], b[i]) > 48) ++differ;
    }
  return differ;
}

// The picture as it stands with the boxes and without them (the key that hides them held in
// the input's state); false when a step failed or a picture is not of the run's size.
bool PicturesWithAndWithoutBoxes(CEngineHarness& game, std::vector<std::uint32_t>& boxes,
                                 std::vector<std::uint32_t>& none) {
  CInput* input = CSingleton<CInput>::Instance();
  if (!game.Step()) return false;
  boxes = game.BackBuffer();
  input->m_KeyState[DIK_J] |= 0x80;
  const bool stepped = game.Step();
  input->m_KeyState[DIK_J] &= static_cast<std::uint8_t>(~0x80);
  none = game.BackBuffer();
  return stepped && boxes.size() == static_cast<std::size_t>(kEditorWidth) * kEditorHeight && none.size() == boxes.size();
}

}  // namespace

// The boxes' lines are drawn on the map around the open window, not over it: the window's
// see-through back shows the map alone, but for the selection (which the next test sees
// there), so nothing is selected here.
TEST(WorldEditor, TheBoxesAreNotDrawnOverTheOpenWindow) {
  CEngineHarness game(EditorRun());
  ScriptableRenderObject3D* house = StartWithTheMillSelected(game);
  ASSERT_NE(house, nullptr);
  // A double click on empty ground (the shore left of the town) selects nothing.
  const int emptyX = 40, emptyY = kEditorHeight - 90;  // above the bottom bar
  ASSERT_TRUE(game.MoveCursorTo(emptyX, emptyY));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  for (int click = 1; click <= 2; ++click) {
    InjectMouseButton(InjectedButton::Left, true, emptyX, emptyY, click);
    InjectMouseButton(InjectedButton::Left, false, emptyX, emptyY, click);
  }
  ASSERT_TRUE(game.RunUntil([] { return Selected() == nullptr; }, 4));
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_FALSE(Window()->IsMinimized());
  LookAt(game, GroundPlace(house) + D3DXVECTOR3(0.0f, 0.0f, 30.0f), 90.0f);
  ASSERT_TRUE(game.MoveCursorTo(kEditorWidth - 4, kEditorHeight - 4));
  RECT window{};
  ASSERT_TRUE(Window()->GetOpenRect(window));

  // The same view with the boxes hidden.
  std::vector<std::uint32_t> boxes, none;
  ASSERT_TRUE(PicturesWithAndWithoutBoxes(game, boxes, none));

  const int below = DifferingPixels(boxes, none, window.bottom, kEditorHeight);
  const int over = DifferingPixels(boxes, none, window.top, window.bottom);
  EXPECT_GT(below, 100) << "no box is drawn on the map below the window";
  EXPECT_LT(over, 20) << over << " pixels of the window show the boxes";
}

namespace {

// Where a house of Riverford stands, on the ground, from the scripts' table.
D3DXVECTOR3 HousePlace(CEngineHarness& game, const std::string& house) {
  const std::string town = "Town.Riverford.Pos", at = "Town.Riverford.Houses." + house + ".Pos";
  const float x = static_cast<float>(game.LuaNumber(town + "[1] + " + at + "[1]"));
  const float z = static_cast<float>(game.LuaNumber(town + "[3] + " + at + "[3]"));
  const float ground = iHeightMap::GetTerrainHeight(x, z);
  return D3DXVECTOR3(x, ground == iHeightMap::OUTSIDE ? 0.0f : ground, z);
}

}  // namespace

// A newcomer's first minute: the editor opens with the town in view, and a double click on
// a house there, with the window open over the map, selects it; its box is drawn where the
// house stands, though the window's see-through back lies over that place.
TEST(WorldEditor, OpensOnTheTownAndADoubleClickOnAHouseShowsItSelected) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && game.RunUndrawnUntilFadeEnds());
  ASSERT_TRUE(Window() != nullptr && !Window()->IsMinimized());
  const D3DXVECTOR3 mill = HousePlace(game, "Mill");
  int x = 0, y = 0;
  ASSERT_TRUE(ToScreen(mill + D3DXVECTOR3(0.0f, 3.0f, 0.0f), x, y)) << "the town is not in view at the start";
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 toMill = mill - camera->m_vPosition;
  EXPECT_LT(D3DXVec3Length(&toMill), 300.0f) << "the town is too far to be seen";
  RECT window{};
  ASSERT_TRUE(Window()->GetOpenRect(window));
  ASSERT_LT(y, window.bottom) << "the house should lie under the window's see-through back";
  ASSERT_EQ(Selected(), nullptr);

  ASSERT_TRUE(game.MoveCursorTo(x, y));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // apart from any earlier press
  InjectMouseButton(InjectedButton::Left, true, x, y, 1);
  InjectMouseButton(InjectedButton::Left, false, x, y, 1);
  InjectMouseButton(InjectedButton::Left, true, x, y, 2);
  InjectMouseButton(InjectedButton::Left, false, x, y, 2);
  ASSERT_TRUE(game.RunUntil([] { return Selected() != nullptr; }, 6)) << "the double click selected nothing";
  EXPECT_EQ(Window()->GetText(320), "Mill") << "what was picked is not of the mill";

  // The picture with the boxes and without them (the key that hides them held): the
  // selection's lines around the house.
  ASSERT_TRUE(game.MoveCursorTo(kEditorWidth - 4, kEditorHeight - 4));
  std::vector<std::uint32_t> boxes, none;
  ASSERT_TRUE(PicturesWithAndWithoutBoxes(game, boxes, none));
  int lines = 0;
  constexpr int kHalf = 60;
  for (int py = std::max(0, y - kHalf); py < std::min(kEditorHeight, y + kHalf); ++py)
    for (int px = std::max(0, x - kHalf); px < std::min(kEditorWidth, x + kHalf); ++px) {
      const std::size_t i = static_cast<std::size_t>(py) * kEditorWidth + px;
      if (ColourDistance(boxes[i], none[i]) > 48) ++lines;
    }
  EXPECT_GT(lines, 40) << "the selection is not drawn around the house";
}

// Sixty notches of the wheel outward: the camera stops where the world still shows, over
// the continent and not far above it, with the town it looked at still in view.
TEST(WorldEditor, TheWheelTakesTheCameraOutOnlyAsFarAsTheWorldShows) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && game.RunUndrawnUntilFadeEnds());
  ASSERT_TRUE(game.MoveCursorTo(kEditorWidth / 2, kEditorHeight - 90));
  const CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 start = camera->m_vPosition;
  for (int notch = 0; notch < 60; ++notch) {
    ASSERT_TRUE(InjectMouseWheel(-1));
    ASSERT_TRUE(game.RunFrames(1));
  }
  ASSERT_TRUE(game.Step());
  const D3DXVECTOR3 eye = camera->m_vPosition;
  EXPECT_GT(eye.y, start.y + 20.0f) << "the wheel did not take the camera out";
  const float ground = iHeightMap::GetTerrainHeight(eye.x, eye.z);
  ASSERT_NE(ground, iHeightMap::OUTSIDE) << "the camera left the continent";
  EXPECT_LE(eye.y - ground, 301.0f);
  int x = 0, y = 0;
  EXPECT_TRUE(ToScreen(HousePlace(game, "Mill"), x, y)) << "the town left the view";
  // And back in: the wheel inward still works from the limit.
  ASSERT_TRUE(InjectMouseWheel(3));
  EXPECT_TRUE(game.RunUntil([&] { return camera->m_vPosition.y < eye.y - 1.0f; }, 6));
}
