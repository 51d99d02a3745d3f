// The shot: which shooter aims at which creature of the target troop, and the scripts' kill
// counts that decide it.
#include <cmath>
#include <string>

#include "platform/CRuntime.h"
#include "script/Function.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

unsigned CMovingTroop::BoundKillCount(double answer, unsigned limit) {
  // Negative, zero and NaN answers ask for nobody (a negative count is no huge unsigned one);
  // a huge one for everybody at hand.
  if (!(answer > 0.0)) return 0;
  if (answer >= static_cast<double>(limit)) return limit;
  return static_cast<unsigned>(answer);
}

unsigned CMovingTroop::AskKillCount(CTacticCreature* attacker, CTacticCreature* target, bool melee, unsigned limit) {
  if (attacker == nullptr || target == nullptr) return 0;
  const nScript::Table tacticAI("TacticAI");
  if (tacticAI.GetType("AttackCalculation") != LUA_TTABLE)
    THROW_GAME_EXCEPTION((std::string(KILL_COUNT_FUNCTION) + " - нет таблицы TacticAI.AttackCalculation.").c_str());
  const nScript::Table calculation = tacticAI.GetTable("AttackCalculation");
  if (!calculation.IsFunction("CalcQnUnitToDead"))
    THROW_GAME_EXCEPTION((std::string(KILL_COUNT_FUNCTION) + " - не Lua-функция.").c_str());
  const nScript::Function function = calculation.GetFunction("CalcQnUnitToDead");

  nScript::TableGive args;
  args << attacker->GetBattleParams() << target->GetBattleParams() << (melee ? "attack" : "shoot");
  const nScript::TableGet answer = function.CallWith(args, 1);
  // Read as Lua reads a number: a numeric string counts as its number, anything else
  // (nil, a table, a word) as 0.
  const int index = answer.ReadIndex(1);
  const double count = index == 0 ? 0.0 : static_cast<double>(lua_tonumber(nScript::g_pLuaState, index));
  // A melee count is a limit among others (the room around the target, the attackers at
  // hand), taken as unsigned: a negative whole count limits nothing. A shot hands out that
  // many shooters one by one, so a negative count hands out none.
  if (melee && std::trunc(count) < 0.0) return limit;
  return BoundKillCount(count, limit);
}

void CMovingTroop::CalcShotKills(CTacticTroop* shooterTroop, CTacticCreature* target) {
  Require();
  if (shooterTroop == nullptr || target == nullptr)
    THROW_GAME_EXCEPTION("CMovingTroop::CalcShotKills: нет отряда или цели");
  // 1, 2. A plan made in this turn for the same shooters and target is reused.
  m_pAttackerTroop = shooterTroop;
  m_pTargetTroop = target->GetTroop();
  const auto troopPlans = m_ShotCache.find(shooterTroop);
  if (troopPlans != m_ShotCache.end()) {
    const auto plan = troopPlans->second.find(target);
    if (plan != troopPlans->second.end()) {
      m_Result = plan->second;
      return;
    }
  }
  // 3. The aimed creature first, then the weakest.
  FillTargets(m_pTargetTroop, target);
  const std::size_t targets = m_Targets.GetCount();
  for (std::size_t i = 1; i + 1 < targets; ++i) {
    std::size_t weakest = i;
    for (std::size_t j = i + 1; j < targets; ++j)
      if (m_Targets[j]->GetLiveHealth() < m_Targets[weakest]->GetLiveHealth()) weakest = j;
    std::swap(m_Targets[i], m_Targets[weakest]);
  }
  // 4.
  m_Shooters.Clear();
  for (CTacticCreature* shooter : shooterTroop->m_live) {
    if (m_Shooters.GetCount() >= CAPACITY) break;
    if (shooter != nullptr) m_Shooters.Push(shooter);
  }
  // 5. Each target gets the shooters it takes to kill it, the last of the list first.
  m_Result.clear();
  CTacticCreature* first = m_Shooters.IsEmpty() ? nullptr : m_Shooters[0];
  for (CTacticCreature* each : m_Targets) {
    if (first == nullptr) break;
    const unsigned needed = AskKillCount(first, each, false, static_cast<unsigned>(m_Shooters.GetCount()));
    for (unsigned k = 0; k < needed && !m_Shooters.IsEmpty(); ++k) m_Result[each].push_back(m_Shooters.Pop());
  }
  // 6. Whoever is left shoots at the aimed creature.
  while (!m_Shooters.IsEmpty()) m_Result[m_Targets[0]].push_back(m_Shooters.Pop());
  // 7.
  m_ShotCache[shooterTroop][target] = m_Result;
}

void CMovingTroop::Shoot(CTacticTroop* shooterTroop, CTacticCreature* target) {
  CalcShotKills(shooterTroop, target);
  m_pBattleCalculation->ApplyPending(m_Result, false);
  bool first = true;
  for (auto& [each, shooters] : m_Result) {
    const int base = first ? 0 : CrtRand() % BLOW_SPREAD;
    first = false;
    bool firstShooter = true;
    for (CTacticCreature* shooter : shooters) {
      const int spread = firstShooter ? 0 : CrtRand() % BLOW_SPREAD;
      firstShooter = false;
      shooter->StartShot(each, base + spread);
    }
  }
  m_nMode = MM_SHOT;
}
