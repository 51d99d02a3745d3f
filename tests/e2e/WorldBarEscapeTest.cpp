// The screens of the world map's bar of buttons, each opened by a click as a real mouse gives
// it (press and release within one frame, the pointer then still), close on the first Escape,
// whether it comes in the frame right after the screen opened or one frame later, and stay
// closed: the bar's button, whose release the screen switch swallowed, does not click again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GlobalTimer.h"
#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

// The bar's layout in an 800 x 600 window: five buttons of 120 x 32, 8 pixels apart, centred,
// 6 pixels below the top of the 44 pixel bar.
constexpr int BAR_WIDTH = 800, BAR_HEIGHT = 600;
constexpr int BUTTON_W = 120, BUTTON_STEP = 128, BUTTON_H = 32;
constexpr int BUTTONS_LEFT = (BAR_WIDTH - 5 * BUTTON_STEP) / 2;
constexpr int BUTTON_MIDDLE_Y = BAR_HEIGHT - 44 + 6 + BUTTON_H / 2;

}  // namespace

TEST(WorldBarEscape, EachScreenOfTheBarClosesOnTheFirstEscapeAfterAStillClick) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = BAR_WIDTH;
  run.height = BAR_HEIGHT;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  const struct {
    int button;  // from the left
    const char* screen;
  } screens[] = {{0, "SpellBook"}, {1, "Notes"}, {2, "ArmyScreen"}, {3, "Inventory"}, {4, "MapContinent1"}};
  for (const auto& s : screens) {
    for (const int framesBeforeEscape : {0, 1}) {
      SCOPED_TRACE(std::string(s.screen) + ", Escape after " + std::to_string(framesBeforeEscape) + " frames");
      const int x = BUTTONS_LEFT + s.button * BUTTON_STEP + BUTTON_W / 2;
      ASSERT_TRUE(game.MoveCursorTo(x, BUTTON_MIDDLE_Y));
      InjectMouseButton(InjectedButton::Left, true, x, BUTTON_MIDDLE_Y);
      InjectMouseButton(InjectedButton::Left, false, x, BUTTON_MIDDLE_Y);
      ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent(s.screen); }, 20)) << "the click opened nothing";
      ASSERT_TRUE(game.RunFrames(framesBeforeEscape));
      InjectKey("Escape", true);
      InjectKey("Escape", false);
      ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 10)) << "Escape did not close it";
      // A second of game time, well past the buttons' hold-to-repeat delay: the map stays.
      float elapsed = 0.0f;
      for (int step = 0; step < 2000 && elapsed < 1000.0f && game.WorldLevelIsCurrent(); ++step) {
        ASSERT_TRUE(game.RunFrames(1));
        elapsed += game.Engine()->m_pTimer->GetDelta();
      }
      ASSERT_TRUE(game.WorldLevelIsCurrent()) << s.screen << " opened again after " << elapsed << " ms";
    }
  }
}
