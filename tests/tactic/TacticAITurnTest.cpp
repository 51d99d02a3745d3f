// The turn engine's turns over the real field, troops and Lua: the turn order, waiting,
// new cycles, defeat and victory, the resort after a speed change, the opening, the phase
// steps, the forced attack, the blink, and the troop numbering Lua uses.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tactic/TacticAI.h"
#include "tactic/iSpell.h"
#include "tests/tactic/TacticAITestEnv.h"

namespace {

// A spell whose turn step counts its runs and, when asked, finishes: it leaves its troop's
// list and deletes itself inside the step.
class CStepSpell : public nSpell::iSpell {
 public:
  CStepSpell(CTacticTroop* troop, bool leaves, int* runs)
      : iSpell("Step", nScript::Table()), m_pTroop(troop), m_bLeaves(leaves), m_pRuns(runs) {}
  void Cast() override {}
  void Finish(nEvent::NullInfo& /*info*/) override {
    m_pTroop->RemoveSpell(this);
    delete this;
  }
  void OnTurn() override {
    ++*m_pRuns;
    nEvent::NullInfo info;
    if (m_bLeaves) Finish(info);
  }

 private:
  CTacticTroop* m_pTroop;
  bool m_bLeaves;
  int* m_pRuns;
};

std::string Troop(int creatures, const std::string& overrides = "nil") {
  return "MakeTroop('Wolf', " + std::to_string(creatures) + ", " + overrides + ")";
}

// A troop of one creature of that speed on (column, row).
ST_AI_TEST_TROOP One(float speed, int column, int row, char letter = 0) {
  return {Troop(1, "{ Speed = " + std::to_string(speed) + " }"), {{column, row}}, letter};
}

class TacticAITurnTest : public testing::Test {
 protected:
  std::vector<int> Order() {
    std::vector<int> order;
    for (const auto& entry : m_Env.m_pEngine->m_turnOrder) order.push_back(m_Env.m_pEngine->GlobalIndexOf(entry.troop));
    return order;
  }
  int Current() { return m_Env.m_pEngine->GlobalIndexOf(m_Env.m_pEngine->GetCurrentTroop()); }

  CTacticAITestEnv m_Env;
};

}  // namespace

TEST_F(TacticAITurnTest, TurnOrderByWholeSpeedThenLetterPriority) {
  const struct {
    const char* name;
    std::vector<ST_AI_TEST_TROOP> hero;
    std::vector<ST_AI_TEST_TROOP> enemy;
    std::vector<int> order;  // global indices
  } cases[] = {
      // 5.9 counts as 5, so the letters decide: A (11) before F (1).
      {"fraction", {One(5.9f, 0, -3, 'F'), One(5.0f, 2, -3, 'A')}, {}, {1, 0}},
      {"speed first", {One(4.0f, 0, -3, 'V')}, {One(6.0f, 0, 3, 'F')}, {1, 0}},
      {"letters", {One(3.0f, 0, -3, 'M'), One(3.0f, 2, -3, 'R')}, {One(3.0f, 0, 3, 'F')}, {1, 0, 2}},
      {"no letter last", {One(2.0f, 0, -3)}, {One(2.0f, 0, 3, 'G')}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTacticAI& ai = m_Env.Start(c.hero, c.enemy);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Current(), c.order[0]);
    EXPECT_EQ(ai.m_turnOrder[0].state, CTacticAI::TS_ACTED);
    EXPECT_EQ(ai.GetPhase(), TP_OPENING);
  }
}

TEST_F(TacticAITurnTest, WaitingTroopsActAfterTheRestAndWaitingAgainKeepsTheTurn) {
  CTacticAI& ai = m_Env.Start({One(6.0f, 0, -3), One(5.0f, 3, -3)}, {One(4.0f, 0, 6)});
  EXPECT_EQ(Current(), 0);
  ai.DelayCurrentTroop();  // cycle 1: no waiting
  EXPECT_EQ(Current(), 0);
  ai.NextTroop();
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
  ai.NextTroop();
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(ai.GetPhase(), TP_ENEMY_TURN);
  ai.NextTroop();  // everybody acted: cycle 2
  EXPECT_EQ(ai.GetCycle(), 2);
  EXPECT_NE(m_Env.ScreenLog().find("SetNumTurn 2"), std::string::npos) << m_Env.ScreenLog();
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(ai.GetBannerText(), "Turn 2. Yours");

  ai.DelayCurrentTroop();  // troop 0 waits: the others first
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(GUIScene.TacticLevel._IsWaitMove)"), "false");
  ai.NextTroop();
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(ai.GetBannerText(), "Turn 2. Enemy");
  ai.NextTroop();
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(GUIScene.TacticLevel._IsWaitMove)"), "true");
  ai.DelayCurrentTroop();  // waits again: still the first waiting troop
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(ai.GetCycle(), 2);
  ai.NextTroop();
  EXPECT_EQ(ai.GetCycle(), 3);
  EXPECT_NE(m_Env.ScreenLog().find("NextTroop Wolf 1"), std::string::npos);
}

TEST_F(TacticAITurnTest, DefeatComesBeforeVictoryAndReadsTheStoredHero) {
  const struct {
    bool heroDies;
    bool enemyDies;
    int phase;
  } cases[] = {
      {true, true, TP_OPENING},
      {true, false, TP_OPENING},
      {false, true, TP_VICTORY},
      {false, false, TP_ENEMY_TURN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heroDies << c.enemyDies);
    // The hero's troop has a second creature, which takes the hero's slot when he dies.
    CTacticAI& ai = m_Env.Start({{Troop(2, "{ Speed = 6 }"), {{0, -3}, {1, -3}}}}, {One(4.0f, 0, 6)});
    CTacticCreature* hero = ai.m_pHeroCreature;
    ASSERT_EQ(hero, ai.HeroTroop(0).m_live[0]);
    if (c.heroDies) hero->Kill();
    if (c.enemyDies) ai.EnemyTroop(0).m_live[0]->Kill();
    if (c.heroDies) {
      ASSERT_GT(ai.HeroTroop(0).m_live[0]->GetLiveHealth(), 0);
    }
    // Without a level the defeat opens no screen (TacticLevelScenesTest opens it through
    // one); the turn ends there, in the phase it had.
    ai.NextTroop();
    EXPECT_EQ(ai.GetPhase(), c.phase);
  }
}

TEST_F(TacticAITurnTest, KillEnemyArmyWinsAndIsSafeWithoutABattle) {
  CTacticAI plain;
  plain.KillEnemyArmy();
  plain.NextTroop();
  plain.DelayCurrentTroop();
  plain.ResortTurnOrder();
  EXPECT_EQ(plain.GetPhase(), TP_OPENING);
  EXPECT_EQ(plain.GetCurrentTroop(), nullptr);

  CTacticAI& ai = m_Env.Start({One(2.0f, 0, -3)}, {{Troop(3), {{0, 5}, {1, 5}, {2, 5}}}, One(3.0f, 4, 5)});
  ai.KillEnemyArmy();
  EXPECT_EQ(ai.EnemyTroop(0).m_live.GetCount(), 0u);
  EXPECT_EQ(ai.EnemyTroop(1).m_live.GetCount(), 0u);
  EXPECT_EQ(ai.EnemyTroop(0).m_dead.size(), 3u);
  EXPECT_EQ(ai.GetPhase(), TP_VICTORY);
}

TEST_F(TacticAITurnTest, ResortKeepsTheCurrentEntryOnItsTroop) {
  CTacticAI& ai = m_Env.Start({One(6.0f, 0, -3), One(5.0f, 3, -3)}, {One(4.0f, 0, 6)});
  CTacticTroop* first = ai.GetCurrentTroop();
  first->m_live[0]->GetBattleParams().SetNumber("Speed", 1.0f);
  ai.ResortTurnOrder();
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
  ASSERT_NE(ai.GetCurrentEntry(), nullptr);
  EXPECT_EQ(ai.GetCurrentEntry()->troop, first);
  EXPECT_EQ(ai.GetCurrentEntry()->state, CTacticAI::TS_ACTED);
}

TEST_F(TacticAITurnTest, OpeningEndsByTheFlightSpeedAndGivesTheTurnToTheFirstSide) {
  const struct {
    const char* fly;
    bool heroFirst;
    float ms;
    int phase;
  } cases[] = {
      {"nil", true, 1.0f, TP_PLAYER_TURN},
      {"{ Speed = 0, dist = 50, x = -30, y = 0 }", true, 1.0f, TP_PLAYER_TURN},
      {"{ Speed = -5 }", true, 1.0f, TP_PLAYER_TURN},
      {"{ Speed = 0/0 }", true, 1.0f, TP_PLAYER_TURN},
      {"{ Speed = 'fast' }", true, 1.0f, TP_PLAYER_TURN},
      {"{ Speed = 90 }", true, 1.0f, TP_OPENING},
      {"{ Speed = 90 }", true, 3001.0f, TP_PLAYER_TURN},
      // The enemy acts at once; its answer (no order) passes the turn to the hero.
      {"nil", false, 1.0f, TP_PLAYER_TURN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fly) + (c.heroFirst ? " hero" : " enemy"));
    m_Env.m_Lua.Run((std::string("FlyCameraBeforeBattle = ") + c.fly + " EnemyCalls = 0").c_str());
    CTacticAI& ai = m_Env.Start({One(c.heroFirst ? 6.0f : 2.0f, 0, -3)}, {One(4.0f, 0, 6)});
    ai.StartOpening();
    ai.Update(c.ms);
    EXPECT_EQ(ai.GetPhase(), c.phase);
    EXPECT_EQ(m_Env.m_Lua.Eval("EnemyCalls"), c.heroFirst ? "0" : "1");
    if (c.phase == TP_PLAYER_TURN) {
      EXPECT_EQ(ai.GetBannerText(), "Turn 1. Yours");
    }
  }
}

TEST_F(TacticAITurnTest, PhaseStepsFollowTheGraph) {
  const struct {
    int phase;
    int after;
    int current;  // global index after the step
  } cases[] = {
      {TP_PLAYER_SPELL, TP_PLAYER_TURN, 1},   // idle troops: the spell has ended
      {TP_ENEMY_SPELL, TP_PLAYER_TURN, 1},
      {TP_TROOP_SPELLS, TP_PLAYER_TURN, 0},   // no spells left: the troop's own phase
      {TP_PLAYER_MOVE, TP_PLAYER_TURN, 1},    // nothing moves: finished
      {TP_ENEMY_ATTACK, TP_PLAYER_TURN, 1},
      {TP_FORCED_ATTACK_MOVE, TP_PLAYER_TURN, 1},
      {14, 14, 0},                             // unknown phases do nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    CTacticAI& ai = m_Env.Start({One(6.0f, 0, -3), One(5.0f, 3, -3)}, {One(4.0f, 0, 6)});
    ai.m_nPhase = c.phase;
    ai.Update(40.0f);
    EXPECT_EQ(ai.GetPhase(), c.after);
    EXPECT_EQ(Current(), c.current);
  }
}

TEST_F(TacticAITurnTest, ASpellFinishingInItsTurnStepSkipsNoOther) {
  CTacticAI& ai = m_Env.Start({One(6.0f, 0, -3)}, {One(4.0f, 0, 6)});
  CTacticTroop* troop = ai.GetCurrentTroop();
  int runs[3] = {0, 0, 0};
  troop->AddSpell(new CStepSpell(troop, true, &runs[0]));
  troop->AddSpell(new CStepSpell(troop, true, &runs[1]));
  troop->AddSpell(new CStepSpell(troop, false, &runs[2]));
  troop->StartSpellWalk();
  ai.m_nPhase = TP_TROOP_SPELLS;
  for (int i = 0; i < 4; ++i) ai.Update(40.0f);
  EXPECT_EQ(std::vector<int>(runs, runs + 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(troop->m_spells.size(), 1u);
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
}

TEST_F(TacticAITurnTest, PlayersPhaseCallsTheScreensUpdate) {
  CTacticAI& ai = m_Env.Start({One(6.0f, 0, -3)}, {One(4.0f, 0, 6)});
  ai.m_nPhase = TP_PLAYER_TURN;
  m_Env.m_Lua.Run("ScreenCalls = {}");
  ai.Update(10.0f);
  EXPECT_EQ(m_Env.ScreenLog(), "Update");
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
}

TEST_F(TacticAITurnTest, ForcedTroopStrikesWhenItReachesElseWalks) {
  const struct {
    int column;
    int row;
    int phase;
  } cases[] = {{0, 2, TP_FORCED_ATTACK_MOVE}, {4, -5, TP_FORCED_MOVE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    m_Env.m_Lua.Run("FlyCameraBeforeBattle = nil");
    CTacticAI& ai = m_Env.Start({One(2.0f, -4, -5), One(3.0f, c.column, c.row)}, {One(1.0f, 0, 3)});
    CTacticTroop& forced = ai.HeroTroop(1);
    forced.m_nSide = 2;
    ai.StartTurns();
    ASSERT_EQ(ai.GetCurrentTroop(), &forced);
    forced.UpdateTargets(false, false);
    ai.StartOpening();
    ai.Update(1.0f);
    EXPECT_EQ(ai.GetPhase(), TP_FORCED_ATTACK);
    ai.Update(1.0f);
    EXPECT_EQ(ai.GetPhase(), c.phase);
  }
}

TEST_F(TacticAITurnTest, BlinkFadesRestsAndComesBack) {
  const struct {
    std::vector<float> steps;
    float level;
  } cases[] = {
      {{250.0f}, 0.5f},          {{600.0f}, 0.0f},          {{600.0f, 400.0f}, 0.0f},
      {{600.0f, 500.0f}, 0.0f},  {{600.0f, 501.0f}, 1.0f},  {{600.0f, 400.0f, 200.0f}, 1.0f},
      {{600.0f, 501.0f, 100.0f}, 0.8f},
  };
  for (const auto& c : cases) {
    CTacticAI ai;
    for (float ms : c.steps) ai.Update(ms);
    EXPECT_FLOAT_EQ(ai.GetBlinkLevel(), c.level) << c.steps.size();
    EXPECT_FLOAT_EQ(CTacticAI::s_fBlinkFactor, c.level);
  }
  CTacticAI ai;
  ai.Update(600.0f);
  ai.RestartBlink();
  EXPECT_FLOAT_EQ(ai.GetBlinkLevel(), 1.0f);
  EXPECT_FLOAT_EQ(ai.m_fBlinkHold, 500.0f);
}

TEST_F(TacticAITurnTest, GlobalIndicesOutsideTheTroopsNameNone) {
  CTacticAI& ai = m_Env.Start({One(6.0f, 0, -3), One(5.0f, 3, -3)}, {One(4.0f, 0, 6)});
  const struct {
    int index1;
    CTacticTroop* troop;
  } cases[] = {{1, &ai.HeroTroop(0)}, {2, &ai.HeroTroop(1)}, {3, &ai.EnemyTroop(0)},
               {0, nullptr},          {4, nullptr},          {-1, nullptr},
               {1 << 30, nullptr},    {std::numeric_limits<int>::min(), nullptr},
               {std::numeric_limits<int>::max(), nullptr}};
  for (const auto& c : cases) EXPECT_EQ(ai.TroopByGlobalIndex(c.index1), c.troop) << c.index1;
  EXPECT_EQ(ai.GlobalIndexOf(nullptr), -1);
}

TEST_F(TacticAITurnTest, EnemiesBesideATroopAreFound) {
  CTacticAI& ai = m_Env.Start({One(6.0f, 0, -1), One(5.0f, 5, -3)}, {One(4.0f, 0, 0)});
  EXPECT_FALSE(ai.IsFreeOfEnemies(&ai.HeroTroop(0)));
  EXPECT_FALSE(ai.IsFreeOfEnemies(&ai.EnemyTroop(0)));
  EXPECT_TRUE(ai.IsFreeOfEnemies(&ai.HeroTroop(1)));
  EXPECT_TRUE(CTacticAI::AreTroopsAdjacent(&ai.HeroTroop(0), &ai.EnemyTroop(0)));
  EXPECT_FALSE(CTacticAI::AreTroopsAdjacent(&ai.HeroTroop(1), &ai.EnemyTroop(0)));
}

TEST_F(TacticAITurnTest, BattleArmiesKeepTheCountsAtPlacingAndTheCountsNow) {
  CTacticAI plain;
  const ST_BATTLE_ARMIES none = plain.GetBattleArmies();
  EXPECT_TRUE(none.m_HeroBefore.empty() && none.m_EnemyBefore.empty() && none.m_HeroAfter.empty() &&
              none.m_EnemyAfter.empty());

  CTacticAI& ai = m_Env.Start({One(2.0f, 0, -3), {Troop(2), {{1, -3}, {2, -3}}}},
                              {{Troop(3), {{0, 5}, {1, 5}, {2, 5}}}, One(3.0f, 4, 5)});
  ai.EnemyTroop(0).RemoveCreature(0);
  const auto counts = [](const ArmyList& army) {
    std::vector<std::pair<std::string, int>> out;
    for (const ST_ARMY_ENTRY& entry : army) out.emplace_back(entry.m_sName, entry.m_nCount);
    return out;
  };
  using Counts = std::vector<std::pair<std::string, int>>;
  ST_BATTLE_ARMIES armies = ai.GetBattleArmies();
  EXPECT_EQ(counts(armies.m_HeroBefore), (Counts{{"Wolf", 1}, {"Wolf", 2}}));
  EXPECT_EQ(counts(armies.m_HeroAfter), (Counts{{"Wolf", 1}, {"Wolf", 2}}));
  EXPECT_EQ(counts(armies.m_EnemyBefore), (Counts{{"Wolf", 3}, {"Wolf", 1}}));
  EXPECT_EQ(counts(armies.m_EnemyAfter), (Counts{{"Wolf", 2}, {"Wolf", 1}}));
  ai.KillEnemyArmy();
  armies = ai.GetBattleArmies();
  EXPECT_EQ(counts(armies.m_EnemyBefore), (Counts{{"Wolf", 3}, {"Wolf", 1}}));
  EXPECT_EQ(counts(armies.m_EnemyAfter), (Counts{{"Wolf", 0}, {"Wolf", 0}}));
}
