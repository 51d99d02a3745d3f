// The demo battle as the game starts it, warm and in-process, on the build's demo content at
// 800 x 600 offscreen (run with LP_NUM_THREADS=2 for llvmpipe's two threads):
// - BM_BattleFrameRatio800x600: one engine frame (the message queue, update, render, present,
//   then a read of one back-buffer pixel that waits for the frame) of the wolves' battle (the
//   hero, the archers and the swordsmen against the wolves, with banners, health bars,
//   shadows and marks) at the player's first turn with the camera at rest and the cursor on
//   the battle bar's button (bench/BattleGameScene.h) /0, against the world map's frame
//   beside the wolves' circle at the view behind the hero /1, against an empty frame (the
//   device's clear and present, then the same pixel read) /2 on the same window and device,
//   and the battle's frame with the cursor over the field, where the creatures under it are
//   picked every frame /3, and the same with every creature's triangles posed for each ray
//   (picking's old way, no box first) /4. The battle's cost is read as /0 over /1 and /0 over
//   /2, picking's as /3 less /0, and what the box first saves as /4 less /3; posed_rays counts
//   the rays tested against posed triangles per frame; readBacks and waits the buffers' reads
//   from GL and the locks that waited for them per frame (platform/BufferCounts.h), and
//   readBacksSinceStart and waitsSinceStart the same since the device was made (the map's
//   load and first frames, the battle's set-up and its first frames included): the run fails
//   when there are any. /0 writes its last picture on request (bench/BenchViews.h).
// - BM_BattleTuftsInTurns800x600: the grass tufts' share of the battle frame, warm, frames
//   in turns (so that the machine's load weighs on each alike): as the game draws them,
//   drawing every placed tuft, the faded-out ones too (the old way), and without tufts.
//   Figures: the median ms of each and the tufts' ms (a frame less the frame without them).
// - BM_BattleGroundWaysInTurns800x600: the ground's ways against their old ones, warm, frames
//   in turns: as the game draws, with the continent's shadow texture drawn every frame, with
//   the ground in the old passes (all of it through the full ground pass, then the detail
//   blended over the near cells), and both old ways at once. Figures: the median ms of each,
//   each one's ratio to the game's frame and how often the game's frames drew the shadow
//   texture.
// - BM_BattleAcceptToFirstFrame: from the player's "Fight" on the question before battle to
//   the first presented frame of the battle scene: the world level's leave, the battle's
//   whole set-up with its loading strip, then the first battle frame. Each run starts a new
//   game untimed (a first game warms the libraries and the shaders).
// Every benchmark fails when it did not do its work: the battle not current, no creatures,
// the world map not current, the camera moved during the timed frames of the ratio, or the
// presented frame equal to a cleared one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BattleGameScene.h"
#include "bench/BenchGame.h"
#include "bench/BenchStats.h"
#include "bench/BufferLockCounters.h"
#include "bench/BenchViews.h"
#include "engine/Engine.h"
#include "mesh/SkinMeshObject.h"
#include "platform/BufferCounts.h"
#include "render/RenderDevice.h"
#include "terrain/Continent.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGrass.h"
#include "world/WorldLevel.h"

namespace {

using Clock = std::chrono::steady_clock;
using nBench::AcceptBattle;
using nBench::BattleCreatures;
using nBench::BattleCurrent;
using nBench::DrawnPixels;
using nBench::RunToFirstBattleFrame;
using nBench::SBattleGame;
using nBench::StartWarmBattle;
using nBench::WorldLevelCurrent;

CEngine* Engine() { return CSingleton<CEngine>::m_instance; }

// The ms of one presented frame up to a read of one of its pixels; -1 when it failed.
double TimedFrame(nBench::CBenchGame& game) {
  const Clock::time_point start = Clock::now();
  std::uint32_t pixel = 0;
  const bool ok = game.RunToPresent() && ReadOnePixel(g_pD3DDevice, &pixel);
  return ok ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1.0;
}

// The world level's grass tufts; null without them.
InstancedGrass* WorldTufts() {
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level == nullptr) return nullptr;
  for (CUpdateObject* object : level->GetObjects())
    if (auto* tufts = dynamic_cast<InstancedGrass*>(object)) return tufts;
  return nullptr;
}

enum E_RATIO_FRAME {
  RF_BATTLE = 0,
  RF_WORLD_MAP = 1,
  RF_EMPTY = 2,
  RF_BATTLE_OVER_FIELD = 3,
  RF_BATTLE_OVER_FIELD_POSE_EVERY_RAY = 4
};

// Picking's old way (every creature posed for each ray) while it lives, the game's way after.
struct SPickingWay {
  explicit SPickingWay(bool poseEveryRay) { SkinMeshObject::s_bPoseEveryRay = poseEveryRay; }
  ~SPickingWay() { SkinMeshObject::s_bPoseEveryRay = false; }
  SPickingWay(const SPickingWay&) = delete;
  SPickingWay& operator=(const SPickingWay&) = delete;
};

void BM_BattleFrameRatio800x600(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto kind = static_cast<E_RATIO_FRAME>(state.range(0));
  const bool overField = kind == RF_BATTLE_OVER_FIELD || kind == RF_BATTLE_OVER_FIELD_POSE_EVERY_RAY;
  const bool inBattle = kind == RF_BATTLE || overField;
  state.SetLabel(kind == RF_BATTLE              ? "battle frame, the player's first turn, cursor on the bar"
                 : kind == RF_WORLD_MAP         ? "world map frame behind the hero (ratio base)"
                 : kind == RF_BATTLE_OVER_FIELD ? "battle frame, the player's first turn, cursor over the field"
                 : overField ? "battle frame, cursor over the field, every creature posed for each ray (old way)"
                                                : "empty frame: clear and present (ratio base)");
  SBattleGame battle;
  if (const std::string why = battle.Start(); !why.empty()) return state.SkipWithError(why.c_str());
  nBench::CBenchGame& game = *battle.m_pGame;
  if (kind == RF_WORLD_MAP) {
    if (const std::string why = nBench::BackToTheWorldMapView(game); !why.empty()) return state.SkipWithError(why.c_str());
  } else {
    const nBench::E_BATTLE_CURSOR cursor = overField ? nBench::BC_OVER_FIELD : nBench::BC_ON_BAR;
    if (const std::string why = nBench::ToPlayersFirstTurn(game, cursor); !why.empty())
      return state.SkipWithError(why.c_str());
  }
  const int creatures = BattleCreatures();
  if (kind != RF_WORLD_MAP && (!BattleCurrent() || creatures == 0))
    return state.SkipWithError("the battle is not current or has no creatures");
  if (kind == RF_WORLD_MAP && !WorldLevelCurrent()) return state.SkipWithError("the world map is not current");
  std::uint32_t pixel = 0;
  nBench::CCameraWatch camera;
  const SPickingWay pickingWay(kind == RF_BATTLE_OVER_FIELD_POSE_EVERY_RAY);
  const std::uint64_t posedBefore = SkinMeshObject::GetPosedRayTests();
  const ST_BUFFER_COUNTS buffersBefore = PlatformBufferCounts(g_pD3DDevice);
  for (auto _ : state) {
    bool ok = false;
    if (kind == RF_EMPTY) {
      ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Engine()->m_dwClearColor,
                                         1.0f, 0)) &&
           SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr));
    } else {
      ok = game.RunToPresent();
    }
    if (!ok || !ReadOnePixel(g_pD3DDevice, &pixel)) return state.SkipWithError("a frame was not presented");
    if (!camera.Still()) return state.SkipWithError("the camera moved during the timed frames");
  }
  const ST_BUFFER_COUNTS buffersAfter = PlatformBufferCounts(g_pD3DDevice);
  const auto frames = static_cast<double>(state.iterations());
  // Nothing on the map or in the battle reads a buffer: no lock may read GL or wait on it,
  // from the device's first lock on.
  if (!nBench::ReportBufferLockCounts(state, buffersBefore, buffersAfter, frames))
    return state.SkipWithError("a buffer lock read back from GL or waited for it since the game started");
  if (kind == RF_EMPTY) {
    if (!RgbWithin(pixel, Engine()->m_dwClearColor, 2)) return state.SkipWithError("the empty frame was not cleared");
  } else {
    if (inBattle && !BattleCurrent()) return state.SkipWithError("the battle left while it was measured");
    if (kind == RF_WORLD_MAP && !WorldLevelCurrent()) return state.SkipWithError("the world map left");
    const int drawn = DrawnPixels();
    if (drawn < nBench::GAME_WIDTH * nBench::GAME_HEIGHT / 4)
      return state.SkipWithError("the frame is mostly the clear colour");
    state.counters["drawn_pixels"] = drawn;
    if (kind == RF_BATTLE && !nBench::WriteViewPicture("battle"))
      return state.SkipWithError("the view's picture could not be written");
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (inBattle) state.counters["creatures"] = creatures;
  const auto posed = static_cast<double>(SkinMeshObject::GetPosedRayTests() - posedBefore);
  state.counters["posed_rays"] = benchmark::Counter(posed / static_cast<double>(state.iterations()));
  if (kind == RF_BATTLE_OVER_FIELD_POSE_EVERY_RAY && posed == 0)
    return state.SkipWithError("the cursor over the field posed no creature: nothing was picked");
}

void BM_BattleTuftsInTurns800x600(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SBattleGame battle;
  if (const std::string why = StartWarmBattle(battle); !why.empty()) return state.SkipWithError(why.c_str());
  nBench::CBenchGame& game = *battle.m_pGame;
  InstancedGrass* tufts = WorldTufts();
  if (!BattleCurrent() || tufts == nullptr || !tufts->IsCreated() || !tufts->IsEnabled())
    return state.SkipWithError("the battle shows no grass tufts");
  // One frame: 0 as the game draws, 1 every placed tuft, 2 no tufts.
  const auto frame = [&game, tufts](int kind) {
    tufts->SetEnabled(kind != 2);
    for (int layer = 0; layer < InstancedGrass::LAYERS; ++layer) tufts->GetLayer(layer)->SetSkipFadedOut(kind == 0);
    return TimedFrame(game);
  };
  std::vector<double> times[3];
  for (auto _ : state) {
    for (int kind = 0; kind < 3; ++kind) {
      const double ms = frame(kind);
      if (ms < 0) return state.SkipWithError("a frame was not presented");
      times[kind].push_back(ms);
    }
  }
  frame(0);
  if (!BattleCurrent()) return state.SkipWithError("the battle left while it was measured");
  if (DrawnPixels() < nBench::GAME_WIDTH * nBench::GAME_HEIGHT / 4)
    return state.SkipWithError("the frame is mostly the clear colour");
  const double seen = nBench::Median(times[0]), all = nBench::Median(times[1]), none = nBench::Median(times[2]);
  state.counters["ms_frame"] = seen;
  state.counters["ms_frame_all_tufts"] = all;
  state.counters["ms_frame_no_tufts"] = none;
  state.counters["ms_tufts"] = seen - none;
  state.counters["ms_tufts_all"] = all - none;
}

void BM_BattleGroundWaysInTurns800x600(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SBattleGame battle;
  if (const std::string why = StartWarmBattle(battle); !why.empty()) return state.SkipWithError(why.c_str());
  nBench::CBenchGame& game = *battle.m_pGame;
  if (!BattleCurrent() || BattleCreatures() == 0) return state.SkipWithError("the battle is not current or has no creatures");
  // One frame: 0 as the game draws, 1 the shadow texture drawn every frame, 2 the ground in
  // the old passes, 3 both.
  constexpr int KINDS = 4;
  const auto frame = [&game](int kind) {
    CContinent::s_bRedrawShadowEachFrame = kind == 1 || kind == 3;
    CContinent::s_bNearGroundInTwoPasses = kind == 2 || kind == 3;
    return TimedFrame(game);
  };
  std::vector<double> times[KINDS];
  // How often the game's frames drew the shadow texture.
  std::uint64_t shadowTextures = 0;
  for (auto _ : state) {
    for (int kind = 0; kind < KINDS; ++kind) {
      const std::uint64_t textures = CContinent::GetShadowTextureDraws();
      const double ms = frame(kind);
      if (ms < 0) return state.SkipWithError("a frame was not presented");
      times[kind].push_back(ms);
      if (kind == 0) shadowTextures += CContinent::GetShadowTextureDraws() - textures;
    }
  }
  state.counters["shadow_textures_per_frame"] = static_cast<double>(shadowTextures) / static_cast<double>(state.iterations());
  frame(0);
  if (!BattleCurrent()) return state.SkipWithError("the battle left while it was measured");
  if (DrawnPixels() < nBench::GAME_WIDTH * nBench::GAME_HEIGHT / 4)
    return state.SkipWithError("the frame is mostly the clear colour");
  const char* names[KINDS] = {"ms_frame", "ms_old_shadow_texture", "ms_old_ground_passes", "ms_old_both"};
  const double game_ms = nBench::Median(times[0]);
  for (int kind = 0; kind < KINDS; ++kind) {
    const double ms = nBench::Median(times[kind]);
    state.counters[names[kind]] = ms;
    if (kind > 0 && game_ms > 0) state.counters[std::string("x") + (names[kind] + 3)] = ms / game_ms;
  }
}

void BM_BattleAcceptToFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // An untimed battle first: the libraries load and the battle's shaders compile.
  {
    SBattleGame warm;
    if (const std::string why = warm.Start(); !why.empty()) return state.SkipWithError(why.c_str());
    if (!AcceptBattle() || !RunToFirstBattleFrame(*warm.m_pGame))
      return state.SkipWithError("the warm-up battle did not present a frame");
  }
  int creatures = 0;
  for (auto _ : state) {
    SBattleGame battle;
    if (const std::string why = battle.Start(); !why.empty()) return state.SkipWithError(why.c_str());
    const Clock::time_point start = Clock::now();
    if (!AcceptBattle()) return state.SkipWithError("the question's answer failed");
    const bool presented = RunToFirstBattleFrame(*battle.m_pGame);
    std::uint32_t pixel = 0;
    const bool read = ReadOnePixel(g_pD3DDevice, &pixel);
    const Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!presented || !read || !BattleCurrent()) return state.SkipWithError("the battle did not present a frame");
    creatures = BattleCreatures();
    if (creatures == 0) return state.SkipWithError("the battle has no creatures");
    if (DrawnPixels() < nBench::GAME_WIDTH * nBench::GAME_HEIGHT / 4)
      return state.SkipWithError("the first battle frame is mostly the clear colour");
  }
  state.counters["creatures"] = creatures;
}

}  // namespace

BENCHMARK(BM_BattleFrameRatio800x600)->DenseRange(0, 4)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BattleTuftsInTurns800x600)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_BattleGroundWaysInTurns800x600)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BattleAcceptToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
