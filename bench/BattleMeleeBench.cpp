// Ten demo wolves planning a melee against ten others (CMovingTroop::PlanMelee, the preview
// the turn engine asks for while the player aims): the kill counts from the content's
// TacticAI.AttackCalculation:CalcQnUnitToDead, the path lengths to every defender, the free
// cells around them, the serving order of the approach cells and the melee cache. Warm,
// in-process: the field, troops and tables are made once; the field of radius 60 is flat.
// Before and after it measures, the benchmark checks the plan: at least one strike, every
// attacker striking at most once and only creatures of the defending troop, and every
// attacker back on its own cell (a preview moves nobody); any failure stops it with an
// error.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "bench/BattleBenchScene.h"
#include "core/Singleton.h"
#include "platform/CRuntime.h"
#include "tactic/MovingTroop.h"

namespace {

constexpr int MELEE_CREATURES = 10;

class CBattleMeleeScene {
 public:
  CBattleMeleeScene() {
    CrtSrand(11);
    const CPlacingTroop::STroops attackers = m_Battle.MakeSide(0, {{"Wolf", MELEE_CREATURES}});
    const CPlacingTroop::STroops defenders = m_Battle.MakeSide(1, {{"Wolf", MELEE_CREATURES}});
    m_pAttackers = attackers.pTroops;
    m_pDefenders = defenders.pTroops;
    if (m_pAttackers == nullptr || m_pDefenders == nullptr ||
        m_pAttackers->m_live.GetCount() != MELEE_CREATURES || m_pDefenders->m_live.GetCount() != MELEE_CREATURES) {
      m_sError = "the troops did not make ten wolves each";
      return;
    }
    // Two blocks of two columns facing each other a few cells apart.
    for (int i = 0; i < MELEE_CREATURES; ++i) {
      const float z = -18.0f + 8.4f * static_cast<float>(i / 2);
      const float column = 7.3f * static_cast<float>(i % 2);
      m_pAttackers->m_live[static_cast<std::size_t>(i)]->SetCell(m_Battle.Field()->GetCellIndex(-30.0f - column, z));
      m_pDefenders->m_live[static_cast<std::size_t>(i)]->SetCell(m_Battle.Field()->GetCellIndex(8.0f + column, z));
    }
    m_pTarget = m_pDefenders->m_live[4];
    m_pMoving = CSingleton<CMovingTroop>::Instance();
    m_pMoving->InitPlanning();
    for (int i = 0; i < MELEE_CREATURES; ++i) m_Cells.push_back(m_pAttackers->m_live[static_cast<std::size_t>(i)]->GetCell());
  }
  ~CBattleMeleeScene() { KillSingleton<CMovingTroop>(); }
  CBattleMeleeScene(const CBattleMeleeScene&) = delete;
  CBattleMeleeScene& operator=(const CBattleMeleeScene&) = delete;

  void Plan() { m_pMoving->PlanMelee(m_pAttackers, m_pTarget); }

  // A plan made and checked: empty when it is sound.
  std::string PlanAndCheck() {
    if (!m_sError.empty()) return m_sError;
    Plan();
    const CMovingTroop::Plan& plan = m_pMoving->GetResult();
    std::set<CTacticCreature*> striking;
    m_nStrikes = 0;
    for (const auto& [target, list] : plan) {
      if (!m_pDefenders->Owns(target)) return "a plan strikes a creature outside the defending troop";
      for (CTacticCreature* attacker : list) {
        if (!m_pAttackers->Owns(attacker)) return "a striker is not of the attacking troop";
        if (!striking.insert(attacker).second) return "an attacker strikes twice";
        ++m_nStrikes;
      }
    }
    if (m_nStrikes == 0) return "the plan strikes nobody";
    if (m_pMoving->GetMeleePlan(m_pAttackers, m_pTarget) != plan) return "the melee cache does not hold the plan";
    for (int i = 0; i < MELEE_CREATURES; ++i) {
      CTacticCreature* attacker = m_pAttackers->m_live[static_cast<std::size_t>(i)];
      if (attacker->GetCell() != m_Cells[static_cast<std::size_t>(i)] ||
          m_Battle.Field()->GetCell(attacker->GetCell()).pOccupant != attacker)
        return "a preview moved an attacker off its cell";
    }
    m_nWalkers = static_cast<int>(m_pMoving->GetMovers().GetCount());
    return {};
  }

  int Strikes() const { return m_nStrikes; }
  int Walkers() const { return m_nWalkers; }

 private:
  nBench::CBattleBenchScene m_Battle;
  CTacticTroop* m_pAttackers = nullptr;
  CTacticTroop* m_pDefenders = nullptr;
  CTacticCreature* m_pTarget = nullptr;
  CMovingTroop* m_pMoving = nullptr;
  std::vector<int> m_Cells;
  std::string m_sError;
  int m_nStrikes = 0;
  int m_nWalkers = 0;
};

void BM_BattlePlanMeleeTenAgainstTenWarmInProcess(benchmark::State& state) {
  CBattleMeleeScene scene;
  std::string error = scene.PlanAndCheck();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    scene.Plan();
    benchmark::ClobberMemory();
  }
  error = scene.PlanAndCheck();
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["strikes"] = scene.Strikes();
  state.counters["walkers"] = scene.Walkers();
}

}  // namespace

BENCHMARK(BM_BattlePlanMeleeTenAgainstTenWarmInProcess)->Unit(benchmark::kMicrosecond);
