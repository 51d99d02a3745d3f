// The enemy's weighed decision in a full battle, warm in process, without a device: eleven
// hero troops against eleven enemy troops of ten wolves each, on a field of radius 150. The
// acting enemy troop stands in front of the first hero troop. Three benchmarks:
//  - the whole EnemyTurn step with the demo's script, which weighs every hero troop with the
//    engine's CalcWD (the targets, the melee plans, the wipe-out filter) and starts the melee;
//  - the same step with a plain script that answers without weights (the weakest troop), for
//    the ratio of the weighing's cost;
//  - the melee plans alone that a weighing makes (one per hero troop), for their share.
// Every iteration checks that the order was carried out (a melee on a troop in front); a
// wrong answer stops the benchmark with an error.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Singleton.h"
#include "script/VM.h"
#include "tactic/AroundGex.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"

namespace {

constexpr int kWeighTroops = 11;
constexpr int kWeighCreatures = 10;

std::string ReadWeighContent(const char* name) {
  std::ifstream file(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

const char* const kWeighBenchTables = R"(
LocalTexts = LocalTexts or {}
local function Params() return { Health = 10, Speed = 2, Damage = 3, RangeAttackDamage = 0,
  RangeAttackAbility = false, Intelligence = 1, RangeAttackObjectID = 0, AttackMaterial = "claw",
  DefenseMaterial = "fur", RangeAttackObjectPSP = "" } end
function WeighBenchTroop(n)
  local t = { Unit = "Wolf", BattleParams = Params(), Units = {} }
  for i = 1, n do t.Units[i] = { BattleParams = Params() } end
  return t
end
Unit = Unit or {}
TacticLevel.CurrentTroop = TacticLevel.CurrentTroop or {}
TacticLevel.EnemyArmyTroops = {}
for i = 1, 11 do TacticLevel.EnemyArmyTroops[i] = WeighBenchTroop(10) end
GUIScene = GUIScene or {}
GUIScene.TacticLevel = { Update = function(self) end, NextTroop = function(self) end,
  SetNumTurn = function(self) end }
-- The plain answer: the living hero troop with the fewest creatures, no weights.
function PlainEnemyTurn(self, engine, total, index)
  local target, fewest = 0, math.huge
  for n = 1, total do
    if engine:IsHeroTroop(n) and engine:LifeTroop(n) then
      local live = engine:QnLive(n)
      if live < fewest then target, fewest = n, live end
    end
  end
  if target == 0 then return { w = 0, num = 0 } end
  return { w = 1, num = target, t = "attack" }
end
WeighedEnemyTurn = TacticAI.EnemyTurn
)";

// Hero troop k stands in row -1 - k, enemy troop k in row k, ten columns wide; the engine
// over them. The creatures are the battle's, deleted here.
class CWeighBattle {
 public:
  CWeighBattle() : m_pVM(new nScript::VM) {
    m_pVM->DoString(ReadWeighContent("tacticAI.lua").c_str());
    m_pVM->DoString(ReadWeighContent("TacticLevel.lua").c_str());
    m_pVM->DoString(kWeighBenchTables);
    lua_settop(m_pVM->m_pState, 0);
    RegisterTacticAIClass();
    RegisterTacticCreatureClass();
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, 150.0f, {});
    CAroundGex::BuildTable();
    auto hero = std::make_unique<CTacticTroop[]>(kWeighTroops);
    auto enemy = std::make_unique<CTacticTroop[]>(kWeighTroops);
    for (int k = 0; k < kWeighTroops; ++k) {
      Make(hero[static_cast<std::size_t>(k)], k, 0, -1 - k);
      Make(enemy[static_cast<std::size_t>(k)], k, 1, k);
    }
    m_pEngine->AdoptTroops(std::move(hero), kWeighTroops, std::move(enemy), kWeighTroops);
    m_pEngine->m_pMovingTroop = CSingleton<CMovingTroop>::Instance();
    m_pEngine->m_pMovingTroop->InitPlanning();
    m_pEngine->StartTurns();
  }
  ~CWeighBattle() {
    for (int i = 0; i < m_pEngine->GetTotalTroopCount(); ++i) {
      CTacticTroop& troop = *m_pEngine->TroopAt(i);
      for (CTacticCreature* creature : troop.m_live) delete creature;
      for (CTacticCreature* creature : troop.m_dead) delete creature;
      troop.m_live.Clear();
      troop.m_dead.clear();
    }
    m_pEngine.reset();
    KillSingleton<CMovingTroop>();
    KillSingleton<CTimeLine>();
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
    delete m_pVM;
  }
  CWeighBattle(const CWeighBattle&) = delete;
  CWeighBattle& operator=(const CWeighBattle&) = delete;

  // Which script answers: the demo's weighing one or the plain one.
  void UseScript(const char* function) {
    m_pVM->DoString((std::string("TacticAI.EnemyTurn = ") + function).c_str());
    lua_settop(m_pVM->m_pState, 0);
  }

  // The first enemy troop's turn again, from rest, with fresh plans.
  void Reset() {
    for (int i = 0; i < m_pEngine->GetTotalTroopCount(); ++i)
      for (CTacticCreature* creature : m_pEngine->TroopAt(i)->m_live) creature->SetIdle();
    m_pEngine->m_pMovingTroop->ClearResults();
    m_pEngine->m_pMovingTroop->ClearShotResults();
    m_pEngine->m_pCurrentTroop = &m_pEngine->EnemyTroop(0);
    m_pEngine->m_nPhase = TP_ENEMY_TURN;
    m_pEngine->m_pCurrentTroop->UpdateTargets(true, true);
  }

  bool m_bPlaced = true;
  nScript::VM* m_pVM;
  std::unique_ptr<CTacticAI> m_pEngine = std::make_unique<CTacticAI>();

 private:
  void Make(CTacticTroop& troop, int index, int side, int row) {
    m_pVM->DoString(("WeighBenchMade = WeighBenchTroop(" + std::to_string(kWeighCreatures) + ")").c_str());
    nScript::Table table("WeighBenchMade");
    troop.Init(table, index, side);
    CGexField* field = CSingleton<CGexField>::m_instance;
    for (int k = 0; k < kWeighCreatures && static_cast<std::size_t>(k) < troop.m_live.GetCount(); ++k) {
      const int at = GexCellIndex(k - kWeighCreatures / 2, row);
      if (at < 0 || at >= field->GetCellCount() || !field->GetCell(at).bFree) {
        m_bPlaced = false;
        continue;
      }
      troop.m_live[static_cast<std::size_t>(k)]->SetCell(at);
      troop.m_live[static_cast<std::size_t>(k)]->m_vPosition = D3DXVECTOR3(field->GetCell(at).x, 0.0f, field->GetCell(at).z);
    }
  }
};

void RunWeighTurns(benchmark::State& state, const char* script) {
  CWeighBattle battle;
  if (!battle.m_bPlaced) {
    state.SkipWithError("the troops do not fit the field");
    return;
  }
  battle.UseScript(script);
  for (auto _ : state) {
    state.PauseTiming();
    battle.Reset();
    state.ResumeTiming();
    battle.m_pEngine->EnemyTurn();
    if (battle.m_pEngine->GetPhase() != TP_ENEMY_ATTACK ||
        battle.m_pEngine->m_pMovingTroop->GetMeleeCache().empty()) {
      state.SkipWithError("the enemy's turn did not start a melee on a troop in front");
      break;
    }
  }
}

void BM_BattleEnemyWeighedTurn11x11(benchmark::State& state) { RunWeighTurns(state, "WeighedEnemyTurn"); }

void BM_BattleEnemyPlainTurn11x11(benchmark::State& state) { RunWeighTurns(state, "PlainEnemyTurn"); }

// The melee plans of one weighing: the acting troop on the first creature of every hero troop.
void BM_BattleEnemyWeighPlansOnly11x11(benchmark::State& state) {
  CWeighBattle battle;
  if (!battle.m_bPlaced) {
    state.SkipWithError("the troops do not fit the field");
    return;
  }
  std::size_t planned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.Reset();
    state.ResumeTiming();
    CTacticAI& ai = *battle.m_pEngine;
    for (int j = 0; j < ai.GetHeroTroopCount(); ++j)
      if (ai.m_pCurrentTroop->CanAttack(j, false)) ai.m_pMovingTroop->PlanMelee(ai.m_pCurrentTroop, ai.HeroTroop(j).m_live[0]);
    planned = ai.m_pMovingTroop->GetMeleeCache().empty() ? 0 : ai.m_pMovingTroop->GetMeleeCache().begin()->second.size();
    if (planned == 0) {
      state.SkipWithError("no melee plan was made");
      break;
    }
  }
  state.counters["plans"] = static_cast<double>(planned);
}

}  // namespace

BENCHMARK(BM_BattleEnemyWeighedTurn11x11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleEnemyPlainTurn11x11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleEnemyWeighPlansOnly11x11)->Unit(benchmark::kMicrosecond);
