// Walking the hero into the aggressive forest pack as a player does, with the movement keys:
// the figures that stop to face him stand and wait inside their circle instead of walking out
// onto him, the request for battle comes as he crosses the circle, and Retreat leaves him
// outside it, clear of every figure, while they keep watching him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/WorldDriver.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"
#include "world/WorldUnit.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

float GroundDistance(const D3DXVECTOR3& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// What the figures did while the hero came: the farthest any stood from the army's centre, and
// the nearest any came to the hero, less its own size.
struct ST_FIGURES_SEEN {
  float farthestFromCentre = 0.0f;
  float nearestToHero = 1e9f;
};

void LookAtFigures(const EnemyArmy& army, ST_FIGURES_SEEN& seen) {
  const D3DXVECTOR3 hero = CHero::Instance()->m_vPosition;
  for (CWorldUnit* unit : army.GetUnits()) {
    const D3DXVECTOR3 p = unit->m_vPosition;
    seen.farthestFromCentre = std::max(seen.farthestFromCentre, GroundDistance(p, army.GetX(), army.GetZ()));
    seen.nearestToHero = std::min(seen.nearestToHero, GroundDistance(p, hero.x, hero.z) - unit->GetRadius());
  }
}

}  // namespace

TEST(WorldArmyApproach, TheFiguresWaitInTheirCircleAndRetreatLeavesTheHeroClear) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kWidth;
  run.height = kHeight;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunUntilFadeEnds());
  ASSERT_TRUE(game.MoveCursorTo(kWidth / 2, kHeight / 2));
  EnemyArmy* army = CWorldDriver::ArmyNamed("ForestWolves");
  ASSERT_NE(army, nullptr);
  ASSERT_TRUE(army->IsAggressive());
  const float x = army->GetX(), z = army->GetZ(), radius = army->GetRadius();

  // The hero starts east of the pack, outside the band in which its figures stop, and walks
  // towards its middle with the keys: he halts a while inside the band, where the figures
  // stop and face him, then walks on until the pack asks for battle.
  game.LuaRun("WorldHero:SetPos(" + std::to_string(x + radius + 80.0f) + ", " + std::to_string(z) + ", 90)");
  ASSERT_TRUE(game.RunFrames(4));
  CWorldDriver driver(game);
  const D3DXVECTOR3 middle(x, 0.0f, z);
  ST_FIGURES_SEEN outside;
  float heroFromCentre = -1.0f;  // at the last look, the request's included
  const auto asked = [&] {
    if (game.ScreenIsCurrent("RequestBeforeBattle")) return true;
    const float hero = GroundDistance(CHero::Instance()->m_vPosition, x, z);
    if (hero > radius) LookAtFigures(*army, outside);
    heroFromCentre = hero;
    return false;
  };
  const struct {
    float angle;
    const char* keys[2];
  } ways[] = {{0, {"W", nullptr}}, {45, {"W", "A"}}, {90, {"A", nullptr}}, {-90, {"D", nullptr}}, {-45, {"W", "D"}}};
  bool request = false, halted = false;
  for (int leg = 0; leg < 200 && !request; ++leg) {
    if (!halted && heroFromCentre >= 0.0f && heroFromCentre < radius + 20.0f) {
      // Ten seconds standing in the band.
      halted = true;
      request = game.RunUndrawnUntil(asked, 300);
      ASSERT_FALSE(request) << "the pack asked while the hero stood outside its circle";
    }
    const float angle = driver.AngleFromView(middle);
    const auto* best = &ways[0];
    for (const auto& way : ways)
      if (std::fabs(std::remainder(angle - way.angle, 360.0f)) < std::fabs(std::remainder(angle - best->angle, 360.0f)))
        best = &way;
    for (const char* key : best->keys)
      if (key != nullptr) InjectKey(key, true);
    request = game.RunUndrawnUntil(asked, 6);
    for (const char* key : best->keys)
      if (key != nullptr) InjectKey(key, false);
  }
  EXPECT_TRUE(halted) << "the hero never stood in the band";
  ASSERT_TRUE(request) << "no request for battle; the hero stands " << GroundDistance(CHero::Instance()->m_vPosition, x, z)
                       << " from the pack's middle";
  EXPECT_EQ(game.LuaString("TacticLevel.armyWhoAttack.Name"), "ForestWolves");
  // The request comes as he crosses the circle (within a step of it), not after.
  EXPECT_LE(heroFromCentre, radius + 1.0f);
  EXPECT_GT(heroFromCentre, radius - 4.0f) << "he walked deep into the circle before the pack asked";
  // While he came, the figures kept to their circle (a figure may end the stride it was in
  // when it stopped a little beyond it), and none stood on him.
  EXPECT_LE(outside.farthestFromCentre, radius + 2.0f) << "a figure walked out of the circle towards the hero";
  EXPECT_GT(outside.nearestToHero, 0.0f) << "a figure stood on the hero outside the circle";

  // Retreat: outside the circle, clear of the figures, and for twenty seconds more they stay
  // where they wait.
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(game.ClickButton("Retreat"));
  ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30)) << "Retreat did not answer";
  const float after = GroundDistance(CHero::Instance()->m_vPosition, x, z);
  EXPECT_GT(after, radius);
  EXPECT_LT(after, radius + 6.0f);
  ST_FIGURES_SEEN waiting;
  ASSERT_FALSE(game.RunUndrawnUntil(
      [&] {
        LookAtFigures(*army, waiting);
        return game.ScreenIsCurrent("RequestBeforeBattle");
      },
      600))
      << "the pack asked again while the hero stood outside its circle";
  EXPECT_LE(waiting.farthestFromCentre, radius + 2.0f) << "a figure walked out of the circle after the retreat";
  EXPECT_GT(waiting.nearestToHero, 0.0f) << "a figure stands on the retreated hero";
  ASSERT_FALSE(army->GetUnits().empty());
  EXPECT_TRUE(army->AreUnitsStopped()) << "the figures no longer face the hero beside their circle";
}
