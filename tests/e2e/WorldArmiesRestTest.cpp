// The armies of the running world map that the battle's set-up puts to rest and its end
// brings back: only those that were on the map. An army a script took off the map before the
// battle is still off it afterwards, as the world level's armies themselves tell.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/WorldDriver.h"
#include "world/EnemyArmy.h"

TEST(WorldArmiesRest, AnArmyAScriptHidBeforeTheBattleStaysHiddenAfterIt) {
  CEngineHarness game(WorldRunHeroStanding());
  game.Start();
  ASSERT_TRUE(game.RunFrames(4));
  EnemyArmy* pack = CWorldDriver::ArmyNamed("WolfPack");
  EnemyArmy* forest = CWorldDriver::ArmyNamed("ForestWolves");
  ASSERT_TRUE(pack != nullptr && forest != nullptr);
  ASSERT_TRUE(pack->IsEnabled() && forest->IsEnabled());

  game.LuaRun("WorldArmies.WolfPack:Disable()");
  // The battle's set-up and end as the battle calls them, the forest pack attacking.
  game.LuaRun("TacticLevel.armyWhoAttack = WorldLevel.Armys.ForestWolves TacticLevel:Init()");
  EXPECT_FALSE(forest->IsEnabled()) << "the attacker's figures stand on the battle's field";
  EXPECT_FALSE(pack->IsEnabled());
  game.LuaRun("TacticLevel:DeInit()");
  EXPECT_TRUE(forest->IsEnabled()) << "the army the battle put to rest did not come back";
  EXPECT_FALSE(pack->IsEnabled()) << "the army a script hid came back with the battle's end";
}
