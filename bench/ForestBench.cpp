// Growing the demo continent's forests, cold, in-process: the world configuration from
// content/worldlevel.lua, the build's height map, the outlines from content/, every forest
// generated into a temporary folder. The figure is the time of all forests (goal: under
// 20 s on 2 cores). The run fails when a forest is refused, when a written file differs
// from the one the build made with corvanex-vegetation, or when the goal is missed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Singleton.h"
#include "script/ReadCfg.h"
#include "script/VM.h"
#include "terrain/ForestsCreator.h"
#include "terrain/MapHeight.h"
#include "tests/support/TempDir.h"

namespace {

std::string ForestBenchRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_GrowDemoForests_Cold(benchmark::State& state) {
  const std::string script = ForestBenchRead(std::string(CORVANEX_SOURCE_DIR) + "/content/worldlevel.lua");
  const std::string built = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
  nScript::VM vm;
  vm.DoBuffer(script.data(), static_cast<int>(script.size()), "worldlevel");
  CReadCfg* cfg = CSingleton<CReadCfg>::Instance();
  cfg->Load();
  CMapHeight* heights = CSingleton<CMapHeight>::Instance();
  heights->Load(std::string(CORVANEX_BINARY_DIR) + "/terrain-content/Continent1_HeightMap");
  if (heights->m_nCountX == 0 || cfg->m_Forest.m_Forests.empty()) state.SkipWithError("no height map or no forests");
  double seconds = 0.0;
  std::size_t trees = 0;
  for (auto _ : state) {
    TempDir out;
    CForestsCreator creator;
    creator.SetOutlineDirectory(std::string(CORVANEX_SOURCE_DIR) + "/content/");
    creator.SetOutputDirectory(out.Dir());
    const auto start = std::chrono::steady_clock::now();
    for (const ST_CFG_FOREST& forest : cfg->m_Forest.m_Forests) {
      if (!creator.Generate(forest)) state.SkipWithError(creator.GetError().c_str());
      trees += creator.GetPlacedCount();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    seconds = elapsed.count();
    state.SetIterationTime(seconds);
    for (const ST_CFG_FOREST& forest : cfg->m_Forest.m_Forests)
      if (ForestBenchRead(out.Dir() + forest.m_sName + ".fst") != ForestBenchRead(built + forest.m_sName + ".fst"))
        state.SkipWithError(("the forest '" + forest.m_sName + "' differs from the build's file").c_str());
  }
  if (seconds >= 20.0) state.SkipWithError("growing the demo forests took 20 s or more");
  state.counters["seconds_all_forests"] = seconds;
  state.counters["trees"] = static_cast<double>(trees) / static_cast<double>(state.iterations());
  KillSingleton<CMapHeight>();
  KillSingleton<CReadCfg>();
}

}  // namespace

BENCHMARK(BM_GrowDemoForests_Cold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
