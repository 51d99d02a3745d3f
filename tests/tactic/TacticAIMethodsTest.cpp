// The turn engine's Lua methods: the answers for troop numbers and for hostile ones, and the
// attack weights CalcWD / CalcWRD with their rules (self and enemy side 0, the scapegoat, the
// wipe-out preference, the 0.001 floor and a zero damage), over the real field, troops and
// the demo's damage rule (a blow deals the attacker's Damage, a shot its RangeAttackDamage).
#include <gtest/gtest.h>

#include <string>

#include "tactic/TacticAI.h"
#include "tests/tactic/FakeSpell.h"
#include "tests/tactic/TacticAITestEnv.h"

namespace {

class TacticAIMethodsTest : public testing::Test {
 protected:
  void Expose(CTacticAI& ai) {
    ai.Push();
    lua_setglobal(nScript::g_pLuaState, "Engine");
  }
  std::string Call(const std::string& call) { return m_Env.m_Lua.Eval("tostring(" + call + ")"); }
  float Number(const std::string& call) { return std::stof(m_Env.m_Lua.Eval(call)); }

  // The enemy troop (one wolf with Damage 3) acts first. Beside it: hero troop 2 (one
  // creature of health weakHealth) and hero troop 3 (one of health 100); hero troop 1 far.
  CTacticAI& StartMelee(const std::string& weakHealth = "3", const std::string& enemyExtra = "") {
    CTacticAI& ai = m_Env.Start({{"MakeTroop('Wolf', 1, { Speed = 1 })", {{-6, -6}}, 'F'},
                                 {"MakeTroop('Wolf', 1, { Speed = 1, Health = " + weakHealth + " })", {{0, -1}}, 'G'},
                                 {"MakeTroop('Wolf', 1, { Speed = 1, Health = 100 })", {{1, 1}}, 'H'}},
                                {{"MakeTroop('Wolf', 1, { Speed = 3" + enemyExtra + " })", {{0, 0}}, 'V'}});
    ai.m_nPhase = TP_ENEMY_TURN;
    ai.GetCurrentTroop()->UpdateTargets(true, true);
    Expose(ai);
    return ai;
  }

  // A shooting enemy troop (RangeAttackDamage 2) that stands free, far from every hero troop.
  CTacticAI& StartShot(const std::string& weakHealth = "2", const std::string& enemyExtra = "") {
    CTacticAI& ai = m_Env.Start(
        {{"MakeTroop('Wolf', 1, { Speed = 1, Health = 100 })", {{-4, -5}}, 'F'},
         {"MakeTroop('Wolf', 1, { Speed = 1, Health = " + weakHealth + " })", {{0, -4}}, 'G'}},
        {{"MakeTroop('Wolf', 1, { Speed = 3, RangeAttackAbility = true" + enemyExtra + " })", {{0, 0}}, 'V'}});
    ai.m_nPhase = TP_ENEMY_TURN;
    ai.GetCurrentTroop()->UpdateTargets(true, true);
    Expose(ai);
    return ai;
  }

  CFakeSpellScope m_Spells;
  CTacticAITestEnv m_Env;
};

}  // namespace

TEST_F(TacticAIMethodsTest, MethodsAnswerForTroopNumbersAndRefuseOthers) {
  CTacticAI& ai = StartMelee("10");
  ai.HeroTroop(0).m_live[0]->Kill();            // troop 1: one dead, removed
  ai.HeroTroop(1).m_live[0]->SetHealth(0);      // troop 2: no health, still listed
  ai.EnemyTroop(0).m_live[0]->SetHealth(7);     // the enemy is hurt
  auto* lasting = new CFakeSpell("spLasting");
  ai.HeroTroop(2).AddSpell(lasting);
  ai.m_turnOrder[1].state = CTacticAI::TS_WAITING;
  const CTacticTroop* waiting = ai.m_turnOrder[1].troop;
  const int waitingNumber = ai.GlobalIndexOf(waiting) + 1;

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Engine:HaveDeadUnits(1)", "1"},       {"Engine:HaveDeadUnits(2)", "0"},
      {"Engine:HaveDeadUnits(4)", "0"},       {"Engine:HaveDeadUnits(0)", "0"},
      {"Engine:HaveDeadUnits(1e300)", "0"},   {"Engine:HaveDeadUnits('x')", "0"},
      {"Engine:FactHealth(3)", "100"},        {"Engine:FactHealth(4)", "7"},
      {"Engine:FactHealth(2)", "0"},          {"Engine:FactHealth(5)", "0"},
      {"Engine:FactHealth(0/0)", "0"},        {"Engine:GetBP(4).Speed", "3"},
      {"Engine:GetBP(4) == Engine:GetBP(4)", "true"},
      {"Engine:GetBP(3).Health", "100"},      {"Engine:GetBP(0)", "nil"},
      {"Engine:GetBP(-1/0)", "nil"},          {"Engine:GetBP()", "nil"},
      {"Engine:SpellCasted(3, 'spLasting')", "true"},
      {"Engine:SpellCasted(2, 'spLasting')", "false"},
      {"Engine:SpellCasted(3)", "false"},     {"Engine:SpellCasted(3, 5)", "false"},
      {"Engine:SpellCasted(9, 'spLasting')", "false"},
      {"Engine:WillMove(4)", "false"},  // acts now
      {"Engine:WillMove(" + std::to_string(waitingNumber) + ")", "false"},
      {"Engine:WillMove(2.5)", waiting == &ai.HeroTroop(1) ? "false" : "true"},
      {"Engine:WillMove(3)", waiting == &ai.HeroTroop(2) ? "false" : "true"},
      {"Engine:WillMove(-3)", "false"},       {"Engine:IsNotMaxHealth()", "true"},
      {"Engine:CalcWD(0)", "0"},              {"Engine:CalcWD(5)", "0"},
      {"Engine:CalcWRD(-2^31)", "0"},         {"Engine:CalcWRD(2^31)", "0"},
  };
  for (const auto& [call, answer] : cases) EXPECT_EQ(Call(call), answer) << call;
  // A write through GetBP reaches the creature's own table.
  m_Env.m_Lua.Run("Engine:GetBP(3).Marker = 5");
  EXPECT_FLOAT_EQ(ai.HeroTroop(2).m_live[0]->GetBattleParams().GetNumber("Marker"), 5.0f);

  ai.EnemyTroop(0).m_live[0]->SetHealth(10);
  EXPECT_EQ(Call("Engine:IsNotMaxHealth()"), "false");
  ai.HeroTroop(2).RemoveSpell(lasting);
  delete lasting;
}

TEST_F(TacticAIMethodsTest, MeleeWeightPrefersATroopItWipesOut) {
  CTacticAI& ai = StartMelee("3");
  EXPECT_EQ(Number("Engine:CalcWD(4)"), 0.0f);  // itself
  EXPECT_EQ(Number("Engine:CalcWD(1)"), 0.0f);  // out of reach while others are in reach
  EXPECT_GT(Number("Engine:CalcWD(2)"), 0.001f);  // wiped out by the blows
  EXPECT_EQ(Number("Engine:CalcWD(3)"), 0.0f);    // survives while troop 2 would not
  EXPECT_TRUE(ai.KillsWholeTroop(ai.GetCurrentTroop(), &ai.HeroTroop(1), true));
  EXPECT_FALSE(ai.KillsWholeTroop(ai.GetCurrentTroop(), &ai.HeroTroop(2), true));
  EXPECT_FALSE(ai.KillsWholeTroop(ai.GetCurrentTroop(), &ai.HeroTroop(0), true));  // out of reach
  // The weighing leaves the troop's targets as its turn needs them.
  EXPECT_TRUE(ai.GetCurrentTroop()->CanAttack(1, false));

  // Nobody can be wiped out: every troop in reach gets the formula.
  CTacticAI& hardy = StartMelee("100");
  EXPECT_GT(Number("Engine:CalcWD(2)"), 0.001f);
  EXPECT_GT(Number("Engine:CalcWD(3)"), 0.001f);
  // A troop that an invisibility spell hides weighs 0.
  hardy.HeroTroop(1).m_fWeight = -1000.0f;
  EXPECT_EQ(Number("Engine:CalcWD(2)"), 0.0f);
  // A dead troop is not wiped out again.
  hardy.HeroTroop(1).m_live[0]->Kill();
  EXPECT_FALSE(hardy.KillsWholeTroop(hardy.GetCurrentTroop(), &hardy.HeroTroop(1), true));
}

TEST_F(TacticAIMethodsTest, ScapegoatTakesEveryBlowAndFiltersNothing) {
  StartMelee("3");
  m_Env.m_Lua.Run("TacticLevel.usedScapegoat = true");
  EXPECT_EQ(Number("Engine:CalcWD(2)"), 0.0f);
  EXPECT_EQ(Number("Engine:CalcWD(3)"), 0.0f);
  m_Env.m_Lua.Run("Engine:GetBP(3).usedScapegoat = true");
  EXPECT_EQ(Number("Engine:CalcWD(2)"), 0.0f);
  EXPECT_GT(Number("Engine:CalcWD(3)"), 0.001f);  // although troop 2 would be wiped out
  m_Env.m_Lua.Run("TacticLevel.usedScapegoat = 'yes'");  // only true counts
  EXPECT_EQ(Number("Engine:CalcWD(3)"), 0.0f);
  m_Env.m_Lua.Run("TacticLevel.usedScapegoat = nil");
}

TEST_F(TacticAIMethodsTest, ZeroDamageOrNoLiveAttackerWeighsTheFloor) {
  const struct {
    const char* extra;  // the enemy troop's battle parameters
    bool shot;
  } cases[] = {
      {", Damage = 0", false},
      {", Damage = 0/0", false},
      {", Damage = 'x'", false},
      {", RangeAttackDamage = 0", true},
      {", RangeAttackDamage = -2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    if (c.shot) {
      StartShot("100", c.extra);
      EXPECT_FLOAT_EQ(Number("Engine:CalcWRD(2)"), 0.001f);
    } else {
      StartMelee("100", c.extra);
      EXPECT_FLOAT_EQ(Number("Engine:CalcWD(3)"), 0.001f);
    }
  }
  // Attackers whose pending damage leaves them no live health.
  CTacticAI& ai = StartMelee("100");
  for (CTacticCreature* attacker : ai.GetCurrentTroop()->m_live) attacker->SetPendingDamage(10, false);
  EXPECT_FLOAT_EQ(Number("Engine:CalcWD(3)"), 0.001f);
}

TEST_F(TacticAIMethodsTest, ShotWeightNeedsABowAndFreedom) {
  CTacticAI& ai = StartShot("2");
  EXPECT_EQ(Number("Engine:CalcWRD(3)"), 0.0f);   // itself
  EXPECT_GT(Number("Engine:CalcWRD(2)"), 0.001f);  // wiped out by the shots
  EXPECT_EQ(Number("Engine:CalcWRD(1)"), 0.0f);   // survives while troop 2 would not
  EXPECT_TRUE(ai.KillsWholeTroop(ai.GetCurrentTroop(), &ai.HeroTroop(1), false));
  EXPECT_FALSE(ai.KillsWholeTroop(ai.GetCurrentTroop(), &ai.HeroTroop(0), false));

  CTacticAI& hardy = StartShot("100");
  EXPECT_GT(Number("Engine:CalcWRD(1)"), 0.001f);
  EXPECT_GT(Number("Engine:CalcWRD(2)"), 0.001f);
  // No shot for a troop without a bow.
  hardy.GetCurrentTroop()->m_bRanged = false;
  EXPECT_EQ(Number("Engine:CalcWRD(2)"), 0.0f);
  // An enemy beside the shooter forbids the shot.
  StartMelee("3", ", RangeAttackAbility = true");
  EXPECT_EQ(Number("Engine:CalcWRD(2)"), 0.0f);
}
