// The world editor's camera as its script gives it (Editor.Camera of "worldlevelEdit.lua"):
// the view the editor opens with and how far backing the camera away may take it. The
// shipped script opens on Riverford from the south and above and stops backing away 300
// units above the ground; a modder's script changes both, and without them the editor opens
// where the world map's camera stands and backs away freely.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "tests/e2e/support/EditorDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/support/ContentFile.h"

namespace {

using namespace nEditorDriver;

constexpr float kPi = 3.14159265f;

// The editor's run with the shipped "worldlevelEdit.lua" followed by `extra`.
ST_ENGINE_RUN EditorRunWith(const std::string& extra) {
  ST_ENGINE_RUN run = EditorRun();
  if (!extra.empty()) run.extraFiles["worldleveledit.lua"] = ContentFile("worldlevelEdit.lua") + "\n" + extra + "\n";
  return run;
}

float GroundAt(float x, float z) {
  const float ground = iHeightMap::GetTerrainHeight(x, z);
  return ground == iHeightMap::OUTSIDE ? 0.0f : ground;
}

// The eye of a camera that looks at the ground at (x, z) from `distance` away, `pitch`
// degrees down (negative) and turned `yaw` degrees from looking north (+z) toward looking
// west (-x).
D3DXVECTOR3 OrbitEye(float x, float z, float pitch, float yaw, float distance) {
  const float down = -pitch * kPi / 180.0f, turn = yaw * kPi / 180.0f;
  const float across = distance * std::cos(down);
  return D3DXVECTOR3(x + across * std::sin(turn), GroundAt(x, z) + distance * std::sin(down),
                     z - across * std::cos(turn));
}

// Starts the editor and waits until the loading picture has faded.
bool StartEditor(CEngineHarness& game) {
  game.Start();
  return game.RunFrames(2) && game.RunUndrawnUntilFadeEnds();
}

// Turns the wheel toward the player `notches` times, a frame apart; the camera's eye after.
bool BackAway(CEngineHarness& game, int notches, D3DXVECTOR3& eye) {
  if (!game.MoveCursorTo(kEditorWidth / 2, kEditorHeight - 90)) return false;
  for (int notch = 0; notch < notches; ++notch)
    if (!InjectMouseWheel(-1) || !game.RunFrames(1)) return false;
  if (!game.Step()) return false;
  eye = CSingleton<CCamera>::Instance()->m_vPosition;
  return true;
}

struct ST_OPENING_CASE {
  const char* m_pName;
  const char* m_pScript;  // added to the shipped script
  float m_fX, m_fZ, m_fPitch, m_fYaw, m_fDistance;
};

class WorldEditorOpeningView : public ::testing::TestWithParam<ST_OPENING_CASE> {};

}  // namespace

// The editor opens with the camera's eye where the script's view puts it: the shipped one
// on Riverford's square, 130 away and 45 degrees down from the south (the town in view),
// and another script's view elsewhere.
TEST_P(WorldEditorOpeningView, TheEyeStandsWhereTheScriptsViewPutsIt) {
  const ST_OPENING_CASE& c = GetParam();
  CEngineHarness game(EditorRunWith(c.m_pScript));
  ASSERT_TRUE(StartEditor(game));
  const D3DXVECTOR3 eye = CSingleton<CCamera>::Instance()->m_vPosition;
  const D3DXVECTOR3 expected = OrbitEye(c.m_fX, c.m_fZ, c.m_fPitch, c.m_fYaw, c.m_fDistance);
  EXPECT_NEAR(eye.x, expected.x, 0.5f);
  EXPECT_NEAR(eye.y, expected.y, 0.5f);
  EXPECT_NEAR(eye.z, expected.z, 0.5f);
  // What it looks at is in the middle of the picture.
  int x = 0, y = 0;
  const D3DXVECTOR3 at(c.m_fX, GroundAt(c.m_fX, c.m_fZ), c.m_fZ);
  ASSERT_TRUE(ToScreen(at, x, y)) << "the point looked at is not in view";
  EXPECT_NEAR(x, kEditorWidth / 2, 4);
  EXPECT_NEAR(y, kEditorHeight / 2, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WorldEditorOpeningView,
    ::testing::Values(ST_OPENING_CASE{"Shipped", "", -500.0f, 170.0f, -45.0f, 0.0f, 130.0f},
                      ST_OPENING_CASE{"Modded",
                                      "Editor.Camera.Start = { at = {-570, 60}, pitch = -30, yaw = 90, distance = 60 }",
                                      -570.0f, 60.0f, -30.0f, 90.0f, 60.0f}),
    [](const ::testing::TestParamInfo<ST_OPENING_CASE>& info) { return std::string(info.param.m_pName); });

// The shipped view is Riverford's: the script's point is the town's own place.
TEST(WorldEditorCamera, TheShippedViewLooksAtRiverford) {
  CEngineHarness game(EditorRun());
  ASSERT_TRUE(StartEditor(game));
  EXPECT_EQ(game.LuaNumber("Editor.Camera.Start.at[1]"), game.LuaNumber("Town.Riverford.Pos[1]"));
  EXPECT_EQ(game.LuaNumber("Editor.Camera.Start.at[2]"), game.LuaNumber("Town.Riverford.Pos[3]"));
}

// Backing away stops at the script's height above the ground; a script without one lets
// the camera go on.
TEST(WorldEditorCamera, BackingAwayStopsAtTheScriptsHeight) {
  struct {
    const char* m_pScript;
    float m_fMaxHeight;  // negative: none
  } cases[] = {{"Editor.Camera.MaxHeight = 150", 150.0f}, {"Editor.Camera.MaxHeight = nil", -1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_pScript);
    CEngineHarness game(EditorRunWith(c.m_pScript));
    ASSERT_TRUE(StartEditor(game));
    D3DXVECTOR3 eye;
    ASSERT_TRUE(BackAway(game, 30, eye));
    const float ground = iHeightMap::GetTerrainHeight(eye.x, eye.z);
    if (c.m_fMaxHeight >= 0.0f) {
      ASSERT_NE(ground, iHeightMap::OUTSIDE) << "the camera left the continent";
      EXPECT_LE(eye.y - ground, c.m_fMaxHeight + 1.0f);
      EXPECT_GT(eye.y - ground, c.m_fMaxHeight - 10.0f) << "the camera stopped short of the height";
    } else {
      EXPECT_GT(eye.y - GroundAt(eye.x, eye.z), 1000.0f) << "the camera was held back";
    }
  }
}
