// Warm, in-process figures (repeated start-ups inside one process whose libraries are loaded):
// the game's start-up up to the main menu's first presented frame, as the player starts it
// but with the start-up videos cut to one frame each, against the engine's start-up with an
// empty first scene ("-nologo" and a first scene that draws nothing), offscreen at 800 x 600
// on the build's demo content. Goal: the menu within 1 s on two cores. A third run keeps the
// real videos and skips each as early as a player can (a video takes its skip key only after
// 20 frames, 0.8 s at 25 frames a second), for the whole wait as the player sees it.
// Each run must end on its own screen: the menu with its "New game" button in its steel
// colours, or the empty scene with nothing but the clear colour; else the benchmark reports
// an error.
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./corvanex_bench --benchmark_filter=WarmInProcessStartup
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <lua.hpp>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "core/ArchiveWriter.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/GamePath.h"
#include "core/GraphicSettings.h"
#include "core/ProcessGlobals.h"
#include "engine/Engine.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/VideoClip.h"
#include "screens/MainMenuScene.h"
#include "script/VM.h"
#include "tests/support/TempDir.h"
#include "tools/guiart/GuiArtLayout.h"
#include "tools/videogen/DemoClipWriter.h"

namespace {

constexpr int kWidth = nBench::GAME_WIDTH;
constexpr int kHeight = nBench::GAME_HEIGHT;
constexpr const char* kClassName = "CorvanexStartupBench";

using Clock = std::chrono::steady_clock;

enum class E_START { MENU_ONE_FRAME_VIDEOS, MENU_SKIPPED_VIDEOS, EMPTY_SCENE };

// A one-frame clip of the demo clips' kind, as bytes.
bool OneFrameClip(const std::filesystem::path& dir, std::string* bytes) {
  ST_DEMO_CLIP clip;
  clip.frames = 1;
  clip.sound = false;
  const std::string path = (dir / "one.bik").string();
  std::string error;
  if (!CDemoClipWriter::Write(path, clip, &error)) return false;
  std::ifstream in(path, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes->empty();
}

// A game folder: the demo content, an 800 x 600 windowed graphic.cfg and a Resource1.pak
// with what the start needs instead: one-frame videos, or a first scene that draws nothing.
class CGameFolder {
 public:
  bool Make(E_START start) {
    if (!nBench::MakeGameFolder(m_Dir.Path())) return false;
    NSFileSystem::CArchiveWriter writer;
    if (start == E_START::EMPTY_SCENE)
      writer.AddData("testscenes.lua", "TestScenes = { First = 'Empty', Empty = {} }\n");
    if (start == E_START::MENU_ONE_FRAME_VIDEOS) {
      std::string clip;
      if (!OneFrameClip(m_Clip.Path(), &clip)) return false;
      for (const char* video : {"studiologo.bik", "logo.bik", "intro.bik"}) writer.AddData(video, clip);
    }
    if (writer.GetCount() != 0) {
      std::ofstream out(m_Dir.Path() / "Resource1.pak", std::ios::binary);
      if (!writer.Write(out)) return false;
    }
    return true;
  }
  std::string Dir() const { return m_Dir.Dir(); }

 private:
  TempDir m_Dir{std::filesystem::temp_directory_path(), "corvanex-startup"};
  TempDir m_Clip{std::filesystem::temp_directory_path(), "corvanex-startup-clip"};
};

// Each start-up video is skipped as soon as it takes the skip key, as a player pressing
// Space would.
void SkipVideo(unsigned shown) {
  if (shown != 21) return;
  InjectKey("Space", true);
  InjectKey("Space", false);
}

// The game as its main function starts it (bench/BenchGame.h), skipping each start-up
// video as soon as it takes the skip key.
class CGame : public nBench::CBenchGame {
 public:
  explicit CGame(const std::string& dir) : CBenchGame(dir, kClassName) {}
  // "-nologo" starts on the test scenes (the empty first scene), not the world level.
  bool Start(const std::string& commandLine) {
    CVideoClip::s_testSeamFrameShown = &SkipVideo;
    const bool started =
        commandLine == "-nologo" ? CBenchGame::StartOnTestScenes(commandLine) : CBenchGame::Start(commandLine);
    CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
    return started;
  }
};

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  }
  return true;
}

// The main menu is current and its "New game" button is on the frame in its steel colours.
bool MenuOnScreen(std::string* why) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (dynamic_cast<CMainMenuScene*>(engine->GetCurrentScene()) == nullptr) {
    *why = "the first scene is not the main menu";
    return false;
  }
  lua_State* L = nScript::g_pLuaState;
  if (luaL_dostring(L, "return MainMenuLayout.NewGame[1], MainMenuLayout.NewGame[2]") != 0) {
    *why = "the menu has no New game button";
    return false;
  }
  const int x = static_cast<int>(lua_tonumber(L, -2)), y = static_cast<int>(lua_tonumber(L, -1));
  lua_pop(L, 2);
  const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
  if (pixels.m_nWidth != kWidth || pixels.m_nHeight != kHeight || x < 0 || y < 0 || x + 6 >= kWidth ||
      y + 1 >= kHeight) {
    *why = "the back buffer does not hold the button";
    return false;
  }
  // The face's first row: between the gradient's top colour and the bevel's light edge.
  const std::uint32_t face = pixels.At(x + 6, y + nGuiArt::BUTTON_HEIGHT / 2);
  const std::uint32_t top = nGuiArt::BUTTON_TOP, bottom = nGuiArt::BUTTON_BOTTOM;
  const std::uint32_t middle = (((top & 0xFEFEFEu) >> 1) + ((bottom & 0xFEFEFEu) >> 1)) | 0xFF000000u;
  if (!Near(face, middle, 32)) {
    *why = "the New game button is not on the frame";
    return false;
  }
  return true;
}

// The empty first scene: nothing but the clear colour.
bool EmptySceneOnScreen(std::string* why) {
  const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
  const std::uint32_t clear = CSingleton<CEngine>::m_instance->m_dwClearColor;
  if (pixels.m_nWidth != kWidth || pixels.m_nHeight != kHeight || !Near(pixels.At(kWidth / 2, kHeight / 2), clear, 2) ||
      !Near(pixels.At(2, kHeight - 2), clear, 2)) {
    *why = "the empty first scene is not on the back buffer";
    return false;
  }
  return true;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void RunStartup(benchmark::State& state, E_START how) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const bool menu = how != E_START::EMPTY_SCENE;
  CGameFolder folder;
  if (!folder.Make(how)) return state.SkipWithError("no Resource0.pak beside the benchmark");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    CGame game(folder.Dir());
    if (!game.Start(menu ? "" : "-nologo") || !game.RunToPresent())
      return state.SkipWithError("the game did not start");
    std::uint32_t pixel = 0;
    if (!ReadOnePixel(g_pD3DDevice, &pixel)) return state.SkipWithError("the back buffer cannot be read");
    state.SetIterationTime(Seconds(start));
    std::string why;
    if (!(menu ? MenuOnScreen(&why) : EmptySceneOnScreen(&why))) return state.SkipWithError(why.c_str());
  }
}

void BM_WarmInProcessStartupToMainMenu(benchmark::State& state) { RunStartup(state, E_START::MENU_ONE_FRAME_VIDEOS); }

void BM_WarmInProcessStartupToEmptyScene(benchmark::State& state) { RunStartup(state, E_START::EMPTY_SCENE); }

void BM_WarmInProcessStartupToMainMenuSkippingTheVideos(benchmark::State& state) {
  RunStartup(state, E_START::MENU_SKIPPED_VIDEOS);
}

}  // namespace

BENCHMARK(BM_WarmInProcessStartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WarmInProcessStartupToEmptyScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WarmInProcessStartupToMainMenuSkippingTheVideos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
