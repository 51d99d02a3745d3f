// The sea's shore as a player meets it: W held walks the hero towards the sea west of the
// town; he wades into the shallows and stops where the ground drops below -4, never deeper.
// Wading, his reflection hangs from the waterline as the mirror image of what stands above
// the water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "world/Hero.h"

namespace {

float ShoreGround(const D3DXVECTOR3& p) { return iHeightMap::GetTerrainHeight(p.x, p.z); }

}  // namespace

TEST(WorldShore, TheHeroWalkingIntoTheSeaStopsWhereItDeepens) {
  CEngineHarness game(WorldRunHeroStanding());
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  CHero* hero = CHero::Instance();
  // The pointer rests in the middle, away from the edges that turn the camera.
  ASSERT_TRUE(game.MoveCursorTo(240, 180));
  // South of the town the sea lies west of the coast (content/Continent1Terrain.txt), the
  // water at height 0. The walk starts a few units inland, facing west, the camera behind.
  for (const float z : {0.0f, -150.0f}) {
    SCOPED_TRACE(z);
    float x = -560.0f;
    while (x > -700.0f && iHeightMap::GetTerrainHeight(x, z) > 4.0f) x -= 1.0f;
    game.LuaRun("WorldHero:SetPos(" + std::to_string(x) + ", " + std::to_string(z) + ", 90)");
    ASSERT_TRUE(game.RunFrames(4));
    const D3DXVECTOR3 start = hero->m_vPosition;
    ASSERT_GT(ShoreGround(start), 3.0f) << "the walk starts on dry ground";
    InjectKey("W", true);
    // He walks until, on his way, he stands still (each step into the water undone) or has
    // gone far into the sea.
    float lastX = start.x;
    int still = 0;
    game.RunUntil(
        [&] {
          still = std::fabs(hero->m_vPosition.x - lastX) < 0.01f ? still + 1 : 0;
          lastX = hero->m_vPosition.x;
          return (still >= 10 && lastX < start.x - 1.0f) || lastX < start.x - 60.0f;
        },
        600);
    InjectKey("W", false);
    ASSERT_TRUE(game.RunFrames(4));
    const D3DXVECTOR3 end = hero->m_vPosition;
    EXPECT_GE(still, 10) << "he did not stop";
    EXPECT_LT(end.x, start.x - 3.0f) << "he did not walk west towards the sea";
    EXPECT_GE(ShoreGround(end), -4.0f) << "he walked into deep water at x " << end.x;
    EXPECT_GE(end.y, -4.0f);
    // Where it deepens: a few units further west the ground lies below -4.
    EXPECT_LT(ShoreGround(D3DXVECTOR3(end.x - 4.0f, 0.0f, end.z)), -4.0f) << "he stopped short at " << end.x;
  }
}


// The hero stands in water 2.5 deep with the camera behind him (key 1's view and key 3's
// closer one). What his figure adds to the picture (the picture with him less the one
// without) is his body above the water and its reflection below: one run of rows from the
// top of his head down to the mirror image of it, with no row of bare water between body and
// reflection.
TEST(WorldShore, TheWadingHerosReflectionHangsFromTheWaterline) {
  constexpr int kWidth = 480, kHeight = 360;
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kWidth;
  run.height = kHeight;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  CHero* hero = CHero::Instance();
  ASSERT_TRUE(game.MoveCursorTo(150, 250));  // away from the figure and from the turning edges
  constexpr float z = -150.0f;
  float x = -600.0f;
  while (x > -720.0f && iHeightMap::GetTerrainHeight(x, z) > -2.5f) x -= 0.5f;
  ASSERT_LT(iHeightMap::GetTerrainHeight(x, z), -2.0f) << "no shallows at z " << z;
  ASSERT_GT(iHeightMap::GetTerrainHeight(x, z), -3.5f);
  game.LuaRun("WorldHero:SetPos(" + std::to_string(x) + ", " + std::to_string(z) + ", 90)");
  for (const char* key : {"1", "3"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(game.TapKey(key));
    game.RunUndrawnUntil([] { return !CameraMoves(); }, 300);
    ASSERT_TRUE(game.Step());
    game.KeepScreenshot(std::string("WorldShoreWading") + key);
    const std::vector<std::uint32_t> with = game.BackBuffer();
    hero->Hide();
    ASSERT_TRUE(game.DrawAgain());
    const std::vector<std::uint32_t> without = game.BackBuffer();
    hero->Show();
    ASSERT_TRUE(game.DrawAgain());

    // The rows in which the figure changed the picture.
    std::vector<bool> changed(kHeight, false);
    for (int py = 0; py < kHeight; ++py) {
      for (int px = 0; px < kWidth; ++px) {
        const std::size_t i = static_cast<std::size_t>(py) * kWidth + px;
        int d = 0;
        for (int shift : {0, 8, 16})
          d += std::abs(static_cast<int>((with[i] >> shift) & 0xFF) - static_cast<int>((without[i] >> shift) & 0xFF));
        if (d > 30) changed[py] = true;
      }
    }
    const auto first = std::find(changed.begin(), changed.end(), true);
    ASSERT_NE(first, changed.end()) << "the figure is not in the picture";
    const int top = static_cast<int>(first - changed.begin());
    const int bottom = kHeight - 1 - static_cast<int>(std::find(changed.rbegin(), changed.rend(), true) - changed.rbegin());

    // Where the camera shows the hero's upright axis at a height, and the height of his top.
    const CCamera* camera = CSingleton<CCamera>::Instance();
    const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
    const auto rowAt = [&](float height) {
      int px = 0, py = -1;
      ProjectToPixel(D3DXVECTOR3(hero->m_vPosition.x, height, hero->m_vPosition.z), viewProjection, kWidth, kHeight, 0,
                     px, py);
      return py;
    };
    const int waterline = rowAt(0.0f);
    ASSERT_GT(waterline, top + 5) << "no body above the water";
    float head = 0.0f;
    while (head < 10.0f && rowAt(head) > top) head += 0.01f;
    // The reflection: no gap under the waterline, and its lowest point is the head's image.
    int gap = 0;
    for (int py = top; py <= bottom; ++py) gap = std::max(gap, changed[py] ? 0 : gap + 1);
    // (A ring drawn over the waterline may hide the figure's change in a row or two.)
    EXPECT_LE(gap, 4) << "bare water between the body and its reflection; waterline at row " << waterline;
    EXPECT_GT(bottom, waterline) << "no reflection under the waterline";
    EXPECT_NEAR(bottom, rowAt(-head), 8) << "the reflection's lowest point; the head's top at row " << top
                                         << ", the waterline at " << waterline;
  }
}
