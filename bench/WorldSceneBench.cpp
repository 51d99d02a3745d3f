// The whole world scene as a player sees it, warm and in-process: the game started offscreen
// at 800 x 600 on the build's demo content on its test scenes (-nologo with the stand-in
// world), the test scene World opened with F3 (sky, sun,
// clouds, the continent, grass, tufts, butterflies, forest, water and flares, with the
// walker the camera follows standing at the start of his path on the shore, so that the
// camera stays), the cursor parked mid-screen, and then one engine frame per iteration
// (update, render, present) followed by a read of one back-buffer pixel, which waits for
// the frame. Goal: at least 60 frames a second on llvmpipe with 2 threads
// (LP_NUM_THREADS=2).
// The same scene is also timed with some of its kinds left out, so the figures give the
// ratio of the whole scene to the terrain and water alone and each kind's share:
//   /0 the whole scene, /1 continent and water alone, /2 without grass (node grass, tufts,
//   butterflies), /3 without the forest, /4 without sky, sun, clouds and flares.
// Every variant fails when the scene did not open, did not draw its kinds, when the camera
// moved during the timed frames or when the centre of the frame is the clear colour.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "bench/BenchViews.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/TimedViews.h"
#include "platform/EventInjection.h"
#include "render/RenderDevice.h"
#include "script/VM.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

constexpr const char* kWorldSceneClass = "CorvanexWorldSceneBench";

// The kinds each variant leaves out of TestScenes.World.World, as a Lua filter.
const char* const kWorldVariants[] = {
    "",
    "sky sun clouds grass forest flares",
    "grass",
    "forest",
    "sky sun clouds flares",
};
const char* const kWorldVariantNames[] = {"whole scene", "continent and water alone", "without grass",
                                          "without the forest", "without the sky"};

// Removes the named kinds from the test scene's list before it is first opened; false when
// the script failed.
bool LeaveOutWorldKinds(const std::string& kinds) {
  if (kinds.empty()) return true;
  const std::string chunk =
      "local out = {} for w in ('" + kinds +
      "'):gmatch('%S+') do out[w] = true end "
      "local kept = {} for _, kind in ipairs(TestScenes.World.World) do "
      "if not out[kind] then kept[#kept + 1] = kind end end TestScenes.World.World = kept";
  return luaL_dostring(nScript::g_pLuaState, chunk.c_str()) == 0;
}

// The walker the camera follows stands still: his speed (the third value of his entry) 0.
bool StopTheWalker() { return luaL_dostring(nScript::g_pLuaState, "TestScenes.World.Walker[3] = 0") == 0; }

bool WorldSceneCurrent() {
  const CScene* scene = CSingleton<CEngine>::m_instance->GetCurrentScene();
  return scene != nullptr && scene->GetName() == "World";
}

void BM_WorldSceneFrameWarm800x600(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto variant = static_cast<std::size_t>(state.range(0));
  state.SetLabel(kWorldVariantNames[variant]);
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-world-bench"};
  if (!nBench::MakeGameFolder(folder.Path())) return state.SkipWithError("no Resource0.pak beside the benchmark");
  // On the test scenes "-nologo" starts the title (from which F3 opens the world scene), not
  // the world level.
  nBench::CBenchGame game(folder.Dir(), kWorldSceneClass);
  if (!game.StartOnTestScenes("-nologo") || !game.RunToPresent())
    return state.SkipWithError("the engine did not start");
  if (!LeaveOutWorldKinds(kWorldVariants[variant])) return state.SkipWithError("TestScenes.World has no list");
  if (!StopTheWalker()) return state.SkipWithError("TestScenes.World has no walker");
  InjectKey("F3", true);
  InjectKey("F3", false);
  for (int turn = 0; turn < 200 && !WorldSceneCurrent(); ++turn) {
    if (!game.RunToPresent()) break;
  }
  if (!WorldSceneCurrent()) return state.SkipWithError("F3 did not open the world scene");
  nBench::ParkCursorMidScreen();
  // Warm: the refinement settles, the tufts are placed, the shaders are compiled.
  for (int frame = 0; frame < 30; ++frame) {
    if (!game.RunToPresent()) return state.SkipWithError("the world scene was not presented");
  }
  const std::size_t objects = CSingleton<CEngine>::m_instance->GetCurrentScene()->GetObjects().size();
  std::uint32_t centre = 0;
  nBench::CCameraWatch camera;
  for (auto _ : state) {
    if (!game.RunToPresent() ||
        !ReadPixelAt(g_pD3DDevice, nBench::GAME_WIDTH / 2, nBench::GAME_HEIGHT / 2, &centre)) {
      return state.SkipWithError("a world frame was not presented");
    }
    if (!camera.Still()) return state.SkipWithError("the camera moved during the timed frames");
  }
  if (RgbWithin(centre, CSingleton<CEngine>::m_instance->m_dwClearColor, 2)) {
    return state.SkipWithError("the world scene did not draw the centre of the frame");
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(objects);
}

}  // namespace

BENCHMARK(BM_WorldSceneFrameWarm800x600)
    ->DenseRange(0, 4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
