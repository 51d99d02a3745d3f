// The battle's account ("Results" on the victory window) as drawn from the demo's layout, over
// the game menu of a running map: its panel hides what it opens over, and the yellow divider
// runs clear of the headings of the loss lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"

namespace {

bool Yellowish(std::uint32_t c) { return Channel(c, 16) > 170 && Channel(c, 8) > 140 && Channel(c, 0) < 100; }
// The headings' white-blue letters: bright, blue at least as strong as red.
bool BluishInk(std::uint32_t c) { return Channel(c, 0) > 120 && Channel(c, 0) >= Channel(c, 16); }

}  // namespace

TEST(VictoryAccount, ThePanelHidesTheWindowBehindAndTheDividerClearsTheHeadings) {
  ST_ENGINE_RUN run;
  run.width = 800;
  run.height = 600;
  run.commandLine = "-nologo";
  run.standInWorld = false;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.PressKey("Escape"));
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 20));
  game.LuaRun("GUIScene.GameMenu.scene:ChooseScene('Layout:TacticalEndVictory')");
  ASSERT_TRUE(game.RunUntil([&] { return !game.ScreenIsCurrent("GameMenu"); }, 20));
  ASSERT_TRUE(game.Step());
  int width = 0, height = 0;
  const std::vector<std::uint32_t> picture = game.BackBuffer(&width, &height);
  const auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y) * width + x]; };
  // The 480 x 360 panel in the middle of the screen.
  const int left = (width - 480) / 2, top = (height - 360) / 2;

  // The divider: the rows yellow along most of its 400 pixels, inside the panel's frame.
  int dividerTop = -1, dividerBottom = -1;
  for (int y = top + 16; y < top + 344; ++y) {
    int yellow = 0;
    for (int x = left + 40; x < left + 440; ++x) yellow += Yellowish(at(x, y)) ? 1 : 0;
    if (yellow < 300) continue;
    if (dividerTop < 0) dividerTop = y;
    dividerBottom = y;
  }
  ASSERT_GE(dividerTop, 0) << "no divider";
  EXPECT_LE(dividerBottom - dividerTop, 3);
  // No letter of the headings touches it or the rows beside it.
  int ink = 0;
  for (int y = dividerTop - 3; y <= dividerBottom + 3; ++y)
    for (int x = left + 40; x < left + 440; ++x) ink += BluishInk(at(x, y)) ? 1 : 0;
  EXPECT_EQ(ink, 0) << "the divider at row " << dividerTop - top << " of the panel runs through a heading";

  // Below the lists, down to the line that says the way back, the panel is empty: each row
  // one colour from side to side, whatever the game menu under it shows.
  int uneven = 0;
  for (int y = top + 240; y < top + 318; ++y) {
    const std::uint32_t first = at(left + 20, y);
    for (int x = left + 20; x < left + 460; ++x) uneven += NearColour(at(x, y), first, 2) ? 0 : 1;
  }
  EXPECT_EQ(uneven, 0) << "the window behind shows through the panel";
}
