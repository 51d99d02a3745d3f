// The weights of an attack that the enemy's script reads (the Lua methods CalcWD and
// CalcWRD): the predicted damage of the current troop's melee or shot on a troop, per
// attacker and per point of the attacker's damage, with the scapegoat rule and a preference
// for troops that the blow wipes out. The planning runs without moving anybody; the targets
// of the current troop are recomputed during the weighing and left as its turn needs them.
#include <cmath>

#include "core/Singleton.h"
#include "tactic/BattleCalculation.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace {

// Added to every weight the formula gives, so that such a weight is never 0.
constexpr float kWeightFloor = 0.001f;
// The evaluation weight of a troop that an invisibility spell hides (0 lowered by 1000).
constexpr float kHiddenWeight = -1000.0f;

CBattleCalculation* Calculation() {
  CBattleCalculation* calculation = CSingleton<CBattleCalculation>::m_instance;
  return calculation != nullptr ? calculation : CSingleton<CBattleCalculation>::Instance();
}

// The plan the moving troop keeps for (troop, target); empty when there is none.
CBattleCalculation::Plan CachedPlan(const CMovingTroop::PlanCache& cache, CTacticTroop* troop, CTacticCreature* target) {
  const auto byTroop = cache.find(troop);
  if (byTroop == cache.end()) return {};
  const auto plan = byTroop->second.find(target);
  return plan != byTroop->second.end() ? plan->second : CBattleCalculation::Plan{};
}

CTacticCreature* FirstCreature(const CTacticTroop* troop) {
  return troop != nullptr && !troop->m_live.IsEmpty() ? troop->m_live[0] : nullptr;
}

// usedScapegoat of a table: true only for the boolean true.
bool Scapegoat(const nScript::Table& table) {
  return !table.IsEmpty() && table.GetType("usedScapegoat") == LUA_TBOOLEAN && table.GetBool("usedScapegoat");
}

bool ShotFlag(const CTacticTroop* troop, int index) {
  return troop->m_bRanged && index >= 0 && static_cast<std::size_t>(index) < troop->m_shotTargets.GetCount() &&
         troop->m_shotTargets[static_cast<std::size_t>(index)];
}

// S / (n x D) + 0.001; a damage value or a live count that is not above 0 gives 0.001.
float Formula(float damageSum, CTacticTroop* attacker, const char* damageKey) {
  CTacticCreature* first = FirstCreature(attacker);
  const int live = attacker->CountLive();
  if (first == nullptr || live <= 0) return kWeightFloor;
  nScript::Table& params = first->GetBattleParams();
  const float damage = !params.IsEmpty() && params.GetType(damageKey) == LUA_TNUMBER ? params.GetNumber(damageKey) : 0.0f;
  if (!(damage > 0.0f) || !std::isfinite(damage)) return kWeightFloor;
  const float weight = damageSum / (static_cast<float>(live) * damage) + kWeightFloor;
  return std::isfinite(weight) ? weight : kWeightFloor;
}

}  // namespace

bool CTacticAI::KillsWholeTroop(CTacticTroop* attacker, CTacticTroop* target, bool melee) {
  if (attacker == nullptr || target == nullptr || m_pMovingTroop == nullptr) return false;
  const int live = target->CountLive();
  CTacticCreature* first = FirstCreature(target);
  if (live <= 0 || first == nullptr) return false;
  CBattleCalculation::Plan plan;
  if (melee) {
    if (!attacker->CanAttack(target->m_nIndex, false)) return false;
    m_pMovingTroop->PlanMelee(attacker, first);
    plan = CachedPlan(m_pMovingTroop->GetMeleeCache(), attacker, first);
  } else {
    if (!ShotFlag(attacker, target->m_nIndex)) return false;
    m_pMovingTroop->CalcShotKills(attacker, first);
    plan = CachedPlan(m_pMovingTroop->GetShotCache(), attacker, first);
  }
  const CBattleCalculation::Prediction prediction = Calculation()->AddPending(std::move(plan), melee);
  if (prediction.size() < static_cast<std::size_t>(live)) return false;
  long long left = 0;
  for (const auto& [creature, damage] : prediction) left += static_cast<long long>(creature->GetLiveHealth()) - damage;
  return left == 0;
}

float CTacticAI::CalcWD(int index1) {
  CTacticTroop* target = TroopByGlobalIndex(index1);
  CTacticTroop* current = m_pCurrentTroop;
  if (target == nullptr || current == nullptr || target == current || target->GetSide() == 1 ||
      target->m_fWeight == kHiddenWeight || !current->CanAttack(target->m_nIndex, false))
    return 0.0f;
  CTacticCreature* first = FirstCreature(target);
  if (first == nullptr || m_pMovingTroop == nullptr) return 0.0f;
  m_pMovingTroop->PlanMelee(current, first);
  float sum = 0.0f;
  for (const auto& entry : Calculation()->AddPending(CachedPlan(m_pMovingTroop->GetMeleeCache(), current, first), true))
    sum += static_cast<float>(entry.second);

  const bool own = Scapegoat(first->GetBattleParams());
  const bool global = Scapegoat(CTacticCreature::GlobalTable("TacticLevel"));
  if (global && !own) return 0.0f;
  float weight = Formula(sum, current, "Damage");
  if (!global) {
    current->UpdateTargets(false, false);
    const bool reachesTarget = current->CanAttack(target->m_nIndex, false);
    bool reachesOther = false;
    for (int j = 0; j < m_nHeroTroops && !reachesOther; ++j) reachesOther = current->CanAttack(j, false);
    if (reachesOther && !reachesTarget) {
      weight = 0.0f;
    } else if (!KillsWholeTroop(current, target, true)) {
      for (int j = 0; j < m_nHeroTroops; ++j) {
        if (KillsWholeTroop(current, &HeroTroop(j), true)) {
          weight = 0.0f;
          break;
        }
      }
    }
  }
  current->UpdateTargets(true, true);
  return weight;
}

float CTacticAI::CalcWRD(int index1) {
  CTacticTroop* target = TroopByGlobalIndex(index1);
  CTacticTroop* current = m_pCurrentTroop;
  if (target == nullptr || current == nullptr || target == current || target->GetSide() == 1 ||
      target->m_fWeight == kHiddenWeight || !current->m_bRanged || !IsFreeOfEnemies(current))
    return 0.0f;
  CTacticCreature* first = FirstCreature(target);
  if (first == nullptr || m_pMovingTroop == nullptr) return 0.0f;
  m_pMovingTroop->CalcShotKills(current, first);
  float sum = 0.0f;
  for (const auto& entry : Calculation()->AddPending(CachedPlan(m_pMovingTroop->GetShotCache(), current, first), false))
    sum += static_cast<float>(entry.second);

  const bool own = Scapegoat(first->GetBattleParams());
  const bool global = Scapegoat(CTacticCreature::GlobalTable("TacticLevel"));
  if (global && !own) return 0.0f;
  float weight = Formula(sum, current, "RangeAttackDamage");
  if (!global) {
    current->UpdateTargets(true, false);
    const bool flagsTarget = ShotFlag(current, target->m_nIndex);
    bool flagsOther = false;
    for (int j = 0; j < m_nHeroTroops && !flagsOther; ++j) flagsOther = ShotFlag(current, j);
    if (flagsOther && !flagsTarget) {
      weight = 0.0f;
    } else if (!KillsWholeTroop(current, target, false)) {
      for (int j = 0; j < m_nHeroTroops; ++j) {
        if (KillsWholeTroop(current, &HeroTroop(j), false)) {
          weight = 0.0f;
          break;
        }
      }
    }
  }
  current->UpdateTargets(true, true);
  return weight;
}
