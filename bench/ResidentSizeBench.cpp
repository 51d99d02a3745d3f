// The process's resident size along a player's path, in-process on the build's demo content
// at 800 x 600 offscreen (bench/BattleGameScene.h): the world map beside the wolves, then
// three battles against them, each followed by the map and a load of the game saved when the
// battle was accepted (which puts the wolves back). In each battle the player's troops pass
// their turns while the wolves and their shaman (who casts Fire Strike) act, for some rounds,
// then the battle is won (Kill()) and its victory window closed.
// - BM_ResidentSizeAlongThePlayersPath: one pass. Figures (MB of VmRSS, /proc/self/status):
//   map; battleN, the largest seen in battle N's frames; afterN, on the map after battle N;
//   loadN, after the load that follows battle N; and the device's linked programs and links
//   made (platform/ShaderCounts.h) after each battle, which stay flat when every distinct
//   shader pair links once; on the map, the MB the vertex and index buffers hold in GL
//   (buffersMB) and in the process's own copies of them and staging areas (copiesMB,
//   platform/BufferCounts.h).
// The benchmark fails (with the step) when a step of the path does not come.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/BattleGameScene.h"
#include "bench/BenchGame.h"
#include "platform/BufferCounts.h"
#include "platform/ShaderCounts.h"
#include "render/RenderDevice.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"

namespace {

using nBench::AcceptBattle;
using nBench::BattleCurrent;
using nBench::LuaRun;
using nBench::RunUntil;
using nBench::ScreenCurrent;

// VmRSS of the process in MB (0 when it cannot be read).
double ResidentMegabytes() {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return 0.0;
  char line[256];
  double kb = 0.0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kb = std::strtod(line + 6, nullptr);
      break;
    }
  }
  std::fclose(file);
  return kb / 1024.0;
}

CTacticAI* BattleAI() { return BattleCurrent() ? CSingleton<CTacticLevel>::m_instance->GetTacticAI() : nullptr; }

bool PlayersTurn() {
  CTacticAI* ai = BattleAI();
  return ai != nullptr && !ai->IsOpeningRunning() && ai->GetPhase() == TP_PLAYER_TURN &&
         ai->GetCurrentTroop() != nullptr && ai->GetCurrentTroop()->GetSide() == 0;
}

// The hero steps into the wolves' circle and their question comes.
std::string ToTheQuestion(nBench::CBenchGame& game) {
  if (!LuaRun("local p = WorldLevel.Armys.ForestWolves.armyPos WorldHero:SetPos(p[1], p[2] + 5, 0)"))
    return "the hero could not be set into the wolves' circle";
  if (!RunUntil(game, 200, [] { return ScreenCurrent("RequestBeforeBattle"); })) return "the wolves did not ask";
  return {};
}

// Accepts, plays `turns` of the player's turns by passing them (the wolves and the shaman act
// between them), wins, and closes the victory window back to the map. *peak: the largest
// resident size seen.
std::string PlayBattle(nBench::CBenchGame& game, int turns, double* peak) {
  if (!AcceptBattle()) return "the question's answer failed";
  if (!RunUntil(game, 120, BattleCurrent)) return "the battle did not start";
  const auto sample = [&] { *peak = std::max(*peak, ResidentMegabytes()); };
  for (int turn = 0; turn < turns; ++turn) {
    const bool came = RunUntil(game, 3000, [&] {
      sample();
      return PlayersTurn();
    });
    if (!came) return "the battle did not come to the player's turn " + std::to_string(turn + 1);
    if (turn + 1 < turns && !LuaRun("TacticLevel.Scene:NextTroop()")) return "the player's troop could not pass";
    for (int frame = 0; frame < 4; ++frame) {
      if (!game.RunToPresent()) return "a battle frame was not presented";
    }
  }
  if (!LuaRun("Kill()")) return "Kill() failed";
  if (!RunUntil(game, 3000, [&] {
        sample();
        return ScreenCurrent("TacticalEndVictory");
      }))
    return "no victory window";
  if (!LuaRun("GUIScene.TacticalEndVictory.scene:OnOk()")) return "the victory window did not close";
  if (!RunUntil(game, 300, nBench::WorldLevelCurrent)) return "the victory did not go back to the map";
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "a map frame was not presented";
  }
  return {};
}

// Loads the game saved when the battle was accepted, back on its map.
std::string LoadTheSave(nBench::CBenchGame& game) {
  if (!LuaRun("Serializator:Load('game00')")) return "the load failed";
  // The load's own frames (a picture of the change may run some turns without a render).
  // The hero stands where the save has him, in the wolves' circle: their question comes again.
  const auto back = [] { return nBench::WorldLevelCurrent() || ScreenCurrent("RequestBeforeBattle"); };
  for (int turn = 0; turn < 400 && !(back() && game.RunToPresent()); ++turn) {
    if (!game.Turn()) return "the loop ended after the load";
  }
  if (!back()) {
    CScene* scene = CSingleton<CEngine>::m_instance->GetCurrentScene();
    return "the load did not come back to the map (the current scene is " +
           (scene != nullptr ? scene->GetName() : std::string("none")) + ")";
  }
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "a map frame was not presented";
  }
  return {};
}

void BM_ResidentSizeAlongThePlayersPath(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  constexpr int kBattles = 3;
  constexpr int kTurns = 4;
  for (auto _ : state) {
    nBench::SBattleGame game;
    if (const std::string why = game.Start(); !why.empty()) return state.SkipWithError(why.c_str());
    nBench::CBenchGame& g = *game.m_pGame;
    state.counters["map"] = ResidentMegabytes();
    const ST_BUFFER_COUNTS buffers = PlatformBufferCounts(g_pD3DDevice);
    state.counters["buffersMB"] = static_cast<double>(buffers.bufferBytes) / (1 << 20);
    state.counters["copiesMB"] = static_cast<double>(buffers.copyBytes + buffers.spareStagingBytes) / (1 << 20);
    for (int battle = 1; battle <= kBattles; ++battle) {
      const std::string n = std::to_string(battle);
      if (!ScreenCurrent("RequestBeforeBattle")) {
        if (const std::string why = ToTheQuestion(g); !why.empty())
          return state.SkipWithError((why + " before battle " + n).c_str());
      }
      double peak = 0.0;
      if (const std::string why = PlayBattle(g, kTurns, &peak); !why.empty())
        return state.SkipWithError(("battle " + n + ": " + why).c_str());
      state.counters["battle" + n] = peak;
      state.counters["after" + n] = ResidentMegabytes();
      const ST_SHADER_COUNTS counts = PlatformShaderCounts(g_pD3DDevice);
      state.counters["programs" + n] = static_cast<double>(counts.linkedPrograms);
      state.counters["links" + n] = static_cast<double>(counts.links);
      if (const std::string why = LoadTheSave(g); !why.empty())
        return state.SkipWithError(("after battle " + n + ": " + why).c_str());
      state.counters["load" + n] = ResidentMegabytes();
    }
  }
}

}  // namespace

BENCHMARK(BM_ResidentSizeAlongThePlayersPath)->Unit(benchmark::kSecond)->Iterations(1);
