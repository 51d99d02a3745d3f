// Two whole games in one process, as a player plays them one after the other: the start-up
// videos, the main menu, a new game, a battle won against the forest wolves, back on the map,
// "Exit to menu"; then from the new menu a new game whose battle is left for the menu while
// the hero aims a spell. Once the engine is gone nothing the game allocated may be left
// unreachable: LeakSanitizer checks it here, with the project's suppressions
// (tests/lsan.supp), which cover only the system's libraries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "render/VideoClip.h"
#include "screens/MainMenuScene.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"
#include "tests/e2e/support/EngineHarness.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Each start-up video is skipped as a player pressing Space would, once it takes the key.
void SkipVideoInGameCycles(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

class GameCyclesLeak : public testing::Test {
 protected:
  void TearDown() override { CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing; }

  CEngineHarness& Game() { return *m_pGame; }

  CTacticAI* AI() {
    CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
    return level != nullptr && !level->IsCleared() ? level->GetTacticAI() : nullptr;
  }

  bool MenuIsCurrent() {
    return Game().Engine()->GetMainMenu() != nullptr &&
           Game().Engine()->GetCurrentScene() == static_cast<CScene*>(Game().Engine()->GetMainMenu());
  }

  // Menu -> new game -> battle won -> map -> "Exit to menu"; or, when aiming, menu -> new
  // game -> battle -> a spell chosen -> "Exit to menu".
  void PlayOneGame(bool aiming) {
    ASSERT_TRUE(Game().RunUntil([&] { return MenuIsCurrent(); }, 200)) << "no main menu";
    Game().LuaRun("GUIScene.MainMenu.scene:ChooseScene('NewGame')");
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("ChooseHeroScene"); }, 60)) << "no hero choice";
    Game().LuaRun("GUIScene.ChooseHeroScene:Accept()");
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 200)) << "no world map";

    Game().LuaRun("local p = WorldLevel.Armys.ForestWolves.armyPos WorldHero:SetPos(p[1], p[2] + 5, 0)");
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("RequestBeforeBattle"); }, 60)) << "no battle asked";
    Game().LuaRun("GUIScene.RequestBeforeBattle.select = true GUIScene.RequestBeforeBattle.scene:OnOk()");
    // The opening's flight is drawn once, as it ends: whatever drawing the battle allocates
    // is allocated by that picture as by every other.
    ASSERT_TRUE(Game().RunUndrawnUntil(
        [&] { return AI() != nullptr && !AI()->IsOpeningRunning() && AI()->GetPhase() == TP_PLAYER_TURN; }, 3000))
        << "the battle did not reach the player's turn";

    if (aiming) {
      Game().LuaRun("GUIScene.SpellBook.SelectedSpell = 'spA07_Lightning'");
      AI()->CastSelectedSpell();
      ASSERT_TRUE(AI()->m_bSpellPending) << "no spell to aim";
      Game().LuaRun("ExitGame()");
      ASSERT_TRUE(Game().RunUntil([&] { return MenuIsCurrent(); }, 60)) << "\"Exit to menu\" reached no menu";
      return;
    }
    Game().LuaRun("Kill()");
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("TacticalEndVictory"); }, 3000)) << "no victory";
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 200)) << "not back on the map";

    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
    Game().LuaRun("ExitGame()");
    ASSERT_TRUE(Game().RunUntil([&] { return MenuIsCurrent(); }, 60)) << "\"Exit to menu\" reached no menu";
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

}  // namespace

TEST_F(GameCyclesLeak, TwoGamesWithABattleLeaveNothingBehind) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer is not in this build";
#else
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.commandLine = "";  // the videos, then the menu
  m_pGame = std::make_unique<CEngineHarness>(run);
  CVideoClip::s_testSeamFrameShown = &SkipVideoInGameCycles;
  m_pGame->Start();
  CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    PlayOneGame(game == 2);
    if (HasFatalFailure()) return;
  }
  m_pGame.reset();
  // Every block found unreachable is reported on stderr with the stack that made it.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the games left unreachable memory (see the report above)";
#endif
}
