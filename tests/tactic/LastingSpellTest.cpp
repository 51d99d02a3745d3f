// Regeneration and Target on real troops with banners: replacing a spell of the same name,
// the stack of effects above the banner, the turns a script asks for (also hostile ones),
// finishing at once, wipe-out, the battle-turn count, and the turn's walk over the spells
// while spells leave the troop.
#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "tactic/Regeneration.h"
#include "tactic/Target.h"
#include "tests/tactic/TroopSpellTestEnv.h"

namespace {

// SpellAct[name] of a Regeneration-class spell. Begin returns `begin`; the effect meshes
// are Mesh<mesh> and Mesh<mesh + 1>.
std::string RegenScript(const std::string& name, const std::string& type, const std::string& qnTurn,
                        const std::string& begin = "nil", int mesh = 1) {
  // The text ends inside an open Lua string, which each function below closes with its own word:
  // for spW03_Heal, BeginUnitMain becomes Log = Log .. 'spW03_Heal:Main;'. Log must already be a
  // string when a function runs, since Lua cannot concatenate nil.
  const std::string log = "Log = Log .. '" + name + ":";
  // Type and QnTurn are pasted in as raw Lua expressions, so a case can pass 0/0 for NaN, '4' for
  // a string, or nil to leave the field out altogether.
  return "SpellAct." + name + " = { Type = " + type + ",\n"
         "  Begin = function(self) " + log + "Begin' .. CurStandardInfo.height .. ';' return " + begin + " end,\n"
         "  BeginUnitMain = function(self) " + log + "Main;' end,\n"
         "  Delete = function(self) " + log + "Delete;' end,\n"
         "  CastValue = function(self) return 7.9 end,\n"
         "  MainObjectTable = { QnTurn = " + qnTurn + ", FinishHeartTable = { PSMesh = Mesh" + std::to_string(mesh) +
         ", PSDetMesh = Mesh" + std::to_string(mesh + 1) + " } } }\n";
}

// A Target script lives in the table Spell, not SpellAct, and has neither Type nor QnTurn. Its log
// words carry no spell name, so tests compare the whole log.
const char* const kTargetScript =
    "Spell.spA03_Target = { Begin = function(self) Log = Log .. 'Begin;' end,\n"
    "  Delete = function(self) Log = Log .. 'Delete;' end,\n"
    "  MainObject = { Finish = { PSMesh = Mesh7, PSDetMesh = Mesh8 } } }\n";

class LastingSpellTest : public testing::Test {
 protected:
  // The archive names are lower case while the spell names keep their capitals. Heal, Ward and
  // Once get different mesh pairs (1 and 2, 3 and 4, 5 and 6), so a follower's mesh tells which
  // spell it belongs to. spW02_Gone makes its own mesh in Begin and deletes it in its first turn
  // step.
  LastingSpellTest()
      : m_Env({
            {"spw03_heal.lua", RegenScript("spW03_Heal", "3", "3")},
            {"spw04_ward.lua", RegenScript("spW04_Ward", "3", "2", "nil", 3)},
            {"spw05_once.lua", RegenScript("spW05_Once", "3", "1", "nil", 5)},
            {"spw06_atonce.lua", RegenScript("spW06_AtOnce", "5", "3", "true")},
            {"spw07_absent.lua", RegenScript("spW07_Absent", "3", "nil")},
            {"spw08_nan.lua", RegenScript("spW08_NaN", "3", "0/0")},
            {"spw09_huge.lua", RegenScript("spW09_Huge", "3", "1e300")},
            {"spe01_frac.lua", RegenScript("spE01_Frac", "3", "2.9")},
            {"spe04_neg.lua", RegenScript("spE04_Neg", "3", "-5")},
            {"spa01_text.lua", RegenScript("spA01_Text", "1", "'4'")},
            {"spa02_enemy.lua", RegenScript("spA02_Enemy", "1", "3")},
            {"spa04_shootdamage.lua", RegenScript("spA04_ShootDamage", "3", "3")},
            {"spa06_snapgoat.lua", RegenScript("spA06_Snapgoat", "3", "3")},
            {"spf05_none.lua", RegenScript("spF05_None", "2", "3")},
            {"spf08_huge.lua", RegenScript("spF08_Huge", "1e30", "3")},
            {"spw02_gone.lua",
             "SpellAct.spW02_Gone = { Type = 3,\n"
             "  Begin = function(self) self.MainObjectTable.FinishHeartTable.PSMesh = SpellTestMesh:new() end,\n"
             "  BeginUnitMain = function(self) local heart = self.MainObjectTable.FinishHeartTable\n"
             "    heart.PSMesh:delete() heart.PSMesh = nil end,\n"
             "  Delete = function(self) end,\n"
             "  MainObjectTable = { QnTurn = 3, FinishHeartTable = {} } }\n"},
            {"spa03_target.lua", kTargetScript},
            {"spw10_nodelete.lua", "SpellAct.spW10_NoDelete = { Type = 3, Begin = function() end }"},
            {"spe02_noentry.lua", "SpellAct.Other = {}"},
            {"spe03_notable.lua", "SpellAct = 3"},
            {"spa05_notarget.lua", "Spell.spA05_NoTarget = 5"},
            {"spa07_nodelete.lua", "Spell.spA07_NoDelete = { Begin = function() end }"},
        }) {}

  // Casts a spell of the class on the first creature of the troop; the spell then belongs
  // to the troop (or is gone).
  template <class T>
  T* Cast(const std::string& name, CTacticTroop* troop) {
    // CanTargetCreature has to come before Cast because it makes the spell remember the troop. Its
    // answer is ignored here, so a test can also cast on a troop the spell's Type refuses. When
    // Begin returns true, the returned pointer is already dangling and must not be read.
    auto* spell = new T(nScript::Table("Spell"), name);
    spell->CanTargetCreature(troop->m_live[0]);
    spell->Cast();
    return spell;
  }
  static std::vector<std::string> Names(const CTacticTroop* troop) {
    std::vector<std::string> names;
    for (nSpell::iSpell* spell : troop->m_spells) names.push_back(spell->GetName());
    return names;
  }
  // The per-turn steps the turn engine runs when the troop's turn begins.
  static void RunTurnSteps(CTacticTroop* troop) {
    // OnTurn may delete the spell it is called on. The loop therefore asks the troop for the next
    // spell each time instead of holding an iterator into m_spells, and does not touch the spell
    // after the call.
    troop->StartSpellWalk();
    while (nSpell::iSpell* spell = troop->NextSpellOfTurn()) spell->OnTurn();
  }
  float BannerHeight(CTacticTroop* troop) { return troop->m_pStandard->GetModelHeight(); }

  CTroopSpellTestEnv m_Env;
};

}  // namespace

TEST_F(LastingSpellTest, CastingTwiceLeavesOneFreshCopyOnTopAndStepsTheOthersDown) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 2);
  const float h = BannerHeight(troop);
  ASSERT_GT(h, 0.0f);
  auto* first = Cast<nSpell::Regeneration>("spW03_Heal", troop);
  auto* ward = Cast<nSpell::Regeneration>("spW04_Ward", troop);
  RunTurnSteps(troop);  // heal 2 turns left, ward 1
  EXPECT_EQ(first->GetTurns(), 2);
  ASSERT_EQ(ward->GetSupport().GetFollowerCount(), 2);
  // Heal was cast first and sits at 2h + 3; the ward, cast second, sits one step of 6 above it.
  EXPECT_FLOAT_EQ(ward->GetSupport().GetFollower(0)->GetOffset().y, 2 * h + 3 + 6);

  // This cast removes the first heal from the troop, so the pointer first must not be read from
  // here on.
  auto* second = Cast<nSpell::Regeneration>("spW03_Heal", troop);
  EXPECT_EQ(Names(troop), (std::vector<std::string>{"spW04_Ward", "spW03_Heal"}));
  EXPECT_EQ(troop->m_spells.back(), second);
  // The replaced copy had 2 turns left; the new one starts again from the script's 3 and inherits
  // nothing.
  EXPECT_EQ(second->GetTurns(), 3);
  // The new copy stacks second; the ward, below the removed one, stepped down 6 and waits.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(second->GetSupport().GetFollower(i)->GetOffset().y, 2 * h + 3 + 6);
    EXPECT_EQ(second->GetSupport().GetFollower(i)->GetObject(), m_Env.Mesh(1 + i));
    EXPECT_EQ(second->GetSupport().GetFollower(i)->GetFollowed(), troop->m_pStandard);
    EXPECT_FLOAT_EQ(ward->GetSupport().GetFollower(i)->GetOffset().y, 2 * h + 3);
    EXPECT_EQ(ward->GetSupport().GetFollower(i)->GetMode(), Follower::MODE_WAIT);
  }
  // Only the whole part of the height is searched for, as a prefix: a height of 1.5 would look for
  // spW03_Heal:Begin1 and match whatever decimals follow.
  EXPECT_NE(m_Env.Log().find("spW03_Heal:Begin" + std::to_string(static_cast<int>(h))), std::string::npos);
  // The script returns 7.9; the fraction is cut off, not rounded.
  EXPECT_EQ(second->GetCastValue(), 7);
}

TEST_F(LastingSpellTest, BeginTrueJoinsAndIsFinishedAtOnce) {
  CTacticTroop* troop = m_Env.BannerTroop(1, 1);
  Cast<nSpell::Regeneration>("spW06_AtOnce", troop);
  EXPECT_TRUE(troop->m_spells.empty());
  EXPECT_NE(m_Env.Log().find("spW06_AtOnce:Delete;"), std::string::npos);
  // No listener of the freed spell is left on the troop.
  CTroopSpellTestEnv::WipeOut(troop);
  // The search restarts one character after the first Delete; and must find nothing, which proves
  // that wiping out the troop did not run the script's Delete a second time.
  EXPECT_EQ(m_Env.Log().find("Delete;", m_Env.Log().find("Delete;") + 1), std::string::npos);
}

TEST_F(LastingSpellTest, OneTurnRunsTheTurnStepOnceThenFinishes) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 1);
  Cast<nSpell::Regeneration>("spW05_Once", troop);
  // Emptying the log drops the Begin entry, so the comparison below sees the turn step alone.
  m_Env.m_Lua.Run("Log = ''");
  RunTurnSteps(troop);
  EXPECT_EQ(m_Env.Log(), "spW05_Once:Main;spW05_Once:Delete;");
  EXPECT_TRUE(troop->m_spells.empty());
}

TEST_F(LastingSpellTest, SpellsLeavingDuringTheWalkSkipNone) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 1);
  Cast<nSpell::Regeneration>("spW05_Once", troop);
  Cast<nSpell::Regeneration>("spW03_Heal", troop);
  m_Env.m_Lua.Run("Log = ''");
  RunTurnSteps(troop);
  // Once leaves the list in the middle of the walk, yet heal behind it still gets its step. Heal
  // goes from 3 turns to 2, so no Delete follows its Main.
  EXPECT_EQ(m_Env.Log(), "spW05_Once:Main;spW05_Once:Delete;spW03_Heal:Main;");

  // Drop-down offers finishing the first spell pass on to the next one.
  Cast<nSpell::Regeneration>("spW04_Ward", troop);  // 2 turns
  // Three offers are enough for four turns because the second one both finishes heal and takes the
  // ward from 2 to 1; the third finishes the ward.
  troop->DropDownSpell(3);  // heal 2 -> 1 -> 0: finished; ward 2 -> 1 -> 0: finished
  EXPECT_TRUE(troop->m_spells.empty());
}

TEST_F(LastingSpellTest, AnEffectTheScriptDeletedIsNoLongerMoved) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 1);
  auto* spell = Cast<nSpell::Regeneration>("spW02_Gone", troop);
  ASSERT_EQ(spell->GetSupport().GetFollowerCount(), 1);  // PSDetMesh is absent
  // The follower may be kept across the turn step because the spell starts with 3 turns and is
  // still on the troop afterwards.
  Follower* follower = spell->GetSupport().GetFollower(0);
  EXPECT_NE(follower->GetObject(), nullptr);
  RunTurnSteps(troop);
  EXPECT_EQ(follower->GetObject(), nullptr);
  // There is nothing to compare here: the call only has to get through without using the deleted
  // mesh.
  follower->Update(50.0f);
}

TEST_F(LastingSpellTest, TurnsFromTheScriptAreBounded) {
  // A value that is no number (absent, NaN, or the string '4') falls back to 3 turns. Numbers are
  // cut to whole turns and held between 0 and MAX_TURNS: 2.9 gives 2, -5 gives 0.
  const struct {
    const char* name;
    int turns;
  } cases[] = {
      {"spW07_Absent", 3}, {"spW08_NaN", 3}, {"spW09_Huge", nSpell::CTroopSpellSupport::MAX_TURNS},
      {"spE01_Frac", 2},   {"spE04_Neg", 0}, {"spA01_Text", 3},
  };
  CTacticTroop* troop = m_Env.BannerTroop(1, 1);
  for (const auto& c : cases) {
    // Reading the count after Cast relies on the spell still being alive, even with 0 turns: a
    // count of zero does not finish it during the cast.
    auto* spell = Cast<nSpell::Regeneration>(c.name, troop);
    EXPECT_EQ(spell->GetTurns(), c.turns) << c.name;
  }
}

TEST_F(LastingSpellTest, TargetsFollowTypeSideAndRangedAttack) {
  CTacticTroop* own = m_Env.BannerTroop(0, 1);
  CTacticTroop* archers = m_Env.BannerTroop(0, 1, "{ RangeAttackAbility = true }");
  CTacticTroop* enemy = m_Env.BannerTroop(1, 1);
  // Type 3 takes the player's side, 1 the enemy, 5 both and 2 nobody. The ShootDamage script
  // differs from the heal's only in its name, so the limit to troops with a ranged attack hangs on
  // the spell's name, not on its script.
  const struct {
    const char* name;
    bool own, archers, enemy;
  } cases[] = {
      {"spA04_ShootDamage", false, true, false},
      {"spW03_Heal", true, true, false},
      {"spA02_Enemy", false, false, true},
      {"spW06_AtOnce", true, true, true},
      {"spF05_None", false, false, false},
      {"spF08_Huge", false, false, false},  // no int: targets nothing
  };
  for (const auto& c : cases) {
    // This spell is never cast, so no troop takes ownership and it can live on the stack.
    nSpell::Regeneration spell(nScript::Table("Spell"), c.name);
    EXPECT_EQ(spell.CanTargetCreature(own->m_live[0]), c.own) << c.name;
    EXPECT_EQ(spell.CanTargetCreature(archers->m_live[0]), c.archers) << c.name;
    EXPECT_EQ(spell.CanTargetCreature(enemy->m_live[0]), c.enemy) << c.name;
    // The enemy was asked about last, so it is the remembered troop in each case.
    EXPECT_EQ(spell.GetTroop(), enemy) << c.name;  // remembered also when refused
  }
  nSpell::Target target(nScript::Table("Spell"), "spA03_Target");
  EXPECT_FALSE(target.CanTargetCreature(enemy->m_live[0]));
  EXPECT_TRUE(target.CanTargetCreature(own->m_live[0]));
  EXPECT_EQ(target.GetTroop(), own);
}

TEST_F(LastingSpellTest, ASpellOnlyOfferedATargetMayOutliveThatTroop) {
  // Both spells are declared outside the block so that they are destroyed after the troop they
  // were offered.
  nSpell::Regeneration regeneration(nScript::Table("Spell"), "spW03_Heal");
  nSpell::Target target(nScript::Table("Spell"), "spA03_Target");
  {
    CTacticTroop troop;
    m_Env.m_Lua.Run("TroopUnderTest = MakeTroop('Wolf', 1)");
    nScript::Table table("TroopUnderTest");
    troop.Init(table, 0, 0);
    EXPECT_TRUE(regeneration.CanTargetCreature(troop.m_live[0]));
    EXPECT_TRUE(target.CanTargetCreature(troop.m_live[0]));
    // The creature is deleted by hand and the list emptied, so no entry points to it when the
    // troop itself is destroyed.
    delete troop.m_live[0];
    troop.m_live.Clear();
  }
  // Deleting the spells now reads nothing of the gone troop.
}

TEST_F(LastingSpellTest, OnlyOnePlayerTroopBearsTheSnapgoat) {
  CTacticTroop* a = m_Env.BannerTroop(0, 1);
  CTacticTroop* b = m_Env.BannerTroop(0, 1);
  // This script also matches the heal's apart from its name and meets the same Type 3 rule, so the
  // single-bearer rule hangs on the name. Casting on b takes the spell from a but leaves a's heal
  // alone.
  Cast<nSpell::Regeneration>("spA06_Snapgoat", a);
  Cast<nSpell::Regeneration>("spW03_Heal", a);
  Cast<nSpell::Regeneration>("spA06_Snapgoat", b);
  EXPECT_EQ(Names(a), std::vector<std::string>{"spW03_Heal"});
  EXPECT_EQ(Names(b), std::vector<std::string>{"spA06_Snapgoat"});
}

TEST_F(LastingSpellTest, TargetKeepsItsHundredOnceAndCountsBattleTurns) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 2);
  Cast<nSpell::Target>("spA03_Target", troop);
  auto* second = Cast<nSpell::Target>("spA03_Target", troop);
  // Two casts give 100 and not 200, because the replaced spell takes its own hundred back.
  EXPECT_FLOAT_EQ(troop->m_fWeight, 100.0f);
  ASSERT_EQ(second->GetSupport().GetFollowerCount(), 2);
  EXPECT_FLOAT_EQ(second->GetSupport().GetFollower(1)->GetOffset().y, 2 * 1 + 11);
  EXPECT_EQ(second->GetSupport().GetFollower(1)->GetObject(), m_Env.Mesh(8));
  CTroopSpellTestEnv::NewTurn(2);
  // After two battle turns the count reads 1, and the next turn finishes the spell. The pointer
  // second is dangling from then on.
  EXPECT_EQ(second->GetBattleTurns(), 1);
  CTroopSpellTestEnv::NewTurn();
  EXPECT_TRUE(troop->m_spells.empty());
  EXPECT_FLOAT_EQ(troop->m_fWeight, 0.0f);
  // The first Delete stands before the second Begin: the old copy is finished before the new one
  // starts.
  EXPECT_EQ(m_Env.Log(), "Begin;Delete;Begin;Delete;");
  CTroopSpellTestEnv::NewTurn();  // no listener left
}

TEST_F(LastingSpellTest, WipedOutTroopFinishesItsSpells) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 2);
  Cast<nSpell::Regeneration>("spW03_Heal", troop);
  Cast<nSpell::Target>("spA03_Target", troop);
  CTroopSpellTestEnv::WipeOut(troop);
  EXPECT_TRUE(troop->m_spells.empty());
  // The wiped-out weight must stand exactly, with no trace of the hundred that Target added and
  // gave back while finishing.
  EXPECT_FLOAT_EQ(troop->m_fWeight, CTacticTroop::WIPED_OUT_WEIGHT);
  EXPECT_NE(m_Env.Log().find("spW03_Heal:Delete;"), std::string::npos);
  // Three turns would have been enough to run Target's count out, so a listener left behind would
  // show up here.
  CTroopSpellTestEnv::NewTurn(3);
}

TEST_F(LastingSpellTest, ScriptsBreakingTheContractAreErrorsNamingTheSpell) {
  // In order: a table without Delete, a script that defines another entry, SpellAct being a
  // number, and a name with no script in the archive. Regeneration reports all four from its
  // constructor.
  for (const char* name : {"spW10_NoDelete", "spE02_NoEntry", "spE03_NoTable", "spE05_Missing"}) {
    try {
      nSpell::Regeneration spell(nScript::Table("Spell"), name);
      ADD_FAILURE() << name;
    } catch (const CGameException& error) {
      EXPECT_NE(std::string(error).find(name), std::string::npos) << std::string(error);
    }
  }
  // A Target whose script fails leaves the troop as it was.
  CTacticTroop* troop = m_Env.BannerTroop(0, 1);
  for (const char* name : {"spA05_NoTarget", "spA07_NoDelete", "spA08_Missing"}) {
    // Target differs from Regeneration here: it is constructed and accepts a creature without
    // complaint, and the error comes only from Cast.
    auto* spell = new nSpell::Target(nScript::Table("Spell"), name);
    ASSERT_TRUE(spell->CanTargetCreature(troop->m_live[0]));
    try {
      spell->Cast();
      ADD_FAILURE() << name;
    } catch (const CGameException& error) {
      EXPECT_NE(std::string(error).find(name), std::string::npos) << std::string(error);
    }
    EXPECT_TRUE(troop->m_spells.empty()) << name;
    // The weight is checked as well as the list, since a failed cast must not leave the hundred
    // behind.
    EXPECT_FLOAT_EQ(troop->m_fWeight, 0.0f) << name;
  }
}

TEST(TroopSpellSupportTest, StandardChunkHasTwoDecimalsWithAPoint) {
  // Rounding goes to the nearest hundredth: 1.234 becomes 1.23 and 15.006 becomes 15.01, while
  // whole values keep both decimals.
  EXPECT_EQ(nSpell::CTroopSpellSupport::StandardChunk(D3DXVECTOR3(1.234f, -2.5f, 100.0f), 15.006f),
            "CurStandardInfo = { x = 1.23, y = -2.50, z = 100.00, height = 15.01 };");
  // Values that are not finite are written as 0.00, because nan and inf are not number literals in
  // Lua.
  EXPECT_EQ(nSpell::CTroopSpellSupport::StandardChunk(D3DXVECTOR3(NAN, INFINITY, 0.0f), -INFINITY),
            "CurStandardInfo = { x = 0.00, y = 0.00, z = 0.00, height = 0.00 };");
}
