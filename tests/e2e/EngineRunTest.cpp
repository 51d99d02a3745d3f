// The engine started on the demo content: start-up and shutdown, the cursor data, the first
// scene on screen, the frame state machine's scene switches, a lost device, screenshots and
// gamma.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "core/AsciiLower.h"
#include "core/BaseFile.h"
#include "core/FileSystem.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "platform/D3D9Device.h"
#include "render/RenderDevice.h"
#include "screens/MainMenuScene.h"
#include "script/ReadCursorDat.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/support/BlockGuard.h"
#include "tests/support/TempDir.h"

namespace {

bool NearScreenColour(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > 2 || cb - ca > 2) return false;
  }
  return true;
}

// A scene set where Title opens Menu with a way back, Menu goes back, then Title quits.
const char* const SWITCH_SCENES = R"(
TestScenes = {
  First = "Title",
  Title = {
    Color = 0xFF102030,
    Activate = function(self) self.Activations = (self.Activations or 0) + 1 end,
    Resume = function(self) self.Resumes = (self.Resumes or 0) + 1 end,
  },
  Menu = {
    Color = 0xFF804020,
    Activate = function(self) self.Activations = (self.Activations or 0) + 1 end,
  },
}
)";

}  // namespace

TEST(EngineRun, StartsOnTheFirstSceneAndDrawsIt) {
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  EXPECT_EQ(engine->GetState(), ES_UPDATE);
  ASSERT_NE(engine->GetCurrentScene(), nullptr);
  EXPECT_EQ(engine->GetCurrentScene()->GetName(), "Title");
  EXPECT_EQ(engine->m_dwClearColor, 0xFF1C2430u);  // Default.fx's dwClearColor
  EXPECT_TRUE(engine->m_bNewGame);

  // What the script set-up writes for the scripts.
  EXPECT_EQ(game.LuaNumber("Config.ScreenWidth"), 480);
  EXPECT_EQ(game.LuaNumber("Config.ScreenHeight"), 360);
  EXPECT_EQ(game.LuaString("Config.GamePath"), game.GameDir());
  EXPECT_EQ(game.LuaString("GUIScene.Options.Param.IsFullScreen"), "false");
  EXPECT_EQ(game.LuaString("GUIScene.Options.Param.Grass"), "true");
  EXPECT_EQ(game.LuaNumber("GUIScene.Options.Gamma"), 1.0);
  EXPECT_EQ(game.LuaNumber("WorldLevel.curContinent"), 1);
  EXPECT_EQ(game.LuaNumber("GetGammaCoef()"), 2.0);

  // Update, render: the cleared screen with the title's rectangle in the middle.
  ASSERT_TRUE(game.RunFrames(4));
  EXPECT_EQ(engine->m_nFrame, 2u);
  EXPECT_EQ(game.LuaNumber("TestScenes.Title.Frames"), 2);
  int width = 0, height = 0;
  const auto pixels = game.BackBuffer(&width, &height);
  ASSERT_EQ(width, 480);
  ASSERT_EQ(height, 360);
  EXPECT_TRUE(NearScreenColour(pixels[180 * 480 + 240], 0xFF3A6EA5)) << std::hex << pixels[180 * 480 + 240];
  EXPECT_TRUE(NearScreenColour(pixels[5 * 480 + 5], 0xFF1C2430)) << std::hex << pixels[5 * 480 + 5];
}

TEST(EngineRun, ReadsTheCursorsAtStartAndDropsThemAtShutdown) {
  // Every cursor name that the cursor's states and the battle ask for, each with a picture
  // that the archives hold.
  static const char* const NAMES[] = {
      "Default", "Use", "ExitBlue", "ExitRed", "Camera", "Shoot", "ShootInactive", "ArrowLeft", "ArrowRight",
      "ArrowUp", "ArrowDown", "CastSpell", "CastSpellInactive", "Move", "MoveInactive", "Attack", "AttackInactive", "Arrow",
      "ArrowInactive", "NoChange"};
  {
    CEngineHarness game;
    game.Start();
    CReadCursorDat* cursors = CSingleton<CReadCursorDat>::m_instance;
    ASSERT_NE(cursors, nullptr);
    EXPECT_EQ(cursors->m_Cursors.size(), std::size(NAMES));
    for (const char* name : NAMES) {
      SCOPED_TRACE(name);
      ASSERT_EQ(cursors->m_Cursors.count(AsciiLower(name)), 1u);
      const ST_CURSOR_INFO& info = cursors->Find(name);
      CFileSystem* files = CSingleton<CFileSystem>::Instance();
      const std::unique_ptr<NSFileSystem::CBaseFile> picture(files->OpenFile(info.m_sTexture));
      EXPECT_NE(picture, nullptr) << info.m_sTexture;
      EXPECT_GE(info.m_nHotX, 0);
      EXPECT_LT(info.m_nHotX, 16);
      EXPECT_GE(info.m_nHotY, 0);
      EXPECT_LT(info.m_nHotY, 16);
    }
    EXPECT_EQ(cursors->Find("arrowright").m_nHotX, 14);  // the tip of the arrow
  }
  EXPECT_EQ(CSingleton<CReadCursorDat>::m_instance, nullptr);
}

TEST(EngineRun, ScenesSwitchOnTheFrameAfterTheRequest) {
  CEngineHarness game({.extraFiles = {{"testscenes.lua", SWITCH_SCENES}}});
  game.Start();
  CEngine* engine = game.Engine();
  ASSERT_TRUE(game.RunFrames(2));
  CScene* title = engine->GetCurrentScene();
  EXPECT_EQ(game.LuaNumber("TestScenes.Title.Activations"), 1);

  // Opening with a way back: the next update asks, the following frame switches.
  game.LuaRun("TestScenes.Title.Next = 'Menu'; TestScenes.Title.Return = true");
  ASSERT_TRUE(game.RunFrames(1));  // update: the request
  EXPECT_EQ(engine->GetState(), ES_RETURN_SCENE);
  EXPECT_EQ(engine->GetCurrentScene(), title);
  ASSERT_TRUE(game.RunFrames(1));  // the switch
  EXPECT_EQ(engine->GetCurrentScene()->GetName(), "Menu");
  EXPECT_EQ(engine->GetPrevScene(), title);
  EXPECT_EQ(engine->GetCurrentScene()->GetPrevScene(), title);
  EXPECT_EQ(game.LuaNumber("TestScenes.Menu.Activations"), 1);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_TRUE(NearScreenColour(game.BackBuffer()[180 * 480 + 240], 0xFF804020));

  // Back: ES_NEXT_SCENE to the scene that opened it, which resumes.
  game.LuaRun("TestScenes.Menu.Back = true");
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(engine->GetCurrentScene(), title);
  EXPECT_EQ(engine->GetPrevScene(), nullptr);
  EXPECT_EQ(game.LuaNumber("TestScenes.Title.Resumes"), 1);
  EXPECT_EQ(game.LuaNumber("TestScenes.Title.Activations"), 1);

  // A next scene that does not exist: ES_EXIT, which raises g_evGameExit and ends the loop.
  struct Listener {
    int raised = 0;
    void OnExit(nEvent::NullInfo&) { ++raised; }
  } listener;
  g_evGameExit.Subscribe(&listener, &Listener::OnExit);
  game.LuaRun("TestScenes.Title.Quit = true");
  ASSERT_TRUE(game.RunFrames(2));  // the update asks, the switch finds no scene
  EXPECT_EQ(engine->GetState(), ES_EXIT);
  EXPECT_EQ(listener.raised, 0);
  EXPECT_FALSE(game.RunFrames(1));
  EXPECT_EQ(listener.raised, 1);
  g_evGameExit.RemoveListener(&listener, &Listener::OnExit);
}

// A run started without the menu ("-nologo") still goes back to the main menu, built anew
// each time.
TEST(EngineRun, ExitGameOpensTheMainMenu) {
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  ASSERT_TRUE(game.RunFrames(2));
  // Called without an argument or with a non-boolean, the credits are never asked for.
  for (const char* call : {"ExitGame()", "ExitGame(1)", "ExitGame(true)"}) {
    SCOPED_TRACE(call);
    game.LuaRun(call);
    EXPECT_EQ(engine->GetState(), ES_MAIN_MENU);
    EXPECT_EQ(engine->m_bShowCredits, std::string(call) == "ExitGame(true)");
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(engine->GetState(), ES_UPDATE);
    ASSERT_NE(engine->GetCurrentScene(), nullptr);
    EXPECT_EQ(engine->GetCurrentScene()->GetName(), "MainMenu");
    EXPECT_EQ(engine->GetCurrentScene(), static_cast<CScene*>(engine->GetMainMenu()));
    EXPECT_EQ(engine->GetFirstScene(), nullptr) << "the first scene outlived the way back to the menu";
    EXPECT_EQ(engine->GetPrevScene(), nullptr);
    ASSERT_TRUE(game.RunFrames(2));
  }
}

TEST(EngineRun, SurvivesALostDevice) {
  CEngineHarness game;
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  game.LuaRun("AddGammaRamp()");  // the reset puts the settings' gamma back
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  // The first render fails to present while the device is still lost, a later one resets it.
  ASSERT_TRUE(game.RunFrames(8));
  EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(game.Engine()->m_dGamma, 1.0);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_TRUE(NearScreenColour(game.BackBuffer()[180 * 480 + 240], 0xFF3A6EA5));
}

TEST(EngineRun, ScreenshotsAreNumberedJpegFilesOfTheWindowSize) {
  CEngineHarness game;
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  // The key writes the first one into the folder it makes beside the executable.
  std::filesystem::remove_all(game.ScreenshotDir());
  ASSERT_TRUE(game.PressKey("PrintScreen"));
  const std::string first = game.ScreenshotDir() + "ScreenShot000.jpg";
  ASSERT_TRUE(std::filesystem::exists(first)) << "Print Screen wrote no screenshot";
  game.Engine()->TakeScreenshot();
  ASSERT_TRUE(std::filesystem::exists(game.ScreenshotDir() + "ScreenShot001.jpg"));
  // A free number between taken ones is used first.
  std::filesystem::remove(first);
  game.Engine()->TakeScreenshot();
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(game.ScreenshotDir() + "ScreenShot002.jpg"));

  const std::string command = "identify -format '%m %w %h' '" + first + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[128] = {};
  const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
  const int status = pclose(pipe);
  ASSERT_TRUE(read);
  EXPECT_EQ(status, 0) << line;
  EXPECT_STREQ(line, "JPEG 480 360");
}

// What is planted under a screenshot's name is passed over to the next free number: a link
// is neither followed nor replaced (what it names, outside the game's folders, stays as it
// was or is not made), and a pipe holds nothing up.
TEST(EngineRun, ScreenshotsPassOverWhatIsPlantedUnderTheirNames) {
  const TempDir outside;
  const std::string victim = outside.Dir() + "victim.txt", made = outside.Dir() + "made.jpg";
  CEngineHarness game;
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"a link to a file outside", [&](const std::string& at) { std::filesystem::create_symlink(victim, at); }},
      {"a link to a missing file outside", [&](const std::string& at) { std::filesystem::create_symlink(made, at); }},
      {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); }},
  };
  const std::string first = game.ScreenshotDir() + "ScreenShot000.jpg";
  const std::string second = game.ScreenshotDir() + "ScreenShot001.jpg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(game.ScreenshotDir());
    std::filesystem::create_directory(game.ScreenshotDir());
    std::ofstream(victim) << "victim";
    c.plant(first);
    {
      const CBlockGuard guard("a screenshot");
      game.Engine()->TakeScreenshot();
    }
    EXPECT_EQ(ReadWholeFile(victim), "victim");
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(first))) << "it was replaced";
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(second)));
    EXPECT_EQ(ReadWholeFile(second).substr(0, 3), "\xFF\xD8\xFF") << "not a JPEG";
  }
}

TEST(EngineRun, GammaFunctionsMoveTheRampOnTheDevice) {
  CEngineHarness game;
  game.Start();
  D3DGAMMARAMP before{}, after{};
  g_pD3DDevice->GetGammaRamp(0, &before);
  EXPECT_EQ(before.red[128], 32768);  // exponent 1: a straight line
  game.LuaRun("AddGammaRamp(); AddGammaRamp()");
  EXPECT_NEAR(game.LuaNumber("GetGammaCoef()"), 2.2, 1e-6);
  g_pD3DDevice->GetGammaRamp(0, &after);
  EXPECT_GT(after.red[128], before.red[128]);  // brighter
  EXPECT_EQ(after.green[128], after.red[128]);
  game.LuaRun("DecGammaRamp(); DecGammaRamp(); DecGammaRamp()");
  g_pD3DDevice->GetGammaRamp(0, &after);
  EXPECT_LT(after.red[128], before.red[128]);  // darker
  game.LuaRun("CancelGamma()");  // 3 - GammaDef (2)
  EXPECT_DOUBLE_EQ(game.Engine()->m_dGamma, 1.0);
}
