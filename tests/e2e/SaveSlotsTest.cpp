// The save and load screens as a player meets them. Each slot shows the picture kept with
// its save (the map as it was saved, the date and the continent written on it) and an
// empty slot says so; a slot saved from the game menu is loaded from the main menu into the
// world it was saved in. Both screens close by Escape and by their "Back" at 800 x 600 and
// at 1024 x 768. With CORVANEX_SCREENSHOT_DIR set, the screens are kept there as
// "SaveSlots800.jpg", "LoadSlots800.jpg" and "<screen>From<opener><width>.jpg".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "platform/ImageDecode.h"
#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"
#include "script/Serializator.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tests/e2e/support/WorldDriver.h"
#include "tests/support/BlockGuard.h"
#include "tests/support/TempDir.h"
#include "world/Hero.h"

namespace {

struct ST_SLOTS_SIZE {
  int width, height;
};

void PrintTo(const ST_SLOTS_SIZE& size, std::ostream* out) { *out << size.width << "x" << size.height; }

// The save's picture file as the player's eye gets it, decoded; empty when it cannot be read.
DecodedImage SavePicture(const std::string& name) {
  std::ifstream in(Serializator::ThumbnailPath(name), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedImage image;
  D3DXIMAGE_INFO info{};
  if (bytes.empty() || FAILED(DecodeImageFile(bytes.data(), bytes.size(), kMaxImagePixels, &image, &info))) return {};
  return image;
}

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

// The mean difference per colour channel between the screen inside the place (its edges
// left out, where the scaled picture blends with what lies around it) and the picture scaled
// into the place.
double DifferenceFromPicture(const CEngineHarness& game, const ST_PLACE& place, const DecodedImage& picture) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> screen = game.BackBuffer(&width, &height);
  if (picture.pixels.empty() || place.w <= 8 || place.h <= 8 || place.x < 0 || place.y < 0 ||
      place.x + place.w > width || place.y + place.h > height)
    return 255.0;
  double sum = 0.0;
  int count = 0;
  for (int y = place.y + 4; y < place.y + place.h - 4; ++y) {
    for (int x = place.x + 4; x < place.x + place.w - 4; ++x) {
      const auto u = static_cast<std::size_t>((x - place.x + 0.5) * picture.width / place.w);
      const auto v = static_cast<std::size_t>((y - place.y + 0.5) * picture.height / place.h);
      const std::uint32_t a = screen[static_cast<std::size_t>(y) * width + x];
      const std::uint32_t b = picture.pixels[v * picture.width + u];
      for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      count += 3;
    }
  }
  return sum / count;
}

// How many pixels of the picture's top quarter are yellow, the colour of the lines written on it.
int YellowInTopQuarter(const DecodedImage& picture) {
  int yellow = 0;
  for (std::size_t y = 0; y < picture.height / 4; ++y) {
    for (std::size_t x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.pixels[y * picture.width + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      yellow += r > 190 && g > 180 && b + 30 < r;  // the text's pale yellow; sky and grass are not
    }
  }
  return yellow;
}

// A JPEG file of width x height pixels of one colour, which packs small.
std::string OneColourJpeg(UINT width, UINT height) {
  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0xFF406080u);
  std::vector<std::uint8_t> file;
  EXPECT_TRUE(EncodeJpeg(pixels.data(), width, height, 90, &file));
  EXPECT_LT(file.size(), 1u << 20);
  return std::string(file.begin(), file.end());
}

// A PNG file of width x height pixels of one colour.
std::string OneColourPng(UINT width, UINT height) {
  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0xFF406080u);
  std::vector<std::uint8_t> file;
  EXPECT_TRUE(EncodePng(pixels.data(), width, height, &file));
  EXPECT_LT(file.size(), 1u << 20);
  return std::string(file.begin(), file.end());
}

std::size_t CountOf(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

// The current screen shows slot 2's picture and marks `empty` slots empty.
void ExpectSlotTwoPictured(CEngineHarness& game, const std::string& screen, const DecodedImage& picture,
                           std::size_t empty) {
  EXPECT_LT(DifferenceFromPicture(game, PictureOnScreen(game, screen, "game2"), picture), 16.0)
      << "the " << screen << " screen does not show slot 2's picture";
  EXPECT_EQ(CountOf(game.ScreenTexts(), "Empty"), empty) << screen;
  game.KeepScreenshot(screen + "Slots800");
}

float HeroStepsFrom(const D3DXVECTOR3& place) {
  const D3DXVECTOR3 p = CHero::Instance()->m_vPosition;
  return std::hypot(p.x - place.x, p.z - place.z);
}

// The hero walked a few steps ahead with W held, as a player walks him, and ten turns more;
// false when he does not walk.
bool WalkAFewSteps(CEngineHarness& game) {
  const D3DXVECTOR3 start = CHero::Instance()->m_vPosition;
  InjectKey("W", true);
  const bool walked = game.RunUntil([&] { return HeroStepsFrom(start) > 3.0f; }, 300);
  InjectKey("W", false);
  return game.RunFrames(10) && walked;
}

// Escape closes the Load screen opened from the game menu, Continue the menu: the map again.
void CloseLoadToTheMap(CEngineHarness& game) {
  ASSERT_TRUE(game.TapKey("Escape"));
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "Escape left Load open";
  ASSERT_TRUE(game.ClickButton("Continue"));
  ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30)) << "Continue left the menu open";
}

ST_ENGINE_RUN WorldRunOfSize(const ST_SLOTS_SIZE& size) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = size.width;
  run.height = size.height;
  return run;
}

}  // namespace

// Slot 2 saved from the game menu after a walk: the save screen opened again and the main
// menu's Load screen show its picture, the other slots say they are empty; chosen on the
// main menu's Load screen, it brings the walked hero back on the map.
TEST(SaveSlots, ASavedSlotShowsItsPictureAndLoadsFromTheMainMenu) {
  CEngineHarness game(WorldRunOfSize({800, 600}));
  game.Start();
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  const D3DXVECTOR3 start = CHero::Instance()->m_vPosition;
  ASSERT_TRUE(WalkAFewSteps(game)) << "the hero does not walk";
  const D3DXVECTOR3 saved = CHero::Instance()->m_vPosition;

  CWorldDriver world(game);
  ASSERT_NO_FATAL_FAILURE(world.ChooseInGameMenu("Save", "Save", "Slot 2"));
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "the save screen stayed";
  const DecodedImage picture = SavePicture("game2");
  ASSERT_EQ(picture.width, 256u) << "slot 2 has no picture";
  ASSERT_EQ(picture.height, 192u);
  // The picture carries the date and the continent's name, written in yellow at its top.
  EXPECT_GT(YellowInTopQuarter(picture), 100) << "nothing is written on the save's picture";

  // The save screen again: slot 2 shows its picture, the two others are marked empty.
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(game.ClickButton("Save"));
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("Save"); }, 30)) << "Save opened nothing";
  ASSERT_TRUE(game.RunFrames(2));
  ExpectSlotTwoPictured(game, "Save", picture, 2);
  ASSERT_TRUE(game.TapKey("Escape"));
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "Escape left the save screen open";
  ASSERT_TRUE(game.ClickButton("Continue"));
  ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30)) << "Continue did not close the menu";

  // Out to the main menu, and its Load screen: the same picture, four empty slots.
  ASSERT_NO_FATAL_FAILURE(world.OpenLoadOnTheMainMenu());
  ASSERT_EQ(CEngine::GetWorldLevel(), nullptr);
  ExpectSlotTwoPictured(game, "Load", picture, 4);

  // Slot 2 chosen: the world is built for it and the hero stands where he was saved.
  ASSERT_TRUE(game.ClickButton("Slot 2"));
  ASSERT_TRUE(game.RunUndrawnUntil([&] { return game.WorldLevelIsCurrent(); }, 120)) << "slot 2 did not load";
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  EXPECT_EQ(game.Engine()->GetMainMenu(), nullptr);
  EXPECT_LT(HeroStepsFrom(saved), 0.5f) << "the hero does not stand where he was saved";
  EXPECT_GT(HeroStepsFrom(start), 2.5f);
}

// A game started as a player starts it, to the main menu, loads the quick save of an earlier
// game from the menu's Load screen, which shows its picture: the hero stands where he was saved.
TEST(SaveSlots, TheMainMenuOfAFreshStartLoadsAnEarlierGamesQuickSave) {
  const TempDir kept(std::filesystem::temp_directory_path(), "corvanex-e2e-slots");
  D3DXVECTOR3 saved;
  {
    CEngineHarness game(WorldRunOfSize({800, 600}));
    game.Start();
    ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
    ASSERT_TRUE(WalkAFewSteps(game)) << "the hero does not walk";
    saved = CHero::Instance()->m_vPosition;
    ASSERT_TRUE(game.PressKey("F5"));
    ASSERT_TRUE(game.RunUntil([&] { return std::filesystem::exists(Serializator::ThumbnailPath("game0")); }, 30));
    std::filesystem::copy(game.GameDir() + "Saves", kept.Dir(), std::filesystem::copy_options::recursive);
  }
  ST_ENGINE_RUN run = WorldRunOfSize({800, 600});
  run.commandLine = "";
  CEngineHarness game(run);
  std::filesystem::copy(kept.Dir(), game.GameDir() + "Saves", std::filesystem::copy_options::recursive);
  game.Start();
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("MainMenu"); }, 600)) << "no main menu";
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(game.ClickButton("Load")) << "the main menu has no Load";
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("Load"); }, 30)) << "Load opened nothing";
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_LT(DifferenceFromPicture(game, PictureOnScreen(game, "Load", "game0"), SavePicture("game0")), 16.0)
      << "the load screen does not show the quick save's picture";
  ASSERT_TRUE(game.ClickButton("Quick save"));
  ASSERT_TRUE(game.RunUndrawnUntil([&] { return game.WorldLevelIsCurrent(); }, 120)) << "the quick save did not load";
  ASSERT_TRUE(game.RunUndrawnUntilFadeEnds());
  EXPECT_LT(HeroStepsFrom(saved), 0.5f) << "the hero does not stand where he was saved";
}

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
      // A real picture far beyond what an image file may hold, small enough to pass for a
      // save's picture: refused from its header, before it is decoded.
      {"a JPEG of 5000 x 5000 pixels in under 1 MB", OneColourJpeg(5000, 5000)},
      // A picture is at most the 256 x 192 the game writes: a larger one (a PNG of 4096 x 4096
      // packs into 75 KB) is refused from its header too.
      {"a JPEG one pixel wider than a save's picture", OneColourJpeg(257, 192)},
      {"a PNG of 4096 x 4096", OneColourPng(4096, 4096)},
  };
  CEngineHarness game(WorldRunOfSize({800, 600}));
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  game.LuaRun("Serializator:Save('game3')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Serializator::ThumbnailPath("game3"), std::ios::binary | std::ios::trunc) << c.bytes;
    ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).OpenFromGameMenu("Load", "Load"));
    EXPECT_EQ(CountOf(game.ScreenTexts(), "No picture"), 1u);
    EXPECT_EQ(CountOf(game.ScreenTexts(), "Empty"), 4u);
    EXPECT_EQ(PictureOnScreen(game, "Load", "game3").w, 0);
    ASSERT_NO_FATAL_FAILURE(CloseLoadToTheMap(game));
  }
  // The save itself loads from its slot.
  game.LuaRun("WorldLevel.beforeLoad = true");
  ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).ChooseInGameMenu("Load", "Load", "Slot 3"));
  EXPECT_TRUE(game.RunUndrawnUntil(
      [&] { return game.WorldLevelIsCurrent() && game.LuaString("tostring(WorldLevel.beforeLoad)") == "nil"; }, 120))
      << "slot 3 did not load";
}

// What is not a file under a save's names (a pipe without a writer, a link to one, a folder)
// holds nothing up: the Load screen opens at once, marks the slot as empty (no save there)
// or as a save without its picture, and closes by Escape.
TEST(SaveSlots, PipesAndFoldersUnderASavesNamesLeaveTheLoadScreenWorking) {
  CEngineHarness game(WorldRunOfSize({800, 600}));
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  game.LuaRun("Serializator:Save('game1')");
  const std::string save = Serializator::SavePath("game1"), picture = Serializator::ThumbnailPath("game1");
  const std::string savedBytes = ReadWholeFile(save), pictureBytes = OneColourJpeg(256, 192);
  ASSERT_FALSE(savedBytes.empty());
  const std::string pipe = game.GameDir() + "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto makePipe = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
  auto linkToPipe = [&](const std::string& path) { std::filesystem::create_symlink(pipe, path); };
  auto folder = [](const std::string& path) { std::filesystem::create_directory(path); };
  auto place = [](const std::function<void(const std::string&)>& plant, const std::string& path,
                  const std::string& bytes) {
    if (plant) {
      plant(path);
    } else {
      std::ofstream(path, std::ios::binary) << bytes;
    }
  };
  const struct {
    const char* what;
    std::function<void(const std::string&)> atSave, atPicture;  // null: the real file
    std::size_t noPicture, empty;
  } cases[] = {
      {"a pipe as the save, its picture kept", makePipe, nullptr, 0, 5},
      {"a pipe as the save, a folder as its picture", makePipe, folder, 0, 5},
      {"a link to a pipe as the save", linkToPipe, nullptr, 0, 5},
      {"a folder as the save", folder, nullptr, 0, 5},
      {"a pipe as the picture", nullptr, makePipe, 1, 4},
      {"a link to a pipe as the picture", nullptr, linkToPipe, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& path : {save, picture}) std::filesystem::remove_all(path);
    place(c.atSave, save, savedBytes);
    place(c.atPicture, picture, pictureBytes);
    const CBlockGuard guard("the Load screen", 300);
    ASSERT_NO_FATAL_FAILURE(CWorldDriver(game).OpenFromGameMenu("Load", "Load"));
    EXPECT_EQ(CountOf(game.ScreenTexts(), "No picture"), c.noPicture);
    EXPECT_EQ(CountOf(game.ScreenTexts(), "Empty"), c.empty);
    EXPECT_EQ(PictureOnScreen(game, "Load", "game1").w, 0);
    ASSERT_NO_FATAL_FAILURE(CloseLoadToTheMap(game));
  }
}

class SaveSlotScreens : public testing::TestWithParam<ST_SLOTS_SIZE> {};

// The save and load screens, opened from the game menu and from the main menu, close at the
// first quick tap of Escape and by a click on their "Back", back to the screen that opened
// them; the whole window, "Back" included, lies on the screen.
TEST_P(SaveSlotScreens, CloseByEscapeAndByBack) {
  CEngineHarness game(WorldRunOfSize(GetParam()));
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  const struct {
    const char* from;  // the screen that opens it
    const char* button;
    const char* screen;
  } screens[] = {{"GameMenu", "Save", "Save"}, {"GameMenu", "Load", "Load"}, {"MainMenu", "Load", "Load"}};
  for (const auto& s : screens) {
    if (std::string(s.from) == "MainMenu" && !game.ScreenIsCurrent("MainMenu")) {
      ASSERT_TRUE(game.ClickButton("Exit to menu"));
      ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("MainMenu"); }, 60)) << "no main menu";
    }
    if (std::string(s.from) == "GameMenu" && !game.ScreenIsCurrent("GameMenu")) {
      ASSERT_TRUE(game.PressKey("Escape"));
      ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("GameMenu"); }, 30)) << "no game menu";
    }
    for (const bool byEscape : {true, false}) {
      SCOPED_TRACE(std::string(s.screen) + " from " + s.from + (byEscape ? ", Escape" : ", Back"));
      ASSERT_TRUE(game.RunFrames(2));
      ASSERT_TRUE(game.ClickButton(s.button));
      ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent(s.screen); }, 30)) << "it does not open";
      ASSERT_TRUE(game.RunFrames(2));
      const int left = static_cast<int>(game.LuaNumber(std::string("GUIScene.") + s.screen + ".Window[1]"));
      const int top = static_cast<int>(game.LuaNumber(std::string("GUIScene.") + s.screen + ".Window[2]"));
      const int w = static_cast<int>(game.LuaNumber(std::string("GUIScene.") + s.screen + ".Window[3]"));
      const int h = static_cast<int>(game.LuaNumber(std::string("GUIScene.") + s.screen + ".Window[4]"));
      EXPECT_TRUE(left >= 0 && top >= 0 && left + w <= GetParam().width && top + h <= GetParam().height)
          << "the window " << left << ", " << top << ", " << w << " x " << h << " leaves the screen";
      // Nothing of the screen behind shows through the window: its shading runs only from top
      // to bottom, so a row of it is one colour from frame to frame, both the light edge under
      // its top frame (the window's picture, 128 pixels high, stretched; the title's letters
      // reach down to it in the middle) and the row just above the second row of slots (a
      // slot's room is 180 pixels high, the first row 64 below the window's top). The pointer
      // waits in the screen's corner, off those rows.
      ASSERT_TRUE(game.MoveCursorTo(0, 0));
      ASSERT_TRUE(game.RunFrames(2));
      int width = 0, height = 0;
      const std::vector<std::uint32_t> shown = game.BackBuffer(&width, &height);
      const struct {
        int row, titleHalfWidth;
      } rows[] = {{top + h * 9 / 256, 72}, {top + 64 + 180 - 6, 0}};
      for (const auto& [row, titleHalfWidth] : rows) {
        ASSERT_TRUE(row < top + h && left + w <= width && row < height);
        const int frame = w / 16;  // the window's frame, stretched with it
        const std::uint32_t back = shown[static_cast<std::size_t>(row) * width + left + frame];
        int through = 0;
        for (int x = left + frame; x < left + w - frame; ++x)
          if (std::abs(x - (left + w / 2)) >= titleHalfWidth)
            through += !NearColour(shown[static_cast<std::size_t>(row) * width + x], back, 2);
        EXPECT_EQ(through, 0) << "pixels of the row " << row << " show what lies behind the window";
      }
      if (byEscape) {
        game.KeepScreenshot(std::string(s.screen) + "From" + s.from + std::to_string(GetParam().width));
        ASSERT_TRUE(game.TapKey("Escape"));
      } else {
        ASSERT_TRUE(game.ClickLink("Back")) << "no Back";
      }
      ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent(s.from); }, 10)) << "it did not close";
      // It stays closed.
      ASSERT_TRUE(game.RunFrames(10));
      EXPECT_TRUE(game.ScreenIsCurrent(s.from));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveSlotScreens, testing::Values(ST_SLOTS_SIZE{800, 600}, ST_SLOTS_SIZE{1024, 768}),
                         [](const testing::TestParamInfo<ST_SLOTS_SIZE>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
