// The timed troop spells on real troops with banners: which side each accepts, its battle
// turns, where its effect meshes hang, what a wipe-out does, Invisible's weight and its
// per-creature effects, AresSword's Splash and Slow's banner information.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tactic/AresSword.h"
#include "tactic/HermesBoots.h"
#include "tactic/Invisible.h"
#include "tactic/Slow.h"
#include "tests/tactic/TroopSpellTestEnv.h"

namespace {

// Begin and Delete log "<name>:Begin;" / "<name>:Delete;"; `meshes` is the script's own
// field holding the effect meshes.
std::string TimedScript(const std::string& table, const std::string& name, const std::string& meshes,
                        const std::string& extra = "") {
  // The Lua string opened here is left unclosed on purpose of its use: each function body below
  // adds its own word and the closing quote. `meshes` and `extra` are pasted into a table
  // constructor, so each must be a valid field; an empty `extra` is fine because Lua allows a
  // comma after the last field.
  const std::string log = "Log = Log .. '" + name + ":";
  return table + "." + name + " = { Begin = function(self) " + log + "Begin;' end,\n"
         "  Delete = function(self) " + log + "Delete;' end,\n  " + meshes + ",\n" + extra + "}\n";
}

// Three systems with meshes of their own, so that a troop of three can show which creature got
// which mesh.
const std::string kInvisibleMeshes =
    "MainObject = { ParSys = { { RendObj = { PSMesh = Mesh11 } }, { RendObj = { PSMesh = Mesh12 } },"
    " { RendObj = { PSMesh = Mesh13 } } } }";

struct ST_TIMED_CASE {
  const char* name;
  // Builds a new spell at each call, and the caller has to see to its ownership: a spell that is
  // cast goes to its troop, one that is refused stays with the test.
  std::function<nSpell::TimedTroopSpell*(const std::string&)> make;
  int side;   // the side the spell accepts
  int turns;  // battle turns
  // The second effect mesh has the next number, so mesh + i finds both.
  int mesh;   // the first effect mesh
};

class TimedSpellTest : public testing::Test {
 protected:
  // The Slow script reads CurStandardInfo while its table is being built, so Height is right only
  // if the banner's information is set before the script runs. The crowd script makes 18 systems,
  // more than the 16 effects a spell may hang.
  TimedSpellTest()
      : m_Env({
            {"spx01_aressword.lua",
             TimedScript("SpellAct", "spX01_AresSword", "MainObjectTable = { MainTable = { PSMesh = Mesh1, PSDetMesh = Mesh2 } }",
                         "  Splash = function(self) Log = Log .. 'Splash;' end\n")},
            {"spx02_hermesboots.lua",
             TimedScript("Spell", "spX02_HermesBoots", "MainObject = { Main = { PSMesh = Mesh3, PSDetMesh = Mesh4 } }")},
            {"spx03_slow.lua",
             TimedScript("Spell", "spX03_Slow", "MainObject = { MainObject = { PSMesh = Mesh5, PSDetMesh = Mesh6 } }",
                         "  Height = CurStandardInfo and CurStandardInfo.height\n")},
            {"spx04_invisible.lua", TimedScript("Spell", "spX04_Invisible", kInvisibleMeshes)},
            {"spx05_crowd.lua",
             "local systems = {} for i = 1, 18 do systems[i] = { RendObj = { PSMesh = Mesh1 } } end\n" +
                 TimedScript("Spell", "spX05_Crowd", "MainObject = { ParSys = systems }")},
        }) {}

  // The lambdas hold the script table by value and therefore stay usable after this function
  // returns. Invisible is not among the cases because it hangs its effects on creatures and
  // outlasts a wipe-out.
  static std::vector<ST_TIMED_CASE> Cases() {
    const nScript::Table spell("Spell");
    return {
        {"spX01_AresSword", [spell](const std::string& n) { return new nSpell::AresSword(spell, n); }, 0, 2, 1},
        {"spX02_HermesBoots", [spell](const std::string& n) { return new nSpell::HermesBoots(spell, n); }, 0, 3, 3},
        {"spX03_Slow", [spell](const std::string& n) { return new nSpell::Slow(spell, n); }, 1, 3, 5},
    };
  }
  // Cast takes no target, so the spell has to learn its troop from CanTargetCreature first; a
  // refused spell has none. The tests use the returned pointer only while the troop still lists
  // the spell.
  nSpell::TimedTroopSpell* Cast(nSpell::TimedTroopSpell* spell, CTacticTroop* troop) {
    EXPECT_TRUE(spell->CanTargetCreature(troop->m_live[0])) << spell->GetName();
    spell->Cast();
    return spell;
  }
  nSpell::TimedTroopSpell* Invisible(CTacticTroop* troop) {
    return Cast(new nSpell::Invisible(nScript::Table("Spell"), "spX04_Invisible"), troop);
  }

  CTroopSpellTestEnv m_Env;
};

}  // namespace

TEST_F(TimedSpellTest, SpellsHangAboveTheBannerAndLastTheirBattleTurns) {
  for (const ST_TIMED_CASE& c : Cases()) {
    SCOPED_TRACE(c.name);
    CTacticTroop* bearer = m_Env.BannerTroop(c.side, 2);
    CTacticTroop* other = m_Env.BannerTroop(1 - c.side, 1);
    // This spell is never cast, so no troop takes it over and the test has to free it.
    std::unique_ptr<nSpell::TimedTroopSpell> refused(c.make(c.name));
    EXPECT_FALSE(refused->CanTargetCreature(other->m_live[0]));
    EXPECT_EQ(refused->GetTroop(), nullptr);

    Cast(c.make(c.name), bearer);
    nSpell::TimedTroopSpell* spell = Cast(c.make(c.name), bearer);  // replaces the first
    // A second spell of the same name does not stack: the troop drops the old one and lists only
    // the new one.
    ASSERT_EQ(bearer->m_spells.size(), 1u);
    EXPECT_EQ(bearer->m_spells.front(), spell);
    ASSERT_EQ(spell->GetSupport().GetFollowerCount(), 2);
    for (int i = 0; i < 2; ++i) {
      const Follower* follower = spell->GetSupport().GetFollower(i);
      EXPECT_EQ(follower->GetObject(), m_Env.Mesh(c.mesh + i));
      EXPECT_EQ(follower->GetFollowed(), bearer->m_pStandard);
      // Both meshes of a spell hang at the same height over the banner, 13 here.
      EXPECT_FLOAT_EQ(follower->GetOffset().y, 2 * 1 + 11);
    }
    // Stops one turn short of the end. A spell of 3 turns has 1 left after two new turns, and the
    // single turn that follows removes it, so ending too early or too late would both show.
    CTroopSpellTestEnv::NewTurn(c.turns - 1);
    EXPECT_EQ(spell->GetBattleTurns(), 1);
    CTroopSpellTestEnv::NewTurn();
    EXPECT_TRUE(bearer->m_spells.empty());
    const std::string name = c.name;
    // The first Delete belongs to the replaced spell and comes before the second Begin; the last
    // one comes from the turns running out.
    EXPECT_EQ(m_Env.Log(), name + ":Begin;" + name + ":Delete;" + name + ":Begin;" + name + ":Delete;");
    // The log goes on growing across the cases, so it is emptied for the next spell.
    m_Env.m_Lua.Run("Log = ''");
  }
}

TEST_F(TimedSpellTest, WipeOutEndsEveryTimedSpellButInvisible) {
  for (const ST_TIMED_CASE& c : Cases()) {
    CTacticTroop* troop = m_Env.BannerTroop(c.side, 1);
    Cast(c.make(c.name), troop);
    // No turn passes here, so only the wipe-out itself can have ended the spell.
    CTroopSpellTestEnv::WipeOut(troop);
    EXPECT_TRUE(troop->m_spells.empty()) << c.name;
  }
  CTacticTroop* troop = m_Env.BannerTroop(0, 2);
  Invisible(troop);
  CTroopSpellTestEnv::WipeOut(troop);
  EXPECT_EQ(troop->m_spells.size(), 1u);
  // The wipe-out set the weight outright: the spell's end gives nothing back.
  CTroopSpellTestEnv::NewTurn(3);
  EXPECT_TRUE(troop->m_spells.empty());
  // If the end of the spell added its thousand back, the weight would no longer equal the
  // wiped-out value.
  EXPECT_FLOAT_EQ(troop->m_fWeight, CTacticTroop::WIPED_OUT_WEIGHT);
}

TEST_F(TimedSpellTest, InvisibleTakesItsThousandOnceAndFollowsEachCreature) {
  CTacticTroop* troop = m_Env.BannerTroop(0, 3);
  // The boots are cast first to stand ahead of Invisible in the troop's list; their removal is
  // what would move a stacking effect.
  nSpell::TimedTroopSpell* below = Cast(new nSpell::HermesBoots(nScript::Table("Spell"), "spX02_HermesBoots"), troop);
  Invisible(troop);
  nSpell::TimedTroopSpell* spell = Invisible(troop);
  // Two casts still take 1000 and not 2000, because the second spell replaces the first.
  EXPECT_FLOAT_EQ(troop->m_fWeight, -1000.0f);
  ASSERT_EQ(spell->GetSupport().GetFollowerCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const Follower* follower = spell->GetSupport().GetFollower(i);
    CTacticCreature* creature = troop->m_live[static_cast<std::size_t>(i)];
    EXPECT_EQ(follower->GetFollowed(), creature);
    EXPECT_EQ(follower->GetObject(), m_Env.Mesh(11 + i));
    // Half the box height puts the effect at the middle of the creature, unlike the banner spells,
    // which hang above the standard.
    EXPECT_FLOAT_EQ(follower->GetOffset().y, creature->GetBoxHeight() / 2);
  }
  // Its effects do not stack: the boots' removal leaves them where they are.
  const float before = spell->GetSupport().GetFollower(0)->GetOffset().y;
  nEvent::NullInfo info;
  below->Finish(info);
  EXPECT_FLOAT_EQ(spell->GetSupport().GetFollower(0)->GetOffset().y, before);
  CTroopSpellTestEnv::NewTurn(3);
  EXPECT_TRUE(troop->m_spells.empty());
  // The thousand is given back exactly once: -1000 + 1000 = 0. A second return, for the replaced
  // cast, would leave the weight at 1000.
  EXPECT_FLOAT_EQ(troop->m_fWeight, 0.0f);

  // A troop larger than placing allows still gets no more than 16 effects.
  CTacticTroop* crowd = m_Env.Troop(0, 18);
  // Creatures and meshes both number 18 here, so nothing but the limit can bring the count down to
  // 16.
  nSpell::TimedTroopSpell* many = Cast(new nSpell::Invisible(nScript::Table("Spell"), "spX05_Crowd"), crowd);
  EXPECT_EQ(many->GetSupport().GetFollowerCount(), nSpell::CTroopSpellSupport::MAX_FOLLOWERS);
}

TEST_F(TimedSpellTest, AresSwordSplashesOnDefenceAndSlowKnowsTheBanner) {
  CTacticTroop* own = m_Env.BannerTroop(0, 1);
  Cast(new nSpell::AresSword(nScript::Table("Spell"), "spX01_AresSword"), own);
  nEvent::NullInfo info;
  // Each defence event calls the script's Splash once, so two of them log it twice.
  own->m_evDefense.Raise(info);
  own->m_evDefense.Raise(info);
  EXPECT_EQ(m_Env.Log(), "spX01_AresSword:Begin;Splash;Splash;");
  CTroopSpellTestEnv::NewTurn(2);
  own->m_evDefense.Raise(info);  // no listener of the finished spell is left
  // Only Delete was added to the log: a third Splash would mean that the finished spell is still
  // subscribed to the troop's event.
  EXPECT_EQ(m_Env.Log(), "spX01_AresSword:Begin;Splash;Splash;spX01_AresSword:Delete;");

  CTacticTroop* enemy = m_Env.BannerTroop(1, 1);
  Cast(new nSpell::Slow(nScript::Table("Spell"), "spX03_Slow"), enemy);
  EXPECT_EQ(m_Env.m_Lua.Eval("Spell.spX03_Slow.Height"), m_Env.m_Lua.Eval("CurStandardInfo.height"));
  // The check above only shows that the script and the global agree; this one ties the number to
  // the model height of the enemy's own banner.
  EXPECT_EQ(std::stof(m_Env.m_Lua.Eval("CurStandardInfo.height")), enemy->m_pStandard->GetModelHeight());
}
