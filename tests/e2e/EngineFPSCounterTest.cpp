// The frame-rate counter in the running engine: a test scene whose table asks for one shows
// the number over its background once the first interval has passed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "render/FPSCounter.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF102030u;

// The counter at (20, 60) on the virtual screen, 40 high, every 0.1 s, in the demo font,
// coloured white.
const char* const FPS_SCENES = R"(
TestScenes = {
  First = "Title",
  Title = { Color = 0xFF102030, FPS = {20, 60, 40, 0.1, "fCenturyGothic", "white.tga"} },
  Plain = { Color = 0xFF102030 },
  Defaults = { Color = 0xFF102030, FPS = {20, 60, 40} },
}
)";

// A 2 x 2 white TGA.
std::string WhiteTga() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 2;
  tga[14] = 2;
  tga[16] = 32;
  tga[17] = 8;
  for (int i = 0; i < 4; ++i) tga += std::string(4, '\xFF');
  return tga;
}

// Whether the pixel is the background, up to the rounding of the back buffer.
bool IsBackground(std::uint32_t pixel) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((kBackground >> shift) & 0xFF);
    if (a - b > 2 || b - a > 2) return false;
  }
  return true;
}

// Pixels of the counter's rectangle (x 20..420, y 20..60 of 800 x 600 on 480 x 360) that
// differ from the background.
int InkIn(const std::vector<std::uint32_t>& pixels, int width) {
  int ink = 0;
  for (int y = 12; y < 36; ++y)
    for (int x = 12; x < 252; ++x)
      if (!IsBackground(pixels[static_cast<std::size_t>(y) * width + x])) ++ink;
  return ink;
}

}  // namespace

TEST(EngineFPSCounter, TheSceneShowsTheFrameRate) {
  CEngineHarness game({.extraFiles = {{"testscenes.lua", FPS_SCENES}, {"white.tga", WhiteTga()}}});
  game.Start();
  auto* scene = dynamic_cast<CTestScene*>(game.Engine()->GetCurrentScene());
  ASSERT_NE(scene, nullptr);
  CFPSCounter* counter = scene->GetFPSCounter();
  ASSERT_NE(counter, nullptr);
  ASSERT_TRUE(game.RunFrames(2));
  int width = 0;
  const std::vector<std::uint32_t> before = game.BackBuffer(&width);
  EXPECT_EQ(InkIn(before, width), 0) << "nothing before the first interval " << std::hex << before[30u * width + 100];

  ASSERT_TRUE(game.RunUntil([&] { return counter->GetText().rfind("FPS = ", 0) == 0; }, 200));
  ASSERT_TRUE(game.RunFrames(1));
  const std::vector<std::uint32_t> shot = game.BackBuffer(&width);
  EXPECT_GT(InkIn(shot, width), 100) << counter->GetText();
  // Below the text line the background stays.
  for (int x = 12; x < 252; x += 4)
    EXPECT_TRUE(IsBackground(shot[static_cast<std::size_t>(40) * width + x])) << std::hex << shot[40u * width + x];

  // A scene without FPS has no counter.
  game.LuaRun("TestScenes.Title.Next = 'Plain'");
  ASSERT_TRUE(game.RunFrames(4));
  auto* plain = dynamic_cast<CTestScene*>(game.Engine()->GetCurrentScene());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetName(), "Plain");
  EXPECT_EQ(plain->GetFPSCounter(), nullptr);
  const std::vector<std::uint32_t> after = game.BackBuffer(&width);
  EXPECT_EQ(InkIn(after, width), 0) << std::hex << after[30u * width + 100] << " " << after[20u * width + 20];

  // The documented defaults (interval, font and texture) are all in the game's content.
  game.LuaRun("TestScenes.Plain.Next = 'Defaults'");
  ASSERT_TRUE(game.RunFrames(4)) << "the game ended";
  auto* defaults = dynamic_cast<CTestScene*>(game.Engine()->GetCurrentScene());
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->GetName(), "Defaults");
  EXPECT_NE(defaults->GetFPSCounter(), nullptr);
}
