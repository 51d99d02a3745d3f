// The process's resident size in a battle held with the grid shown, in-process on the build's
// demo content at 800 x 600 offscreen (bench/BattleGameScene.h): the battle run to the
// player's first turn, the grid shown (as G does), and then no input for a fixed number of
// frames, as a player who leaves the battle waiting. The grid's outline is drawn every frame;
// nothing else changes, so the resident size must stay flat.
// - BM_BattleResidentSizeWithTheGrid: figures (MB of VmRSS, /proc/self/status): startMB, after
//   the grid's first frames; peakMB, the largest seen while held; growthMB, peakMB - startMB;
//   and what the device's stream rings did while held (platform/StreamRingCounts.h): stores
//   GL gave them, times they started over, and times a write waited for GL.
// The benchmark fails when the resident size grows by more than kMostGrowthMB while held, when
// a stream ring takes a new store from the driver while held (a ring that takes a fresh 8 MB
// store each time it starts over grew a real window's process by the ring's size again and
// again, as the driver's freed stores were not reused; in this harness the allocator happens
// to reuse them, so the stores are what shows it here), when the battle or the grid leaves, or
// when the camera moves while held.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BattleGameScene.h"
#include "bench/BenchGame.h"
#include "bench/BenchViews.h"
#include "bench/ResidentSize.h"
#include "platform/StreamRingCounts.h"
#include "render/RenderDevice.h"
#include "tactic/GexField.h"
#include "tactic/TacticLevel.h"

namespace {

// Frames the battle is held with the grid shown, after the warm-up.
constexpr int kHeldFrames = 3000;
constexpr int kWarmFrames = 120;
// The most the resident size may grow while held (MB): the allocator's and the driver's
// slack, far below one ring's store (8 MB) a frame of the outline streams in a few frames.
constexpr double kMostGrowthMB = 16.0;

using nBench::ResidentMegabytes;

CGexField* Grid() {
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  return level != nullptr ? level->m_pGexField : nullptr;
}

void BM_BattleResidentSizeWithTheGrid(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (auto _ : state) {
    nBench::SBattleGame battle;
    if (const std::string why = battle.Start(); !why.empty()) return state.SkipWithError(why.c_str());
    nBench::CBenchGame& game = *battle.m_pGame;
    if (const std::string why = nBench::ToPlayersFirstTurn(game, nBench::BC_ON_BAR); !why.empty())
      return state.SkipWithError(why.c_str());
    CGexField* grid = Grid();
    if (grid == nullptr) return state.SkipWithError("the battle has no field");
    grid->Show();
    for (int frame = 0; frame < kWarmFrames; ++frame) {
      if (!game.RunToPresent()) return state.SkipWithError("a warm-up frame was not presented");
    }
    const double start = ResidentMegabytes();
    const ST_STREAM_RING_COUNTS before = PlatformStreamRingCounts(g_pD3DDevice);
    double peak = start;
    nBench::CCameraWatch camera;
    for (int frame = 0; frame < kHeldFrames; ++frame) {
      if (!game.RunToPresent()) return state.SkipWithError("a held frame was not presented");
      if (!camera.Still()) return state.SkipWithError("the camera moved while the battle was held");
      if (frame % 25 == 0) peak = std::max(peak, ResidentMegabytes());
    }
    peak = std::max(peak, ResidentMegabytes());
    const ST_STREAM_RING_COUNTS after = PlatformStreamRingCounts(g_pD3DDevice);
    if (!nBench::BattleCurrent() || Grid() != grid || !grid->IsGridShown())
      return state.SkipWithError("the battle or its grid left while held");
    state.counters["startMB"] = start;
    state.counters["peakMB"] = peak;
    state.counters["growthMB"] = peak - start;
    state.counters["ringStores"] = static_cast<double>(after.stores - before.stores);
    state.counters["ringRestarts"] = static_cast<double>(after.restarts - before.restarts);
    state.counters["ringWaits"] = static_cast<double>(after.waits - before.waits);
    if (after.stores != before.stores) {
      const std::string why = "the stream rings took " + std::to_string(after.stores - before.stores) +
                              " new stores from the driver in " + std::to_string(kHeldFrames) + " frames with the grid";
      return state.SkipWithError(why.c_str());
    }
    if (peak - start > kMostGrowthMB) {
      char why[128];
      std::snprintf(why, sizeof why, "the resident size grew by %.1f MB (at most %.0f) in %d frames with the grid",
                    peak - start, kMostGrowthMB, kHeldFrames);
      return state.SkipWithError(why);
    }
  }
}

}  // namespace

BENCHMARK(BM_BattleResidentSizeWithTheGrid)->Unit(benchmark::kSecond)->Iterations(1);
