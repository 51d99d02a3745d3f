// The game's first screens on the real engine and the build's content, driven as a player
// drives them: the start-up videos (each skipped as soon as it allows), the main menu with its
// buttons and captions, the credits, the hero choice with its turning stage, and the new
// game that the choice starts (the stand-in for the world level until it exists). With
// CORVANEX_SCREENSHOT_DIR set, the menu, the credits and the hero choice are also saved there
// as "MainMenu.jpg", "Credits.jpg" and "HeroChoice.jpg" (and at 1024 x 768 as
// "MainMenu1024.jpg", "Credits1024.jpg" and "HeroChoice1024.jpg").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/GlobalTimer.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "gui/Cursor.h"
#include "gui/Button.h"
#include "gui/GUIElement.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/RenderDevice.h"
#include "render/VideoClip.h"
#include "script/LuaClassBase.h"
#include "screens/ChooseHero.h"
#include "screens/ChooseHeroRotator.h"
#include "screens/ChooseHeroScene.h"
#include "screens/ChoosePlaneShadow.h"
#include "screens/MainMenuScene.h"
#include "sound/MusicManager.h"
#include "sound/SoundCache.h"
#include "sound/SoundGui2D.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tools/guiart/GuiArtLayout.h"

namespace {

struct ST_SPOTInMainMenu {
  int x = 0, y = 0, w = 0, h = 0;
  int CentreX() const { return (x + w / 2) & ~1; }  // the cursor moves in steps of two pixels
  int CentreY() const { return (y + h / 2) & ~1; }
};

struct ST_SIZEInMainMenu {
  int width, height;
  const char* suffix;  // of the screenshots' names
};

void PrintTo(const ST_SIZEInMainMenu& size, std::ostream* out) { *out << size.width << "x" << size.height; }

// Each start-up video is skipped as a player pressing Space would, as soon as it takes the
// key (after 20 frames).
int g_nVideos = 0;
void SkipVideoInMainMenu(unsigned shown) {
  if (shown == 1) ++g_nVideos;
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

class MainMenuTest : public ::testing::TestWithParam<ST_SIZEInMainMenu> {
 protected:
  void SetUp() override {
    g_nVideos = 0;
    CVideoClip::s_testSeamFrameShown = &SkipVideoInMainMenu;
    ST_ENGINE_RUN run;
    run.width = GetParam().width;
    run.height = GetParam().height;
    run.commandLine = "";  // the game as the player starts it: videos, then the menu
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    ASSERT_TRUE(Step());
  }
  void TearDown() override {
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    m_pGame.reset();
  }

  CEngine* Engine() const { return m_pGame->Engine(); }
  CScene* Current() const { return Engine()->GetCurrentScene(); }

  bool Step() { return m_pGame->Step(); }

  bool StepUntil(const std::function<bool()>& done, int steps = 200) {
    for (int i = 0; i < steps; ++i) {
      if (done()) return true;
      if (!Step()) return false;
    }
    return done();
  }

  void Key(const char* name) {
    InjectKey(name, true);
    InjectKey(name, false);
    ASSERT_TRUE(Step());
  }

  void MoveTo(int x, int y) { ASSERT_TRUE(m_pGame->MoveCursorTo(x, y)) << "cursor to " << x << ", " << y; }

  // A press and a release there; the game may end on the release.
  void Click(const ST_SPOTInMainMenu& spot) {
    MoveTo(spot.CentreX(), spot.CentreY());
    InjectMouseButton(InjectedButton::Left, true, spot.CentreX(), spot.CentreY());
    ASSERT_TRUE(Step());
    InjectMouseButton(InjectedButton::Left, false, spot.CentreX(), spot.CentreY());
    Step();
  }

  ST_SPOTInMainMenu MenuSpot(const std::string& name) const {
    const std::string spot = "MainMenuLayout." + name;
    return {static_cast<int>(m_pGame->LuaNumber(spot + "[1]")), static_cast<int>(m_pGame->LuaNumber(spot + "[2]")),
            static_cast<int>(m_pGame->LuaNumber(spot + "[3]")), static_cast<int>(m_pGame->LuaNumber(spot + "[4]"))};
  }

  CMainMenuScene* Menu() const { return dynamic_cast<CMainMenuScene*>(Current()); }

  ChooseHeroScene* HeroChoice() const { return dynamic_cast<ChooseHeroScene*>(Current()); }

  // The carousel of the hero choice on the screen.
  ChooseHeroRotator* Rotator() const {
    ChooseHeroScene* scene = HeroChoice();
    if (scene == nullptr) return nullptr;
    for (CUpdateObject* object : scene->GetObjects()) {
      if (auto* rotator = dynamic_cast<ChooseHeroRotator*>(object)) return rotator;
    }
    return nullptr;
  }

  static bool Turning(const ChooseHeroRotator* rotator) {
    for (int i = 0; i < rotator->GetHeroCount(); ++i) {
      if (rotator->GetHero(i)->IsTurning()) return true;
    }
    return false;
  }

  // Where an element of the hero choice's script is on the screen ("left", "right",
  // "accept" and "back" are its buttons).
  ST_SPOTInMainMenu ChoiceSpot(const std::string& field) const {
    lua_State* L = m_pGame->Lua();
    const std::string chunk = "return GUIScene.ChooseHeroScene." + field;
    nGUI::iGUIElement* element = nullptr;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "test") == 0 && lua_pcall(L, 0, 1, 0) == 0)
      element = dynamic_cast<nGUI::iGUIElement*>(CLuaClassBase::LiveObject(CLuaClassBase::ToObject(L, -1)));
    lua_pop(L, 1);
    if (element == nullptr) return {};
    const D3DXVECTOR2 at = element->GetHitOrigin();
    return {static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(element->m_vSize.x),
            static_cast<int>(element->m_vSize.y)};
  }

  // A click on a turning button ("left" or "right"), and the whole turn it starts.
  void Turn(const char* button) {
    ChooseHeroRotator* rotator = Rotator();
    ASSERT_NE(rotator, nullptr);
    const ST_SPOTInMainMenu spot = ChoiceSpot(button);
    ASSERT_GT(spot.w, 0) << "no button " << button;
    Click(spot);
    ASSERT_TRUE(StepUntil([rotator] { return Turning(rotator); }, 20)) << button << " did not turn the stage";
    ASSERT_TRUE(StepUntil([rotator] { return !Turning(rotator); }, 2000)) << "the turn did not end";
  }

  void OpenHeroChoice() {
    ASSERT_NE(Menu(), nullptr);
    Click(MenuSpot("NewGame"));
    ASSERT_TRUE(StepUntil([this] { return HeroChoice() != nullptr; }, 10)) << "New game opened no hero choice";
    ASSERT_NE(Rotator(), nullptr);
  }

  std::vector<std::uint32_t> Screen() const { return m_pGame->BackBuffer(); }

  // The clear space on a button row from the right end of one button's face to the start
  // of the next face, in pixels (the row is one of the face's rows).
  int GapAfter(const ST_SPOTInMainMenu& button, int row) const {
    const std::uint32_t face = FaceColour(nGuiArt::BUTTON_TOP, nGuiArt::BUTTON_BOTTOM, row);
    const int y = button.y + row;
    int x = button.x + button.w / 2 + 40;  // right of the caption, on the face
    while (x < GetParam().width && NearColour(Pixel(x, y), face, 24)) ++x;
    const int end = x;
    while (x < GetParam().width && !NearColour(Pixel(x, y), face, 24)) ++x;
    return x - end;
  }

  // The horizontal middle of the ink of each credits line against the window under it: the
  // rows a line's letters stand on, from the left-most to the right-most inked pixel.
  std::vector<double> CreditsLineMiddles() const {
    constexpr int kFrame = 20;  // the window's frame with its light inner edge, kept out
    const int count = static_cast<int>(m_pGame->LuaNumber("#(GUIScene.Credits.rolls or {})"));
    const std::vector<std::uint32_t> screen = Screen();
    const int width = GetParam().width;
    const int left = static_cast<int>(m_pGame->LuaNumber("GUIScene.Credits.Window[1]"));
    const int right = left + static_cast<int>(m_pGame->LuaNumber("GUIScene.Credits.Window[3]"));
    std::vector<double> middles;
    for (int i = 1; i <= count; ++i) {
      const int base = static_cast<int>(m_pGame->LuaNumber("select(2, GUIScene.Credits.rolls[" + std::to_string(i) +
                                                           "]:GetPos())"));
      int first = right, last = left;
      for (int y = base - 12; y < base - 2; ++y) {
        const std::uint32_t* line = &screen[static_cast<std::size_t>(y) * width];
        const std::uint32_t back = line[left + kFrame];
        for (int x = left + kFrame; x < right - kFrame; ++x) {
          if (NearColour(line[x], back, 60)) continue;
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
      middles.push_back(first <= last ? (first + last) / 2.0 : -1.0);
    }
    return middles;
  }

  std::uint32_t Pixel(int x, int y) const {
    return Screen()[static_cast<std::size_t>(y) * GetParam().width + x];
  }

  void KeepScreenshot(const std::string& name) {
    const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    std::filesystem::remove(m_pGame->ScreenshotDir() + "ScreenShot000.jpg");
    Engine()->TakeScreenshot();
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(m_pGame->ScreenshotDir() + "ScreenShot000.jpg",
                               std::filesystem::path(dir) / (name + GetParam().suffix + ".jpg"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::unique_ptr<CEngineHarness> m_pGame;
};

}  // namespace

TEST_P(MainMenuTest, TheMenuFollowsTheVideosWithItsMusicButtonsAndCaptions) {
  EXPECT_EQ(g_nVideos, 3);
  CMainMenuScene* menu = Menu();
  ASSERT_NE(menu, nullptr) << "the first scene is not the main menu";
  EXPECT_EQ(menu->GetName(), "MainMenu");
  EXPECT_EQ(Engine()->GetMainMenu(), menu);
  EXPECT_TRUE(menu->m_bCapture);
  EXPECT_EQ(Engine()->m_pMusicManager->GetState(), "MainMenu");
  EXPECT_EQ(Engine()->m_pMusicManager->m_pCollector, menu);
  // The buttons took their click sound when they were built, before any click.
  EXPECT_NE(NSound::SoundCache<NSound::SoundGui2D>::Instance().Find(nGUI::Button::DEFAULT_CLICK_SOUND), nullptr);

  // Every button shows its steel face where the cursor is not.
  MoveTo(4, 4);
  const std::vector<std::uint32_t> screen = Screen();
  const int width = GetParam().width;
  for (const char* name : {"NewGame", "Load", "Credits", "Exit"}) {
    SCOPED_TRACE(name);
    const ST_SPOTInMainMenu b = MenuSpot(name);
    const int row = 16;
    const std::uint32_t face = screen[static_cast<std::size_t>(b.y + row) * width + b.x + 6];
    EXPECT_TRUE(NearColour(face, FaceColour(nGuiArt::BUTTON_TOP, nGuiArt::BUTTON_BOTTOM, row), 24)) << std::hex << face;
    // The caption on the button is drawn (it covers pixels that are not the button's face),
    // and it has no twin in another language beside the button: there the backdrop shows.
    int english = 0, beside = 0;
    const std::uint32_t back = screen[static_cast<std::size_t>(b.y + 2) * width + b.x + b.w + 90];
    for (int y = b.y + 8; y < b.y + b.h - 6; ++y) {
      const std::uint32_t* line = &screen[static_cast<std::size_t>(y) * width];
      for (int x = b.x + 20; x < b.x + b.w - 20; ++x)
        english += NearColour(line[x], FaceColour(nGuiArt::BUTTON_TOP, nGuiArt::BUTTON_BOTTOM, y - b.y), 40) ? 0 : 1;
      for (int x = b.x + b.w + 12; x < b.x + b.w + 60; ++x) beside += NearColour(line[x], back, 40) ? 0 : 1;
    }
    EXPECT_GT(english, 20) << "no English caption";
    EXPECT_LT(beside, 5) << "a second caption beside the button";
  }
  KeepScreenshot("MainMenu");

  // A hovered button turns gold.
  const ST_SPOTInMainMenu newGame = MenuSpot("NewGame");
  MoveTo(newGame.CentreX(), newGame.CentreY());
  ASSERT_TRUE(Step());
  EXPECT_TRUE(NearColour(Pixel(newGame.x + 6, newGame.y + 16),
                         FaceColour(nGuiArt::HOVER_TOP, nGuiArt::HOVER_BOTTOM, 16), 24));

  // The credits open over the menu, keep its music, and Escape closes them. Around their window
  // the menu shows through the checkered shade.
  const std::uint32_t menuCorner = Pixel(10, 10);
  Click(MenuSpot("Credits"));
  ASSERT_TRUE(StepUntil([this] { return Current()->GetName() == "Credits"; }, 10));
  ASSERT_TRUE(Step());
  EXPECT_TRUE(ShadedOver(Pixel(10, 10), menuCorner)) << std::hex << Pixel(10, 10) << " over " << menuCorner;
  EXPECT_EQ(Engine()->GetPrevScene(), menu);
  EXPECT_EQ(Engine()->m_pMusicManager->m_pCollector, Current());
  // Every line of the credits stands in the middle of the window, however long it is.
  MoveTo(4, 4);
  KeepScreenshot("Credits");
  const double middle = m_pGame->LuaNumber("GUIScene.Credits.Window[1] + GUIScene.Credits.Window[3] / 2");
  const std::vector<double> lines = CreditsLineMiddles();
  EXPECT_GE(lines.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], middle, 4.0) << "credits line " << i + 1;
  Key("Escape");
  ASSERT_TRUE(StepUntil([&] { return Current() == menu; }, 10)) << "Escape did not close the credits";

  // Exit ends the game.
  Click(MenuSpot("Exit"));
  m_pGame->RunFrames(20);
  EXPECT_TRUE(m_pGame->Ended()) << "Exit did not end the game";
  EXPECT_EQ(Engine()->GetCurrentScene(), nullptr);
}

TEST_P(MainMenuTest, TheHeroChoiceTurnsGoesBackAndStartsANewGameWithTheChosenHero) {
  CMainMenuScene* menu = Menu();
  OpenHeroChoice();
  ChooseHeroScene* choice = HeroChoice();
  EXPECT_EQ(Engine()->GetPrevScene(), menu);
  EXPECT_EQ(Engine()->m_pMusicManager->m_pCollector, choice);  // the menu's music goes on
  EXPECT_EQ(Engine()->m_dwClearColor, choice->GetClearColor());
  EXPECT_EQ(Rotator()->GetChoosed(), "Warrior");
  // "Back" stands well apart from "<<", which stands close to "Choose".
  MoveTo(4, 4);
  ASSERT_TRUE(Step());
  EXPECT_GE(GapAfter(ChoiceSpot("back"), 16), 40);
  EXPECT_EQ(ChoiceSpot("back").y, ChoiceSpot("left").y);
  EXPECT_LE(GapAfter(ChoiceSpot("left"), 16), 30);

  // Right, right, left: Valkyr, Mage, then Valkyr again in front.
  for (const char* button : {"right", "right", "left"}) {
    SCOPED_TRACE(button);
    Turn(button);
  }
  EXPECT_EQ(Rotator()->GetChoosed(), "Valkyr");
  KeepScreenshot("HeroChoice");

  // Escape returns to the menu, which keeps the hero choice until the next "New game".
  Key("Escape");
  ASSERT_TRUE(StepUntil([&] { return Current() == menu; }, 10)) << "Escape did not return to the menu";
  EXPECT_EQ(menu->GetHeroChoice(), choice);

  // A new choice starts from the front again; the one accepted starts the new game.
  OpenHeroChoice();
  EXPECT_EQ(Rotator()->GetChoosed(), "Warrior");
  Turn("right");
  EXPECT_EQ(Rotator()->GetChoosed(), "Valkyr");
  Click(ChoiceSpot("accept"));
  ASSERT_TRUE(StepUntil([this] { return Engine()->GetMainMenu() == nullptr; }, 10)) << "no new game";
  EXPECT_EQ(m_pGame->LuaString("heroType"), "Valkyr");
  // The world level's stand-in takes over, with the default clear colour and the music.
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current(), Engine()->GetFirstScene());
  EXPECT_EQ(Engine()->m_pMusicManager->m_pCollector, Current());
  EXPECT_TRUE(Engine()->m_bNewGame);
  ASSERT_TRUE(Step());
  EXPECT_TRUE(NearColour(Pixel(2, 2), Engine()->m_dwClearColor, 2));

  // Leaving the game goes back to a new main menu.
  m_pGame->LuaRun("ExitGame()");
  ASSERT_TRUE(Step());
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(Engine()->GetMainMenu(), Menu());
  EXPECT_EQ(Engine()->GetFirstScene(), nullptr);
}

TEST_P(MainMenuTest, TheGroundShadowComesBackAfterADeviceLoss) {
  OpenHeroChoice();
  ASSERT_TRUE(Step());
  // The timer stopped: the figures stand still, so the frame before the loss and the one
  // after it must show the same picture, shadow included.
  Engine()->m_pTimer->TogglePause();
  ASSERT_TRUE(Step());
  const std::vector<std::uint32_t> before = Screen();
  ChoosePlaneShadow* plane = Rotator()->GetPlane();
  ASSERT_NE(plane, nullptr);

  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(m_pGame->RunFrames(8));
  EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  EXPECT_NE(plane->GetRenderToSurface(), nullptr);
  EXPECT_NE(plane->GetShadowTexture(), nullptr);
  ASSERT_TRUE(Step());
  const std::vector<std::uint32_t> after = Screen();
  ASSERT_EQ(after.size(), before.size());
  int differ = 0;
  for (std::size_t i = 0; i < after.size(); ++i) differ += NearColour(after[i], before[i], 6) ? 0 : 1;
  EXPECT_LT(differ, 100) << "the picture changed over the device reset";
  Engine()->m_pTimer->TogglePause();
}

TEST_P(MainMenuTest, ExitGameWithCreditsBuildsANewMenuAndOpensTheCreditsOverIt) {
  CMainMenuScene* first = Menu();
  ASSERT_NE(first, nullptr);
  // The top right corner: the cursor stands in the top left one.
  const int cornerX = GetParam().width - 10;
  const std::uint32_t menuCorner = Pixel(cornerX, 10);
  m_pGame->LuaRun("ExitGame(true)");
  ASSERT_TRUE(m_pGame->RunFrames(1));
  // The new menu is current; once it has drawn, the credits open over it.
  CMainMenuScene* menu = Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Engine()->GetMainMenu(), menu);
  ASSERT_TRUE(StepUntil([this] { return Current() != nullptr && Current()->GetName() == "Credits"; }, 10));
  EXPECT_EQ(Engine()->GetPrevScene(), menu);
  ASSERT_TRUE(Step());
  // Around their window the new menu shows through the checkered shade.
  EXPECT_TRUE(ShadedOver(Pixel(cornerX, 10), menuCorner)) << std::hex << Pixel(cornerX, 10) << " over " << menuCorner;
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainMenuTest,
                         ::testing::Values(ST_SIZEInMainMenu{800, 600, ""}, ST_SIZEInMainMenu{1024, 768, "1024"}),
                         [](const ::testing::TestParamInfo<ST_SIZEInMainMenu>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Quick input, as a touchpad tap or a long frame gives it: everything a frame's events hold
// reaches the screens in order, and a click reaches what was under the pointer when it came,
// even when the pointer moved on within the same frame.
using MainMenuQuickInput = MainMenuTest;

TEST_P(MainMenuQuickInput, PressAndReleaseInOneFrameReachWhatThePointerWasOver) {
  const ST_SPOTInMainMenu newGame = MenuSpot("NewGame");
  const ST_SPOTInMainMenu credits = MenuSpot("Credits");
  // The pointer comes to a spot, clicks and moves on to `away`, all before the next frame.
  const auto quickClick = [this](const ST_SPOTInMainMenu& spot, const ST_SPOTInMainMenu& away, int clicks) {
    const D3DXVECTOR2 from = Engine()->m_pCursor->m_vPosition;
    InjectMouseMove(spot.CentreX(), spot.CentreY(), spot.CentreX() - static_cast<int>(from.x),
                    spot.CentreY() - static_cast<int>(from.y));
    for (int i = 0; i < clicks; ++i) {
      InjectMouseButton(InjectedButton::Left, true, spot.CentreX(), spot.CentreY());
      InjectMouseButton(InjectedButton::Left, false, spot.CentreX(), spot.CentreY());
    }
    InjectMouseMove(away.CentreX(), away.CentreY(), away.CentreX() - spot.CentreX(), away.CentreY() - spot.CentreY());
    ASSERT_TRUE(Step());
  };

  // Credits, closed by Escape pressed and released in one frame.
  quickClick(credits, newGame, 1);
  ASSERT_TRUE(StepUntil([this] { return Current() != nullptr && Current()->GetName() == "Credits"; }, 10));
  Key("Escape");
  ASSERT_TRUE(StepUntil([this] { return Menu() != nullptr; }, 10)) << "Escape did not close the credits";

  // "New game", the pointer leaving for "Credits" in the same frame: the hero choice opens.
  quickClick(newGame, credits, 1);
  ASSERT_TRUE(StepUntil([this] { return Current() != Menu(); }, 10)) << "the quick click was lost";
  ASSERT_NE(HeroChoice(), nullptr) << "the click went to " << Current()->GetName();

  // Two clicks on "<<" in one frame turn the stage.
  ChooseHeroRotator* rotator = Rotator();
  ASSERT_NE(rotator, nullptr);
  quickClick(ChoiceSpot("left"), ChoiceSpot("accept"), 2);
  ASSERT_TRUE(StepUntil([rotator] { return Turning(rotator); }, 10)) << "the quick clicks did not turn the stage";
  ASSERT_TRUE(StepUntil([rotator] { return !Turning(rotator); }, 2000));
  EXPECT_NE(Rotator()->GetChoosed(), "Warrior");

  // The first Escape, down and up in one frame, leaves the hero choice.
  Key("Escape");
  EXPECT_TRUE(StepUntil([this] { return Menu() != nullptr; }, 10)) << "Escape did not leave the hero choice";
}

INSTANTIATE_TEST_SUITE_P(Window, MainMenuQuickInput, ::testing::Values(ST_SIZEInMainMenu{800, 600, ""}),
                         [](const ::testing::TestParamInfo<ST_SIZEInMainMenu>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A click as a real mouse gives it (press and release within one frame, the pointer then
// still) opens a screen; Escape, in the next frame or a later one, brings the menu back, and
// the menu stays: its button, whose release the screen switch swallowed, does not go on
// clicking and open the screen again.
TEST_P(MainMenuQuickInput, EscapeClosesAScreenOpenedByAStillClickForGood) {
  const struct {
    const char* button;
    const char* screen;
    int framesBeforeEscape;
  } cases[] = {{"Credits", "Credits", 0}, {"Credits", "Credits", 1}, {"NewGame", "ChooseHeroScene", 0},
               {"NewGame", "ChooseHeroScene", 1}, {"Load", "Load", 0}, {"Load", "Load", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + ", Escape after " + std::to_string(c.framesBeforeEscape) + " frames");
    ASSERT_NE(Menu(), nullptr);
    const ST_SPOTInMainMenu spot = MenuSpot(c.button);
    MoveTo(spot.CentreX(), spot.CentreY());
    InjectMouseButton(InjectedButton::Left, true, spot.CentreX(), spot.CentreY());
    InjectMouseButton(InjectedButton::Left, false, spot.CentreX(), spot.CentreY());
    ASSERT_TRUE(StepUntil([this] { return Menu() == nullptr; }, 10)) << "the click opened nothing";
    ASSERT_EQ(Current()->GetName(), c.screen);
    ASSERT_TRUE(m_pGame->RunFrames(c.framesBeforeEscape));
    Key("Escape");
    ASSERT_TRUE(StepUntil([this] { return Menu() != nullptr; }, 10)) << "Escape did not close " << c.screen;
    // A second of game time, well past the buttons' hold-to-repeat delay.
    float elapsed = 0.0f;
    for (int step = 0; step < 2000 && elapsed < 1000.0f && Menu() != nullptr; ++step) {
      ASSERT_TRUE(Step());
      elapsed += Engine()->m_pTimer->GetDelta();
    }
    ASSERT_NE(Menu(), nullptr) << c.screen << " opened again after " << elapsed << " ms";
  }
}
