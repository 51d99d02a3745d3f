#pragma once
// The program's single door to the damage rule written in Lua:
// TacticAI.AttackCalculation:CalcAndRetAttack(attackers, target, "attack" | "shoot",
// heroAlone); heroAlone says that the only attacker is the player's hero (the running
// battle's hero creature, CTacticLevel::IsPlayerHero). Its answers become either
// predictions (damage previews and the scripts' weights) or pending damage on the target
// creatures.
//
// The score counts the health taken from the enemy's creatures, whatever takes it: the
// blows and shots (ApplyPending) and the spells' scripts (TacticCreature:SetSubHealth and
// SubHealth) add to it the same way.
//
// A negative answer -n means a blow of n that the script marks specially: it predicts n / 2
// (truncated) and applies n with the creature's negative-result flag. Answers are truncated
// toward zero; a non-finite or out-of-range answer counts as 0 (NaN) or as the largest
// int of its sign, and pending damage never exceeds the target's health.
#include <list>
#include <map>

#include "core/Singleton.h"
#include "script/Function.h"

class CTacticCreature;

class CBattleCalculation : public CSingleton<CBattleCalculation> {
 public:
  // A target and the creatures that strike or shoot it.
  using Plan = std::map<CTacticCreature*, std::list<CTacticCreature*>>;
  // Predicted damage per target.
  using Prediction = std::map<CTacticCreature*, int>;

  CBattleCalculation() = default;
  ~CBattleCalculation() noexcept(false) override;

  // Score 0; binds TacticAI.AttackCalculation.CalcAndRetAttack.
  void Bind();
  // The Lua answer for one target and all of its attackers.
  float CalcAndRetAttack(const std::list<CTacticCreature*>& attackers, CTacticCreature* target, bool melee);
  Prediction AddPending(Plan plan, bool melee);
  void ApplyPending(Plan plan, bool melee);

  // An answer as an integer: truncated toward zero, NaN 0, beyond int the nearest bound.
  static int TruncateAnswer(float answer);
  // The prediction of an answer: negative answers count half their magnitude.
  static int PredictedDamage(int answer);
  // The pending damage of an answer on a creature of that health.
  static int AppliedDamage(int answer, int health);

  // The score after a blow of that damage on the enemy: grows by it, saturating at the
  // largest int; a damage of 0 or less changes nothing.
  static int AddToScore(int score, int damage);
  // Adds the health a creature loses to the score when the creature is the enemy's.
  void CountTaken(const CTacticCreature* target, int damage);
  // CountTaken on the running battle's calculation; nothing while there is none.
  static void CountTakenInBattle(const CTacticCreature* target, int damage);

  // The battle's total: the health taken from the enemy's creatures since Bind.
  int m_nScore = 0;
  nScript::Function m_attackFunction;
};
