// The world map's fixed keys and the rules of the walk to a target: when the walk starts,
// stops or only retargets, when it has arrived, and where a declined battle puts the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "world/WorldKeyActions.h"
#include "world/WorldWalk.h"

TEST(WorldKeyActionsTest, FixedKeysAndTheirActions) {
  const struct {
    int code;
    E_WORLD_KEY_ACTION action;
  } cases[] = {
      {63, WKA_QUICK_SAVE}, {66, WKA_QUICK_LOAD}, {1, WKA_GAME_MENU}, {2, WKA_PRESET_1}, {3, WKA_PRESET_2},
      {4, WKA_PRESET_3},    {50, WKA_MAP},        {48, WKA_SPELL_BOOK}, {36, WKA_NOTES},  {22, WKA_ARMY},
      {23, WKA_INVENTORY},  {38, WKA_NONE} /* L */, {59, WKA_NONE} /* F1 */, {62, WKA_NONE} /* F4 */,
      {0, WKA_NONE},        {5, WKA_NONE},        {255, WKA_NONE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CWorldKeyActions::ActionOf(static_cast<std::uint8_t>(c.code)), c.action) << c.code;
  EXPECT_EQ(std::string(CWorldKeyActions::PresetName(WKA_PRESET_1)), "p1");
  EXPECT_EQ(std::string(CWorldKeyActions::PresetName(WKA_PRESET_3)), "p3");
  EXPECT_EQ(CWorldKeyActions::PresetName(WKA_MAP), nullptr);
}

TEST(WorldWalkTest, StartStopOrRetargetByDistanceIgnoringHeight) {
  const D3DXVECTOR3 hero(10.0f, 5.0f, 10.0f);
  const struct {
    bool walking;
    D3DXVECTOR3 target;
    E_WALK_STEP step;
  } cases[] = {
      {false, D3DXVECTOR3(20.0f, 100.0f, 10.0f), WS_START},   // the height does not count
      {false, D3DXVECTOR3(309.0f, 0.0f, 10.0f), WS_START},    // 299 units
      {false, D3DXVECTOR3(310.0f, 0.0f, 10.0f), WS_RETARGET}, // 300: too far to start
      {true, D3DXVECTOR3(13.0f, 0.0f, 10.0f), WS_STOP},       // d2 9 < 10
      {true, D3DXVECTOR3(13.0f, 0.0f, 11.0f), WS_RETARGET},   // d2 10
      {true, D3DXVECTOR3(50.0f, 0.0f, 10.0f), WS_RETARGET},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CWorldWalk::Decide(c.walking, hero, c.target), c.step) << c.walking << " " << c.target.x;
}

TEST(WorldWalkTest, ArrivalBelowTwoSquaredUnits) {
  const D3DXVECTOR3 hero(0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(CWorldWalk::HasArrived(hero, D3DXVECTOR3(1.0f, 50.0f, 0.9f)));
  EXPECT_FALSE(CWorldWalk::HasArrived(hero, D3DXVECTOR3(1.0f, 0.0f, 1.0f)));  // exactly 2
}

TEST(WorldWalkTest, DeclinedBattlePutsTheHeroOutsideTheRadiusOnItsSide) {
  const D3DXVECTOR3 placed = CWorldWalk::BesideArmy(D3DXVECTOR3(100.0f, 9.0f, 40.0f), 100.0f, 0.0f, 20.0f, 5.0f);
  EXPECT_NEAR(placed.x, 100.0f, 1e-4f);
  EXPECT_NEAR(placed.z, 25.0f, 1e-4f);
  EXPECT_EQ(placed.y, 0.0f);
  const D3DXVECTOR3 diagonal = CWorldWalk::BesideArmy(D3DXVECTOR3(-3.0f, 0.0f, -4.0f), 0.0f, 0.0f, 5.0f, 5.0f);
  EXPECT_NEAR(diagonal.x, -6.0f, 1e-4f);
  EXPECT_NEAR(diagonal.z, -8.0f, 1e-4f);
  // A hero on the army's centre still gets a finite place outside the radius.
  const D3DXVECTOR3 centre = CWorldWalk::BesideArmy(D3DXVECTOR3(7.0f, 0.0f, 7.0f), 7.0f, 7.0f, 10.0f, 0.5f);
  EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.z));
  EXPECT_NEAR(std::hypot(centre.x - 7.0f, centre.z - 7.0f), 10.5f, 1e-4f);
}
