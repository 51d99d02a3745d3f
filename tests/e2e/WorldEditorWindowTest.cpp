// The world editor with its window open over the map, through replayed input only: a
// double click through the window's see-through back picks what lies beneath, the rows of
// the window then show the picked object's values and its own panel, a key typed into an
// edit box leaves a click on the map in the same frame to the map, J hides the boxes
// without opening the notes, Escape leaves an add mode without opening the game menu, the
// towns' people and the gate are drawn on the map, and the boxes of a house's objects stand
// where the objects are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/EditorDialog.h"
#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/DXUTDialog.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/EditorFields.h"
#include "render/ScriptableRenderObject3D.h"
#include "tests/e2e/support/EditorDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/Npc.h"

// Named: the suites of a folder are compiled together, and the editor's other suite has
// helpers of the same names.
namespace editor_window {

using namespace nEditorDriver;

// The editable object whose parent has that name and whose entry's [1] is `first`.
ScriptableRenderObject3D* ObjectIn(const std::string& parent, const std::string& first) {
  for (DrawableBBox* box : EditorUtils::Instance()->GetBoxes()) {
    auto* owner = dynamic_cast<ScriptableRenderObject3D*>(box->GetOwner());
    if (owner != nullptr && owner->GetParent() != nullptr && owner->GetParent()->GetName() == parent &&
        CEditorFields::Text(owner->m_EditorTable, 1) == first)
      return owner;
  }
  return nullptr;
}

// A point of the open window's back near (x, y) where no control is: the map shows there.
bool BackNear(int& x, int& y) {
  for (int r = 0; r <= 24; r += 2)
    for (int dy = -r; dy <= r; dy += 2)
      for (int dx = -r; dx <= r; dx += 2) {
        const POINT client{x + dx - Window()->GetX(), y + dy - ClientTop()};
        if (client.y < 0 || client.y >= EditorDialog::HEIGHT) continue;
        if (Window()->GetControlAtPoint(client) == nullptr) {
          x += dx;
          y += dy;
          return true;
        }
      }
  return false;
}

// Two presses at one place in one batch, the second counted as the second click.
void DoubleClickInOneBatch(CEngineHarness& game, int x, int y) {
  const D3DXVECTOR2 from = game.Engine()->m_pCursor->m_vPosition;
  InjectMouseMove(x, y, x - static_cast<int>(from.x), y - static_cast<int>(from.y));
  InjectMouseButton(InjectedButton::Left, true, x, y, 1);
  InjectMouseButton(InjectedButton::Left, false, x, y, 1);
  InjectMouseButton(InjectedButton::Left, true, x, y, 2);
  InjectMouseButton(InjectedButton::Left, false, x, y, 2);
}

// The share of the pixels of the square around the object's middle that clearly change when
// the object is moved far away (-1 when it is off the screen or nothing could be read).
double ShareTheObjectCovers(CEngineHarness& game, ScriptableRenderObject3D* object, float middleHeight, int half) {
  int x = 0, y = 0;
  if (!ToScreen(GroundPlace(object) + D3DXVECTOR3(0, middleHeight, 0), x, y) || !game.Step()) return -1.0;
  const std::vector<std::uint32_t> shown = game.BackBuffer();
  const D3DXVECTOR3 position = *object->GetPosition();
  object->SetPosition(position + D3DXVECTOR3(400.0f, 0, 0));
  object->UpdateTransform();
  const bool stepped = game.Step();
  const std::vector<std::uint32_t> hidden = game.BackBuffer();
  object->SetPosition(position);
  object->UpdateTransform();
  if (!stepped || shown.size() != static_cast<std::size_t>(kEditorWidth) * kEditorHeight || hidden.size() != shown.size())
    return -1.0;
  int differ = 0, total = 0;
  for (int py = std::max(0, y - half); py < std::min(kEditorHeight, y + half); ++py)
    for (int px = std::max(0, x - half); px < std::min(kEditorWidth, x + half); ++px, ++total) {
      const std::size_t i = static_cast<std::size_t>(py) * kEditorWidth + px;
      if (ColourDistance(shown[i], hidden[i]) > 48) ++differ;
    }
  return total > 0 ? static_cast<double>(differ) / total : -1.0;
}

// The banner on the town's square lies under the open window. A double click through the
// window's back picks it; the town and house rows then show its town and its house (the
// smithy chosen before had filled the house row), its own panel stays shown with its model
// in the model list, and "Update" reloads that model.
TEST(WorldEditorWindow, ADoubleClickThroughTheWindowsBackPicksAndTheWindowShowsThePick) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && Window() != nullptr);
  ASSERT_FALSE(Window()->IsMinimized());
  ASSERT_TRUE(ChooseItem(game, 319, "Riverford"));
  ASSERT_TRUE(ChooseItem(game, 320, "Smithy"));
  ASSERT_NE(Selected(), nullptr);
  ASSERT_EQ(Selected()->GetName(), "Smithy");
  ASSERT_EQ(Window()->GetText(324), "-14.00");

  ScriptableRenderObject3D* banner = ObjectIn("Guardhouse", "Banner");
  ASSERT_NE(banner, nullptr);
  LookAt(game, GroundPlace(banner) + D3DXVECTOR3(0, 3.0f, 0), 35.0f);
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  // The middle of the banner's box, where the pick finds it.
  const D3DXVECTOR3* corners = banner->GetEditorBox()->GetWorldCorners();
  D3DXVECTOR3 middle(0, 0, 0);
  for (int i = 0; i < 8; ++i) middle += corners[i] * 0.125f;
  int x = 0, y = 0;
  ASSERT_TRUE(ToScreen(middle, x, y));
  ASSERT_TRUE(BackNear(x, y)) << "no free spot of the window's back near the banner";
  ASSERT_LT(y, ClientTop() + EditorDialog::HEIGHT) << "the spot is not under the window";

  DoubleClickInOneBatch(game, x, y);
  EXPECT_TRUE(game.RunUntil([banner] { return Selected() == banner; }, 6))
      << "the double click through the window's back picked "
      << (Selected() != nullptr ? Selected()->GetName() : std::string("nothing"));
  ASSERT_TRUE(game.RunFrames(2));

  // The rows shown are the picked object's: its town, its house, its own placement.
  const struct {
    int id;
    const char* text;
  } rows[] = {{321, "-500.00"}, {323, "170.00"}, {324, "0.00"}, {326, "-18.00"}, {345, "0.00"}, {347, "18.00"}};
  for (const auto& row : rows) EXPECT_EQ(Window()->GetText(row.id), row.text) << "edit box " << row.id;
  int px = 0, py = 0;
  EXPECT_TRUE(ControlCentre(345, px, py)) << "the object's own panel is hidden";
  EXPECT_EQ(Window()->GetText(337), "Banner.gdl");
  EXPECT_EQ(Window()->GetText(357), "nil");

  ASSERT_TRUE(ClickControl(game, 460));
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(game.LuaString("Town.Riverford.Houses.Guardhouse.Objs[2][1]"), "Banner") << "Update changed the model";
}

// A character typed into an edit box of the window and a double click on empty ground come
// in one batch: the window takes the character, the editor the double click, whose pick on
// empty ground drops the selection.
TEST(WorldEditorWindow, AKeyTypedIntoTheWindowLeavesAClickOnTheMapInTheSameFrameToTheMap) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && Window() != nullptr);
  ASSERT_TRUE(ChooseItem(game, 319, "Riverford"));
  ScriptableRenderObject3D* town = Selected();
  ASSERT_NE(town, nullptr);
  LookAt(game, GroundPlace(town) + D3DXVECTOR3(0.0f, 0.0f, -600.0f), 60.0f);  // no box there
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  ASSERT_TRUE(ClickControl(game, 327));  // the town's turn: the keyboard goes to it
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_EQ(Selected(), town);

  const std::string before = Window()->GetText(327);
  InjectText("5");
  DoubleClickInOneBatch(game, kEditorWidth / 2, kEditorHeight - 90);
  EXPECT_TRUE(game.RunUntil([] { return Selected() == nullptr; }, 6)) << "the double click on the map was dropped";
  EXPECT_NE(Window()->GetText(327), before) << "the window did not take the character";
}

// J held hides the boxes; pressed, it opens nothing: the notes are the game's, not the
// editor's.
TEST(WorldEditorWindow, JOpensNoNotesInTheEditor) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && game.WorldLevelIsCurrent());
  ASSERT_TRUE(game.PressKey("J"));
  ASSERT_TRUE(game.RunFrames(4));
  EXPECT_TRUE(game.WorldLevelIsCurrent()) << "J left the map";
  EXPECT_FALSE(game.ScreenIsCurrent("Notes"));
}

// The town's people and the gate stand in the houses' lists: the editor's map draws them
// where they stand (the pixels around each change when it is moved away).
TEST(WorldEditorWindow, ThePeopleAndTheGateOfTheTownAreDrawnOnTheMap) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && Window() != nullptr);
  ASSERT_TRUE(game.PressKey("F2"));
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  const struct {
    const char* house;
    const char* name;
    float middleHeight;
    int half;
  } figures[] = {{"Smithy", "Brenna", 1.5f, 6}, {"Mill", "Miller", 1.5f, 6}, {"Guardhouse", "saoTownGate", 3.0f, 10}};
  for (const auto& f : figures) {
    SCOPED_TRACE(f.name);
    ScriptableRenderObject3D* figure = ObjectIn(f.house, f.name);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(dynamic_cast<CNpc*>(figure), nullptr);
    LookAt(game, GroundPlace(figure) + D3DXVECTOR3(0, f.middleHeight, 0), 25.0f);
    const double share = ShareTheObjectCovers(game, figure, f.middleHeight, f.half);
    ASSERT_GE(share, 0.0) << "off the screen, or no back buffer";
    EXPECT_GT(share, 0.25) << "not drawn";
  }
}

// The boxes of a house's scenery, people and figures stand where the town draws them: on
// the ground, which at the town's square lies well above the height of the bare matrices.
// A double click on the banner where it is drawn picks it.
TEST(WorldEditorWindow, TheBoxesOfAHousesObjectsStandWhereTheyAreDrawnAndADoubleClickThereTakesThem) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && Window() != nullptr);
  ASSERT_TRUE(game.PressKey("F2"));  // the window folded: the map takes the clicks
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  ScriptableRenderObject3D* banner = ObjectIn("Guardhouse", "Banner");
  ASSERT_NE(banner, nullptr);
  ASSERT_GT(GroundPlace(banner).y, 1.0f) << "the square lies at the bare height: the check proves nothing";
  LookAt(game, GroundPlace(banner) + D3DXVECTOR3(0, 5.0f, 0), 25.0f);

  const struct {
    const char* house;
    const char* name;
  } objects[] = {{"Guardhouse", "Banner"}, {"Smithy", "Brenna"}, {"Mill", "Miller"}};
  for (const auto& o : objects) {
    SCOPED_TRACE(o.name);
    ScriptableRenderObject3D* object = ObjectIn(o.house, o.name);
    ASSERT_NE(object, nullptr);
    DrawableBBox* box = object->GetEditorBox();
    ASSERT_NE(box, nullptr);
    D3DXMATRIX drawn;
    object->GetWorldMatrixOnGround(drawn);
    for (int i = 0; i < 8; ++i) {
      D3DXVECTOR3 expected;
      D3DXVec3TransformCoord(&expected, &box->GetLocalCorners()[i], &drawn);
      const D3DXVECTOR3 corner = box->GetWorldCorners()[i];
      EXPECT_NEAR(corner.x, expected.x, 1e-3f) << "corner " << i;
      EXPECT_NEAR(corner.y, expected.y, 1e-3f) << "corner " << i;
      EXPECT_NEAR(corner.z, expected.z, 1e-3f) << "corner " << i;
    }
  }

  // The middle of the banner as drawn: the middle of its model's box carried by the matrix
  // it is drawn with.
  D3DXMATRIX drawn;
  banner->GetWorldMatrixOnGround(drawn);
  const D3DXVECTOR3* local = banner->GetEditorBox()->GetLocalCorners();
  const D3DXVECTOR3 localMiddle = (local[0] + local[7]) * 0.5f;
  D3DXVECTOR3 middle;
  D3DXVec3TransformCoord(&middle, &localMiddle, &drawn);
  int x = 0, y = 0;
  ASSERT_TRUE(ToScreen(middle, x, y));
  DoubleClickInOneBatch(game, x, y);
  EXPECT_TRUE(game.RunUntil([banner] { return Selected() == banner; }, 6))
      << "a double click on the banner picked " << (Selected() != nullptr ? Selected()->GetName() : std::string("nothing"));
}

// Escape in an add mode leaves it (the editor's key) and opens no game menu; with nothing
// of the editor's to cancel, Escape opens the game menu as on the map.
TEST(WorldEditorWindow, EscapeLeavesAnAddModeWithoutTheGameMenuAndOpensItWithNothingToCancel) {
  CEngineHarness game(EditorRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(2) && Window() != nullptr);
  ASSERT_TRUE(ClickControl(game, 436));  // the towns' Add
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_EQ(EditorUtils::Instance()->GetAddMode(), 1);

  ASSERT_TRUE(game.PressKey("Escape"));
  ASSERT_TRUE(game.RunFrames(3));
  EXPECT_EQ(EditorUtils::Instance()->GetAddMode(), 0) << "Escape left the add mode on";
  EXPECT_TRUE(game.WorldLevelIsCurrent()) << "Escape of the add mode left the map";
  EXPECT_FALSE(game.ScreenIsCurrent("GameMenu"));

  ASSERT_TRUE(game.PressKey("Escape"));
  EXPECT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
}

}  // namespace editor_window

