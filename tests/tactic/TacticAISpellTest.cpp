// Spell casting in the turn engine over the real field, troops and Lua, with a fake spell:
// the spell book's choice, the cost, the click cast on a creature and on the ground, the
// teleport's two steps and Escape, the enemy's cast and the spells it cannot make.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ErrorLog.h"
#include "render/UpdateRenderList.h"
#include "tactic/BattleCalculation.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/tactic/FakeSpell.h"
#include "tests/tactic/TacticAITestEnv.h"
#include "world/Hero.h"

namespace {

// What the spells read: the cost rule (three Intelligence a level) and the teleport's table.
const char* const kSpellRules = R"(
Spell = { spFake = { Level = 2 }, spA05_Teleport = { Level = 1 } }
function GetSpellIntelligence(level) return (level or 0) * 3 end
TeleportRadius, TeleportDelay = 2, 0
SpellAct = { spA05_Teleport = {
  CalcRadius = function(self) self.radius = TeleportRadius end,
} }
GUIScene.SpellBook = {}
)";

std::string ReadErrorLog() {
  std::ifstream file(GetErrorLogName());
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class TacticAISpellTest : public testing::Test {
 protected:
  // Hero troop 1 (two casters with 20 Intelligence) acts first; hero troop 2 stands apart;
  // the enemy troop stands three rows away.
  CTacticAI& Start(const char* heroSpeed = "5", const char* enemySpeed = "2") {
    m_Env.m_Lua.Run(kSpellRules);
    CTacticAI& ai = m_Env.Start(
        {{std::string("MakeTroop('Wolf', 2, { Speed = ") + heroSpeed + ", Intelligence = 20 })", {{0, 0}, {1, 0}}, 'F'},
         {"MakeTroop('Wolf', 1, { Speed = 1 })", {{-4, -5}}, 'G'}},
        {{std::string("MakeTroop('Wolf', 2, { Speed = ") + enemySpeed + ", Intelligence = 20 })", {{0, 3}, {1, 3}}, 'V'}});
    ai.m_nPhase = ai.GetCurrentTroop()->GetSide() == 0 ? TP_PLAYER_TURN : TP_ENEMY_TURN;
    return ai;
  }

  void Select(CTacticAI& ai, const char* name) {
    m_Env.m_Lua.Run((std::string("GUIScene.SpellBook.SelectedSpell = ") + name).c_str());
    ai.CastSelectedSpell();
  }

  static float Intelligence(CTacticCreature* creature) { return creature->GetBattleParams().GetNumber("Intelligence"); }

  static int FirstReachable(const CTacticTroop& troop) {
    for (std::size_t cell = 0; cell < troop.m_reachable.GetCount(); ++cell)
      if (troop.m_reachable[cell]) return static_cast<int>(cell);
    return -1;
  }

  static int CountReachable(const CTacticTroop& troop) {
    int count = 0;
    for (std::size_t cell = 0; cell < troop.m_reachable.GetCount(); ++cell) count += troop.m_reachable[cell] ? 1 : 0;
    return count;
  }

  CFakeSpellScope m_Spells;
  CTacticAITestEnv m_Env;
};

}  // namespace

TEST_F(TacticAISpellTest, TheSpellBooksChoiceBecomesThePendingSpell) {
  const struct {
    const char* selected;
    bool pending;
    bool teleport;
  } cases[] = {
      {"nil", false, false},        {"7", false, false},          {"'spBroken'", false, false},
      {"'spNull'", false, false},   {"''", false, false},         {"'spFake'", true, false},
      {"'spA05_Teleport'", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    CTacticAI& ai = Start();
    Select(ai, "'spFake'");  // an earlier choice is dropped by the new one
    const int deletedBefore = g_FakeSpellLog.deleted;
    Select(ai, c.selected);
    EXPECT_EQ(g_FakeSpellLog.deleted, deletedBefore + 1);
    EXPECT_EQ(ai.m_bSpellPending, c.pending);
    EXPECT_EQ(ai.m_pPendingSpell != nullptr, c.pending);
    EXPECT_EQ(ai.m_bTeleportMode, c.teleport);
    EXPECT_EQ(!ai.m_teleportTable.IsEmpty(), c.teleport);
    EXPECT_TRUE(ai.m_bTeleportFirstStep);
    EXPECT_EQ(ai.m_nClickAction, CTacticAI::CA_NOTHING);
    ai.ResetTurnState();
  }
  EXPECT_NE(ReadErrorLog().find("spBroken"), std::string::npos);
}

TEST_F(TacticAISpellTest, ABattleEndedWhileASpellIsChosenDeletesIt) {
  for (const char* chosen : {"'spFake'", "'spA05_Teleport'"}) {
    SCOPED_TRACE(chosen);
    const int deletedBefore = g_FakeSpellLog.deleted;
    Select(Start(), chosen);
    ASSERT_TRUE(m_Env.m_pEngine->m_bSpellPending);
    m_Env.DropEngine();
    EXPECT_EQ(g_FakeSpellLog.deleted, deletedBefore + 1);
  }
}

TEST_F(TacticAISpellTest, CostComesFromLuaAndHostileAnswersCostNothing) {
  const struct {
    const char* rule;
    int cost;
  } cases[] = {
      {"", 6},
      {"function GetSpellIntelligence(l) return 2.9 end", 2},
      {"function GetSpellIntelligence(l) return '4' end", 4},
      {"function GetSpellIntelligence(l) return 0/0 end", 0},
      {"function GetSpellIntelligence(l) return 1/0 end", 0},
      {"function GetSpellIntelligence(l) return -1/0 end", 0},
      {"function GetSpellIntelligence(l) return 'x' end", 0},
      {"function GetSpellIntelligence(l) return {} end", 0},
      {"GetSpellIntelligence = 5", 0},
      {"Spell.spFake = nil", 0},
      {"Spell.spFake.Level = nil", 0},
      {"Spell = nil", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    CTacticAI& ai = Start();
    m_Env.m_Lua.Run(c.rule);
    CFakeSpell spell("spFake");
    EXPECT_EQ(ai.GetSpellIntelligence(&spell), c.cost);
  }
}

TEST_F(TacticAISpellTest, ClickCastOnACreaturePaysForgetsTheSpellAndEndsTheTurn) {
  CTacticAI& ai = Start();
  CTacticTroop* casters = ai.GetCurrentTroop();
  CTacticTroop& enemy = ai.EnemyTroop(0);
  Select(ai, "'spFake'");
  ai.m_pHoveredCreature = enemy.m_live[0];
  ASSERT_TRUE(ai.SpellClick());

  EXPECT_EQ(g_FakeSpellLog.casts, 1);
  EXPECT_EQ(g_FakeSpellLog.deleted, 1);  // the spell deleted itself in its Cast
  EXPECT_FALSE(ai.m_bSpellPending);
  EXPECT_EQ(ai.m_pPendingSpell, nullptr);
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_SPELL);
  EXPECT_EQ(ai.m_pSpellTargetCreature, enemy.m_live[0]);
  EXPECT_EQ(ai.m_pSpellTargetTroop, &enemy);
  EXPECT_EQ(ai.m_pHoveredCreature, nullptr);
  // Every caster pays the whole cost; the target pays nothing.
  for (CTacticCreature* caster : casters->m_live) EXPECT_FLOAT_EQ(Intelligence(caster), 14.0f);
  EXPECT_FLOAT_EQ(Intelligence(enemy.m_live[0]), 20.0f);

  // Nothing is left to delete when the turn is reset.
  EXPECT_FALSE(ai.ResetTurnState());
  EXPECT_EQ(g_FakeSpellLog.deleted, 1);

  // End of the cast: once everybody involved is idle, the next troop acts.
  ai.Update(10.0f);
  for (CTacticCreature* caster : casters->m_live) caster->SetIdle();
  for (CTacticCreature* target : enemy.m_live) target->SetIdle();
  ai.Update(10.0f);
  EXPECT_NE(ai.GetCurrentTroop(), casters);
  EXPECT_EQ(g_FakeSpellLog.deleted, 1);
}

TEST_F(TacticAISpellTest, GroundCastClearsTheScriptsTargetTroop) {
  CTacticAI& ai = Start();
  m_Env.m_Lua.Run("TacticLevel.SpellTargetTroop = { Unit = 'Wolf' }");
  Select(ai, "'spFake'");
  ai.m_pHoveredCreature = nullptr;
  ASSERT_TRUE(ai.SpellClick());
  EXPECT_EQ(m_Env.m_Lua.Eval("type(TacticLevel.SpellTargetTroop)"), "nil");
  EXPECT_EQ(ai.m_pSpellTargetCreature, nullptr);
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_SPELL);
  EXPECT_FALSE(ai.m_bSpellPending);
  for (CTacticCreature* caster : ai.GetCurrentTroop()->m_live) EXPECT_FLOAT_EQ(Intelligence(caster), 14.0f);
  ai.NextTroop();
  EXPECT_EQ(g_FakeSpellLog.deleted, 1);
}

TEST_F(TacticAISpellTest, CastCurSpellCastsOnlyAPendingSpellAndLeavesLastingSpellsToTheirTroop) {
  CTacticAI& ai = Start();
  ai.Push();
  lua_setglobal(nScript::g_pLuaState, "Engine");
  EXPECT_EQ(m_Env.m_Lua.Eval("select('#', Engine:CastCurSpell())"), "0");
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
  EXPECT_EQ(g_FakeSpellLog.casts, 0);

  // A lasting spell stays alive after its Cast: the engine must not delete it later.
  g_FakeSpellLog.deleteOnCast = false;
  Select(ai, "'spFake'");
  nSpell::iSpell* lasting = ai.m_pPendingSpell;
  m_Env.m_Lua.Run("Engine:CastCurSpell()");
  EXPECT_EQ(g_FakeSpellLog.casts, 1);
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_SPELL);
  EXPECT_FALSE(ai.m_bSpellPending);
  ai.NextTroop();
  ai.ResetTurnState();
  EXPECT_EQ(g_FakeSpellLog.deleted, 0);
  delete lasting;
}

TEST_F(TacticAISpellTest, TeleportPicksATroopThenAGlowingCell) {
  const struct {
    const char* radius;
    const char* delay;
    bool reaches;  // the troop gets destinations
  } cases[] = {
      {"2", "0", true},         {"2.9", "-5", true}, {"2", "0/0", true},  {"1e30", "1/0", true},
      {"0/0", "0", false},      {"-5", "0", false},  {"'far'", "0", false},
  };
  int plainTimer = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.radius) + " " + c.delay);
    g_FakeSpellLog = ST_FAKE_SPELL_LOG{};
    CTacticAI& ai = Start();
    m_Env.m_Lua.Run((std::string("TeleportRadius = ") + c.radius + " SpellAct.spA05_Teleport.delay = " + c.delay).c_str());
    Select(ai, "'spA05_Teleport'");
    CTacticTroop& moved = ai.HeroTroop(1);

    // A first click on no creature does nothing.
    ai.m_pHoveredCreature = nullptr;
    EXPECT_FALSE(ai.SpellClick());
    EXPECT_TRUE(ai.m_bTeleportFirstStep);

    ai.m_pHoveredCreature = moved.m_live[0];
    ASSERT_TRUE(ai.SpellClick());
    EXPECT_FALSE(ai.m_bTeleportFirstStep);
    EXPECT_TRUE(ai.m_bSpellPending);
    EXPECT_EQ(ai.m_pSpellTargetTroop, &moved);
    EXPECT_EQ(g_FakeSpellLog.casts, 0);
    const int destination = FirstReachable(moved);
    EXPECT_EQ(destination >= 0, c.reaches);
    EXPECT_EQ(CountReachable(moved) > 0, c.reaches);

    // A cell that does not glow (the troop's own) does nothing.
    ai.m_nTargetCell = static_cast<unsigned>(moved.m_live[0]->GetCell());
    EXPECT_FALSE(ai.SpellClick());
    ai.m_nTargetCell = static_cast<unsigned>(-1);
    EXPECT_FALSE(ai.SpellClick());
    if (!c.reaches) {
      EXPECT_TRUE(ai.ResetTurnState());
      continue;
    }
    ai.m_nTargetCell = static_cast<unsigned>(destination);
    ASSERT_TRUE(ai.SpellClick());
    EXPECT_EQ(g_FakeSpellLog.casts, 1);
    EXPECT_FALSE(ai.m_bSpellPending);
    EXPECT_EQ(ai.m_pPendingSpell, nullptr);
    EXPECT_FALSE(ai.m_bTeleportMode);
    EXPECT_TRUE(ai.m_bTeleportFirstStep);
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_SPELL);
    EXPECT_EQ(moved.m_live[0]->GetTeleportCell(), destination);
    // The teleport charges no Intelligence.
    for (CTacticCreature* caster : ai.GetCurrentTroop()->m_live) EXPECT_FLOAT_EQ(Intelligence(caster), 20.0f);
    // Negative and non-finite delays start at once, as a delay of 0 does.
    if (plainTimer < 0) plainTimer = moved.m_live[0]->GetTimer();
    EXPECT_EQ(moved.m_live[0]->GetTimer(), plainTimer);
    EXPECT_FALSE(ai.ResetTurnState());
  }
}

TEST_F(TacticAISpellTest, EscapeInTheTeleportsSecondStepDropsEverything) {
  static int s_shownCells = -1;
  CTacticTroop::s_testSeamShowMoveMarkers = [](const bool* /*cells*/, int count) { s_shownCells = count; };
  UpdateRenderList levelList;
  CTacticLevel::s_pBattleRenderList = &levelList;

  CTacticAI& ai = Start();
  Select(ai, "'spA05_Teleport'");
  ai.m_pHoveredCreature = ai.HeroTroop(1).m_live[0];
  ASSERT_TRUE(ai.SpellClick());
  // The teleport's particle list hangs in the level's list (its particles need files the
  // test does not have; the list itself is what Escape must take away).
  ASSERT_NE(ai.m_pTeleportEffects, nullptr);
  EXPECT_EQ(levelList.GetCount(), 1u);

  EXPECT_TRUE(ai.ResetTurnState());  // what Escape does with a spell pending
  EXPECT_EQ(g_FakeSpellLog.deleted, 1);
  EXPECT_FALSE(ai.m_bSpellPending);
  EXPECT_EQ(ai.m_pPendingSpell, nullptr);
  EXPECT_FALSE(ai.m_bTeleportMode);
  EXPECT_TRUE(ai.m_bTeleportFirstStep);
  EXPECT_EQ(ai.m_pTeleportEffects, nullptr);
  EXPECT_EQ(levelList.GetCount(), 0u);
  EXPECT_EQ(s_shownCells, static_cast<int>(ai.GetCurrentTroop()->m_reachable.GetCount()));

  CTacticTroop::s_testSeamShowMoveMarkers = &CTacticTroop::ShowMoveMarkers;
  CTacticLevel::s_pBattleRenderList = nullptr;
}

// The spell's script tells whose side it acts for by isEnemyTurn (a resurrection raises a
// troop of the caster's side): the enemy's spell is cast while it is set.
TEST_F(TacticAISpellTest, TheEnemysSpellIsCastWhileItIsTheEnemysTurn) {
  CTacticAI& ai = Start("2", "5");
  m_Env.m_Lua.Run("NextAnswer = { w = 1, num = 3, t = 'magic', name = 'spFake' }");
  std::string seen;
  g_FakeSpellLog.onCast = [this, &seen] { seen = m_Env.m_Lua.Eval("tostring(GUIScene.TacticLevel.isEnemyTurn)"); };
  ai.Update(10.0f);
  g_FakeSpellLog.onCast = nullptr;
  EXPECT_EQ(g_FakeSpellLog.casts, 1);
  EXPECT_EQ(seen, "true");
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(GUIScene.TacticLevel.isEnemyTurn)"), "false");
}

TEST_F(TacticAISpellTest, EnemyMagicCastsOnTheNamedTroopOrPasses) {
  const struct {
    const char* answer;
    bool casts;
  } cases[] = {
      {"{ w = 1, num = 1, t = 'magic', name = 'spFake' }", true},
      {"{ w = 1, num = 3, t = 'magic', name = 'spFake' }", true},  // its own troop
      {"{ w = 1, num = 1, t = 'magic', name = 'spBroken' }", false},
      {"{ w = 1, num = 1, t = 'magic', name = 'spNull' }", false},
      {"{ w = 1, num = 1, t = 'magic', name = '' }", false},
      {"{ w = 1, num = 1, t = 'magic' }", false},
      {"{ w = 1, num = 1, t = 'magic', name = 5 }", false},
      {"{ w = 1, num = 99, t = 'magic', name = 'spFake' }", false},
      {"{ w = 1, num = -1, t = 'magic', name = 'spFake' }", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    g_FakeSpellLog = ST_FAKE_SPELL_LOG{};
    CTacticAI& ai = Start("2", "5");
    m_Env.m_Lua.Run((std::string("NextAnswer = ") + c.answer).c_str());
    CTacticTroop* enemy = ai.GetCurrentTroop();
    ASSERT_EQ(enemy->GetSide(), 1);
    ai.Update(10.0f);
    EXPECT_EQ(g_FakeSpellLog.casts, c.casts ? 1 : 0);
    EXPECT_EQ(g_FakeSpellLog.made, g_FakeSpellLog.deleted);  // nothing is left behind
    EXPECT_EQ(ai.m_pPendingSpell, nullptr);
    EXPECT_FALSE(ai.m_bSpellPending);
    if (c.casts) {
      EXPECT_EQ(ai.GetPhase(), TP_ENEMY_SPELL);
      EXPECT_EQ(ai.GetCurrentTroop(), enemy);
      const int target = static_cast<int>(m_Env.m_Lua.Eval("NextAnswer.num")[0] - '1');
      CTacticTroop* aimed = ai.TroopAt(target);
      EXPECT_EQ(g_FakeSpellLog.asked, aimed->m_live[0]);
      EXPECT_EQ(ai.m_pSpellTargetCreature, aimed->m_live[0]);
      EXPECT_EQ(m_Env.m_Lua.Eval("GUIScene.TacticLevel.selectedTroop"), std::to_string(aimed->m_nIndex));
      for (CTacticCreature* caster : enemy->m_live) EXPECT_FLOAT_EQ(Intelligence(caster), 14.0f);
    } else {
      EXPECT_NE(ai.GetCurrentTroop(), enemy);  // the troop passed
    }
  }
}

// A battle won with spells alone pays as one won with blows: the health the demo's Fire Strike
// takes from the enemy is the battle's score, and the end of the battle gives the world's hero
// a fifth of it (truncated) in gold.
TEST_F(TacticAISpellTest, ABattleWonBySpellsAlonePaysTheHeroAFifthOfItsScore) {
  CFakeCoreHost ground;  // the struck creatures stand on flat ground
  CHero hero("Warrior");
  m_Env.m_Lua.Run(kSpellRules);
  // Two casters strike 16 (8 each); two wolves of 23 health fall to the second strike.
  CTacticAI& ai = m_Env.Start({{"MakeTroop('Wolf', 2, { Speed = 5, Intelligence = 20 })", {{0, 0}, {1, 0}}}},
                              {{"MakeTroop('Wolf', 2, { Speed = 2, Health = 23 })", {{0, 3}, {1, 3}}}});
  ai.m_bBattle = true;  // the battle's own engine: its end pays the hero
  ai.m_nPhase = TP_PLAYER_TURN;
  m_Env.m_Lua.Run(ContentFile("Spells.lua").c_str());
  m_Env.m_Lua.Run(ContentFile("spF01_FireStrike.lua").c_str());
  g_FakeSpellLog.onCast = [this] { m_Env.m_Lua.Run("SpellAct.spF01_FireStrike:Begin()"); };
  std::vector<CTacticCreature*> everyone;
  for (int t = 0; t < ai.GetTotalTroopCount(); ++t)
    for (CTacticCreature* creature : ai.TroopAt(t)->m_live) everyone.push_back(creature);
  CTacticTroop& wolves = ai.EnemyTroop(0);

  int casts = 0;
  for (int step = 0; step < 3000 && ai.GetPhase() != TP_VICTORY; ++step) {
    if (ai.GetPhase() == TP_PLAYER_TURN) {
      ASSERT_LT(casts, 5) << "the strikes do not end the battle";
      Select(ai, "'spFake'");
      ai.m_pHoveredCreature = wolves.m_live[0];
      ASSERT_TRUE(ai.SpellClick());
      ++casts;
    }
    ai.Update(33.0f);
    for (CTacticCreature* creature : everyone) creature->FixedUpdate();
  }
  ASSERT_EQ(ai.GetPhase(), TP_VICTORY);
  EXPECT_EQ(casts, 2);
  const int score = CSingleton<CBattleCalculation>::m_instance->m_nScore;
  EXPECT_EQ(score, 46);
  const int gold = hero.GetGold();
  m_Env.DropEngine();
  EXPECT_EQ(hero.GetGold(), gold + score / 5);
}
