// The demo's models in the running game: the heroes' scene opened from the first scene with
// Enter (and drawn again after a lost device), and the hero's rank-change sub-scene played
// over the first scene to its end.
// With CORVANEX_SCREENSHOT_DIR set, the heroes' scene is also saved there as a JPEG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/GameException.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/RenderDevice.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/Hero.h"
#include "world/SceneRankChange.h"

namespace {

constexpr std::uint32_t CLEAR_COLOUR = 0xFF1C2430;  // Default.fx's dwClearColor

// Pixels of the rectangle that differ from the clear colour.
int DrawnPixels(const std::vector<std::uint32_t>& pixels, int width, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if ((pixels[y * width + x] & 0xFFFFFF) != (CLEAR_COLOUR & 0xFFFFFF)) ++count;
    }
  }
  return count;
}

// True when the pixel's channels, each as a share of the brightest, are those of the swatch
// (lighting scales a lit colour but keeps its shares); too dark a pixel says nothing.
bool SameChroma(std::uint32_t pixel, std::uint32_t swatch) {
  const auto shares = [](std::uint32_t colour, float out[3]) {
    const float c[3] = {static_cast<float>((colour >> 16) & 0xFF), static_cast<float>((colour >> 8) & 0xFF),
                        static_cast<float>(colour & 0xFF)};
    const float top = std::max({c[0], c[1], c[2]});
    for (int i = 0; i < 3; ++i) out[i] = top > 0 ? c[i] / top : 0;
    return top;
  };
  float p[3], s[3];
  if (shares(pixel, p) < 48) return false;
  shares(swatch, s);
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(p[i] - s[i]) > 0.06f) return false;
  }
  return true;
}

// Each hero's own colour (the demo models' texture swatches) where the hero stands: the
// warrior's red tunic, the mage's purple robe, the valkyrie's blue skirt.
void ExpectHeroColours(const std::vector<std::uint32_t>& pixels, int width, int height, const char* when) {
  constexpr std::uint32_t SWATCHES[3] = {0xFFB02828, 0xFF603090, 0xFF2848B0};
  for (int hero = -1; hero <= 1; ++hero) {
    const int x = width / 2 + hero * width * 18 / 100;
    int count = 0;
    for (int y = height / 3; y < height * 2 / 3; ++y) {
      for (int i = x - width / 20; i < x + width / 20; ++i)
        count += SameChroma(pixels[y * width + i], SWATCHES[hero + 1]) ? 1 : 0;
    }
    EXPECT_GT(count, 300) << "hero " << hero << " " << when;
  }
}

bool CurrentSceneIs(CEngineHarness& game, const char* name) {
  const CScene* scene = game.Engine()->GetCurrentScene();
  return scene != nullptr && scene->GetName() == name;
}

void KeepScreenshot(CEngineHarness& game, const char* name) {
  const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  game.Engine()->TakeScreenshot();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(game.ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / name,
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

TEST(ModelScene, EnterShowsTheThreeHeroesAnimatingAndEscapeGoesBack) {
  CEngineHarness game({.width = 640, .height = 480, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  InjectKey("Return", true);
  InjectKey("Return", false);
  ASSERT_TRUE(game.RunUntil([&] { return CurrentSceneIs(game, "Heroes"); }, 50));
  ASSERT_TRUE(game.RunFrames(20));

  int width = 0, height = 0;
  const std::vector<std::uint32_t> first = game.BackBuffer(&width, &height);
  // The heroes stand left of the centre, at the centre and right of it.
  for (int hero = -1; hero <= 1; ++hero) {
    const int x = width / 2 + hero * width * 18 / 100;
    EXPECT_GT(DrawnPixels(first, width, x - width / 20, height / 3, x + width / 20, height * 2 / 3), 600)
        << "hero " << hero;
  }
  ExpectHeroColours(first, width, height, "");
  KeepScreenshot(game, "HeroesScene.jpg");

  // They animate: some tenths of a second later the picture differs.
  ASSERT_TRUE(game.RunFrames(15));
  const std::vector<std::uint32_t> later = game.BackBuffer();
  int changed = 0;
  for (std::size_t i = 0; i < later.size(); ++i) changed += later[i] != first[i] ? 1 : 0;
  EXPECT_GT(changed, 200);

  // After a lost device and its reset the models and the glow come back.
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(game.RunFrames(10));
  ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  const std::vector<std::uint32_t> reset = game.BackBuffer();
  for (int hero = -1; hero <= 1; ++hero) {
    const int x = width / 2 + hero * width * 18 / 100;
    EXPECT_GT(DrawnPixels(reset, width, x - width / 20, height / 3, x + width / 20, height * 2 / 3), 600)
        << "hero " << hero << " after the reset";
  }
  ExpectHeroColours(reset, width, height, "after the reset");

  InjectKey("Escape", true);
  InjectKey("Escape", false);
  EXPECT_TRUE(game.RunUntil([&] { return CurrentSceneIs(game, "Title"); }, 50));
}

TEST(ModelScene, RankChangePlaysOverTheSceneThenShowsTheHeroAndCallsFuncLevelOnce) {
  CEngineHarness game({.width = 640, .height = 480, .commandLine = "-nologo", .extraFiles = {}});
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  CScene* world = game.Engine()->GetCurrentScene();
  EXPECT_THROW(CHero::Instance(), CGameException);  // no hero yet
  auto hero = std::make_unique<CHero>("Warrior");
  auto* rankChange = new SceneRankChange(world, &world->m_SecondCollector);
  world->SetSubScene(rankChange);
  EXPECT_FALSE(hero->IsVisible());
  // The animation stands on its unit shadow.
  ASSERT_NE(rankChange->GetShadow(), nullptr);
  EXPECT_EQ(rankChange->GetShadow()->GetAnimated(), rankChange->m_pAnimation);

  // Keys pressed meanwhile do not reach the scene below.
  InjectKey("B", true);
  InjectKey("B", false);
  ASSERT_TRUE(game.RunFrames(5));
  EXPECT_EQ(game.LuaNumber("TestScenes.Title.LastKey or 0"), 0);

  ASSERT_TRUE(game.RunUntil([&] { return game.LuaNumber("HeroLevelsGained or 0") > 0; }, 2000));
  EXPECT_TRUE(hero->IsVisible());
  EXPECT_EQ(world->GetSubScene(), nullptr);
  ASSERT_TRUE(game.RunFrames(5));
  EXPECT_EQ(game.LuaNumber("HeroLevelsGained or 0"), 1);
  hero.reset();
}
