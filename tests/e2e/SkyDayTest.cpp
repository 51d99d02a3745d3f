// The world map's day in the running game: in the test scene World (F3 from the title) the
// clock, run fast, takes the day through all its keyframes and the sky at the top of the
// picture changes with them; a save and a load bring the clock back and the time of day
// follows it; after a lost device the sky is drawn again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/RenderDevice.h"
#include "terrain/Clock.h"
#include "terrain/TimeManager.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

// The sky at the top middle of the picture.
std::uint32_t SkyDayPixel(CEngineHarness& game) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> frame = game.BackBuffer(&width, &height);
  return frame.empty() ? 0 : frame[static_cast<std::size_t>(2 * width + width / 2)];
}

int SkyDayBrightness(std::uint32_t argb) {
  return static_cast<int>((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF));
}

bool SkyDayWorldShown(CEngineHarness& game) {
  const CScene* scene = game.Engine()->GetCurrentScene();
  return scene != nullptr && scene->GetName() == "World" && nTime::TimeManager::m_instance != nullptr;
}

TEST(SkyDay, ADayAtHighSpeedChangesTheSkyAndASaveKeepsTheTime) {
  CEngineHarness game({.width = 480, .height = 360, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("F3", true);
  InjectKey("F3", false);
  ASSERT_TRUE(game.RunUntil([&] { return SkyDayWorldShown(game); }, 100));
  nTime::TimeManager* time = nTime::TimeManager::m_instance;
  CClock* clock = CClock::m_instance;
  ASSERT_NE(clock, nullptr);

  // A game day in a few dozen frames: every keyframe comes, each with its own sky.
  game.LuaRun("Clock_SetCoefTime(100000)");
  std::map<unsigned, std::uint32_t> skies;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        skies[time->GetCurrentKeyframe()] = SkyDayPixel(game);
        return skies.size() == 4;
      },
      400));
  std::set<std::uint32_t> distinct;
  for (const auto& [keyframe, sky] : skies) distinct.insert(sky & 0xF0F0F0u);
  EXPECT_GE(distinct.size(), 3u);
  // Keyframe 2 (day) is brighter than keyframe 4 (night).
  EXPECT_GT(SkyDayBrightness(skies[2]), SkyDayBrightness(skies[4]) + 150);

  // Saved at noon, the clock comes back from the evening with the load.
  game.LuaRun("Clock_SetCoefTime(0)");
  clock->SetTime(12, 0, 0, 0);
  game.LuaRun("Clock_AddMin(0)");
  ASSERT_EQ(time->GetCurrentKeyframe(), 2u);
  const std::uint32_t day = clock->GetDay();
  game.LuaRun("Serializator:Save('skyday')");
  game.LuaRun("Clock_AddMin(600)");
  ASSERT_EQ(time->GetCurrentKeyframe(), 4u);
  game.LuaRun("Serializator:Load('skyday')");
  EXPECT_EQ(clock->GetHour(), 12u);
  EXPECT_EQ(clock->GetMinute(), 0u);
  EXPECT_EQ(clock->GetDay(), day);
  EXPECT_EQ(time->GetCurrentKeyframe(), 2u);
  ASSERT_TRUE(game.RunFrames(4));
  const std::uint32_t noon = SkyDayPixel(game);
  EXPECT_GT(SkyDayBrightness(noon), SkyDayBrightness(skies[4]) + 150);

  // After a lost device the sky comes back as it was.
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  const std::uint32_t after = SkyDayPixel(game);
  EXPECT_LE(std::abs(SkyDayBrightness(after) - SkyDayBrightness(noon)), 12);
}

}  // namespace
