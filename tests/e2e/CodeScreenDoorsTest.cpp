// The screens built in code, opened as a player opens them: each world screen's link (the
// army's Places and Statistics, the notes' Book, the map's Legend, the spell book's Book)
// opens its screen over the window it came from, which shows something else than that
// window, and closing it (Escape, or a click outside where the screen has no Escape) comes
// back to the window, then the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "screens/2DScene.h"
#include "screens/ArmyScreenScene.h"
#include "screens/NotesBookScene.h"
#include "screens/SpellBookScene.h"
#include "screens/StatisticScreenScene.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

using CodePicture = std::vector<std::uint32_t>;

class CodeScreenDoors : public testing::Test {
 protected:
  void SetUp() override {
    ST_ENGINE_RUN run;
    run.width = 800;
    run.height = 600;
    run.commandLine = "-nologo";
    run.standInWorld = false;
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunFrames(6));
    ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
    CHero* hero = CHero::Instance();
    ASSERT_TRUE(m_pGame->RunUntil([&] { return hero->IsVisible(); }, 2000)) << "the appearance did not end";
  }

  CEngineHarness& Game() { return *m_pGame; }
  CScene* Current() { return Game().Engine()->GetCurrentScene(); }

  CodePicture Shot() {
    EXPECT_TRUE(Game().Step());
    EXPECT_TRUE(Game().Step());
    return Game().BackBuffer();
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

}  // namespace

TEST_F(CodeScreenDoors, WorldLinksOpenTheCodeScreensOverTheirWindowsAndCloseBack) {
  struct SDoor {
    const char* key;
    std::string window;
    std::string link;
    std::function<bool(CScene*)> isScreen;
    bool closesOnEscape;
  };
  const SDoor doors[] = {
      {"U", "ArmyScreen", "Places", [](CScene* s) { return dynamic_cast<CArmyScreenScene*>(s) != nullptr; }, false},
      {"U", "ArmyScreen", "Statistics", [](CScene* s) { return dynamic_cast<CStatisticScreenScene*>(s) != nullptr; },
       true},
      {"J", "Notes", "Book", [](CScene* s) { return dynamic_cast<CNotesBookScene*>(s) != nullptr; }, false},
      {"M", "MapContinent1", "Legend", [](CScene* s) { return dynamic_cast<C2DScene*>(s) != nullptr; }, true},
      {"B", "SpellBook", "Book", [](CScene* s) { return dynamic_cast<CSpellBookScene*>(s) != nullptr; }, true},
  };
  for (const SDoor& door : doors) {
    SCOPED_TRACE(door.window + " / " + door.link);
    ASSERT_TRUE(Game().PressKey(door.key));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent(door.window); }, 30)) << "no window";
    const CodePicture window = Shot();
    ASSERT_TRUE(Game().ClickLink(door.link)) << "no link " << door.link;
    ASSERT_TRUE(Game().RunUntil([&] { return door.isScreen(Current()); }, 30)) << "the link opened no screen";
    const CodePicture shown = Shot();
    EXPECT_LT(SameShare(window, shown, 8), 0.7) << "the screen looks like the window under it";
    if (door.closesOnEscape) {
      ASSERT_TRUE(Game().PressKey("Escape"));
    } else {
      // A click in the corner, outside the screen's controls.
      ASSERT_TRUE(Game().ClickAt(3, 3));
    }
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent(door.window); }, 30)) << "did not close back";
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 30)) << "the window did not close";
  }
}
