// Building the demo continent's grass map from its masks, as the game does when the prepared
// map is missing (the vegetation data's share of the goal "the generators under 20 s on 2
// cores"): the build's presence and edge masks over the build's height map, cold each time
// (the masks are read again). The map built must be the one the vegetation tool wrote, byte
// for byte, or the run fails; seconds per build and whether it meets the goal are reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "core/Singleton.h"
#include "platform/CRuntime.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"

namespace {

// The seed the vegetation tool builds the demo map with.
constexpr unsigned GRASS_BENCH_SEED = 1926;
constexpr double GRASS_BENCH_GOAL_SECONDS = 20.0;

std::string GrassBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_GrassMapFromDemoMasks(benchmark::State& state) {
  const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
  const std::string expected = GrassBenchFile(generated + "Continent1GrassMap.dat");
  if (expected.empty()) {
    state.SkipWithError("no Continent1GrassMap.dat in the build's generated content");
    return;
  }
  CSingleton<CMapHeight>::Instance()->Load(std::string(CORVANEX_BINARY_DIR) + "/terrain-content/Continent1_HeightMap");
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CGrassMap* map = CSingleton<CGrassMap>::Instance();
    map->SetMaskFolder(generated);
    CrtSrand(GRASS_BENCH_SEED);
    map->BuildFromMasks(generated + "maskContinent1GrassPresence.bmp");
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::ostringstream built;
    map->GetMap().Write(built);
    KillSingleton<CGrassMap>();
    if (built.str() != expected) {
      state.SkipWithError("the map built differs from the vegetation tool's");
      break;
    }
  }
  KillSingleton<CMapHeight>();
  const double median = nBench::Median(times);
  state.counters["seconds_per_build"] = median;
  state.counters["within_20s_goal"] = median <= GRASS_BENCH_GOAL_SECONDS ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_GrassMapFromDemoMasks)->Unit(benchmark::kMillisecond)->Iterations(5);
