// Turning the world map's camera as a player does, the right button held and the mouse moved
// through the event queue: a full circle in the town, at its gate and south of it, and again
// after a save is loaded from the game menu, the look raised as high as it goes (55 degrees
// above level) and lowered again. Looking down, every picture shows the ground in its lower
// half; looking up, sky along its top; never a black top, never anything pink. With
// CORVANEX_SCREENSHOT_DIR set, the view at the highest look of each turn is kept there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/PictureShares.h"
#include "world/Hero.h"

namespace {

constexpr int kTurnWidth = 480;
constexpr int kTurnHeight = 360;

ST_VIEW_SHARES TurnShares(const std::vector<std::uint32_t>& screen) {
  return ViewShares(screen, kTurnWidth, kTurnHeight, kWorldBarHeight);
}

class WorldCameraTurn : public testing::Test {
 protected:
  void SetUp() override {
    ST_ENGINE_RUN run = WorldRunHeroStanding();
    run.width = kTurnWidth;
    run.height = kTurnHeight;
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunUntilFadeEnds());
  }

  CEngineHarness& Game() { return *m_pGame; }

  // The right button held in the middle of the view, the mouse first raised (as high as the
  // look goes) while it turns, then lowered below level as it turns on; each picture checked
  // by where it looks.
  void TurnFullCircle(const std::string& where) {
    ASSERT_TRUE(Game().MoveCursorTo(kTurnWidth / 2, kTurnHeight / 2));
    InjectMouseButton(InjectedButton::Right, true, kTurnWidth / 2, kTurnHeight / 2);
    ASSERT_TRUE(Game().Step());
    const CCamera* camera = Game().Engine()->m_pCamera;
    const float startYaw = camera->m_vRotation.y;
    float turned = 0.0f, highest = -90.0f;
    int upward = 0, downward = 0, skyTops = 0;
    for (int i = 0; i < 38; ++i) {
      // 20 counts turn the camera 10 degrees; the first 22 also raise it by 5 degrees each,
      // past the highest look, the rest lower it by 7.5.
      InjectMouseMove(kTurnWidth / 2, kTurnHeight / 2, 20, i < 22 ? -10 : 15);
      const float before = camera->m_vRotation.y;
      ASSERT_TRUE(Game().Step());
      const float step = before - camera->m_vRotation.y;
      turned += step < 0.0f ? step + 360.0f : step;
      const ST_VIEW_SHARES s = TurnShares(Game().BackBuffer());
      const std::string at = where + ", pitch " + std::to_string(camera->m_vRotation.x) + ", yaw " +
                             std::to_string(camera->m_vRotation.y) + ", distance " +
                             std::to_string(camera->m_fDistance);
      const float pitch = camera->m_vRotation.x;
      highest = std::max(highest, pitch);
      if (pitch <= -10.0f) {
        ++downward;
        EXPECT_LT(s.lowerSky, 0.5) << "looking down, the lower half shows sky or black: " << at;
      } else if (pitch >= 10.0f) {
        // Looking up, the top shows sky unless a house of the town stands in front of it.
        ++upward;
        skyTops += s.topSky > 0.5 ? 1 : 0;
      }
      EXPECT_LT(s.topBlack, 0.5) << "the top is black: " << at;
      EXPECT_LT(s.pink, 0.01) << "pink: " << at;
      if (i == 21) KeepPicture("look-up " + where);
    }
    InjectMouseButton(InjectedButton::Right, false, kTurnWidth / 2, kTurnHeight / 2);
    ASSERT_TRUE(Game().Step());
    EXPECT_GE(turned, 360.0f) << where << ": the camera did not turn a whole circle from " << startYaw;
    EXPECT_FLOAT_EQ(highest, 55.0f) << where << ": the look did not rise to 55 degrees above level";
    EXPECT_GT(upward, 5) << where;
    EXPECT_GE(skyTops * 4, upward * 3) << where << ": looking up, the top showed sky in " << skyTops << " pictures of "
                                       << upward;
    EXPECT_GT(downward, 5) << where;
  }

  void KeepPicture(const std::string& name) {
    const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    std::filesystem::remove_all(Game().ScreenshotDir());
    Game().Engine()->TakeScreenshot();
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(Game().ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / (name + ".jpg"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  void StandAt(float x, float z) {
    Game().LuaRun("WorldHero:SetPos(" + std::to_string(x) + ", " + std::to_string(z) + ", 0)");
    ASSERT_TRUE(Game().RunFrames(4));
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

// The town Riverford stands at (-500, 170) (content/Continent1Towns.lua) with its gate 38
// units south of its centre.
TEST_F(WorldCameraTurn, AWholeTurnInTheTownAtItsGateAndSouthOfItShowsGroundAndSky) {
  const struct {
    float x, z;
    const char* where;
  } places[] = {
      {-500.0f, 170.0f, "the square"},
      {-500.0f, 134.0f, "at the gate"},
      {-500.0f, 102.0f, "30 units south of the gate"},
  };
  for (const auto& p : places) {
    StandAt(p.x, p.z);
    TurnFullCircle(p.where);
  }
}

// A save loaded from the game menu (Escape, Load, the slot) leaves a camera that turns as well.
TEST_F(WorldCameraTurn, AWholeTurnAfterASaveIsLoadedFromTheGameMenu) {
  StandAt(-500.0f, 160.0f);
  ASSERT_TRUE(Game().PressKey("F5"));
  ASSERT_TRUE(Game().RunFrames(2));
  StandAt(-470.0f, 60.0f);
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20)) << "no game menu";
  ASSERT_TRUE(Game().ClickButton("Load"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("Load"); }, 20)) << "no Load screen";
  ASSERT_TRUE(Game().ClickButton("Quick save"));
  // Choosing a save loads it and closes the menu at once.
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 20)) << "the menu did not close";
  ASSERT_TRUE(Game().RunUntil([&] { return std::abs(CHero::Instance()->m_vPosition.z - 160.0f) < 0.5f; }, 20))
      << "the save was not loaded";
  // The load builds the world again: its loading picture fades into the map first.
  ASSERT_TRUE(Game().RunUntilFadeEnds());
  const ST_VIEW_SHARES s = TurnShares(Game().BackBuffer());
  EXPECT_LT(s.lowerSky, 0.5);
  EXPECT_LT(s.pink, 0.01);
  TurnFullCircle("after the load");
}

}  // namespace
