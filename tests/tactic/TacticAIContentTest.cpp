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

TEST(TacticAIContent, EnemyTurnCastsItsSpellThenWeighsTargets) {
  CScriptEnv lua;
  lua.Run(ContentFile("tacticAI.lua").c_str());
  // A stand-in engine with the weights: troops 1 and 2 are the hero's, 3 is the acting troop.
  lua.Run("Spell = { spF01_FireStrike = { Level = 2 } } "
          "function GetSpellIntelligence(level) return level * 5 end "
          "Engine = { bp = {}, wd = { 0, 0 }, wrd = { 0, 0 }, cast = {} } "
          "function Engine:IsHeroTroop(n) return n == 1 or n == 2 end "
          "function Engine:LifeTroop(n) return true end "
          "function Engine:QnLive(n) return n end "
          "function Engine:GetBP(n) return self.bp end "
          "function Engine:FactHealth(n) return n * 10 end "
          "function Engine:SpellCasted(n, name) return self.cast[n] == name end "
          "function Engine:CalcWD(n) return self.wd[n] end "
          "function Engine:CalcWRD(n) return self.wrd[n] end "
          "function Answer(bp, wd, wrd, cast, archer) "
          "  Engine.bp, Engine.wd, Engine.wrd, Engine.cast = bp, wd, wrd, cast "
          "  TacticLevel = { EnemyArmyTroops = { { BattleParams = { RangeAttackAbility = archer } } } } "
          "  local a = TacticAI:EnemyTurn(Engine, 3, 3) "
          "  return a.w .. ' ' .. a.num .. ' ' .. tostring(a.t) .. ' ' .. tostring(a.name) end");
  const struct {
    const char* call;
    const char* answer;
  } cases[] = {
      // The spell goes to the troop with the most health left, while Intelligence pays.
      {"Answer({ Spell = 'spF01_FireStrike', Intelligence = 10 }, {}, {}, {}, false)", "1 2 magic spF01_FireStrike"},
      {"Answer({ Spell = 'spF01_FireStrike', Intelligence = 10 }, {}, {}, { [2] = 'spF01_FireStrike' }, false)",
       "1 1 magic spF01_FireStrike"},
      {"Answer({ Spell = 'spF01_FireStrike', Intelligence = 9 }, { 0.5, 0 }, {}, {}, false)", "0.5 1 attack nil"},
      {"Answer({ Spell = 'spUnknown', Intelligence = 99 }, { 0, 0.3 }, {}, {}, false)", "0.3 2 attack nil"},
      {"Answer({ Spell = 5, Intelligence = 99 }, { 0, 0.3 }, {}, {}, false)", "0.3 2 attack nil"},
      // The heaviest target; an archer that cannot shoot strikes; nothing weighs: the weakest.
      {"Answer({}, { 0.2, 0.7 }, { 0.9, 0.1 }, {}, true)", "0.9 1 shoot nil"},
      {"Answer({}, { 0.2, 0.7 }, { 0, 0 }, {}, true)", "0.7 2 attack nil"},
      {"Answer({}, { 0, 0 }, { 0, 0 }, {}, true)", "1 1 shoot nil"},
      {"Answer({}, { 0/0, 0 }, { 0, 0 }, {}, false)", "1 1 attack nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(lua.Eval(c.call), c.answer) << c.call;
}
