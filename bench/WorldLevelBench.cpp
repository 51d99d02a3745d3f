// The world level as a player meets it, warm and in-process, on the build's demo content at
// 800 x 600 offscreen:
// - BM_WorldLevelFrameWarm800x600/<part>/<view>: one engine frame (update, render, present,
//   then a read of one back-buffer pixel that waits for the frame) of the running level
//   started with "-nologo", at a named view of the world map (engine/TimedViews.h: /0
//   behind the hero as a player walks, /1 level across the grass, /2 the town from its gate),
//   the cursor parked mid-screen and the camera fixed before the warm-up. <part> 0 draws the
//   whole level; 1 the scene reduced to the continent, the water, the sky, the sun and the
//   clouds (every other object of the level leaves the scene and the water's reflection list
//   for the timed frames). The ratio of the two is the cost of everything on the map beyond
//   terrain and sky. The whole level's run writes its last picture on request
//   (bench/BenchViews.h). Counters: per frame, the buffers' read-backs from GL and their KB
//   and the locks that waited for them, and the staging areas their locks took and their KB;
//   readBacksSinceStart and waitsSinceStart, the read-backs and waits since the device was
//   made (the level's load and first frames included; the run fails when there are any); the
//   MB of buffer copies and of the spare staging area held in memory (platform/BufferCounts.h).
// - BM_NewGameToFirstFrameWarm: from the hero choice (heroType set, a new game asked) to the
//   first presented frame of the new level, one run per hero class; the scripts and the
//   level are built anew each time, after one untimed new game that compiles the shaders.
// Every benchmark fails when it did not do its work: the level not current, no hero, the
// camera moved during the timed frames, the wrong hero's class, or the centre of the frame
// left at the clear colour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "bench/BenchViews.h"
#include "bench/BufferLockCounters.h"
#include "bench/WorldLevelBenchScene.h"
#include "engine/Engine.h"
#include "platform/BufferCounts.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "script/VM.h"
#include "terrain/Clouds.h"
#include "terrain/Continent.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"
#include "terrain/Water.h"
#include "tests/support/TempDir.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char* const kHeroClasses[] = {"Warrior", "Mage", "Valkyr"};

using nBench::WorldLevelCentreDrawn;
using nBench::WorldLevelCurrent;

bool TerrainOrSky(CUpdateObject* object) {
  return dynamic_cast<CContinent*>(object) != nullptr || dynamic_cast<CWater*>(object) != nullptr ||
         dynamic_cast<CSky*>(object) != nullptr || dynamic_cast<CSun*>(object) != nullptr ||
         dynamic_cast<CClouds*>(object) != nullptr;
}

// Reduces the level's scene to the continent, water, sky, sun and clouds while it lives (the
// other objects linked to the level leave it, the water's reflection list keeps the same
// kinds), and puts everything back afterwards with its ownership.
class CTerrainAndSkyOnly {
 public:
  explicit CTerrainAndSkyOnly(CWorldLevel* level) : m_pLevel(level) {
    std::vector<CUpdateObject*> leaving;
    for (CUpdateObject* object : level->GetObjects()) {
      if (!TerrainOrSky(object) && object->m_pCollector == level) leaving.push_back(object);
    }
    for (CUpdateObject* object : leaving) {
      m_Detached.emplace_back(object, object->m_bOwned);
      level->DetachObject(object);
    }
    std::list<CReflRenderObject*>& reflected = level->GetReflectionList();
    m_Reflected = reflected;
    reflected.remove_if([](CReflRenderObject* object) {
      return dynamic_cast<CContinent*>(object) == nullptr && dynamic_cast<CSky*>(object) == nullptr &&
             dynamic_cast<CSun*>(object) == nullptr && dynamic_cast<CClouds*>(object) == nullptr;
    });
  }
  ~CTerrainAndSkyOnly() {
    for (const auto& [object, owned] : m_Detached) {
      if (owned) {
        m_pLevel->AddObject(object);
      } else {
        m_pLevel->AddObjectNotOwned(object);
      }
    }
    m_pLevel->GetReflectionList() = m_Reflected;
  }
  CTerrainAndSkyOnly(const CTerrainAndSkyOnly&) = delete;
  CTerrainAndSkyOnly& operator=(const CTerrainAndSkyOnly&) = delete;

  std::size_t Kept() const { return m_pLevel->GetObjects().size(); }

 private:
  CWorldLevel* m_pLevel;
  std::vector<std::pair<CUpdateObject*, bool>> m_Detached;
  std::list<CReflRenderObject*> m_Reflected;
};

void BM_WorldLevelFrameWarm800x600(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const bool terrainAndSky = state.range(0) == 1;
  const ST_TIMED_VIEW& view = CTimedViews::All()[static_cast<std::size_t>(state.range(1))];
  state.SetLabel(std::string(view.m_pTitle) +
                 (terrainAndSky ? ": continent, water, sky, sun and clouds alone" : ": the whole level"));
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-world-level-bench"};
  if (!nBench::MakeGameFolder(folder.Path())) return state.SkipWithError("no Resource0.pak beside the benchmark");
  nBench::CBenchGame game(folder.Dir(), nBench::WORLD_LEVEL_CLASS);
  int armies = 0;
  if (const char* failed = nBench::StartWorldLevelScene(game, view, &armies)) return state.SkipWithError(failed);
  CWorldLevel* level = CEngine::GetWorldLevel();
  const std::size_t objects = level->GetObjects().size();
  std::size_t drawn = objects;
  {
    std::unique_ptr<CTerrainAndSkyOnly> reduced;
    if (terrainAndSky) {
      reduced = std::make_unique<CTerrainAndSkyOnly>(level);
      drawn = reduced->Kept();
    }
    std::uint32_t pixel = 0;
    nBench::CCameraWatch camera;
    const ST_BUFFER_COUNTS buffersBefore = PlatformBufferCounts(g_pD3DDevice);
    for (auto _ : state) {
      if (!game.RunToPresent() || !ReadOnePixel(g_pD3DDevice, &pixel)) {
        return state.SkipWithError("a world level frame was not presented");
      }
      if (!camera.Still()) return state.SkipWithError("the camera moved during the timed frames");
    }
    const ST_BUFFER_COUNTS buffersAfter = PlatformBufferCounts(g_pD3DDevice);
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["readBackKB"] =
        static_cast<double>(buffersAfter.readBackBytes - buffersBefore.readBackBytes) / 1024.0 / frames;
    state.counters["copiesMB"] = static_cast<double>(buffersAfter.copyBytes) / (1 << 20);
    state.counters["stagings"] = static_cast<double>(buffersAfter.stagings - buffersBefore.stagings) / frames;
    state.counters["stagingKB"] =
        static_cast<double>(buffersAfter.stagingBytes - buffersBefore.stagingBytes) / 1024.0 / frames;
    state.counters["spareMB"] = static_cast<double>(buffersAfter.spareStagingBytes) / (1 << 20);
    // Nothing on the map reads a buffer: no lock may read GL or wait on it, from the device's
    // first lock on.
    if (!nBench::ReportBufferLockCounts(state, buffersBefore, buffersAfter, frames))
      return state.SkipWithError("a buffer lock read back from GL or waited for it since the game started");
    if (!WorldLevelCentreDrawn()) return state.SkipWithError("the level did not draw the centre of the frame");
    if (!terrainAndSky && !nBench::WriteViewPicture(view.m_pName))
      return state.SkipWithError("the view's picture could not be written");
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(drawn);
  state.counters["armies_in_view"] = armies;
}

// Turns until the new level of the class is current and has presented a frame; false when
// it did not come.
bool RunNewGame(nBench::CBenchGame& game, const char* heroClass) {
  lua_State* L = nScript::g_pLuaState;
  lua_pushstring(L, heroClass);
  lua_setglobal(L, "heroType");
  CSingleton<CEngine>::m_instance->SetState(ES_NEW_GAME);
  for (int turn = 0; turn < 40; ++turn) {
    if (!game.RunToPresent()) return false;
    if (WorldLevelCurrent() && CEngine::GetWorldLevel()->GetHero() != nullptr) return true;
  }
  return false;
}

void BM_NewGameToFirstFrameWarm(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto kind = static_cast<std::size_t>(state.range(0));
  const char* heroClass = kHeroClasses[kind];
  state.SetLabel(heroClass);
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-new-game-bench"};
  if (!nBench::MakeGameFolder(folder.Path())) return state.SkipWithError("no Resource0.pak beside the benchmark");
  nBench::CBenchGame game(folder.Dir(), nBench::WORLD_LEVEL_CLASS);
  if (!game.Start("") || !game.RunToPresent()) return state.SkipWithError("the engine did not start");
  if (!RunNewGame(game, heroClass)) return state.SkipWithError("the untimed first new game did not start");
  for (auto _ : state) {
    if (!RunNewGame(game, heroClass)) return state.SkipWithError("the new game did not present its level");
  }
  if (CEngine::GetWorldLevel()->GetHeroType() != static_cast<E_HERO_TYPE>(kind)) {
    return state.SkipWithError("the level has another hero's class");
  }
  if (!WorldLevelCentreDrawn()) return state.SkipWithError("the new level did not draw the centre of the frame");
}

}  // namespace

BENCHMARK(BM_WorldLevelFrameWarm800x600)->ArgsProduct({{0, 1}, {0, 1, 2}})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_NewGameToFirstFrameWarm)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
