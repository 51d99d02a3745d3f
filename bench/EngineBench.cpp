// Warm, in-process figures (repeated inside one process whose libraries are loaded and whose
// caches are warm): the engine against the bare device under it, offscreen at 800 x 600 on
// the build's demo content (Resource0.pak of the same build):
//   start-up: platform, window and the whole engine start up to the first presented frame,
//             against platform, window, device, one clear and one present;
//   frame:    one engine frame (an update and a render of the first scene) against one clear
//             and present.
// Every measured frame ends with a read of one back-buffer pixel, which waits for the frame;
// the pixels read must be what the frame drew, or the benchmark reports an error.
// Run: SDL_VIDEODRIVER=offscreen ./corvanex_bench --benchmark_filter=WarmInProcessEngine\|WarmInProcessBareDevice
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <lua.hpp>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/GamePath.h"
#include "core/GraphicSettings.h"
#include "core/ProcessGlobals.h"
#include "engine/Engine.h"
#include "platform/D3D9Device.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "script/VM.h"
#include "tests/support/PresentParameters.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kWidth = nBench::GAME_WIDTH;
constexpr int kHeight = nBench::GAME_HEIGHT;
constexpr const char* kClassName = "CorvanexEngineBench";
constexpr D3DCOLOR kBareClear = 0xFF1C2430;

using Clock = std::chrono::steady_clock;

// A game folder: the demo content and an 800 x 600 windowed graphic.cfg.
class CGameFolder {
 public:
  bool Make() { return nBench::MakeGameFolder(m_Dir.Path()); }
  std::string Dir() const { return m_Dir.Dir(); }

 private:
  TempDir m_Dir{std::filesystem::temp_directory_path(), "corvanex-bench"};
};

// The game as its main function starts it (bench/BenchGame.h), on its first test scene.
class CGame : public nBench::CBenchGame {
 public:
  explicit CGame(const std::string& dir) : CBenchGame(dir, kClassName) {}
  bool Start() { return CBenchGame::StartOnTestScenes("-nologo"); }
};

// The first scene as the content draws it: its rectangle in the middle, the clear colour
// (the default effect's) around it.
bool FirstSceneOnScreen(std::string* why) {
  const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
  if (pixels.m_nWidth != kWidth || pixels.m_nHeight != kHeight) {
    *why = "the back buffer is not 800 x 600";
    return false;
  }
  // The colour is read as a double: an ARGB number does not fit a float's mantissa.
  lua_State* L = nScript::g_pLuaState;
  if (luaL_dostring(L, "return TestScenes[TestScenes.First].Color") != 0) {
    *why = "the first scene has no colour";
    return false;
  }
  const auto rectColour = static_cast<std::uint32_t>(static_cast<std::int64_t>(lua_tonumber(L, -1)));
  lua_pop(L, 1);
  if (!RgbWithin(pixels.At(kWidth / 2, kHeight / 2), rectColour, 2) ||
      !RgbWithin(pixels.At(2, 2), CSingleton<CEngine>::m_instance->m_dwClearColor, 2)) {
    *why = "the first scene is not on the back buffer";
    return false;
  }
  return true;
}

// Bare: platform, window, device, a clear and a present, nothing of the engine.
class CBareDevice {
 public:
  bool Open() {
    if (!PlatformInit()) return false;
    m_bPlatform = true;
    WNDCLASSEX wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassEx(&wc);
    m_hWnd = CreateWindowEx(0, kClassName, kClassName, WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_hWnd == nullptr || m_pD3D == nullptr) return false;
    D3DPRESENT_PARAMETERS p = WindowedTestParameters(m_hWnd);
    return SUCCEEDED(
        m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &m_pDevice));
  }

  // A cleared frame presented; true when it was presented and its pixel is the clear colour.
  bool Frame() {
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBareClear, 1.0f, 0);
    m_pDevice->BeginScene();
    m_pDevice->EndScene();
    if (m_pDevice->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK) return false;
    std::uint32_t pixel = 0;
    return ReadOnePixel(m_pDevice, &pixel) && RgbWithin(pixel, kBareClear, 0);
  }

  void Close() {
    if (m_pDevice != nullptr) m_pDevice->Release();
    if (m_pD3D != nullptr) m_pD3D->Release();
    if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
    m_pDevice = nullptr;
    m_pD3D = nullptr;
    m_hWnd = nullptr;
    if (m_bPlatform) {
      UnregisterClass(kClassName);
      ClearMessageQueue();
      PlatformShutdown();
      m_bPlatform = false;
    }
  }

 private:
  bool m_bPlatform = false;
  HWND m_hWnd = nullptr;
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
};

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_WarmInProcessEngineStartToFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  CGameFolder folder;
  if (!folder.Make()) return state.SkipWithError("no Resource0.pak beside the benchmark");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    CGame game(folder.Dir());
    if (!game.Start() || !game.RunToPresent()) return state.SkipWithError("the engine did not start");
    std::uint32_t pixel = 0;
    if (!ReadOnePixel(g_pD3DDevice, &pixel)) return state.SkipWithError("the back buffer cannot be read");
    state.SetIterationTime(Seconds(start));
    std::string why;
    if (!FirstSceneOnScreen(&why)) return state.SkipWithError(why.c_str());
  }
}

void BM_WarmInProcessBareDeviceStartToFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    CBareDevice bare;
    const bool presented = bare.Open() && bare.Frame();
    state.SetIterationTime(Seconds(start));
    bare.Close();
    if (!presented) return state.SkipWithError("no frame presented with the clear colour");
  }
}

void BM_WarmInProcessEngineFrameTestScene(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  CGameFolder folder;
  if (!folder.Make()) return state.SkipWithError("no Resource0.pak beside the benchmark");
  CGame game(folder.Dir());
  if (!game.Start() || !game.RunToPresent()) return state.SkipWithError("the engine did not start");
  CEngine* engine = CSingleton<CEngine>::m_instance;
  const std::uint32_t firstFrame = engine->m_nFrame;
  std::uint32_t pixel = 0;
  for (auto _ : state) {
    // An update and a render, then the frame's pixel (the clear colour in the corner).
    if (!game.RunToPresent() || !ReadOnePixel(g_pD3DDevice, &pixel)) {
      return state.SkipWithError("the engine frame was not presented");
    }
  }
  std::string why;
  if (!RgbWithin(pixel, engine->m_dwClearColor, 2)) return state.SkipWithError("the frame's corner is not cleared");
  if (!FirstSceneOnScreen(&why)) return state.SkipWithError(why.c_str());
  if (static_cast<benchmark::IterationCount>(engine->m_nFrame - firstFrame) != state.iterations()) {
    return state.SkipWithError("not one update per frame");
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WarmInProcessBareDeviceFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  CBareDevice bare;
  if (!bare.Open()) {
    bare.Close();
    return state.SkipWithError("no offscreen OpenGL 3.3 device");
  }
  bool presented = bare.Frame();  // compiles the device's shaders
  for (auto _ : state) presented = presented && bare.Frame();
  bare.Close();
  if (!presented) return state.SkipWithError("a frame was not presented with the clear colour");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_WarmInProcessEngineStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WarmInProcessBareDeviceStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WarmInProcessEngineFrameTestScene)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarmInProcessBareDeviceFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);
