// The world map's water draws itself band by band, each band's pixels counted as they are
// drawn, and with the counts of the frame before it leaves out what shows no water: the
// rows of its reflection that no shown water reads, and the water with its reflection when
// none of it shows. The player sees the same picture, pixel for pixel, as with the water and
// its whole reflection drawn in full every frame: at the game's first view (the sea beside
// the beach on the left), behind the hero with the sea at the horizon, at the open sea from
// the beach, looking down at the sea with water in every row above the bar, and looking down
// at the grass where no water shows. The view down at the sea has water on the edge rows of
// every band the player sees: a band drawn a row short shows there whichever band it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/TimedViews.h"
#include "terrain/Water.h"
#include "world/WorldLevel.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"

namespace {

constexpr int kViewWidth = 480;
constexpr int kViewHeight = 360;

struct ST_WAYS {
  bool m_bDrawn = false;    // every picture was drawn and read
  int m_nDiffering = 0;     // pixels in which the picture drawn leaving things out differs
  int m_nUnsteady = 0;      // pixels in which the two full pictures differ from each other
  int m_nHiddenFrames = 0;  // frames in which the water was left out, of the one compared
};

std::vector<std::uint32_t> DrawnAgain(CEngineHarness& game, bool leaveOut, bool* drawn) {
  CWater::SetSkipWhenHidden(leaveOut);
  *drawn = game.DrawAgain() && *drawn;
  return game.BackBuffer();
}

// The game as it stands drawn in full, then leaving out what shows no water (twice: the first
// draw counts the bands the second uses), then in full again; only the pixels in which the
// two full pictures agree are compared.
ST_WAYS CompareWays(CEngineHarness& game) {
  ST_WAYS ways;
  bool drawn = true;
  const std::vector<std::uint32_t> full = DrawnAgain(game, false, &drawn);
  DrawnAgain(game, true, &drawn);
  const int hiddenFrames = CWater::GetHiddenFrameCount();
  const std::vector<std::uint32_t> leaving = DrawnAgain(game, true, &drawn);
  ways.m_nHiddenFrames = CWater::GetHiddenFrameCount() - hiddenFrames;
  const std::vector<std::uint32_t> fullAgain = DrawnAgain(game, false, &drawn);
  CWater::SetSkipWhenHidden(true);
  ways.m_bDrawn = drawn && !full.empty() && full.size() == leaving.size() && full.size() == fullAgain.size();
  if (!ways.m_bDrawn) return ways;
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (full[i] != fullAgain[i]) {
      ++ways.m_nUnsteady;
    } else if (full[i] != leaving[i]) {
      ++ways.m_nDiffering;
    }
  }
  return ways;
}

// The rows of the picture in which the water shows across at least half the width: the
// pixels that change when the water is hidden. Empty when a picture was not drawn.
std::vector<bool> WaterRows(CEngineHarness& game) {
  CWater* water = CEngine::GetWorldLevel()->m_pWater;
  int width = 0, height = 0;
  bool drawn = game.DrawAgain();
  const std::vector<std::uint32_t> shown = game.BackBuffer(&width, &height);
  water->SetVisible(false);
  drawn = game.DrawAgain() && drawn;
  const std::vector<std::uint32_t> hidden = game.BackBuffer();
  water->SetVisible(true);
  if (!drawn || shown.empty() || shown.size() != hidden.size()) return {};
  std::vector<bool> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    int changed = 0;
    for (int x = 0; x < width; ++x) changed += shown[y * width + x] != hidden[y * width + x] ? 1 : 0;
    rows[y] = 2 * changed >= width;
  }
  return rows;
}

// Puts the hero and the camera at the view and runs until the camera stands still.
bool TakeView(CEngineHarness& game, const ST_TIMED_VIEW& view) {
  if (!CTimedViews::ApplyWorldView(view)) return false;
  game.RunUndrawnUntil([] { return !CameraMoves(); }, 300);
  return game.Step() && !CameraMoves();
}

}  // namespace

TEST(WorldWaterBands, LeavingOutWhatShowsNoWaterKeepsThePicture) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kViewWidth;
  run.height = kViewHeight;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  // The pointer rests in the middle, away from the edges that turn the camera.
  ASSERT_TRUE(game.MoveCursorTo(kViewWidth / 2, kViewHeight / 2));

  const ST_TIMED_VIEW downAtTheGrass{"", "", TVP_WORLD_MAP, -340.0f, -40.0f, 90.0f, -70.0f, 90.0f, 20.0f};
  const ST_TIMED_VIEW openSea{"", "", TVP_WORLD_MAP, -570.0f, 60.0f, 90.0f, -20.0f, 90.0f, 26.0f};
  // West of the beach, the camera looking west and down: no sky, no shore.
  const ST_TIMED_VIEW downAtTheSea{"", "", TVP_WORLD_MAP, -700.0f, 60.0f, 270.0f, -45.0f, 270.0f, 30.0f};
  const struct {
    const char* name;
    const ST_TIMED_VIEW* view;  // null: the game's first view as it opens
    bool water;                 // whether water shows
    bool everyRow;              // whether it shows in every row above the bar
  } views[] = {{"the first view", nullptr, true, false},
               {"behind the hero", CTimedViews::Find("hero"), true, false},
               {"the open sea", &openSea, true, false},
               {"down at the sea", &downAtTheSea, true, true},
               {"down at the grass", &downAtTheGrass, false, false}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    if (v.view != nullptr) ASSERT_TRUE(TakeView(game, *v.view));
    game.KeepScreenshot(std::string("WorldWaterBands ") + v.name);
    if (v.everyRow) {
      // From the top down to the first row of the water's last band (the bar covers the
      // rest of it): the edge rows of every band the player sees.
      const std::vector<bool> rows = WaterRows(game);
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(kViewHeight));
      for (int y = 0; y <= kViewHeight * 7 / 8; ++y) EXPECT_TRUE(rows[y]) << "no water in row " << y;
    }
    const ST_WAYS ways = CompareWays(game);
    ASSERT_TRUE(ways.m_bDrawn);
    EXPECT_EQ(ways.m_nHiddenFrames, v.water ? 0 : 1);
    EXPECT_EQ(ways.m_nDiffering, 0) << ways.m_nUnsteady << " pixels not compared";
    // Nearly all of the picture is compared: only what changes from one picture to the next
    // (the fades stepped as they are drawn) is left out.
    EXPECT_LT(ways.m_nUnsteady, kViewWidth * kViewHeight / 100);
  }
}
