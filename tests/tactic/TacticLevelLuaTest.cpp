// The Lua class of the tactical level and the global Kill: the dead troops' table, the
// resurrection on the side whose turn it is, and hostile arguments (wrong types, numbers out
// of range, a level without a battle) that must change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tactic/TacticLevelTestEnv.h"

namespace {

// Drives the tactical level through its Lua interface and checks the outcome on the C++ troops.
// StartBattle builds both armies, scripts then call TacticLevel.Scene or Kill, and the live and
// dead counts are read back from the turn engine. The turn is chosen by setting
// GUIScene.TacticLevel.isEnemyTurn from Lua, so it has to be set before the call it should affect.
// Tests that must see no change take a snapshot with Counts and compare it after each call; tests
// without StartBattle leave the level cleared.
class TacticLevelLuaTest : public CTacticLevelFixture {
 protected:
  // Live and dead counts of every troop, hero's first.
  std::vector<int> Counts(CTacticAI* ai) const {
    std::vector<int> counts;
    // Each troop adds a live and dead pair in index order, so two armies of one troop with two
    // wolves, one fallen on each side, give {1, 1, 1, 1}.
    for (int i = 0; i < ai->GetHeroTroopCount(); ++i) {
      counts.push_back(ai->HeroTroop(i).CountLive());
      counts.push_back(ai->HeroTroop(i).CountDead());
    }
    for (int i = 0; i < ai->GetEnemyTroopCount(); ++i) {
      counts.push_back(ai->EnemyTroop(i).CountLive());
      counts.push_back(ai->EnemyTroop(i).CountDead());
    }
    return counts;
  }
};

// The order matters: the first test compares these names with the registered table position by
// position. A new method needs its name here and a new total there.
constexpr const char* kMethods[] = {"VictoryCurrentBattle", "WaitMove",      "NextTroop",
                                    "ClearInput",           "OnOpenSpellBook", "OnOpenGameMenu",
                                    "GetDeadTroops",        "SetCurrent",    "RessurectTroop"};

// Argument lists no script should send.
constexpr const char* kHostileArguments[] = {
    "",           "nil",          "'x'",        "{}",          "true",          "-1, 5, 0",   "1000, 5, 0",
    "2^31, 5, 0", "-2^31, 5, 0",  "0/0, 5, 0",  "1/0, 5, 0",   "0, 'lots', 0",  "0, 5, 'x'",  "0, -5, 0",
    "0, 0/0, 0",  "'0', 5, 0",    "{1}, 5, 0",  "0, 5",        "0",             "1e300, 1e300, 1e300"};

}  // namespace

TEST_F(TacticLevelLuaTest, TheClassHasItsNineMethods) {
  int count = 0;
  // The table has no stored length; an entry with a null name ends it.
  for (const ST_LUA_METHOD<CTacticLevel>* m = CTacticLevel::LuaMethods(); m->name != nullptr; ++m) {
    EXPECT_STREQ(m->name, kMethods[count]);
    ++count;
  }
  EXPECT_EQ(count, 9);
}

TEST_F(TacticLevelLuaTest, DeadTroopsAreListedByTheirIndexNameAndCount) {
  CTacticAI* ai = StartBattle({"MakeTroop('uWolf', 3)", "MakeTroop('uBear', 2)", "MakeTroop('uFox', 2)"},
                              {"MakeTroop('uWolf', 2)"});
  EXPECT_EQ(m_Script.Eval("#TacticLevel.Scene:GetDeadTroops()"), "0");
  // The same index twice kills two different wolves, because the next living one takes place 0
  // after the first removal. Two of three are dead.
  ai->HeroTroop(0).RemoveCreature(0);
  ai->HeroTroop(0).RemoveCreature(0);
  ai->HeroTroop(2).RemoveCreature(1);
  ai->EnemyTroop(0).RemoveCreature(0);  // the enemy's dead are not the hero's to raise
  // Kept in a global, since every Eval is a chunk of its own and could not see a local.
  m_Script.Run("dead = TacticLevel.Scene:GetDeadTroops()");
  EXPECT_EQ(m_Script.Eval("#dead"), "2");
  // The Lua list counts from 1, while liter is the troop's index from 0. The bears lost nobody and
  // are left out, so the second entry carries liter 2.
  EXPECT_EQ(m_Script.Eval("dead[1].liter .. ' ' .. dead[1].name .. ' ' .. dead[1].qn"), "0 uWolf 2");
  EXPECT_EQ(m_Script.Eval("dead[2].liter .. ' ' .. dead[2].name .. ' ' .. dead[2].qn"), "2 uFox 1");
}

TEST_F(TacticLevelLuaTest, ResurrectionActsOnTheSideWhoseTurnItIs) {
  CTacticAI* ai = StartBattle({"MakeTroop('uWolf', 2)"}, {"MakeTroop('uWolf', 2)", "MakeTroop('uBear', 2)"});
  ai->HeroTroop(0).RemoveCreature(0);
  ai->EnemyTroop(1).RemoveCreature(0);
  m_Script.Run("GUIScene.TacticLevel.isEnemyTurn = true");
  // The hero has no troop 1, so this index can only reach the enemy's bears.
  m_Script.Run("TacticLevel.Scene:RessurectTroop(1, 100, 0)");
  EXPECT_EQ(ai->EnemyTroop(1).CountDead(), 0);
  EXPECT_EQ(ai->EnemyTroop(1).CountLive(), 2);
  EXPECT_EQ(ai->HeroTroop(0).CountDead(), 1);
  // In the hero's turn the same index is the hero's troop; 0.9 truncates to 0.
  m_Script.Run("GUIScene.TacticLevel.isEnemyTurn = false");
  m_Script.Run("TacticLevel.Scene:RessurectTroop(0.9, 100, 0)");
  EXPECT_EQ(ai->HeroTroop(0).CountDead(), 0);
}

TEST_F(TacticLevelLuaTest, HostileArgumentsChangeNothing) {
  CTacticAI* ai = StartBattle({"MakeTroop('uWolf', 2)"}, {"MakeTroop('uWolf', 2)"});
  ai->HeroTroop(0).RemoveCreature(0);
  ai->EnemyTroop(0).RemoveCreature(0);
  // Both sides have one fallen wolf, so a call that wrongly went through would have somebody to
  // raise in either turn and would show in the counts.
  const std::vector<int> before = Counts(ai);
  for (bool enemyTurn : {false, true}) {
    m_Script.Run(enemyTurn ? "GUIScene.TacticLevel.isEnemyTurn = true" : "GUIScene.TacticLevel.isEnemyTurn = false");
    // The arguments are pasted into the chunk as Lua source: 0/0 becomes NaN, 1/0 infinity, and
    // 2^31 is one more than a 32-bit int holds.
    for (const char* args : kHostileArguments) {
      const std::string call = std::string("TacticLevel.Scene:RessurectTroop(") + args + ")";
      EXPECT_NO_THROW(m_Script.Run(call.c_str())) << call;
      EXPECT_EQ(Counts(ai), before) << call;
      const std::string list = std::string("#TacticLevel.Scene:GetDeadTroops(") + args + ")";
      // The answer is the number of hero troops with dead, here one. Extra arguments and the
      // enemy's turn leave it the same.
      EXPECT_EQ(m_Script.Eval(list), "1") << list;
    }
  }
  // A missing battle screen table reads as the hero's turn.
  m_Script.Run("GUIScene.TacticLevel = nil");
  // Index 5 lies past both one-troop armies, so the point here is that looking up the turn in a
  // missing table raises no error.
  EXPECT_NO_THROW(m_Script.Run("TacticLevel.Scene:RessurectTroop(5, 100, 0)"));
  EXPECT_EQ(Counts(ai), before);
}

TEST_F(TacticLevelLuaTest, OutsideABattleNoMethodAndNoKillDoesAnything) {
  // CTacticLevelFixture registers the Lua class but not the global Kill.
  CTacticLevel::RegisterKill();
  // Nine methods with twenty argument lists make 180 calls on one level. The state is checked
  // after all of them, so effects that pile up would be seen too.
  for (const char* method : kMethods) {
    for (const char* args : kHostileArguments) {
      const std::string call = std::string("TacticLevel.Scene:") + method + "(" + args + ")";
      EXPECT_NO_THROW(m_Script.Run(call.c_str())) << call;
    }
  }
  for (const char* args : kHostileArguments) {
    const std::string call = std::string("Kill(") + args + ")";
    EXPECT_NO_THROW(m_Script.Run(call.c_str())) << call;
  }
  EXPECT_TRUE(m_pLevel->IsCleared());
  EXPECT_EQ(m_pLevel->GetLeaveMode(), CTacticLevel::LM_PREVIOUS);
  EXPECT_EQ(m_pLevel->m_pScreen.Get(), nullptr);
  EXPECT_EQ(m_pLevel->m_pChildScene.Get(), nullptr);
  EXPECT_TRUE(m_GUIHost.m_Requests.empty());
  // The recording screens set this global when loaded; nil means that none was opened.
  EXPECT_EQ(m_Script.Eval("opened"), "nil");
  // The result must be an empty table even without a battle, since taking the length of nil is a
  // Lua error.
  EXPECT_EQ(m_Script.Eval("#TacticLevel.Scene:GetDeadTroops()"), "0");
}

TEST_F(TacticLevelLuaTest, KillInABattleKillsTheEnemyArmyOnly) {
  CTacticLevel::RegisterKill();
  CTacticAI* ai = StartBattle({"MakeTroop('uWolf', 2)"}, {"MakeTroop('uWolf', 2)", "MakeTroop('uBear', 3)"});
  // Two enemy troops make sure that the whole army falls and not just the first troop.
  m_Script.Run("Kill()");
  EXPECT_EQ(ai->EnemyTroop(0).CountLive(), 0);
  EXPECT_EQ(ai->EnemyTroop(1).CountLive(), 0);
  EXPECT_EQ(ai->HeroTroop(0).CountLive(), 2);
}
