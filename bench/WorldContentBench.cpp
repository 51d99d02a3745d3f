// The world's content on the demo models, warm, in-process, 800 x 600 offscreen (run on
// llvmpipe with LP_NUM_THREADS=2):
// - BM_SceneryFrame: 1,000 houses ("House" with "ObjectsNoDiffuse", scaled 3, view range
//   "far"), made by houses of one generated Town table as the world level makes them, seen
//   from the map's corner. One engine frame per iteration drawn through the static object
//   manager's cells (/0) against updating and drawing every object (/1). Counters: the
//   GL draws and the objects handed to the scenery per frame. Before it measures, each run
//   checks that both ways issue the same GL draws, that the cells hand over more than none
//   and fewer than all objects, and that something was drawn.
// - BM_NpcFrame: 100 people of content/NPC.lua (50 "Brenna", 50 "Miller", on their demo
//   clips with the "Creature" effect) in view, made from house entries; one engine frame
//   per iteration (each steps its clips, updates and draws). Every draw asks the content's
//   Dialog:IsActive for the "!" offer; a Lua counter wrapped round it checks that each frame
//   asks exactly 100 times. The counter isactive_share is the time of those 100 calls (timed
//   apart, on the same people, after each frame) over the frame's time, which is the
//   benchmark's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/WorldContentScene.h"
#include "render/StaticObjectManager.h"
#include "script/Table.h"
#include "world/House.h"
#include "world/NPCCollector.h"
#include "world/NPCList.h"
#include "world/Npc.h"
#include "world/Town.h"

extern "C" {
#include <lua.h>
}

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
    m_Scene.LoadScenerySettings();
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

constexpr int NPC_SIDE = 10;  // a square of 10 x 10 people
constexpr float NPC_SPACING = 4.0f;

// Counts the calls of Dialog:IsActive in the global DialogAsked, then asks the content's own.
constexpr const char* kCountIsActive =
    "DialogAsked = 0 "
    "local isActive = Dialog.IsActive "
    "function Dialog:IsActive(name) DialogAsked = DialogAsked + 1 return isActive(self, name) end";

class CNpcBench {
 public:
  CNpcBench() {
    RegisterNpcClass();
    RegisterNPCListClass();
    for (const char* script : {"NPC", "quests", "TextStyle", "Dialog"}) m_Scene.Lua().DoFile(script);
    m_Scene.Lua().DoString(kCountIsActive);
    const float middle = 0.5f * NPC_SPACING * static_cast<float>(NPC_SIDE - 1);
    nBench::CWorldContentScene::Look(D3DXVECTOR3(middle, 14.0f, -22.0f), D3DXVECTOR3(middle, 0.0f, middle), 60.0f,
                                     500.0f);
    for (int i = 0; i < NPC_SIDE * NPC_SIDE; ++i) {
      const std::string entry = "npcEntry = {'" + std::string(i % 2 == 0 ? "Brenna" : "Miller") + "', {" +
                                std::to_string(NPC_SPACING * static_cast<float>(i % NPC_SIDE)) + ", 0, " +
                                std::to_string(NPC_SPACING * static_cast<float>(i / NPC_SIDE)) +
                                "}, 180, 'Creature'}";
      m_Scene.Lua().DoString(entry.c_str());
      m_Npcs.push_back(std::make_unique<CNpc>(nScript::Table("npcEntry"), nullptr, nullptr));
    }
  }
  ~CNpcBench() {
    m_Npcs.clear();
    KillSingleton<NPCCollector>();
  }
  CNpcBench(const CNpcBench&) = delete;
  CNpcBench& operator=(const CNpcBench&) = delete;

  std::size_t Npcs() const { return m_Npcs.size(); }

  // One frame of every person; *asked: the Dialog:IsActive calls it made.
  std::string Frame(std::uint64_t* glDraws, long* asked) {
    const long before = Asked();
    std::string failed = m_Scene.Frame(
        [&] {
          for (const auto& npc : m_Npcs) {
            npc->FixedUpdate();
            npc->Update(FRAME_MS);
          }
          for (const auto& npc : m_Npcs) npc->Render();
        },
        glDraws);
    *asked = Asked() - before;
    return failed;
  }

  // The offer asked of every person once, as their draws ask it.
  void AskEveryone() const {
    for (const auto& npc : m_Npcs) benchmark::DoNotOptimize(npc->IsActive());
  }

 private:
  static long Asked() {
    lua_State* L = nScript::g_pLuaState;
    lua_getglobal(L, "DialogAsked");
    const long asked = static_cast<long>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return asked;
  }

  nBench::CWorldContentScene m_Scene;
  std::vector<std::unique_ptr<CNpc>> m_Npcs;
};

void BM_NpcFrame(benchmark::State& state) {
  if (nBench::ContentArchive().empty()) return state.SkipWithError("no Resource0.pak beside the benchmark");
  CNpcBench bench;
  std::uint64_t glDraws = 0;
  long asked = 0;
  // A first frame loads and compiles what the figures need.
  std::string failed = bench.Frame(&glDraws, &asked);
  if (!failed.empty()) return state.SkipWithError(failed.c_str());
  double frameSeconds = 0.0, askSeconds = 0.0;
  std::uint64_t draws = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    failed = bench.Frame(&glDraws, &asked);
    const auto drawn = std::chrono::steady_clock::now();
    bench.AskEveryone();
    const auto end = std::chrono::steady_clock::now();
    if (!failed.empty()) return state.SkipWithError(failed.c_str());
    if (asked != static_cast<long>(bench.Npcs()))
      return state.SkipWithError(("a frame asked Dialog:IsActive " + std::to_string(asked) + " times").c_str());
    if (glDraws < bench.Npcs()) return state.SkipWithError("not every person was drawn");
    const double frame = std::chrono::duration<double>(drawn - start).count();
    state.SetIterationTime(frame);
    frameSeconds += frame;
    askSeconds += std::chrono::duration<double>(end - drawn).count();
    draws += glDraws;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["npcs"] = static_cast<double>(bench.Npcs());
  state.counters["isactive_calls_per_frame"] = static_cast<double>(asked);
  state.counters["gl_draws_per_frame"] = static_cast<double>(draws) / frames;
  state.counters["isactive_share"] = frameSeconds > 0.0 ? askSeconds / frameSeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_SceneryFrame)->DenseRange(0, 1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NpcFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
