// The world map's sky behind the water as a player sees it: the sky and the clouds skip the
// pixels the water's depth, drawn first, will cover; the picture is the one the old way
// (sky everywhere, the water over it) draws, in views with the horizon and without, by day
// and at dusk, but for grass tips against the sea (see below), and the sun's verdict from its
// sampled reference colour (which decides its flares) is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "terrain/Clock.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

struct SFrameDiff {
  int differing = 0;  // pixels with a channel further apart than the tolerance
  int largest = 0;    // the largest channel difference
};

SFrameDiff CompareFrames(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int tolerance) {
  SFrameDiff diff;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int pixel = 0;
    for (int c = 0; c < 3; ++c)
      pixel = std::max(pixel, std::abs(static_cast<int>(a[i] >> (8 * c) & 0xFF) - static_cast<int>(b[i] >> (8 * c) & 0xFF)));
    diff.largest = std::max(diff.largest, pixel);
    if (pixel > tolerance) ++diff.differing;
  }
  return diff;
}

// One picture drawn again (no update between) with the sky drawn the old way or the new,
// the sun sampling its reference this time; the picture and the sun's verdict on it.
struct SSkyFrame {
  std::vector<std::uint32_t> pixels;
  int sunState = 0;
};

SSkyFrame DrawSky(CEngineHarness& game, bool waterFirst) {
  CSky::SetWaterFirst(waterFirst);
  CSun* sun = CSingleton<CSun>::m_instance;
  if (sun != nullptr) sun->SetUp();
  game.Engine()->Render();
  SSkyFrame frame{game.BackBuffer(), sun != nullptr ? sun->GetSunState() : -1};
  CSky::SetWaterFirst(true);
  return frame;
}

struct SSkyView {
  const char* name;
  int hour;
  float x, z, heading;  // where the hero stands and faces (the camera follows him)
};

TEST(WorldSkyWater, TheSkySkippingTheWaterKeepsThePictureAndTheSunsVerdict) {
  CEngineHarness game(WorldRunHeroStanding());
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  ASSERT_TRUE(game.MoveCursorTo(240, 180));
  CClock* clock = CClock::m_instance;
  ASSERT_NE(clock, nullptr);
  game.LuaRun("Clock_SetCoefTime(0)");
  // West of the town the sea runs to the horizon (content/Continent1Terrain.txt).
  const SSkyView views[] = {
      {"at the start, noon", 12, 0, 0, -1},
      {"at the west coast facing the sea, noon", 12, -560, 0, 90},
      {"at the west coast facing the sea, dusk", 19, -560, 0, 90},
      {"at the west coast facing inland, dusk", 19, -560, -150, 270},
  };
  for (const SSkyView& view : views) {
    SCOPED_TRACE(view.name);
    clock->SetTime(static_cast<unsigned>(view.hour), 30, 0, 0);
    game.LuaRun("Clock_AddMin(0)");
    if (view.heading >= 0) {
      game.LuaRun("WorldHero:SetPos(" + std::to_string(view.x) + ", " + std::to_string(view.z) + ", " +
                  std::to_string(view.heading) + ")");
    }
    ASSERT_TRUE(game.RunFrames(6));
    const SSkyFrame old = DrawSky(game, false);
    const SSkyFrame again = DrawSky(game, false);
    const SSkyFrame fresh = DrawSky(game, true);
    ASSERT_FALSE(old.pixels.empty());
    // The picture drawn twice the old way is the same: what differs below is the new way's.
    ASSERT_EQ(CompareFrames(old.pixels, again.pixels, 0).differing, 0);
    // Only blended grass tips that stand against the sea differ: they keep the horizon's fog
    // colour behind them where they kept the sky's. At most one pixel in 2,000.
    const SFrameDiff diff = CompareFrames(old.pixels, fresh.pixels, 2);
    EXPECT_LE(diff.differing, static_cast<int>(old.pixels.size() / 2000)) << "largest difference " << diff.largest;
    EXPECT_EQ(fresh.sunState, old.sunState);
  }
}

}  // namespace
