// The world map's day in the running game: in the test scene World (F3 from the title) the
// clock, run fast, takes the day through all its keyframes, and at each keyframe the sky at
// the top of the picture is its own; a save and a load bring the clock back and the time of day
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

// The sky along the top of the picture: the mean colour of its top four rows, so that a
// cloud drifting by or the sun passing one pixel does not decide the figure.
std::uint32_t SkyDayPixel(CEngineHarness& game) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> frame = game.BackBuffer(&width, &height);
  if (frame.empty() || height < 4) return 0;
  std::uint64_t sum[3] = {};
  for (int i = 0; i < 4 * width; ++i) {
    for (int c = 0; c < 3; ++c) sum[c] += frame[static_cast<std::size_t>(i)] >> (8 * c) & 0xFF;
  }
  const auto mean = [&](int c) { return static_cast<std::uint32_t>(sum[c] / (4u * static_cast<unsigned>(width))); };
  return 0xFF000000u | mean(2) << 16 | mean(1) << 8 | mean(0);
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

  // A fast clock takes the scene through every keyframe of the day.
  game.LuaRun("Clock_SetCoefTime(30000)");
  std::set<unsigned> seen;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        seen.insert(time->GetCurrentKeyframe());
        return seen.size() == 4;
      },
      600));
  // Each keyframe has its own sky: the clock stopped half an hour into each range (the sky
  // starts as the keyframe's own and blends into the next one's over the range).
  game.LuaRun("Clock_SetCoefTime(0)");
  std::map<unsigned, std::uint32_t> skies;
  for (const unsigned hour : {5u, 9u, 18u, 21u}) {
    clock->SetTime(hour, 30, 0, 0);
    game.LuaRun("Clock_AddMin(0)");
    ASSERT_TRUE(game.RunFrames(4));
    skies[time->GetCurrentKeyframe()] = SkyDayPixel(game);
  }
  ASSERT_EQ(skies.size(), 4u);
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
