// "Exit to menu" from the world map's game menu, in a game started each way a player or a
// developer starts it: with the videos and the menu, straight onto the map ("-nologo"),
// recording ("-save"), replaying ("-replay") and with the editor on. Every run comes back to
// a working main menu, also one that skipped the menu at its start, and a new game started
// from there runs on fresh scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "render/VideoClip.h"
#include "screens/MainMenuScene.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/WorldLevel.h"

namespace {

// Each start-up video is skipped as a player pressing Space would, as soon as it takes the
// key (after 20 frames).
void SkipVideoBeforeExitToMenu(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

struct SExitStart {
  const char* name;
  ST_ENGINE_RUN run;
  bool startsOnMenu;
};

SExitStart Replaying() {
  SExitStart start{"-replay", ContentRun("-replay"), true};
  start.run.extraFiles["input.dat"] = std::string(4, '\0');  // a recording of no frames: the player takes over
  return start;
}

SExitStart EditorOn() {
  SExitStart start{"editor", ContentRun(""), false};
  start.run.extraFiles["editorutils.lua"] = "enableEditor = true\n";
  return start;
}

// Runs until the world level is current and has drawn; false when it is not within the turns.
bool WorldLevelRuns(CEngineHarness& game) {
  return game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 20) && game.Step() && game.WorldLevelIsCurrent();
}

}  // namespace

TEST(ExitToMenu, EveryWayOfStartingComesBackToAWorkingMenu) {
  const SExitStart starts[] = {
      {"videos and menu", ContentRun(""), true},
      {"-nologo", ContentRun("-nologo"), false},
      {"-save", ContentRun("-save"), true},
      Replaying(),
      EditorOn(),
  };
  for (const SExitStart& start : starts) {
    SCOPED_TRACE(start.name);
    CVideoClip::s_testSeamFrameShown = &SkipVideoBeforeExitToMenu;
    CEngineHarness game(start.run);
    game.Start();
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    CEngine* engine = game.Engine();
    if (start.startsOnMenu) {
      ASSERT_NE(engine->GetMainMenu(), nullptr) << "the run does not start on the menu";
      engine->SetState(ES_NEW_GAME);  // as the hero choice starts a game
    }
    ASSERT_TRUE(WorldLevelRuns(game)) << "no world map";
    game.LuaRun("LeftOverFromTheFirstGame = true");

    // The player opens the game menu over the map and clicks its "Exit to menu".
    ASSERT_TRUE(game.PressKey("Escape"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
    ASSERT_TRUE(game.ClickButton("Exit to menu"));
    ASSERT_TRUE(game.RunUntil([&] { return engine->GetMainMenu() != nullptr; }, 10)) << "no menu";
    ASSERT_TRUE(game.Step());
    EXPECT_EQ(engine->GetCurrentScene(), static_cast<CScene*>(engine->GetMainMenu()));
    EXPECT_EQ(CEngine::GetWorldLevel(), nullptr);
    EXPECT_FALSE(game.WorldLevelIsCurrent());
    // The menu starts a new game again.
    engine->SetState(ES_NEW_GAME);
    ASSERT_TRUE(WorldLevelRuns(game)) << "no world map after the exit";
    EXPECT_EQ(game.LuaString("type(WorldLevel.curContinent)"), "number");
    EXPECT_EQ(game.LuaString("LeftOverFromTheFirstGame"), "nil") << "the new game runs on the old scripts";
    ASSERT_TRUE(game.RunFrames(6));
    EXPECT_TRUE(game.WorldLevelIsCurrent());
  }
}
