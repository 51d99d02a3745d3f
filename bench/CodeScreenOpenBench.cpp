// Opening a screen built in code over a drawn scene, offscreen at 800 x 600 on the build's
// demo content, up to its first presented frame:
//   BM_Open2DScreen: the data-described layout "MapLegend" made, built and activated (the
//     scene under it drawn into the back-buffer texture under the checkered shade), then one
//     frame of it;
//   BM_OpenVictoryScreen: the battle's victory screen made over the scene (the capture is part
//     of its construction) with two armies' losses, activated, then one frame of it.
// Each reports "ratio": the mean opening over the mean plain frame of the scene under it. The
// first frame must differ from the plain frame at the centre (the screen's panel is drawn)
// and in a corner (the shade covers the scene), or the run fails.
// Run: LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./corvanex_bench --benchmark_filter=Open
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

#include "bench/CodeScreenBench.h"
#include "screens/2DScene.h"
#include "screens/TLEndVictoryScene.h"
#include "tactic/BattleCalculation.h"

namespace {

constexpr int kPlainFrames = 20;

// The frame's corner pixel (the shade over the scene there).
bool CornerPixel(std::uint32_t* pixel) { return ReadPixelAt(g_pD3DDevice, 4, nBench::GAME_HEIGHT - 4, pixel); }

template <class Open>
void RunOpen(benchmark::State& state, Open open) {
  try {
    CCodeScreenBench bench;
    std::uint32_t plainCentre = 0, plainCorner = 0;
    if (!bench.Frame(bench.GetScene(), &plainCentre) || !CornerPixel(&plainCorner)) {
      state.SkipWithError("the plain frame was not drawn");
      return;
    }
    const double plainMs = bench.PlainFrameMs(kPlainFrames);
    double openMs = 0.0;
    std::int64_t opened = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<CScene> screen = open(bench.GetScene());
      std::uint32_t centre = 0;
      const bool drawn = bench.Frame(screen.get(), &centre);
      openMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::uint32_t corner = 0;
      if (!drawn || !CornerPixel(&corner) || centre == plainCentre || corner == plainCorner) {
        state.SkipWithError("the screen's first frame does not show it over the shaded scene");
        return;
      }
      state.PauseTiming();
      screen.reset();
      state.ResumeTiming();
      ++opened;
    }
    if (plainMs <= 0.0 || opened == 0) {
      state.SkipWithError("nothing was timed");
      return;
    }
    state.counters["plain_ms"] = plainMs;
    state.counters["ratio"] = openMs / static_cast<double>(opened) / plainMs;
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_Open2DScreen(benchmark::State& state) {
  RunOpen(state, [](CScene* under) {
    auto screen = std::make_unique<C2DScene>("MapLegend");
    screen->Build();
    screen->Activate(under);
    return std::unique_ptr<CScene>(std::move(screen));
  });
}

void BM_OpenVictoryScreen(benchmark::State& state) {
  CSingleton<CBattleCalculation>::Instance()->m_nScore = 1234;
  const ArmyList heroBefore{{"Swordsman", 12}, {"Archer", 20}}, heroAfter{{"Swordsman", 9}, {"Archer", 20}};
  const ArmyList enemyBefore{{"Wolf", 8}, {"Bear", 3}}, enemyAfter{{"Wolf", 0}, {"Bear", 0}};
  RunOpen(state, [&](CScene* under) {
    auto screen = std::make_unique<CTLEndVictoryScene>(heroBefore, enemyBefore, heroAfter, enemyAfter, under);
    screen->Activate(under);
    return std::unique_ptr<CScene>(std::move(screen));
  });
  KillSingleton<CBattleCalculation>();
}

}  // namespace

BENCHMARK(BM_Open2DScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenVictoryScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
