// The Lua class "TacticCreature" and the global PlayDefense through the real script
// machine: the methods' effects, numbers that are no numbers or too big, the refusals of a
// script-made creature and of PlayDefense without a creature.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/Singleton.h"
#include "platform/CRuntime.h"
#include "script/LuaClass.h"
#include "tactic/BattleCalculation.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tests/tactic/CreatureTestEnv.h"

namespace {

class TacticCreatureLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CrtSrand(99);
    CLuaClass<CTacticCreature>::Register("TacticCreature");
    m_pTroop = m_Env.Troop(0, 2);
    m_pWolf = m_pTroop->m_live[0];
    m_pWolf->SetCell(30);
    m_pTroop->m_live[1]->SetCell(31);
    CCreatureTestEnv::GiveSets(m_pWolf);
    m_pWolf->Push();
    lua_setglobal(m_Env.m_Lua.L(), "wolf");
  }

  std::string Eval(const std::string& expression) { return m_Env.m_Lua.Eval(expression); }
  void Run(const char* code) { m_Env.m_Lua.Run(code); }

  CCreatureTestEnv m_Env;
  CTacticTroop* m_pTroop = nullptr;
  CTacticCreature* m_pWolf = nullptr;
};

TEST_F(TacticCreatureLuaTest, HealthMethodsClampAndTruncateEveryNumber) {
  struct Case {
    const char* call;
    int health;
    int pending;
    bool critical;
  };
  const Case cases[] = {
      {"wolf:SubHealth(3.9)", 7, 0, false},          {"wolf:AddHealth(2)", 9, 0, false},
      {"wolf:AddHealth(1e300)", 10, 0, false},       {"wolf:SubHealth(0/0)", 10, 0, false},
      {"wolf:SubHealth(-1/0)", 10, 0, false},        {"wolf:SubHealth(1e300)", 0, 0, false},
      {"wolf:AddHealth(4)", 4, 0, false},            {"wolf:SetSubHealth(3)", 4, 3, false},
      {"wolf:SetSubHealth(3, true)", 4, 3, true},    {"wolf:SetSubHealth(9, nil)", 4, 4, false},
      {"wolf:SetSubHealth(-1e300)", 4, INT_MIN, false}, {"wolf:SetSubHealth(0/0, 1)", 4, 0, true},
  };
  for (const Case& c : cases) {
    Run(c.call);
    EXPECT_EQ(m_pWolf->GetHealth(), c.health) << c.call;
    EXPECT_EQ(m_pWolf->GetPendingDamage(), c.pending) << c.call;
    EXPECT_EQ(m_pWolf->IsCritical(), c.critical) << c.call;
  }
}

// What a spell's script takes from the enemy's creatures counts into the running battle's
// score as a blow's damage does: the health that became pending or was taken at once, never a
// healing, nothing beyond the creature's health, nothing of the hero's side.
TEST_F(TacticCreatureLuaTest, SpellLossesOfTheEnemyCountIntoTheBattlesScore) {
  CTacticCreature* enemy = m_Env.Troop(1, 1)->m_live[0];
  enemy->Push();
  lua_setglobal(m_Env.m_Lua.L(), "enemy");
  CBattleCalculation* calculation = CSingleton<CBattleCalculation>::Instance();
  const struct {
    const char* call;
    int score;
  } cases[] = {
      {"enemy:SetSubHealth(4)", 4},   {"enemy:SetSubHealth(-3)", 4}, {"enemy:SubHealth(3)", 7},
      {"enemy:SubHealth(-2)", 7},     {"enemy:SetSubHealth(50)", 16}, {"wolf:SetSubHealth(5)", 16},
      {"wolf:SubHealth(3)", 16},      {"enemy:SubHealth(1e300)", 25}, {"enemy:SetSubHealth(5)", 25},
  };
  for (const auto& c : cases) {
    Run(c.call);
    EXPECT_EQ(calculation->m_nScore, c.score) << c.call;
  }
  KillSingleton<CBattleCalculation>();
}

TEST_F(TacticCreatureLuaTest, ReadingMethodsAnswerFromTheCreature) {
  m_pWolf->m_vPosition = D3DXVECTOR3(12.5f, 2.0f, -3.0f);
  EXPECT_EQ(Eval("table.concat(wolf:GetPos(), ',')"), "12.5,2,-3");
  EXPECT_EQ(Eval("tostring(wolf:GetPos() ~= wolf:GetPos())"), "true") << "a new table each time";
  EXPECT_EQ(Eval("wolf:BattleInfo().Health"), "10");
  EXPECT_EQ(Eval("wolf:GetHeight()"), "0");
  EXPECT_EQ(Eval("wolf:GetWidth()"), "0");
  Run("wolf:SetHealthBar(6.7)");
  EXPECT_EQ(m_pWolf->GetDamagePreview(), 6);
  m_pWolf->StartAttack(m_pTroop->m_live[1], 0);
  EXPECT_EQ(Eval("wolf:GetCritKeyCast()"), "4") << "the attack clip plays next";
}

TEST_F(TacticCreatureLuaTest, TroopMethodsReachTheTroop) {
  m_pTroop->m_nMoveDistance = -1;
  Run("wolf:AfterChangeSpeed() wolf:AfterChangeRange() wolf:DropDownSpell(1e300)");
  EXPECT_GE(m_pTroop->m_nMoveDistance, 0);
}

TEST_F(TacticCreatureLuaTest, DefenceListenersAreCalledWithTheirSelfAndRemovedByFunction) {
  Run(R"(
    calls = {}
    function OnHit(self, creature) calls[#calls + 1] = tostring(self == wolf) .. "/" .. tostring(creature == wolf) end
    function Other() calls[#calls + 1] = "other" end
    wolf:SubscribeDefense(OnHit)
    wolf:SubscribeDefense(Other)
    wolf:SubscribeDefense(OnHit)
  )");
  m_pWolf->SetPendingDamage(2, false);
  Run("wolf:PlayDefense(-100000, 0, 0)");
  CCreatureTestEnv::StepWhile(m_pWolf, CS_DEFENSE);
  EXPECT_EQ(Eval("table.concat(calls, ' ')"), "true/true other true/true");
  Run("calls = {} wolf:UnsubscribeDefense(OnHit)");
  m_pWolf->SetPendingDamage(2, false);
  Run("wolf:PlayDefense(1, 1, 0)");
  CCreatureTestEnv::StepWhile(m_pWolf, CS_DEFENSE);
  EXPECT_EQ(Eval("table.concat(calls, ' ')"), "other");
  EXPECT_EQ(m_pWolf->GetHealth(), 6);
}

TEST_F(TacticCreatureLuaTest, AScriptMadeCreatureRefusesEveryMethodByName) {
  const char* const methods[] = {"AddHealth",      "SubHealth",     "GetPos",           "SubscribeDefense",
                                 "UnsubscribeDefense", "GetHeight", "GetWidth",         "PlayDefense",
                                 "SetSubHealth",   "BattleInfo",    "GetCritKeyCast",   "DropDownSpell",
                                 "AfterChangeSpeed", "AfterChangeRange", "SetHealthBar"};
  Run("empty = TacticCreature:new()");
  for (const char* method : methods) {
    const std::string call = std::string("select(2, pcall(empty.") + method + ", empty, print, 1, 2))";
    const std::string message = Eval(call);
    EXPECT_NE(message.find(method), std::string::npos) << message;
  }
  Run("empty:delete()");
}

TEST_F(TacticCreatureLuaTest, GlobalPlayDefenseTakesOnlyACreature) {
  Run("empty = TacticCreature:new()");
  const char* const refused[] = {"5", "nil", "{}", "'wolf'", "empty"};
  for (const char* argument : refused) {
    const std::string message = Eval(std::string("select(2, pcall(PlayDefense, ") + argument + ", 1, 1, 0))");
    EXPECT_NE(message.find("PlayDefense"), std::string::npos) << argument << ": " << message;
    EXPECT_EQ(m_pWolf->GetState(), CS_IDLE);
  }
  Run("empty:delete()");
  // A bare pointer that names no creature is refused too.
  lua_State* L = m_Env.m_Lua.L();
  static int notACreature = 0;
  lua_pushlightuserdata(L, &notACreature);
  lua_setglobal(L, "stray");
  EXPECT_EQ(Eval("tostring((pcall(PlayDefense, stray, 1, 1, 0)))"), "false");

  Run("PlayDefense(wolf, 1, 1, 0)");
  EXPECT_EQ(m_pWolf->GetState(), CS_DEFENSE);
  m_pWolf->SetIdle();
  lua_pushlightuserdata(L, m_pWolf);
  lua_setglobal(L, "bare");
  Run("PlayDefense(bare, 0/0, 1, 1e300)");
  EXPECT_EQ(m_pWolf->GetState(), CS_DEFENSE_DELAY) << "a huge delay waits";
}

}  // namespace
