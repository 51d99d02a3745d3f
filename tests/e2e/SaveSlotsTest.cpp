// The save and load screens as a player meets them: a slot whose picture cannot be shown is
// marked, and the screen works on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "script/Serializator.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/WorldDriver.h"

namespace {

struct ST_SLOTS_SIZE {
  int width, height;
};

// Where the current screen shows the picture of that save ({x, y, w, h}), from the screen's
// own record; all zero when it shows none.
struct ST_PLACE {
  int x = 0, y = 0, w = 0, h = 0;
};

ST_PLACE PictureOnScreen(const CEngineHarness& game, const std::string& screen, const std::string& save) {
  const std::string at = "((GUIScene." + screen + ".pictures or {})['" + save + "'] or {})";
  return {static_cast<int>(game.LuaNumber(at + "[1] or 0")), static_cast<int>(game.LuaNumber(at + "[2] or 0")),
          static_cast<int>(game.LuaNumber(at + "[3] or 0")), static_cast<int>(game.LuaNumber(at + "[4] or 0"))};
}

std::size_t CountOf(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

ST_ENGINE_RUN WorldRunOfSize(const ST_SLOTS_SIZE& size) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = size.width;
  run.height = size.height;
  return run;
}

}  // namespace

// A slot whose picture file is damaged, or not a picture, is shown as a save without its
// picture; the screen opens, and the save still loads from it.
TEST(SaveSlots, ADamagedPictureLeavesItsSlotMarkedAndTheScreenWorking) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an empty file", ""},
      {"text", "not a picture at all"},
      {"a JPEG cut after its header", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13)},
      {"a bitmap claiming a huge picture",
       std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\xFF\xFF\x00\x00\xFF\xFF\x00\x00"
                   "\x01\x00\x18\x00",
                   30)},
      {"a file far larger than a picture", std::string(3u << 20, '\xFF')},
  };
  CEngineHarness game(WorldRunOfSize({800, 600}));
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  game.LuaRun("Serializator:Save('game3')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Serializator::ThumbnailPath("game3"), std::ios::binary | std::ios::trunc) << c.bytes;
    ASSERT_TRUE(game.PressKey("Escape"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
    ASSERT_TRUE(game.RunFrames(2));
    ASSERT_TRUE(game.ClickButton("Load"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("Load"); }, 30)) << "Load opened nothing";
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(CountOf(game.ScreenTexts(), "No picture"), 1u);
    EXPECT_EQ(CountOf(game.ScreenTexts(), "Empty"), 4u);
    EXPECT_EQ(PictureOnScreen(game, "Load", "game3").w, 0);
    ASSERT_TRUE(game.TapKey("Escape"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30));
    ASSERT_TRUE(game.ClickButton("Continue"));
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30));
  }
  // The save itself loads from its slot.
  game.LuaRun("WorldLevel.beforeLoad = true");
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).ChooseInGameMenu("Load", "Load", "Slot 3"));
  EXPECT_TRUE(game.RunUndrawnUntil(
      [&] { return game.WorldLevelIsCurrent() && game.LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 120))
      << "slot 3 did not load";
}
