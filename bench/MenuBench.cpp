// The main menu's frame against the cheapest full-screen frame, offscreen at 800 x 600, warm
// and in-process:
//   BM_FullScreenQuadFrameWarm: a clear, one full-screen textured quad drawn through the GUI's
//     picture effect (blended, linear filter) and a present;
//   BM_MainMenuFrameWarm: one engine frame (update and render) of the real main menu on the
//     build's demo content, the game started as the player starts it with each start-up
//     video skipped as soon as it allows.
// Every frame ends with a read of one back-buffer pixel, which waits for the frame. The quad
// frame must show the quad's colour everywhere; the menu's last frame must show its "New
// game" button and equal its first frame. The menu run reports "ratio" (the median frame of its
// repetitions so far over the median of the quad run's, goal at most 3) and, from frames drawn
// once more piece by piece with a pixel read (which waits for the drawing) after each piece,
// the time of every piece of the frame in "us_NN" counters in drawing order (the clear, each
// object of the scene's collectors, the cursor, the present) and the slowest piece in its
// label.
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./corvanex_bench --benchmark_filter=FrameWarm
#include <benchmark/benchmark.h>

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <lua.hpp>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchFiles.h"
#include "bench/BenchGame.h"
#include "bench/BenchStats.h"
#include "core/ArchiveWriter.h"
#include "core/UsualCollector.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "platform/D3D9Device.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderDevice.h"
#include "render/VideoClip.h"
#include "screens/MainMenuScene.h"
#include "script/VM.h"
#include "tests/support/TempDir.h"
#include "tools/guiart/GuiArtLayout.h"

namespace {

constexpr int kWidth = nBench::GAME_WIDTH;
constexpr int kHeight = nBench::GAME_HEIGHT;
constexpr const char* kClassName = "CorvanexMenuBench";
constexpr std::uint32_t kClear = 0xFF1C2430u;
// The quad's picture: one colour, slightly transparent as the menu's window is.
constexpr std::uint32_t kQuadColour = 0xF0283850u;
constexpr int kPieceFrames = 15;  // frames drawn piece by piece

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

std::vector<double> g_QuadFrames;  // the quad run's median frame of each repetition, ms
std::vector<double> g_MenuFrames;  // the menu run's, likewise

// Times the frames of the state's loop; false when one failed. Returns the median in ms.
template <class F>
bool TimeFrames(benchmark::State& state, F&& frame, double* medianMs) {
  std::vector<double> frames;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!frame()) return false;
    frames.push_back(MicrosecondsSince(start) / 1000.0);
  }
  *medianMs = frames.empty() ? 0.0 : nBench::Median(frames);
  return true;
}

void BM_FullScreenQuadFrameWarm(benchmark::State& state) {
  NSFileSystem::CArchiveWriter files(1);
  files.AddData("default2dalpha.fx", nBench::SourceFile("content/Default2DAlpha.fx"));
  files.AddData("quad.tga", nBench::SolidTga(kQuadColour, 16));
  CBenchDevice device(std::move(files), kWidth, kHeight);
  try {
    CMeshObject2DRes quad("Default2DAlpha");
    quad.LoadTexture("quad.tga", 0);
    quad.SetPosition(0.0f, 0.0f);
    quad.SetSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    quad.UpdateNow();
    auto frame = [&quad]() {
      bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0));
      ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
      CSingleton<CCamera>::Instance()->ResetMode();
      quad.Render();
      ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
      ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
      std::uint32_t pixel = 0;
      return ReadOnePixel(g_pD3DDevice, &pixel) && ok;
    };
    double median = 0.0;
    if (!frame() || !TimeFrames(state, frame, &median)) return state.SkipWithError("a frame failed a device call");
    // The quad's colour blended over the clear colour, everywhere.
    const CBackBufferPixels shot = ReadBackBuffer(g_pD3DDevice);
    const int a = static_cast<int>(kQuadColour >> 24);
    std::uint32_t expected = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
      const int q = static_cast<int>((kQuadColour >> shift) & 0xFF), c = static_cast<int>((kClear >> shift) & 0xFF);
      expected |= static_cast<std::uint32_t>((q * a + c * (255 - a) + 127) / 255) << shift;
    }
    if (shot.m_nWidth != kWidth || shot.m_nHeight != kHeight) return state.SkipWithError("no back buffer to read");
    for (std::uint32_t p : shot.m_Data)
      if (!RgbWithin(p, expected, 2)) return state.SkipWithError("the quad does not cover the screen");
    g_QuadFrames.push_back(median);
    state.counters["median_ms"] = median;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// Each start-up video is skipped as soon as it takes the skip key.
void SkipVideo(unsigned shown) {
  if (shown == 21) InjectKey("Space", true), InjectKey("Space", false);
}

// The "New game" button on the frame in its steel colours; an empty message when it is.
std::string MenuProblem(const CBackBufferPixels& shot) {
  if (dynamic_cast<CMainMenuScene*>(CSingleton<CEngine>::m_instance->GetCurrentScene()) == nullptr)
    return "the current scene is not the main menu";
  lua_State* L = nScript::g_pLuaState;
  if (luaL_dostring(L, "return MainMenuLayout.NewGame[1], MainMenuLayout.NewGame[2]") != 0)
    return "the menu has no New game button";
  const int x = static_cast<int>(lua_tonumber(L, -2)), y = static_cast<int>(lua_tonumber(L, -1));
  lua_pop(L, 2);
  if (shot.m_nWidth != kWidth || shot.m_nHeight != kHeight || x < 0 || y < 0 || x + 6 >= kWidth ||
      y + nGuiArt::BUTTON_HEIGHT >= kHeight)
    return "the back buffer does not hold the button";
  const std::uint32_t top = nGuiArt::BUTTON_TOP, bottom = nGuiArt::BUTTON_BOTTOM;
  const std::uint32_t middle = (((top & 0xFEFEFEu) >> 1) + ((bottom & 0xFEFEFEu) >> 1)) | 0xFF000000u;
  if (!RgbWithin(shot.At(x + 6, y + nGuiArt::BUTTON_HEIGHT / 2), middle, 32))
    return "the New game button is not on the frame";
  return std::string();
}

std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return text;
}

// One frame of the engine's render drawn piece by piece, each piece waited for: the time of
// each piece (microseconds) is added to `times`, its name set in `names`. False when a read
// failed.
bool PiecewiseFrame(std::vector<std::vector<double>>* times, std::vector<std::string>* names) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  CScene* scene = engine->GetCurrentScene();
  std::size_t index = 0;
  bool ok = true;
  auto piece = [&](const std::string& name, auto&& draw) {
    const Clock::time_point start = Clock::now();
    draw();
    std::uint32_t pixel = 0;
    ok = ReadOnePixel(g_pD3DDevice, &pixel) && ok;
    if (times->size() <= index) {
      times->emplace_back();
      names->push_back(name);
    }
    (*times)[index++].push_back(MicrosecondsSince(start));
  };
  CSingleton<CCamera>::Instance()->ResetMode();
  piece("Clear", [&] {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, engine->m_dwClearColor, 1.0f, 0);
    g_pD3DDevice->BeginScene();
  });
  const CUsualCollector* collectors[] = {scene, &scene->m_SecondCollector};
  for (const CUsualCollector* collector : collectors)
    for (CUpdateObject* object : collector->GetObjects())
      piece(ClassName(typeid(*object)), [object] { object->Render(); });
  CCursor* cursor = CSingleton<CCursor>::Instance();
  piece("Cursor", [cursor] { cursor->Render(); });
  piece("Present", [] {
    g_pD3DDevice->EndScene();
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  });
  return ok;
}

void BM_MainMenuFrameWarm(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-menu"};
  if (!nBench::MakeGameFolder(folder.Path())) return state.SkipWithError("no Resource0.pak beside the benchmark");
  nBench::CBenchGame game(folder.Dir(), kClassName);
  CVideoClip::s_testSeamFrameShown = &SkipVideo;
  const bool started = game.Start("");
  CVideoClip::s_testSeamFrameShown = &CVideoClip::FrameShownNothing;
  // A few frames first: the menu's pictures and shaders are made on its first frames.
  for (int i = 0; started && i < 5; ++i)
    if (!game.RunToPresent()) return state.SkipWithError("the menu did not run");
  if (!started) return state.SkipWithError("the game did not start");
  auto frame = [&game]() {
    std::uint32_t pixel = 0;
    return game.RunToPresent() && ReadOnePixel(g_pD3DDevice, &pixel);
  };
  const std::uint64_t first = PixelChecksum(ReadBackBuffer(g_pD3DDevice));
  double median = 0.0;
  if (!TimeFrames(state, frame, &median)) return state.SkipWithError("the menu's frame failed");
  const CBackBufferPixels last = ReadBackBuffer(g_pD3DDevice);
  const std::string problem = MenuProblem(last);
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  if (PixelChecksum(last) != first) return state.SkipWithError("the last frame differs from the first");

  // The pieces, unbatched so that each piece's draws are its own.
  PlatformSetDrawBatching(g_pD3DDevice, false);
  std::vector<std::vector<double>> times;
  std::vector<std::string> names;
  for (int i = 0; i < kPieceFrames; ++i)
    if (!PiecewiseFrame(&times, &names)) return state.SkipWithError("a piece's pixel read failed");
  PlatformSetDrawBatching(g_pD3DDevice, true);
  if (PixelChecksum(ReadBackBuffer(g_pD3DDevice)) != first)
    return state.SkipWithError("the frame drawn piece by piece differs from the menu's frame");
  std::size_t slowest = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double us = nBench::Median(times[i]);
    state.counters[(i < 10 ? "us_0" : "us_") + std::to_string(i) + "_" + names[i]] = us;
    if (us > nBench::Median(times[slowest])) slowest = i;
  }
  state.SetLabel("slowest: " + std::to_string(slowest) + " " + names[slowest]);

  g_MenuFrames.push_back(median);
  state.counters["median_ms"] = median;
  if (!g_QuadFrames.empty()) state.counters["ratio"] = nBench::Median(g_MenuFrames) / nBench::Median(g_QuadFrames);
}

}  // namespace

// The quad first: the menu compares itself with it.
BENCHMARK(BM_FullScreenQuadFrameWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainMenuFrameWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
