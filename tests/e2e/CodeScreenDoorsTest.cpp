// The screens built in code, opened as a player opens them: each world screen's link (the
// army's Places and Statistics, the notes' Book, the map's Legend, the spell book's Book)
// opens its screen over the window it came from, which shows something else than that
// window. Each closes at the first quick tap of Escape and by its own way out (a click
// outside its book, frame or controls; anywhere on the statistics), at 800 x 600 and at
// 1024 x 768, back to the window as it was, then the map. Quitting the game while one of
// them is open ends it cleanly. With CORVANEX_SCREENSHOT_DIR set, each screen is kept there
// as "<link><width>.jpg" and the window it closed back to as "<link><width>Back.jpg".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "platform/MessageQueue.h"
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

// A world window, the link on it and the screen built in code that the link opens.
struct SDoor {
  const char* key;
  std::string window;
  std::string link;
  std::function<bool(CScene*)> isScreen;
};

const std::vector<SDoor>& Doors() {
  static const std::vector<SDoor> doors = {
      {"U", "ArmyScreen", "Places", [](CScene* s) { return dynamic_cast<CArmyScreenScene*>(s) != nullptr; }},
      {"U", "ArmyScreen", "Statistics", [](CScene* s) { return dynamic_cast<CStatisticScreenScene*>(s) != nullptr; }},
      {"J", "Notes", "Book", [](CScene* s) { return dynamic_cast<CNotesBookScene*>(s) != nullptr; }},
      {"M", "MapContinent1", "Legend", [](CScene* s) { return dynamic_cast<C2DScene*>(s) != nullptr; }},
      {"B", "SpellBook", "Book", [](CScene* s) { return dynamic_cast<CSpellBookScene*>(s) != nullptr; }},
  };
  return doors;
}

struct ST_SCREEN_SIZE {
  int width, height;
};

void PrintTo(const ST_SCREEN_SIZE& size, std::ostream* out) { *out << size.width << "x" << size.height; }

// How a player closes a screen: a quick tap of Escape, or the screen's own way out, a click in
// the screen's top-left corner (outside every book, frame and control).
enum class E_CLOSE { Escape, Click };

class CodeScreenDoors : public testing::TestWithParam<ST_SCREEN_SIZE> {
 protected:
  void SetUp() override { StartGame(); }

  // The hero stands on the map from the start: his appearance, which the doors do not
  // touch, would only cost each game a long wait; the doors are used once the loading
  // picture has faded from the map.
  void StartGame() {
    ST_ENGINE_RUN run = WorldRunHeroStanding();
    run.width = GetParam().width;
    run.height = GetParam().height;
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunFrames(6));
    ASSERT_TRUE(m_pGame->WorldLevelIsCurrent());
    ASSERT_TRUE(m_pGame->RunUndrawnUntilFadeEnds());
  }

  CEngineHarness& Game() { return *m_pGame; }
  CScene* Current() { return Game().Engine()->GetCurrentScene(); }

  CodePicture Shot() {
    EXPECT_TRUE(Game().Step());
    EXPECT_TRUE(Game().Step());
    return Game().BackBuffer();
  }

  // The door's window from the map, then its link; the picture of the window.
  CodePicture OpenDoor(const SDoor& door) {
    EXPECT_TRUE(Game().PressKey(door.key));
    EXPECT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent(door.window); }, 30)) << "no window";
    const CodePicture window = Shot();
    EXPECT_TRUE(Game().ClickLink(door.link)) << "no link " << door.link;
    EXPECT_TRUE(Game().RunUntil([&] { return door.isScreen(Current()); }, 30)) << "the link opened no screen";
    return window;
  }

  void KeepScreenshot(const std::string& name) {
    const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    std::filesystem::remove_all(Game().ScreenshotDir());
    Game().Engine()->TakeScreenshot();
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(Game().ScreenshotDir() + "ScreenShot000.jpg",
                               std::filesystem::path(dir) / (name + std::to_string(GetParam().width) + ".jpg"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

}  // namespace

TEST_P(CodeScreenDoors, WorldLinksOpenTheCodeScreensOverTheirWindowsAndCloseBack) {
  for (const SDoor& door : Doors()) {
    for (const E_CLOSE close : {E_CLOSE::Escape, E_CLOSE::Click}) {
      SCOPED_TRACE(door.window + " / " + door.link + (close == E_CLOSE::Escape ? " / Escape" : " / click"));
      const CodePicture window = OpenDoor(door);
      ASSERT_FALSE(HasFailure());
      // The book knows it lies over the world map (only one spell may be taken there).
      if (auto* book = dynamic_cast<CSpellBookScene*>(Current())) EXPECT_TRUE(book->IsOpenedFromWorld());
      const CodePicture shown = Shot();
      // A screen may keep what lay under its window as its own backdrop (the army's places
      // keep the map), so only a picture nearly the window's own is the window still shown.
      EXPECT_LT(SameShare(window, shown, 8), 0.9) << "the screen looks like the window under it";
      std::string picture = door.link;
      picture.erase(std::remove(picture.begin(), picture.end(), ' '), picture.end());
      if (close == E_CLOSE::Click) KeepScreenshot(door.window + picture);
      if (close == E_CLOSE::Escape) {
        ASSERT_TRUE(Game().TapKey("Escape"));
      } else {
        ASSERT_TRUE(Game().ClickAt(3, 3));
      }
      // At the first press: no second one is given.
      ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent(door.window); }, 30)) << "did not close back";
      // The window comes back as it was, not darker nor with itself drawn under it.
      EXPECT_GT(SameShare(window, Shot(), 24), 0.9) << "the window changed under the screen";
      if (close == E_CLOSE::Click) KeepScreenshot(door.window + picture + "Back");
      ASSERT_TRUE(Game().TapKey("Escape"));
      ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 30)) << "the window did not close";
    }
  }
}

TEST_P(CodeScreenDoors, QuittingWithACodeScreenOpenEndsTheGameCleanly) {
  for (const SDoor& door : Doors()) {
    SCOPED_TRACE(door.window + " / " + door.link);
    if (!m_pGame) StartGame();
    ASSERT_FALSE(HasFatalFailure());
    OpenDoor(door);
    ASSERT_FALSE(HasFailure());
    // The system's quit request (the window closed, or the process told to end) ends the loop;
    // the engine then goes as the main function ends it, each scene once, with its owner (the
    // sanitizers watch that none is freed twice or read after).
    PostQuitMessage(0);
    EXPECT_FALSE(Game().RunFrames(2)) << "the quit request did not end the loop";
    m_pGame.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CodeScreenDoors, testing::Values(ST_SCREEN_SIZE{800, 600}, ST_SCREEN_SIZE{1024, 768}));
