#include "tactic/BattleCalculation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "script/Table.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"

CBattleCalculation::~CBattleCalculation() noexcept(false) = default;

void CBattleCalculation::Bind() {
  m_nScore = 0;
  const nScript::Table attackCalculation = nScript::Table("TacticAI").GetTable("AttackCalculation");
  if (!attackCalculation.IsFunction("CalcAndRetAttack"))
    THROW_GAME_EXCEPTION("TacticAI.AttackCalculation.CalcAndRetAttack - не Lua-функция.");
  m_attackFunction = attackCalculation.GetFunction("CalcAndRetAttack");
}

float CBattleCalculation::CalcAndRetAttack(const std::list<CTacticCreature*>& attackers, CTacticCreature* target, bool melee) {
  if (!m_attackFunction.IsBound()) Bind();
  nScript::Table list(nScript::Table::ECreate::New);
  int k = 1;
  for (CTacticCreature* attacker : attackers) list.SetTable(k++, attacker->GetBattleParams());
  const bool heroAlone = attackers.size() == 1 && CTacticLevel::IsPlayerHero(attackers.front());

  nScript::TableGive args;
  args << list << target->GetBattleParams() << (melee ? "attack" : "shoot") << heroAlone;
  return m_attackFunction.CallWith(args, 1)[1];
}

int CBattleCalculation::TruncateAnswer(float answer) {
  if (std::isnan(answer)) return 0;
  // The largest float below 2^31; everything from 2^31 on is beyond int.
  constexpr float kLimit = 2147483648.0f;
  if (answer >= kLimit) return std::numeric_limits<int>::max();
  if (answer <= -kLimit) return std::numeric_limits<int>::min() + 1;
  return static_cast<int>(answer);
}

int CBattleCalculation::PredictedDamage(int answer) { return answer < 0 ? answer / -2 : answer; }

int CBattleCalculation::AppliedDamage(int answer, int health) {
  // INT_MIN has no magnitude in int; TruncateAnswer never gives it, but keep it safe.
  const int magnitude = answer == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(answer);
  return std::clamp(magnitude, 0, std::max(health, 0));
}

CBattleCalculation::Prediction CBattleCalculation::AddPending(Plan plan, bool melee) {
  Prediction prediction;
  for (const auto& [target, attackers] : plan) {
    const int answer = TruncateAnswer(CalcAndRetAttack(attackers, target, melee));
    // Summing in 64 bits: two huge answers must not wrap.
    const long long sum = static_cast<long long>(prediction[target]) + PredictedDamage(answer);
    prediction[target] = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
  }
  return prediction;
}

void CBattleCalculation::ApplyPending(Plan plan, bool melee) {
  for (const auto& [target, attackers] : plan) {
    const int answer = TruncateAnswer(CalcAndRetAttack(attackers, target, melee));
    const int damage = AppliedDamage(answer, target->GetHealth());
    target->SetPendingDamage(damage, answer < 0);
    CountTaken(target, damage);
  }
}

void CBattleCalculation::CountTaken(const CTacticCreature* target, int damage) {
  // Only the enemy's losses count; the score saturates instead of wrapping over a very long
  // battle.
  if (target != nullptr && target->GetSide() == 1) m_nScore = AddToScore(m_nScore, damage);
}

void CBattleCalculation::CountTakenInBattle(const CTacticCreature* target, int damage) {
  if (CBattleCalculation* calculation = m_instance) calculation->CountTaken(target, damage);
}

int CBattleCalculation::AddToScore(int score, int damage) {
  if (damage <= 0) return score;
  return score > std::numeric_limits<int>::max() - damage ? std::numeric_limits<int>::max() : score + damage;
}
