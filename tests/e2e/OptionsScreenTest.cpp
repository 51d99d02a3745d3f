// The options screen over the world map, played by input: Escape, "Options" in the game
// menu, clicks on its lines. Back and Escape leave every setting as it was (the screen, the
// settings file and the sound managers); "Apply" writes the switches and gives the volumes to
// the sound managers, which the file then keeps; sizes larger than the display are not
// offered, and a screen size or full screen applied says that it waits for the next start;
// switches applied hold through a load in the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GraphicSettings.h"
#include "engine/Engine.h"
#include "platform/Window.h"
#include "sound/AmbientSoundManager.h"
#include "sound/MusicManager.h"
#include "sound/UnitSoundManager.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

class OptionsScreen : public testing::Test {
 protected:
  void SetUp() override {
    ST_ENGINE_RUN run = WorldRunHeroStanding();
    run.width = 800;  // the smallest size offered: the whole window fits
    run.height = 600;
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunUntil([&] { return m_pGame->WorldLevelIsCurrent(); }, 20));
  }

  CEngineHarness& Game() { return *m_pGame; }

  void Open() {
    if (!Game().ScreenIsCurrent("GameMenu")) {
      ASSERT_TRUE(Game().PressKey("Escape"));
      ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20));
    }
    ASSERT_TRUE(Game().ClickButton("Options"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("Options"); }, 20));
  }
  // The caption the screen shows that starts with the prefix ("Grass: ", "Music: "...).
  std::string Line(const std::string& prefix) {
    for (const std::string& text : Game().ScreenTexts())
      if (text.rfind(prefix, 0) == 0) return text;
    return "";
  }
  void Click(const std::string& prefix) {
    const std::string caption = Line(prefix);
    ASSERT_TRUE(Game().ClickLink(caption)) << "no line " << prefix;
    ASSERT_NE(Line(prefix), caption) << prefix << " did not change";
  }
  ST_GRAPHIC_SETTINGS File() {
    ST_GRAPHIC_SETTINGS settings;
    EXPECT_TRUE(settings.ReadFile(Game().GameDir() + "graphic.cfg"));
    return settings;
  }
  static GraphicRecordBytes Bytes(const ST_GRAPHIC_SETTINGS& settings) { return settings.Encode(); }
  static std::vector<float> Volumes(CEngine* engine) {
    return {engine->m_pMusicManager->GetMasterVolume(), engine->m_pUnitSoundManager->GetMasterVolume(),
            engine->m_pAmbientSoundManager->GetMasterVolume()};
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

}  // namespace

TEST_F(OptionsScreen, BackAndEscapeLeaveEverySettingAsItWasAndALaterApplyWritesNoneOfIt) {
  CEngine* engine = Game().Engine();
  const GraphicRecordBytes file = Bytes(File());
  const std::vector<float> volumes = Volumes(engine);
  for (const char* leave : {"Back", "Escape"}) {
    Open();
    const std::vector<std::string> shown = Game().ScreenTexts();
    for (const char* line : {"Grass: ", "Full screen: ", "Music: ", "Sounds: ", "Screen: ", "Textures: "}) Click(line);
    if (std::string(leave) == "Back")
      ASSERT_TRUE(Game().ClickLink("Back"));
    else
      ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20)) << leave;
    EXPECT_EQ(Bytes(File()), file) << leave;
    EXPECT_EQ(Volumes(engine), volumes) << leave;

    Open();
    EXPECT_EQ(Game().ScreenTexts(), shown) << "after " << leave;
    ASSERT_TRUE(Game().PressKey("Escape"));
  }
  // "Apply" with nothing changed writes the settings as they were.
  Open();
  ASSERT_TRUE(Game().ClickButton("Apply"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20));
  EXPECT_EQ(Bytes(File()), file);
  EXPECT_EQ(Volumes(engine), volumes);
}

TEST_F(OptionsScreen, ApplyWritesTheSwitchesAndGivesTheVolumesToTheSoundManagersAndTheFile) {
  CEngine* engine = Game().Engine();
  const ST_GRAPHIC_SETTINGS before = File();
  ASSERT_FLOAT_EQ(before.m_fMusicVolume, 0.6f);
  ASSERT_FLOAT_EQ(before.m_fUnitSoundVolume, 1.0f);
  Open();
  EXPECT_EQ(Line("Music: "), "Music: 60%");
  // A click is a tenth louder; after the loudest comes silence.
  Click("Grass: ");
  Click("Music: ");
  Click("Sounds: ");
  Click("Sounds: ");
  Click("Ambience: ");
  EXPECT_EQ(Line("Sounds: "), "Sounds: 10%");
  EXPECT_EQ(Line("Ambience: "), "Ambience: off");
  ASSERT_TRUE(Game().ClickButton("Apply"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20));

  EXPECT_EQ(Volumes(engine), (std::vector<float>{0.7f, 0.1f, 0.0f}));
  const ST_GRAPHIC_SETTINGS after = File();
  EXPECT_EQ(after.m_bGrass, before.m_bGrass != 0 ? 0 : 1);
  EXPECT_FLOAT_EQ(after.m_fMusicVolume, 0.7f);
  EXPECT_FLOAT_EQ(after.m_fUnitSoundVolume, 0.1f);
  EXPECT_FLOAT_EQ(after.m_fAmbientVolume, 0.0f);
  EXPECT_EQ(after.m_nWidth, before.m_nWidth);

  Open();
  EXPECT_EQ(Line("Music: "), "Music: 70%");
  EXPECT_EQ(Line("Grass: "), before.m_bGrass != 0 ? "Grass: off" : "Grass: on");
}

TEST_F(OptionsScreen, OffersNoSizeLargerThanTheDisplayAndSaysWhatWaitsForTheNextStart) {
  const int displayWidth = GetSystemMetrics(SM_CXSCREEN), displayHeight = GetSystemMetrics(SM_CYSCREEN);
  const struct {
    const char* caption;
    int width, height;
  } sizes[] = {{"800 x 600", 800, 600}, {"1024 x 768", 1024, 768}, {"1280 x 960", 1280, 960},
               {"1280 x 1024", 1280, 1024}, {"1600 x 1200", 1600, 1200}};
  // A file that holds a size larger than the display shows it marked.
  Game().LuaRun("GUIScene.Options.Resolution = 4");
  Open();
  const bool largest = 1600 > displayWidth || 1200 > displayHeight;
  EXPECT_EQ(Line("Screen: "), std::string("Screen: 1600 x 1200") + (largest ? " (larger than the display)" : ""));

  std::vector<std::string> offered;
  for (int click = 0; click < 6; ++click) {
    Click("Screen: ");
    offered.push_back(Line("Screen: "));
  }
  for (const auto& size : sizes) {
    const bool fits = size.width <= displayWidth && size.height <= displayHeight;
    const bool shown = std::find(offered.begin(), offered.end(), std::string("Screen: ") + size.caption) != offered.end();
    EXPECT_EQ(shown, fits) << size.caption << " on a display of " << displayWidth << " x " << displayHeight;
  }
  ASSERT_GE(displayWidth, 1024) << "the display takes no size but the smallest";
  ASSERT_GE(displayHeight, 768);

  while (Line("Screen: ") != "Screen: 1024 x 768") Click("Screen: ");
  Click("Full screen: ");
  ASSERT_TRUE(Game().ClickButton("Apply"));
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ScreenIsCurrent("Options")) << "the notice is not read";
  std::vector<std::string> texts = Game().ScreenTexts();
  for (std::string& text : texts) std::replace(text.begin(), text.end(), '\n', ' ');  // a wrapped notice
  EXPECT_NE(std::find(texts.begin(), texts.end(), "The screen size and full screen take effect at the next start."),
            texts.end());
  const ST_GRAPHIC_SETTINGS after = File();
  EXPECT_EQ(after.m_nWidth, 1024u);
  EXPECT_EQ(after.m_nHeight, 768u);
  EXPECT_EQ(after.m_bFullScreen, 1);
  // The game runs on in its size until then.
  EXPECT_EQ(Game().LuaNumber("Config.ScreenWidth"), 800.0);

  // Back now keeps what was applied.
  ASSERT_TRUE(Game().ClickLink("Back"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20));
  EXPECT_EQ(Bytes(File()), Bytes(after));
  Open();
  EXPECT_EQ(Line("Screen: "), "Screen: 1024 x 768");
  EXPECT_EQ(Line("Full screen: "), "Full screen: on");
}

TEST_F(OptionsScreen, SwitchesAppliedHoldThroughALoadInTheSameRun) {
  Open();
  Click("Grass: ");
  Click("Shadows: ");
  const std::string grass = Line("Grass: "), shadows = Line("Shadows: ");
  ASSERT_TRUE(Game().ClickButton("Apply"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20));
  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 20));
  // A quick save and its load build the scripts and the world map again.
  ASSERT_TRUE(Game().PressKey("F5"));
  ASSERT_TRUE(Game().RunFrames(2));
  Game().LuaRun("BeforeTheLoad = true");  // gone with the scripts the load builds again
  ASSERT_TRUE(Game().PressKey("F8"));
  ASSERT_TRUE(Game().RunUndrawnUntil(
      [&] { return Game().WorldLevelIsCurrent() && Game().LuaString("tostring(BeforeTheLoad)") == "nil"; }, 120));
  ASSERT_TRUE(Game().RunFrames(6));
  Open();
  EXPECT_EQ(Line("Grass: "), grass);
  EXPECT_EQ(Line("Shadows: "), shadows);
}
