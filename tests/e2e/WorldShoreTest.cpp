// The sea's shore as a player meets it: from the edge of Riverford, W held walks the hero
// into the water in every direction in which it lies near the town. The water at her feet
// never passes her waist on the way, nor where she stops: she wades out until the map's own
// edge ends her walk. Wading, her reflection hangs from the waterline as the mirror image of
// what stands above the water.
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

// Her waist: the figure's pelvis stands 0.95 over its soles in the model, drawn twice as large.
constexpr float kWaist = 1.9f;
// Riverford (content/Continent1Towns.lua) and the radius of its ground.
constexpr float kTownX = -500.0f, kTownZ = 170.0f, kTownRadius = 40.0f;
constexpr float kPi = 3.14159265f;

float Depth(float x, float z) { return -iHeightMap::GetTerrainHeight(x, z); }

}  // namespace

TEST(WorldShore, WalkingIntoTheSeaFromTheTownTheWaterNeverPassesHerWaist) {
  CEngineHarness game(WorldRunHeroStanding());
  game.Start();
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  CHero* hero = CHero::Instance();
  // The pointer rests in the middle, away from the edges that turn the camera.
  ASSERT_TRUE(game.MoveCursorTo(240, 180));
  int walks = 0;
  // Nothing here looks at a picture: the walks and the turns around them are not drawn.
  const CEngineHarness::CUndrawnTurns undrawn(game);
  // Headings (the hero's yaw: 90 walks towards -x, 180 towards -z) every 15 degrees; a walk
  // is made where the water lies within 300 units of the town.
  for (int yaw = 0; yaw < 360; yaw += 15) {
    const float dx = -std::sin(yaw * kPi / 180.0f), dz = -std::cos(yaw * kPi / 180.0f);
    float water = 0.0f;
    while (water < 300.0f && Depth(kTownX + dx * water, kTownZ + dz * water) <= 0.0f) water += 1.0f;
    if (water >= 300.0f) continue;
    SCOPED_TRACE("yaw " + std::to_string(yaw));
    ++walks;
    // From just inside the town's ground, the camera behind her.
    const float x = kTownX + dx * (kTownRadius - 2.0f), z = kTownZ + dz * (kTownRadius - 2.0f);
    game.LuaRun("WorldHero:SetPos(" + std::to_string(x) + ", " + std::to_string(z) + ", " + std::to_string(yaw) + ")");
    ASSERT_TRUE(game.RunFrames(4));
    const D3DXVECTOR3 start = hero->m_vPosition;
    ASSERT_LE(Depth(start.x, start.z), 0.0f) << "the walk starts on dry ground";
    InjectKey("W", true);
    // She walks until she stands still (each step undone) for ten updates.
    float deepest = -1e9f, deepestX = 0.0f, deepestZ = 0.0f;
    D3DXVECTOR3 last = start;
    int still = 0;
    const bool stopped = game.RunUndrawnUntil(
        [&] {
          const D3DXVECTOR3 at = hero->m_vPosition;
          if (Depth(at.x, at.z) > deepest) deepest = Depth(at.x, at.z), deepestX = at.x, deepestZ = at.z;
          still = std::fabs(at.x - last.x) + std::fabs(at.z - last.z) < 0.001f ? still + 1 : 0;
          last = at;
          return still >= 20;  // two turns of the loop to an update
        },
        2 * 30 * 240);
    InjectKey("W", false);
    ASSERT_TRUE(game.RunFrames(4));
    const D3DXVECTOR3 end = hero->m_vPosition;
    const float walked = std::hypot(end.x - start.x, end.z - start.z);
    EXPECT_TRUE(stopped) << "she did not stop; at " << end.x << ", " << end.z;
    // Along the heading, into the water.
    EXPECT_GT(((end.x - start.x) * dx + (end.z - start.z) * dz) / std::max(walked, 1e-3f), 0.95f)
        << "she strayed from the heading to " << end.x << ", " << end.z;
    EXPECT_GT(deepest, 0.5f) << "she never waded";
    EXPECT_LE(deepest, kWaist) << "the water passed her waist at " << deepestX << ", " << deepestZ;
    EXPECT_LE(Depth(end.x, end.z), kWaist) << "where she stopped, at " << end.x << ", " << end.z;
  }
  EXPECT_GE(walks, 6) << "the sea lies west of the town";
}


// The hero stands in water 1.3 deep with the camera behind him (key 1's view and key 3's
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
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  CHero* hero = CHero::Instance();
  ASSERT_TRUE(game.MoveCursorTo(150, 250));  // away from the figure and from the turning edges
  constexpr float z = -150.0f;
  float x = -600.0f;
  while (x > -720.0f && iHeightMap::GetTerrainHeight(x, z) > -1.3f) x -= 0.5f;
  ASSERT_LT(iHeightMap::GetTerrainHeight(x, z), -1.2f) << "no shallows at z " << z;
  ASSERT_GT(iHeightMap::GetTerrainHeight(x, z), -1.5f);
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
