// Opening the army screen, the notes book and the statistics screen offscreen at 800 x 600 on
// the build's demo content (Resource0.pak), against a plain frame:
//   BM_ArmyScreensPlainFrame: the drawn scene the screens open over (a full-screen picture),
//     cleared, drawn, presented;
//   BM_ArmyScreenOpen, BM_NotesBookOpen, BM_StatisticScreenOpen: the screen created, built,
//     activated over that drawn scene (its picture captured under the checkers) and drawn to
//     its first presented frame, then deleted.
// Every frame ends by reading back-buffer pixels (which waits for the frame): the plain frame
// must show its picture; each screen's first frame must show a known pixel of the screen (the
// selection frame on the soldier's place, the book's cover, the gold icon). Each screen run
// reports "ratio", its median time over the plain frame's.
// Run: LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./corvanex_bench
//      --benchmark_filter=ArmyScreens\|ArmyScreenOpen\|NotesBookOpen\|StatisticScreenOpen
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchStats.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "gui/Cursor.h"
#include "render/BackBufferTexture.h"
#include "render/MeshObject2DRes.h"
#include "render/Texture.h"
#include "screens/ArmyScreenScene.h"
#include "screens/NotesBookScene.h"
#include "screens/StatisticScreenScene.h"
#include "script/ReadCursorDat.h"
#include "world/Hero.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::uint32_t kClear = 0xFF101418u;

using Clock = std::chrono::steady_clock;

double g_PlainMs = 0.0;  // the plain frame's median

// The scene the screens open over: one full-screen picture.
class CDrawnScene : public CScene {
 public:
  CDrawnScene() {
    m_pTexture = std::make_unique<CTexture>("Bubbles.bmp", 0);
    auto* picture = new CMeshObject2DRes("Default2DAlpha");
    picture->SetTexture(m_pTexture.get());
    picture->SetSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    AddObject(picture);
    Update(1.0f);
  }
  ~CDrawnScene() noexcept(false) override { DeleteOwnedObjects(); }

 private:
  std::unique_ptr<CTexture> m_pTexture;
};

// What every screen needs: the device on the demo content, the cursors, the back-buffer
// texture, the hero (for the rank) and the drawn scene.
struct SScreensBench {
  CBenchDevice device{std::filesystem::path(CORVANEX_BINARY_DIR) / "Resource0.pak", kWidth, kHeight};
  std::unique_ptr<CHero> hero;
  std::unique_ptr<CDrawnScene> drawn;

  SScreensBench() {
    CReadCursorDat::Instance()->Read();
    CSingleton<CCursor>::Instance()->m_bMouseDriven = false;
    CSingleton<CBackBufferTexture>::Instance()->Init();
    hero = std::make_unique<CHero>("Warrior");
    drawn = std::make_unique<CDrawnScene>();
  }
  ~SScreensBench() {
    drawn.reset();
    hero.reset();
    KillSingleton<CBackBufferTexture>();
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
  }
};

// One frame of the scene: clear, draw, present; then the pixel at (x, y).
bool Frame(CScene* scene, int x, int y, std::uint32_t* pixel) {
  if (FAILED(g_pD3DDevice->BeginScene())) return false;
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  CRenderObject::s_pCamera->ResetMode();
  scene->Render();
  if (FAILED(g_pD3DDevice->EndScene())) return false;
  if (FAILED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr))) return false;
  return ReadPixelAt(g_pD3DDevice, x, y, pixel);
}

void BM_ArmyScreensPlainFrame(benchmark::State& state) {
  SScreensBench bench;
  std::vector<double> frames;
  std::uint32_t pixel = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!Frame(bench.drawn.get(), 400, 590, &pixel)) {
      state.SkipWithError("the plain frame failed");
      return;
    }
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  if (RgbWithin(pixel, kClear, 8)) {
    state.SkipWithError("the plain frame does not show its picture");
    return;
  }
  g_PlainMs = nBench::Median(frames);
  state.counters["median_ms"] = g_PlainMs;
}
BENCHMARK(BM_ArmyScreensPlainFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// Opens a screen of type T over the drawn scene and draws its first frame; `expected` is the
// colour at (x, y) on that frame.
template <class T>
void OpenScreen(benchmark::State& state, int x, int y, std::uint32_t expected, int tolerance) {
  SScreensBench bench;
  std::vector<double> frames;
  std::uint32_t pixel = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto* screen = new T;
    screen->Build();
    screen->Activate(bench.drawn.get());
    screen->Update(1.0f);
    const bool drawn = Frame(screen, x, y, &pixel);
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    delete screen;
    if (!drawn) {
      state.SkipWithError("the screen's frame failed");
      return;
    }
    if (!RgbWithin(pixel, expected, tolerance)) {
      state.SkipWithError("the screen's first frame does not show it");
      return;
    }
    bench.hero->SetLevel(0);  // the statistics screen raises it
  }
  const double median = nBench::Median(frames);
  state.counters["median_ms"] = median;
  if (g_PlainMs > 0.0) state.counters["ratio"] = median / g_PlainMs;
}

void BM_ArmyScreenOpen(benchmark::State& state) {
  // The selection frame's gold edge on place 0 (layout (42, 486) + 2).
  OpenScreen<CArmyScreenScene>(state, 44, 488, 0xF0D060u, 24);
}
BENCHMARK(BM_ArmyScreenOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NotesBookOpen(benchmark::State& state) {
  // The book stands centred: its video's cover colour in its top-left corner.
  OpenScreen<CNotesBookScene>(state, (kWidth - 512) / 2 + 2, (kHeight - 320) / 2 + 2, 0x5A3A20u, 40);
}
BENCHMARK(BM_NotesBookOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StatisticScreenOpen(benchmark::State& state) {
  // The gold icon's coins.
  OpenScreen<CStatisticScreenScene>(state, 360 + 48, 200 + 46, 0xD8B040u, 40);
}
BENCHMARK(BM_StatisticScreenOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
