// The process's resident size along a player's path, in-process on the build's demo content
// at 800 x 600 offscreen (bench/BattleGameScene.h): the world map beside the wolves, then
// three battles against them, each followed by the map and a load of the game saved when the
// battle was accepted (which puts the wolves back). In each battle every troop of the player
// casts a spell at each of its turns while it can pay for one (Fire Strike or Lightning on a
// wolf, Regeneration on itself, as a player picks them from the spell book and clicks the
// target) and passes otherwise, while the wolves and their shaman (who casts Fire Strike) act,
// for some rounds; then the battle is won (Kill(), unless the spells won it) and its victory
// window closed.
// - BM_ResidentSizeAlongThePlayersPath: one pass. Figures (MB of VmRSS, /proc/self/status):
//   map; battleN, the largest seen in battle N's frames; afterN, on the map after battle N;
//   loadN, after the load that follows battle N; and the device's linked programs and links
//   made (platform/ShaderCounts.h) after each battle, which stay flat when every distinct
//   shader pair links once; castsN, the spells the player cast in battle N (the benchmark
//   fails when a battle saw none); on the map, the MB the vertex and index buffers hold in GL
//   (buffersMB) and in the process's own copies of them and staging areas (copiesMB,
//   platform/BufferCounts.h).
// The benchmark fails (with the step) when a step of the path does not come.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "bench/BattleGameScene.h"
#include "bench/BenchGame.h"
#include "bench/ResidentSize.h"
#include "platform/BufferCounts.h"
#include "platform/ShaderCounts.h"
#include "render/RenderDevice.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"

namespace {

using nBench::AcceptBattle;
using nBench::BattleCurrent;
using nBench::LuaRun;
using nBench::RunUntil;
using nBench::ScreenCurrent;

using nBench::ResidentMegabytes;

CTacticAI* BattleAI() { return BattleCurrent() ? CSingleton<CTacticLevel>::m_instance->GetTacticAI() : nullptr; }

// The spells the player's troops cast in turn, with their price in Intelligence (Spells.lua:
// one point a level) and whether they aim at an enemy (else at the casting troop itself).
struct SCast {
  const char* m_name;
  float m_price;
  bool m_enemy;
};
constexpr SCast kCasts[] = {
    {"spF01_FireStrike", 1.0f, true},
    {"spW03_Regeneration", 1.0f, false},
    {"spA07_Lightning", 2.0f, true},
};

bool PlayersTurn() {
  CTacticAI* ai = BattleAI();
  return ai != nullptr && !ai->IsOpeningRunning() && ai->GetPhase() == TP_PLAYER_TURN &&
         ai->GetCurrentTroop() != nullptr && ai->GetCurrentTroop()->GetSide() == 0;
}

// The troop's first live creature, or null.
CTacticCreature* FirstLive(CTacticTroop& troop) {
  for (CTacticCreature* creature : troop.m_live)
    if (creature != nullptr) return creature;
  return nullptr;
}

// The Intelligence of the troop's first live creature (the one the spell book shows).
float TroopIntelligence(CTacticTroop& troop) {
  CTacticCreature* creature = FirstLive(troop);
  if (creature == nullptr) return 0.0f;
  nScript::Table& params = creature->GetBattleParams();
  return params.GetType("Intelligence") == LUA_TNUMBER ? params.GetNumber("Intelligence") : 0.0f;
}

// The first live creature of the wolves' side, or null.
CTacticCreature* FirstEnemy(CTacticAI& ai) {
  for (int i = 0; i < ai.GetEnemyTroopCount(); ++i)
    if (CTacticCreature* creature = FirstLive(ai.EnemyTroop(i))) return creature;
  return nullptr;
}

// In the player's turn: the acting troop casts the first spell of kCasts, from the one after
// *next on, that it can pay for, as the spell book's choice and a click on the target do.
// False when it could pay for none (it then passes).
bool CastASpell(int* next) {
  CTacticAI* ai = BattleAI();
  CTacticTroop* troop = ai != nullptr ? ai->GetCurrentTroop() : nullptr;
  if (troop == nullptr) return false;
  const float intelligence = TroopIntelligence(*troop);
  for (std::size_t tried = 0; tried < std::size(kCasts); ++tried) {
    const SCast& cast = kCasts[static_cast<std::size_t>(*next) % std::size(kCasts)];
    *next += 1;
    CTacticCreature* target = cast.m_enemy ? FirstEnemy(*ai) : FirstLive(*troop);
    if (cast.m_price > intelligence || target == nullptr) continue;
    if (!LuaRun(("GUIScene.SpellBook.SelectedSpell = '" + std::string(cast.m_name) + "'").c_str())) return false;
    ai->CastSelectedSpell();
    if (!ai->m_bSpellPending) return false;
    ai->m_pHoveredCreature = target;
    ai->CastPendingSpell();
    return true;
  }
  return false;
}

// The hero steps into the wolves' circle and their question comes.
std::string ToTheQuestion(nBench::CBenchGame& game) {
  if (!LuaRun("local p = WorldLevel.Armys.ForestWolves.armyPos WorldHero:SetPos(p[1], p[2] + 5, 0)"))
    return "the hero could not be set into the wolves' circle";
  if (!RunUntil(game, 200, [] { return ScreenCurrent("RequestBeforeBattle"); })) return "the wolves did not ask";
  return {};
}

// Accepts, plays `turns` of the player's turns, each casting a spell where the troop can pay
// for one and passing otherwise (the wolves and the shaman act between them), wins, and
// closes the victory window back to the map. *peak: the largest resident size seen; *casts:
// the spells cast.
std::string PlayBattle(nBench::CBenchGame& game, int turns, double* peak, int* casts) {
  if (!AcceptBattle()) return "the question's answer failed";
  if (!RunUntil(game, 120, BattleCurrent)) return "the battle did not start";
  const auto sample = [&] { *peak = std::max(*peak, ResidentMegabytes()); };
  const auto won = [] { return ScreenCurrent("TacticalEndVictory"); };
  int next = 0;
  for (int turn = 0; turn < turns && !won(); ++turn) {
    const bool came = RunUntil(game, 3000, [&] {
      sample();
      return PlayersTurn() || won();
    });
    if (!came) return "the battle did not come to the player's turn " + std::to_string(turn + 1);
    if (won()) break;
    if (CastASpell(&next)) {
      *casts += 1;
    } else if (turn + 1 < turns && !LuaRun("TacticLevel.Scene:NextTroop()")) {
      return "the player's troop could not pass";
    }
    for (int frame = 0; frame < 4; ++frame) {
      if (!game.RunToPresent()) return "a battle frame was not presented";
    }
  }
  // The last spell's effects play out (or the victory the spells won comes).
  if (!RunUntil(game, 3000, [&] {
        sample();
        return PlayersTurn() || won();
      }))
    return "the battle did not come back to the player after the last turn";
  if (!won() && !LuaRun("Kill()")) return "Kill() failed";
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
  constexpr int kTurns = 8;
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
      int casts = 0;
      if (const std::string why = PlayBattle(g, kTurns, &peak, &casts); !why.empty())
        return state.SkipWithError(("battle " + n + ": " + why).c_str());
      if (casts == 0) return state.SkipWithError(("battle " + n + ": the player cast no spell").c_str());
      state.counters["battle" + n] = peak;
      state.counters["casts" + n] = casts;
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
