// The tree billboards' per-frame work on one core, warm: classifying 12,000 trees around a
// turning camera into near, cross-fade, far and fading bands and filling the four index
// lists (far, transition, fading far, shadow) into 16-bit index buffers, as the massive
// does each update (goal: at most 2 ms). Each frame is checked: the bands partition the
// visible list, and the plane lists hold exactly the triangles of the trees beyond the
// near band.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/BenchStats.h"
#include "terrain/TreeBands.h"

namespace {

constexpr int kForestTrees = 12000;
constexpr unsigned kForestPlaneIndices = 12;  // two crossed quads a tree
constexpr double kForestGoalMs = 2.0;

NForest::CTreeBands ForestBenchBands() {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> coordinate(-1700.0f, 1700.0f);
  std::vector<D3DXVECTOR3> positions;
  std::vector<unsigned> first, count;
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < kForestTrees; ++i) {
    positions.emplace_back(coordinate(random), 0.0f, coordinate(random));
    first.push_back(static_cast<unsigned>(indices.size()));
    count.push_back(kForestPlaneIndices);
    for (unsigned k = 0; k < kForestPlaneIndices; ++k) indices.push_back(static_cast<std::uint32_t>(8 * i) + k % 8);
  }
  NForest::CTreeBands bands;
  bands.SetInstances(positions, first, count, indices);
  return bands;
}

void BM_TreeBillboardsClassifyAndFill(benchmark::State& state) {
  NForest::CTreeBands bands = ForestBenchBands();
  NForest::ST_TREE_BAND_SETTINGS settings;
  settings.m_fCrossFadeStart = 250.0f;
  settings.m_fCrossFadeEnd = 350.0f;
  settings.m_fVisible = 2500.0f;
  settings.m_fVisibleFade = 300.0f;
  settings.m_fShadowCullRadius = 600.0f;
  const std::size_t room = std::size_t{kForestTrees} * kForestPlaneIndices;
  std::vector<std::uint16_t> far(room), transition(room), fading(room), shadow(room);
  std::vector<double> times;
  int turn = 0;
  for (auto _ : state) {
    const float yaw = static_cast<float>(turn++) * 0.05f;
    const D3DXVECTOR3 eye(100.0f * std::cos(yaw), 20.0f, 100.0f * std::sin(yaw));
    const auto start = std::chrono::steady_clock::now();
    bands.Classify(eye, D3DXVECTOR2(std::sin(yaw), std::cos(yaw)), settings);
    NForest::CTreeBands::CopyIndices(bands.GetFarIndices(), far.data(), false);
    NForest::CTreeBands::CopyIndices(bands.GetTransitionIndices(), transition.data(), false);
    NForest::CTreeBands::CopyIndices(bands.GetFadingIndices(), fading.data(), false);
    NForest::CTreeBands::CopyIndices(bands.GetShadowIndices(), shadow.data(), false);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(far.data());
    times.push_back(std::chrono::duration<double>(end - start).count());
    state.SetIterationTime(times.back());

    const std::size_t visible = bands.GetVisible().size();
    const std::size_t planes = bands.GetFarIndices().size() + bands.GetTransitionIndices().size() +
                               bands.GetFadingIndices().size();
    if (visible == 0 || bands.GetTransitionStart() > bands.GetFarStart() ||
        bands.GetFarStart() > bands.GetFadingStart() || bands.GetFadingStart() > visible ||
        planes != (visible - bands.GetTransitionStart()) * kForestPlaneIndices) {
      state.SkipWithError("the bands do not partition the visible trees");
      return;
    }
  }
  const double medianMs = nBench::Median(times) * 1000.0;
  state.counters["medianMs"] = medianMs;
  state.counters["goalMs"] = kForestGoalMs;
  state.counters["withinGoal"] = medianMs <= kForestGoalMs ? 1.0 : 0.0;
  state.counters["visibleTrees"] = static_cast<double>(bands.GetVisible().size());
}

}  // namespace

BENCHMARK(BM_TreeBillboardsClassifyAndFill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
