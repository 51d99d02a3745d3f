// The demo's battle rules in content/tacticAI.lua: damage of blows and shots, the hero's
// critical blow, blows to kill, walk and shot distances, and hostile unit values.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

TEST(TacticAIContent, RulesAnswerForBlowsShotsAndDistances) {
  CScriptEnv lua;
  lua.Run(ContentFile("tacticAI.lua").c_str());
  lua.Run("wolf = { Damage = 3, RangeAttackDamage = 0, Health = 10, Speed = 4.7 } "
          "archer = { Damage = 1, RangeAttackDamage = 4.5, Health = 7, Speed = 3, RangeAttackAbility = true } "
          "broken = { Damage = 0/0, Health = 'x', Speed = -2, RangeAttackAbility = 1 } "
          "AC = TacticAI.AttackCalculation");
  const struct {
    const char* expression;
    const char* answer;
  } cases[] = {
      {"AC:CalcAndRetAttack({ wolf, wolf }, archer, 'attack', false)", "6"},
      {"AC:CalcAndRetAttack({ archer, archer }, wolf, 'shoot', false)", "9"},
      {"AC:CalcAndRetAttack({ wolf }, archer, 'attack', true)", "-6"},
      {"AC:CalcAndRetAttack({ broken }, wolf, 'attack', true)", "0"},
      {"AC:CalcAndRetAttack({}, wolf, 'attack', false)", "0"},
      {"AC:CalcQnUnitToDead(wolf, archer, 'attack')", "3"},
      {"AC:CalcQnUnitToDead(archer, wolf, 'shoot')", "3"},
      {"AC:CalcQnUnitToDead(wolf, wolf, 'shoot')", "1"},
      {"AC:CalcQnUnitToDead(wolf, broken, 'attack')", "1"},
      {"GetMoveDistanceInHex(wolf)", "4"},
      {"GetMoveDistanceInHex(broken)", "1"},
      {"GetMoveDistanceInHex(nil)", "1"},
      {"GetRangeAttackDistanceInHex(archer)", "1000"},
      {"GetRangeAttackDistanceInHex(wolf)", "0"},
      {"GetRangeAttackDistanceInHex(broken)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(lua.Eval(c.expression), c.answer) << c.expression;
}

TEST(TacticAIContent, EnemyTurnShootsWithABowElseStrikesTheWeakestLivingHeroTroop) {
  CScriptEnv lua;
  lua.Run(ContentFile("tacticAI.lua").c_str());
  // A stand-in engine: live creatures per troop (hero troops first), and the hero count.
  lua.Run("Engine = { live = {}, heroes = 0 } "
          "function Engine:IsHeroTroop(n) return n >= 1 and n <= self.heroes end "
          "function Engine:LifeTroop(n) return (self.live[n] or 0) > 0 end "
          "function Engine:QnLive(n) return self.live[n] or 0 end "
          "function Answer(live, heroes, index) "
          "  Engine.live, Engine.heroes = live, heroes "
          "  local a = TacticAI:EnemyTurn(Engine, #live, index) "
          "  return a.w .. ' ' .. a.num .. ' ' .. tostring(a.t) end "
          "TacticLevel = { EnemyArmyTroops = { { BattleParams = { RangeAttackAbility = true } }, "
          "  { BattleParams = { RangeAttackAbility = false } }, { }, 'broken' } }");
  const struct {
    const char* call;
    const char* answer;
  } cases[] = {
      {"Answer({ 3, 2, 4, 1 }, 2, 3)", "1 2 shoot"},     // the archers shoot the weaker troop
      {"Answer({ 3, 2, 4, 1 }, 2, 4)", "1 2 attack"},
      {"Answer({ 2, 2, 4, 1 }, 2, 4)", "1 1 attack"},    // a tie: the lower number
      {"Answer({ 0, 5, 4, 1 }, 2, 4)", "1 2 attack"},    // the dead troop is passed over
      {"Answer({ 0, 0, 4, 1 }, 2, 4)", "0 0 nil"},       // nobody left: pass
      {"Answer({ 3, 4, 4, 1, 1 }, 2, 5)", "1 1 attack"}, // a troop without BattleParams
      {"Answer({ 3, 4, 4, 1, 1, 1 }, 2, 6)", "1 1 attack"},  // a troop table that is no table
  };
  for (const auto& c : cases) EXPECT_EQ(lua.Eval(c.call), c.answer) << c.call;
}
