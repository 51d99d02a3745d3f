// The sea's shore as a player meets it: W held walks the hero towards the sea west of the
// town; he wades into the shallows and stops where the ground drops below -4, never deeper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "render/iHeightMap.h"
#include "tests/e2e/support/EngineHarness.h"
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

