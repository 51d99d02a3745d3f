// The world's content on the demo models, warm, in-process, 800 x 600 offscreen (run on
// llvmpipe with LP_NUM_THREADS=2):
// - BM_SceneryFrame: 1,000 houses ("House" with "ObjectsNoDiffuse", scaled 3, view range
//   "far"), made by houses of one generated Town table as the world level makes them, seen
//   from the map's corner. One engine frame per iteration drawn through the static object
//   manager's cells (/0) against updating and drawing every object (/1). Counters: the
//   GL draws and the objects handed to the scenery per frame. Before it measures, each run
//   checks that both ways issue the same GL draws, that the cells hand over more than none
//   and fewer than all objects, and that something was drawn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "bench/WorldContentScene.h"
#include "render/StaticObjectManager.h"
#include "script/Table.h"
#include "world/House.h"
#include "world/Town.h"

namespace {

constexpr int SCENERY_ROWS = 25;     // houses of the town, along x
constexpr int SCENERY_COLUMNS = 40;  // objects of each house, along z
constexpr float SCENERY_SPACING = 30.0f;
constexpr float FRAME_MS = 33.333332f;

// The town: SCENERY_ROWS houses of SCENERY_COLUMNS objects each, centred on the map.
std::string SceneryTownTable() {
  return "local objs = {} "
         "for c = 0, " + std::to_string(SCENERY_COLUMNS - 1) + " do "
         "  objs[#objs + 1] = {'House', nil, {0, 0, c * " + std::to_string(SCENERY_SPACING) + "}, {0, 0, 0}, "
         "                     {3, 3, 3}, 'far', false, 'ObjectsNoDiffuse'} "
         "end "
         "local houses = {} "
         "for r = 0, " + std::to_string(SCENERY_ROWS - 1) + " do "
         "  houses['House' .. r] = {Pos = {r * " + std::to_string(SCENERY_SPACING) + ", 0, 0}, Objs = objs} "
         "end "
         "Town = {Scenery = {Pos = {-360, 0, -585}, Rot = 0, Houses = houses}}";
}

class CSceneryBench {
 public:
  CSceneryBench() {
    m_Scene.Lua().DoFile("GizmoRanges");
    m_Scene.Lua().DoString("ObjectCells = {} Editor = {}");
    // From the map's south-west corner towards its middle: part of the town is seen.
    nBench::CWorldContentScene::Look(D3DXVECTOR3(-480.0f, 40.0f, -700.0f), D3DXVECTOR3(-300.0f, 0.0f, -500.0f),
                                     45.0f, 600.0f);
    m_pManager = std::make_unique<StaticObjectManager>();
    House::ST_WORLD_CONTEXT context;
    context.m_pStaticObjects = m_pManager.get();
    House::SetWorldContext(context);
    const std::string town = SceneryTownTable();
    m_Scene.Lua().DoString(town.c_str());
    m_pTown = std::make_unique<Town>("Scenery", nScript::Table("Town").GetTable("Scenery"));
    m_pManager->GetCells().Finish();
  }
  ~CSceneryBench() {
    m_pTown.reset();
    m_pManager.reset();
    House::SetWorldContext(House::ST_WORLD_CONTEXT());
  }
  CSceneryBench(const CSceneryBench&) = delete;
  CSceneryBench& operator=(const CSceneryBench&) = delete;

  std::size_t Objects() { return m_pManager->GetCells().GetAllObjects().size(); }

  // One frame through the cells (or of every object); empty when it went well.
  std::string Frame(bool everyObject, std::uint64_t* glDraws) {
    return m_Scene.Frame(
        [&] {
          if (everyObject) {
            for (CRenderObject3D* object : m_pManager->GetCells().GetAllObjects()) {
              object->Update(FRAME_MS);
              object->Render();
            }
          } else {
            m_pManager->Update(FRAME_MS);
            m_pManager->Render();
          }
        },
        glDraws);
  }

  // The objects the cells hand over this frame (each once).
  std::size_t HandedOverByCells() {
    std::unordered_set<CRenderObject3D*> objects;
    for (const auto& entry : m_pManager->GetCells().GetEntries())
      if (entry.m_bVisible) objects.insert(entry.m_Objects.begin(), entry.m_Objects.end());
    objects.insert(m_pManager->GetCells().GetVisibleLargeObjects().begin(),
                   m_pManager->GetCells().GetVisibleLargeObjects().end());
    return objects.size();
  }

 private:
  nBench::CWorldContentScene m_Scene;
  std::unique_ptr<StaticObjectManager> m_pManager;
  std::unique_ptr<Town> m_pTown;
};

void BM_SceneryFrame(benchmark::State& state) {
  const bool everyObject = state.range(0) == 1;
  state.SetLabel(everyObject ? "every object" : "through the cells");
  if (nBench::ContentArchive().empty()) return state.SkipWithError("no Resource0.pak beside the benchmark");
  CSceneryBench bench;
  if (bench.Objects() != static_cast<std::size_t>(SCENERY_ROWS * SCENERY_COLUMNS))
    return state.SkipWithError("the town did not make its 1000 objects");
  // Both ways once (after a first frame that loads and compiles what the models need).
  std::uint64_t cellDraws = 0, allDraws = 0;
  std::string failed = bench.Frame(false, &cellDraws);
  if (failed.empty()) failed = bench.Frame(false, &cellDraws);
  const std::size_t handedOver = bench.HandedOverByCells();
  if (failed.empty()) failed = bench.Frame(true, &allDraws);
  if (!failed.empty()) return state.SkipWithError(failed.c_str());
  if (cellDraws == 0) return state.SkipWithError("the scenery drew nothing");
  if (cellDraws != allDraws) return state.SkipWithError("the cells and every object issue different draws");
  if (handedOver == 0 || handedOver >= bench.Objects())
    return state.SkipWithError("the cells do not hand over fewer than all and more than no objects");
  std::uint64_t draws = 0, frameDraws = 0;
  for (auto _ : state) {
    failed = bench.Frame(everyObject, &frameDraws);
    if (!failed.empty()) return state.SkipWithError(failed.c_str());
    draws += frameDraws;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["gl_draws_per_frame"] = static_cast<double>(draws) / frames;
  state.counters["objects_per_frame"] = static_cast<double>(everyObject ? bench.Objects() : handedOver);
  state.counters["objects"] = static_cast<double>(bench.Objects());
}

}  // namespace

BENCHMARK(BM_SceneryFrame)->DenseRange(0, 1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
