// The enemy's decision in battle, warm in process, without a device: the demo's
// TacticAI:EnemyTurn over the turn engine (its troop methods), on a field of radius 60 with
// two hero troops (the hero far away, three wolves beside the enemy) and one enemy troop of
// wolves. Two benchmarks: the whole EnemyTurn step with its order (the Lua call, the checks,
// the targets, the melee plan, StartMelee), and the Lua call alone. Every iteration checks
// the answer (the aimed troop) and the phase the step ends in; a wrong one stops the
// benchmark with an error.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Singleton.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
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

std::string ReadContent(const char* name) {
  std::ifstream file(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

const char* const kEnemyTurnBenchTables = R"(
LocalTexts = LocalTexts or {}
local function Params() return { Health = 10, Speed = 2, Damage = 3, RangeAttackDamage = 0,
  RangeAttackAbility = false, Intelligence = 1, RangeAttackObjectID = 0, AttackMaterial = "claw",
  DefenseMaterial = "fur", RangeAttackObjectPSP = "" } end
function EnemyBenchTroop(n)
  local t = { Unit = "Wolf", BattleParams = Params(), Units = {} }
  for i = 1, n do t.Units[i] = { BattleParams = Params() } end
  return t
end
Unit = Unit or {}
TacticLevel.CurrentTroop = TacticLevel.CurrentTroop or {}
TacticLevel.EnemyArmyTroops = { EnemyBenchTroop(1) }
GUIScene = GUIScene or {}
GUIScene.TacticLevel = { Update = function(self) end, NextTroop = function(self) end,
  SetNumTurn = function(self) end }
)";

// The engine over its troops; the creatures are the battle's, deleted here.
class CEnemyTurnBattle {
 public:
  CEnemyTurnBattle() : m_pVM(new nScript::VM) {
    m_pVM->DoString(ReadContent("tacticAI.lua").c_str());
    m_pVM->DoString(ReadContent("TacticLevel.lua").c_str());
    m_pVM->DoString(kEnemyTurnBenchTables);
    lua_settop(m_pVM->m_pState, 0);
    RegisterTacticAIClass();
    RegisterTacticCreatureClass();
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, 60.0f, {});
    CAroundGex::BuildTable();

    auto hero = std::make_unique<CTacticTroop[]>(2);
    auto enemy = std::make_unique<CTacticTroop[]>(1);
    Make(hero[0], 3, 0, 0, {{-4, -5}, {-3, -5}, {-5, -5}});
    Make(hero[1], 1, 1, 0, {{0, -1}});
    Make(enemy[0], 1, 0, 1, {{0, 0}});
    m_pEngine->AdoptTroops(std::move(hero), 2, std::move(enemy), 1);
    m_pEngine->m_pMovingTroop = CSingleton<CMovingTroop>::Instance();
    m_pEngine->m_pMovingTroop->InitPlanning();
    m_pEngine->StartTurns();
  }
  ~CEnemyTurnBattle() {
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

  // The enemy's turn again, from rest.
  void Reset() {
    for (int i = 0; i < m_pEngine->GetTotalTroopCount(); ++i)
      for (CTacticCreature* creature : m_pEngine->TroopAt(i)->m_live) creature->SetIdle();
    m_pEngine->m_pMovingTroop->ClearResults();
    m_pEngine->m_pMovingTroop->ClearShotResults();
    m_pEngine->m_pCurrentTroop = &m_pEngine->EnemyTroop(0);
    m_pEngine->m_nPhase = TP_ENEMY_TURN;
    m_pEngine->m_pCurrentTroop->UpdateTargets(true, true);
  }

  nScript::VM* m_pVM;
  std::unique_ptr<CTacticAI> m_pEngine = std::make_unique<CTacticAI>();

 private:
  void Make(CTacticTroop& troop, int creatures, int index, int side, std::initializer_list<std::pair<int, int>> cells) {
    m_pVM->DoString(("EnemyBenchMade = EnemyBenchTroop(" + std::to_string(creatures) + ")").c_str());
    nScript::Table table("EnemyBenchMade");
    troop.Init(table, index, side);
    CGexField* field = CSingleton<CGexField>::m_instance;
    std::size_t k = 0;
    for (const auto& cell : cells) {
      const int at = GexCellIndex(cell.first, cell.second);
      troop.m_live[k]->SetCell(at);
      troop.m_live[k++]->m_vPosition = D3DXVECTOR3(field->GetCell(at).x, 0.0f, field->GetCell(at).z);
    }
  }
};

void BM_BattleEnemyTurnWithItsOrderWarmInProcess(benchmark::State& state) {
  CEnemyTurnBattle battle;
  for (auto _ : state) {
    state.PauseTiming();
    battle.Reset();
    state.ResumeTiming();
    battle.m_pEngine->EnemyTurn();
    if (battle.m_pEngine->GetPhase() != TP_ENEMY_ATTACK) {
      state.SkipWithError("the enemy's turn did not start the melee on the troop beside it");
      break;
    }
  }
}

void BM_BattleEnemyTurnLuaCallAloneWarmInProcess(benchmark::State& state) {
  CEnemyTurnBattle battle;
  battle.Reset();
  const nScript::Table tacticAI("TacticAI");
  const nScript::Function enemyTurn = tacticAI.GetFunction("EnemyTurn");
  for (auto _ : state) {
    nScript::TableGive args;
    args << static_cast<nScript::iScriptable*>(battle.m_pEngine.get()) << 3 << 3;
    nScript::TableGet result = enemyTurn.CallWith(args, 1);
    const nScript::Table answer = result.GetTable(1);
    if (answer.GetNumber("num", 0.0f) != 2.0f) {
      state.SkipWithError("EnemyTurn did not aim at the troop beside the enemy");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_BattleEnemyTurnWithItsOrderWarmInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleEnemyTurnLuaCallAloneWarmInProcess)->Unit(benchmark::kMicrosecond);
