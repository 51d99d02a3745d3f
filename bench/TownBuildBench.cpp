// Building the world's towns from Lua, warm, in-process, on the demo models: a generated
// Town table of 50 towns of 4 houses, each house with 3 scenery objects as the demo's
// (a "House" with the gizmo "HouseGizmo", one with the outline "HouseContour", one without
// a gizmo), built in the world level's way: each town of the table walk made as a Town whose
// houses hand their scenery to a static object manager. Against it, reading the tables
// alone: the same walk reading every field the objects read, making nothing. The benchmark's
// time is the building; the counters are the time per object built (towns, houses and
// scenery), the time per object read and their ratio. Each run checks that the build made
// every object the tables describe and stops with an error otherwise.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/WorldContentScene.h"
#include "render/StaticObjectManager.h"
#include "script/Table.h"
#include "world/House.h"
#include "world/Town.h"

extern "C" {
#include <lua.h>
}

namespace {

constexpr int TOWNS = 50;

constexpr const char* kTownsTable =
    "local E = 'ObjectsNoDiffuse' "
    "Town = {} "
    "for t = 0, 49 do "
    "  local houses = {} "
    "  for h = 1, 4 do "
    "    houses['House' .. h] = {Pos = {h * 30, 0, 0}, Rot = h * 20, Objs = { "
    "      {'House', {'HouseGizmo', E, 'medium'}, {0, 0, 0}, {0, 0, 0}, {3, 3, 3}, 'far', false, E}, "
    "      {'House', {'HouseContour', E, 'near'}, {0, 0, -14}, {0, 90, 0}, {2, 2, 2}, 'medium', false, E}, "
    "      {'House', nil, {10, 0, 10}, {0, 45, 0}, {1, 1, 1}, 'far', false, E}}} "
    "  end "
    "  Town['Town' .. t] = {Pos = {(t % 10) * 150 - 700, 0, math.floor(t / 10) * 150 - 300}, Rot = t * 7, "
    "                       Houses = houses} "
    "end";

// The table values of a table in the order of the walk, each with its key when that is a
// string (the pairs are taken first, as the towns, the houses and the world level do).
std::vector<std::pair<std::string, nScript::Table>> TownBenchEntries(const nScript::Table& table) {
  std::vector<std::pair<std::string, nScript::Table>> entries;
  lua_State* L = nScript::g_pLuaState;
  table.PushValue();
  const int at = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, at) != 0) {
    if (lua_type(L, -1) == LUA_TTABLE)
      entries.emplace_back(lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "", nScript::Table(-1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return entries;
}

// The sum of a vector {x, y, z}, read as the objects read it.
float TownBenchVector(const nScript::Table& v) {
  return v.GetNumber(1, 0.0f) + v.GetNumber(2, 0.0f) + v.GetNumber(3, 0.0f);
}

// Reads every field the towns, houses and scenery objects read; the objects described.
std::size_t ReadTownTables(float* checksum) {
  std::size_t objects = 0;
  float sum = 0.0f;
  for (const auto& [name, town] : TownBenchEntries(nScript::Table("Town"))) {
    ++objects;
    sum += town.GetNumber("Rot", 0.0f) + TownBenchVector(town.GetTable("Pos"));
    for (const auto& [houseName, house] : TownBenchEntries(town.GetTable("Houses"))) {
      ++objects;
      sum += house.GetNumber("Rot", 0.0f) + TownBenchVector(house.GetTable("Pos"));
      for (const auto& [key, entry] : TownBenchEntries(house.GetTable("Objs"))) {
        ++objects;
        sum += static_cast<float>(entry.GetString(1).size() + entry.GetString(6, "").size() +
                                  entry.GetString(8, "").size());
        if (entry.GetType(2) == LUA_TTABLE) {
          const nScript::Table gizmo = entry.GetTable(2);
          sum += static_cast<float>(gizmo.GetString(1).size() + gizmo.GetString(2, "").size() +
                                    gizmo.GetString(3, "").size());
        }
        for (int index = 3; index <= 5; ++index) sum += TownBenchVector(entry.GetTable(index));
        sum += entry.GetBool(7, false) ? 1.0f : 0.0f;
      }
    }
  }
  *checksum = sum;
  return objects;
}

class CTownBuildBench {
 public:
  CTownBuildBench() {
    m_Scene.LoadScenerySettings();
    m_Scene.Lua().DoString(kTownsTable);
    nBench::CWorldContentScene::Look(D3DXVECTOR3(0.0f, 60.0f, -900.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 45.0f, 3000.0f);
  }
  ~CTownBuildBench() { Clear(); }
  CTownBuildBench(const CTownBuildBench&) = delete;
  CTownBuildBench& operator=(const CTownBuildBench&) = delete;

  // Every town of the table with its houses and scenery; the objects made.
  std::size_t Build() {
    m_pManager = std::make_unique<StaticObjectManager>();
    House::ST_WORLD_CONTEXT context;
    context.m_pStaticObjects = m_pManager.get();
    House::SetWorldContext(context);
    for (const auto& [name, town] : TownBenchEntries(nScript::Table("Town")))
      m_Towns.push_back(std::make_unique<Town>(name, town));
    m_pManager->GetCells().Finish();
    std::size_t objects = m_Towns.size() + m_pManager->GetCells().GetAllObjects().size();
    for (const auto& town : m_Towns) objects += town->GetChildren().size();
    return objects;
  }
  void Clear() {
    m_Towns.clear();
    m_pManager.reset();
    House::SetWorldContext(House::ST_WORLD_CONTEXT());
  }

 private:
  nBench::CWorldContentScene m_Scene;
  std::unique_ptr<StaticObjectManager> m_pManager;
  std::vector<std::unique_ptr<Town>> m_Towns;
};

void BM_TownsFromLua(benchmark::State& state) {
  if (nBench::ContentArchive().empty()) return state.SkipWithError("no Resource0.pak beside the benchmark");
  CTownBuildBench bench;
  float checksum = 0.0f;
  const std::size_t described = ReadTownTables(&checksum);
  if (described != static_cast<std::size_t>(TOWNS * (1 + 4 * (1 + 3))))
    return state.SkipWithError("the generated tables do not describe 50 towns of 4 houses of 3 objects");
  // Warm: the models and effects are loaded once.
  if (bench.Build() != described) return state.SkipWithError("the build did not make every object");
  bench.Clear();
  double buildSeconds = 0.0, readSeconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t built = bench.Build();
    const auto made = std::chrono::steady_clock::now();
    bench.Clear();
    const auto readStart = std::chrono::steady_clock::now();
    const std::size_t read = ReadTownTables(&checksum);
    const auto readEnd = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(checksum);
    if (built != described || read != described) return state.SkipWithError("a build or a walk missed objects");
    const double seconds = std::chrono::duration<double>(made - start).count();
    state.SetIterationTime(seconds);
    buildSeconds += seconds;
    readSeconds += std::chrono::duration<double>(readEnd - readStart).count();
  }
  const double objects = static_cast<double>(described) * static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(described);
  state.counters["us_per_object_built"] = 1e6 * buildSeconds / objects;
  state.counters["us_per_object_read"] = 1e6 * readSeconds / objects;
  state.counters["built_over_read"] = readSeconds > 0.0 ? buildSeconds / readSeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_TownsFromLua)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
