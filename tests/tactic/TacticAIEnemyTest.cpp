// The enemy's turn: the call of TacticAI:EnemyTurn and how each answer is carried out or
// refused, over the real field, troops and moving troop.
#include <gtest/gtest.h>

#include <string>

#include "tactic/TacticAI.h"
#include "tests/tactic/TacticAITestEnv.h"

namespace {

class TacticAIEnemyTest : public testing::Test {
 protected:
  // Hero troop 1 (the hero's own) far away in a corner, hero troop 2 beside the enemy troop,
  // which acts first (its letter) and walks 2 cells.
  CTacticAI& Start() {
    CTacticAI& ai = m_Env.Start({{"MakeTroop('Wolf', 1, { Speed = 2 })", {{-4, -5}}, 'F'},
                                 {"MakeTroop('Wolf', 2, { Speed = 2 })", {{0, -1}, {1, -1}}, 'G'}},
                                {{"MakeTroop('Wolf', 1, { Speed = 2 })", {{0, 0}}, 'V'}});
    ai.m_nPhase = TP_ENEMY_TURN;
    ai.m_pCurrentTroop->UpdateTargets(true, true);
    return ai;
  }

  CTacticAITestEnv m_Env;
};

}  // namespace

TEST_F(TacticAIEnemyTest, AnswersAreCarriedOutOrTheTroopPasses) {
  const struct {
    const char* answer;
    int phase;
    bool passes;  // the turn went to a hero troop
  } cases[] = {
      {"{ w = 0, num = 2, t = 'attack' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = 0, t = 'attack' }", TP_PLAYER_TURN, true},
      {"5", TP_PLAYER_TURN, true},
      {"nil", TP_PLAYER_TURN, true},
      {"'attack'", TP_PLAYER_TURN, true},
      {"{ w = 0/0, num = 2, t = 'attack' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = 3, t = 'attack' }", TP_PLAYER_TURN, true},   // the enemy itself
      {"{ w = 1, num = 99, t = 'shoot' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = -1, t = 'attack' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = 1e300, t = 'attack' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = 'x', t = 'attack' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = 4, t = 'magic', name = 'spA01' }", TP_PLAYER_TURN, true},
      {"{ w = 1, num = 1, t = 'magic', name = 'spA01' }", TP_PLAYER_TURN, true},  // no spells yet
      {"{ w = 1, num = 2.7, t = 'attack' }", TP_ENEMY_ATTACK, false},             // troop 2, beside
      {"{ w = 1, num = 1, t = 'attack' }", TP_ENEMY_MOVE, false},                 // out of reach: walks
      {"{ w = 1, num = 2, t = 'shoot' }", TP_ENEMY_MOVE, false},                  // no bow: walks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    m_Env.m_Lua.Run((std::string("NextAnswer = ") + c.answer + " EnemyCalls = 0").c_str());
    CTacticAI& ai = Start();
    CTacticTroop* enemy = ai.GetCurrentTroop();
    ai.Update(10.0f);
    EXPECT_EQ(m_Env.m_Lua.Eval("EnemyCalls"), "1");
    EXPECT_EQ(m_Env.m_Lua.Eval("EnemyArgs"), "true userdata 3 3");
    EXPECT_EQ(ai.GetPhase(), c.phase);
    EXPECT_EQ(ai.GetCurrentTroop() != enemy, c.passes);
    EXPECT_EQ(m_Env.m_Lua.Eval("tostring(GUIScene.TacticLevel.isEnemyTurn)"), "false");
  }
}

TEST_F(TacticAIEnemyTest, UnknownKindsAreAskedAgainEveryFrame) {
  for (const char* answer : {"{ w = 1, num = 2, t = 'dance' }", "{ w = 1, num = 2 }", "{ w = 1, num = 2, t = 7 }"}) {
    SCOPED_TRACE(answer);
    m_Env.m_Lua.Run((std::string("NextAnswer = ") + answer + " EnemyCalls = 0").c_str());
    CTacticAI& ai = Start();
    CTacticTroop* enemy = ai.GetCurrentTroop();
    ai.Update(10.0f);
    ai.Update(10.0f);
    EXPECT_EQ(m_Env.m_Lua.Eval("EnemyCalls"), "2");
    EXPECT_EQ(ai.GetPhase(), TP_ENEMY_TURN);
    EXPECT_EQ(ai.GetCurrentTroop(), enemy);
  }
}

TEST_F(TacticAIEnemyTest, WalkTowardStartsAMoveAndUnknownTroopsPass) {
  CTacticAI& ai = Start();
  CTacticTroop* enemy = ai.GetCurrentTroop();
  ai.MoveToTroop(0);
  ASSERT_EQ(ai.GetPhase(), TP_ENEMY_MOVE);
  EXPECT_EQ(ai.GetCurrentTroop(), enemy);

  // Out-of-range hero troops and hero troops without creatures: the troop passes.
  for (int p : {-1, 2, 1000}) {
    CTacticAI& again = Start();
    again.MoveToTroop(p);
    EXPECT_EQ(again.GetPhase(), TP_PLAYER_TURN) << p;
  }
}

TEST_F(TacticAIEnemyTest, LuaMethodsAnswerForTroopNumbersAndRefuseOthers) {
  CTacticAI& ai = Start();
  ai.HeroTroop(1).m_live[1]->Kill();
  ai.Push();
  lua_setglobal(nScript::g_pLuaState, "Engine");
  const struct {
    const char* call;
    const char* answer;
  } cases[] = {
      {"Engine:QnLive(2)", "1"},          {"Engine:QnLive(3)", "1"},
      {"Engine:LifeTroop(1)", "true"},    {"Engine:IsHeroTroop(2)", "true"},
      {"Engine:IsHeroTroop(3)", "false"}, {"Engine:IsEnemy(3)", "true"},
      {"Engine:NameTroop(3)", "Wolf"},    {"Engine:QnLive(2.9)", "1"},
      {"Engine:QnLive(0)", "0"},          {"Engine:QnLive(4)", "0"},
      {"Engine:QnLive(-1)", "0"},         {"Engine:QnLive(1e300)", "0"},
      {"Engine:QnLive(0/0)", "0"},        {"Engine:QnLive('x')", "0"},
      {"Engine:QnLive()", "0"},           {"Engine:LifeTroop(9)", "false"},
      {"Engine:IsEnemy(-3)", "false"},    {"Engine:IsHeroTroop(99)", "false"},
      {"Engine:NameTroop(0)", "nil"},     {"Engine:QnLive(-1e300)", "0"},
      {"Engine:IsEnemy(-1/0)", "false"},  {"Engine:NameTroop(-2^31)", "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(m_Env.m_Lua.Eval((std::string("tostring(") + c.call + ")").c_str()), c.answer) << c.call;
}

TEST_F(TacticAIEnemyTest, DemoScriptStrikesTheHeaviestTargetOrWalksTowardTheWeakest) {
  m_Env.m_Lua.Run(ContentFile("tacticAI.lua").c_str());
  m_Env.m_Lua.Run("TacticLevel.EnemyArmyTroops = { MakeTroop('Wolf', 1, { Speed = 2 }) }");
  CTacticAI& ai = Start();
  ai.Update(10.0f);  // the troop beside it weighs more than the weaker one far away
  EXPECT_EQ(ai.GetPhase(), TP_ENEMY_ATTACK);
  CTacticAI& again = Start();
  for (CTacticCreature* creature : again.HeroTroop(1).m_live) creature->SetHealth(0);
  while (!again.HeroTroop(1).m_live.IsEmpty()) again.HeroTroop(1).m_live[0]->Kill();
  again.Update(10.0f);  // only the far troop lives: the troop walks toward it
  EXPECT_EQ(again.GetPhase(), TP_ENEMY_MOVE);
}
