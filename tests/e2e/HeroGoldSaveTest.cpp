// The hero's gold goes with a saved game: a new hero has 1000, gold added on the map is
// there again after F5 and F8 (a load that builds the world and the hero again), after a
// slot saved and loaded from the game menu, and in a new run of the game that loads the
// quick save with F8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "script/Serializator.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/WorldDriver.h"
#include "tests/support/TempDir.h"
#include "world/Hero.h"

namespace {

void GoldKey(CEngineHarness& game, const char* name) {
  ASSERT_TRUE(InjectKey(name, true));
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(InjectKey(name, false));
  ASSERT_TRUE(game.RunFrames(2));
}

int Gold() { return CHero::Instance()->GetGold(); }

// Runs until a new game or a load has built the world again: the mark set on the old
// world's table is gone and the new world runs.
void RunUntilRebuilt(CEngineHarness& game) {
  ASSERT_TRUE(game.RunUntil(
      [&] { return game.WorldLevelIsCurrent() && game.LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 120))
      << "the world was not built again";
  ASSERT_TRUE(game.RunFrames(2));
}

}  // namespace

TEST(HeroGoldSave, TheGoldGoesWithQuickSavesSlotsAndANewRunOfTheGame) {
  const TempDir kept(std::filesystem::temp_directory_path(), "corvanex-e2e-gold");  // outlives the first game
  {
    CEngineHarness game(WorldRunHeroStanding());
    game.Start();
    // A new game of the valkyrie, as the hero choice starts it.
    game.LuaRun("heroType = 'Valkyr' WorldLevel.beforeLoad = true");
    game.Engine()->SetState(ES_NEW_GAME);
    ASSERT_NO_FATAL_FAILURE(RunUntilRebuilt(game));
    ASSERT_EQ(Gold(), 1000) << "a new hero's gold";
    game.LuaRun("WorldHero:AddGold(500)");
    ASSERT_EQ(Gold(), 1500);

    // F5, more gold, F8: the hero built again for the load has the saved gold.
    ASSERT_NO_FATAL_FAILURE(GoldKey(game, "F5"));
    ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game0"))) << "F5 did not save";
    game.LuaRun("WorldHero:AddGold(250) WorldLevel.beforeLoad = true");
    ASSERT_EQ(Gold(), 1750);
    ASSERT_NO_FATAL_FAILURE(GoldKey(game, "F8"));
    ASSERT_NO_FATAL_FAILURE(RunUntilRebuilt(game));
    EXPECT_EQ(Gold(), 1500) << "F8 lost the gold saved with F5";

    // Slot 1 saved from the game menu, gold spent, slot 1 loaded from it.
    CWorldDriver world(game);
    game.LuaRun("WorldHero:AddGold(100)");
    ASSERT_NO_FATAL_FAILURE(world.ChooseInGameMenu("Save", "Save", "Slot 1"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "the save screen stayed";
    ASSERT_TRUE(game.ClickButton("Continue"));
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30));
    ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game1"))) << "slot 1 was not written";
    game.LuaRun("WorldHero:SubGold(1200) WorldLevel.beforeLoad = true");
    ASSERT_EQ(Gold(), 400);
    ASSERT_NO_FATAL_FAILURE(world.ChooseInGameMenu("Load", "Load", "Slot 1"));
    ASSERT_NO_FATAL_FAILURE(RunUntilRebuilt(game));
    EXPECT_EQ(Gold(), 1600) << "slot 1 lost the gold saved in it";
    std::filesystem::copy(game.GameDir() + "Saves", kept.Dir(), std::filesystem::copy_options::recursive);
  }

  // A new run of the game, a warrior's: F8 brings the valkyrie back with her gold.
  CEngineHarness game(WorldRunHeroStanding());
  std::filesystem::copy(kept.Dir(), game.GameDir() + "Saves", std::filesystem::copy_options::recursive);
  game.Start();
  ASSERT_TRUE(game.RunFrames(4));
  ASSERT_EQ(Gold(), 1000);
  game.LuaRun("WorldLevel.beforeLoad = true");
  ASSERT_NO_FATAL_FAILURE(GoldKey(game, "F8"));
  ASSERT_NO_FATAL_FAILURE(RunUntilRebuilt(game));
  EXPECT_EQ(CHero::Instance()->GetType(), Valkyr);
  EXPECT_EQ(Gold(), 1500) << "the quick save's gold was lost in a new run";
}
