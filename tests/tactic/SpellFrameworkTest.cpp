// The spell framework over the real Lua VM: the spells manager's id table and spell-book
// queries, the followers that keep effects above a troop, and the bound spell effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/RefPtr.h"
#include "core/Scene.h"
#include "core/UsualCollector.h"
#include "render/RenderObject3D.h"
#include "script/iScriptable.h"
#include "tactic/Follower.h"
#include "tactic/LuaSpell.h"
#include "tactic/Regeneration.h"
#include "tactic/Target.h"
#include "tactic/Spell.h"
#include "tactic/SpellsManager.h"
#include "tactic/TacticHooks.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

class CPlainObject : public CRenderObject3D {
 public:
  void Render() override {}
};

// An object a script could delete: its follower must notice.
class CScriptObject : public CPlainObject, public nScript::iScriptable {
 public:
  void Push() override {}
};

class SpellFrameworkTest : public testing::Test {
 protected:
  ~SpellFrameworkTest() override { KillSingleton<nSpell::SpellsManager>(); }

  nSpell::SpellsManager& Manager() { return *nSpell::SpellsManager::Instance(); }

  CScriptEnv m_Lua;
};

constexpr const char* kLuaIds[] = {"spF01", "spF04", "spF08", "spF09", "spF10",
                                   "spA08", "spA09", "spA10", "spW01", "spW10"};
constexpr const char* kRegenerationIds[] = {"spF05", "spA01", "spA02", "spA04", "spA06", "spW03", "spW04",
                                            "spW05", "spW06", "spW07", "spW08", "spW09", "spE01", "spE04"};

}  // namespace

TEST_F(SpellFrameworkTest, IdTableKnowsTwentyFiveIdsAndUnknownNamesMakeLuaSpells) {
  EXPECT_EQ(Manager().GetFactoryCount(), 25u);
  for (const char* id : kLuaIds) EXPECT_NE(Manager().FindFactory(id), nullptr) << id;
  for (const char* id : kRegenerationIds) EXPECT_NE(Manager().FindFactory(id), nullptr) << id;
  EXPECT_NE(Manager().FindFactory("spA03"), nullptr);
  // The ten Lua ids share one factory, the fourteen lasting ones another.
  for (const char* id : kLuaIds) EXPECT_EQ(Manager().FindFactory(id), Manager().FindFactory("spF01")) << id;
  for (const char* id : kRegenerationIds) EXPECT_EQ(Manager().FindFactory(id), Manager().FindFactory("spF05")) << id;
  EXPECT_NE(Manager().FindFactory("spF01"), Manager().FindFactory("spF05"));
  EXPECT_EQ(Manager().FindFactory("spZ99"), nullptr);

  // Unknown ids, names shorter than an id and known Lua ids all make a Lua spell; the
  // lasting ids make their own classes.
  const char* const names[] = {"spZ99_Unknown", "spX", "spF01_Fireball"};
  const CScriptArchive archive({
      {"spa01_heal.lua",
       "SpellAct = { spA01_Heal = { Type = 3, Begin = function() end, BeginUnitMain = function() end,"
       " Delete = function() end } }"},
      {"spz99_unknown.lua", "SpellAct = { spZ99_Unknown = { Type = 1, Begin = function() end } }"},
      {"spx.lua", "SpellAct = { spX = { Type = 1, Begin = function() end } }"},
      {"spf01_fireball.lua", "SpellAct = { spF01_Fireball = { Type = 1, Begin = function() end } }"},
  });
  m_Lua.Run("Spell = {}");
  for (const char* name : names) {
    std::unique_ptr<nSpell::iSpell> spell(Manager().CreateSpell(name));
    EXPECT_NE(dynamic_cast<nSpell::LuaSpell*>(spell.get()), nullptr) << name;
    EXPECT_EQ(spell->m_sName, name);
  }
  std::unique_ptr<nSpell::iSpell> heal(Manager().CreateSpell("spA01_Heal"));
  EXPECT_NE(dynamic_cast<nSpell::Regeneration*>(heal.get()), nullptr);
  std::unique_ptr<nSpell::iSpell> target(Manager().CreateSpell("spA03_Target"));
  EXPECT_NE(dynamic_cast<nSpell::Target*>(target.get()), nullptr);
  EXPECT_THROW(Manager().CreateSpell(""), CGameException);
}

TEST_F(SpellFrameworkTest, SpellBookQueriesReadOnlyWellFormedEntries) {
  EXPECT_EQ(Manager().GetNameFile(1, 1, 1), "");  // no Spell table at all
  EXPECT_FALSE(Manager().IsLearned(1, 1, 1));
  m_Lua.Run(
      "Spell = { { { { NameFile = 'spF01_Fireball', Learned = true },"
      "              { NameFile = 5, Learned = 1 },"
      "              'not a table',"
      "              { NameFile = 'spF04_Wall', Learned = false } },"
      "            7 } }");
  const struct {
    int school, level, number;
    const char* nameFile;
    bool learned;
  } cases[] = {
      {1, 1, 1, "spF01_Fireball", true}, {1, 1, 2, "", false},  // wrong types
      {1, 1, 3, "", false},              {1, 1, 4, "spF04_Wall", false},
      {1, 1, 5, "", false},              {1, 2, 1, "", false},  // a level that is a number
      {4, 4, 4, "", false},              {-1, 0, 99, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.school << "," << c.level << "," << c.number);
    EXPECT_EQ(Manager().GetNameFile(c.school, c.level, c.number), c.nameFile);
    EXPECT_EQ(CSpell::GetNameFile(c.school, c.level, c.number), c.nameFile);
    EXPECT_EQ(Manager().IsLearned(c.school, c.level, c.number), c.learned);
    EXPECT_TRUE(Manager().IsEnabled(c.school, c.level, c.number));
  }
  EXPECT_THROW(Manager().CreateSpellByIndex(1, 1, 2), CGameException);
}

TEST_F(SpellFrameworkTest, FollowerFollowsWaitsThenSinksAtItsRate) {
  CUsualCollector collector;
  CPlainObject standard, effect;
  standard.SetPosition({10.0f, 5.0f, 20.0f});
  CRefPtr<Follower> follower(new Follower(&effect, &standard, {0.0f, 9.0f, 0.0f}, &collector));
  ASSERT_EQ(collector.GetCount(), 1u);
  EXPECT_EQ(follower->m_sName, "Follower");

  const float step = 100.0f;
  collector.UpdateAll(&step);
  EXPECT_FLOAT_EQ(effect.GetPosition()->y, 14.0f);
  EXPECT_FLOAT_EQ(effect.GetPosition()->x, 10.0f);

  // A step down keeps the object where it is and waits 800 ms, even if the standard moves.
  follower->StepDown();
  EXPECT_EQ(follower->GetMode(), Follower::MODE_WAIT);
  EXPECT_FLOAT_EQ(follower->GetOffset().y, 3.0f);
  standard.SetPosition({30.0f, 5.0f, 20.0f});
  for (int i = 0; i < 8; ++i) follower->Update(step);
  EXPECT_FLOAT_EQ(effect.GetPosition()->x, 10.0f);
  EXPECT_EQ(follower->GetMode(), Follower::MODE_SINK);

  // Then it sinks 0.004 units a millisecond: 6 units take 1500 ms.
  follower->Update(500.0f);
  EXPECT_FLOAT_EQ(effect.GetPosition()->y, 5.0f + 3.0f + 4.0f);
  EXPECT_FLOAT_EQ(effect.GetPosition()->x, 30.0f);
  follower->Update(1500.0f);
  EXPECT_FLOAT_EQ(effect.GetPosition()->y, 8.0f);
  EXPECT_EQ(follower->GetMode(), Follower::MODE_FOLLOW);
  EXPECT_FLOAT_EQ(follower->GetExtraHeight(), 0.0f);

  follower.Release();  // the last reference deletes it, and it leaves the collector
  EXPECT_EQ(collector.GetCount(), 0u);
}

TEST_F(SpellFrameworkTest, FollowerStopsWhenItsObjectIsDeletedAndOutlivesItsScene) {
  CPlainObject standard;
  auto* mesh = new CScriptObject;
  auto collector = std::make_unique<CUsualCollector>();
  CRefPtr<Follower> follower(new Follower(mesh, &standard, {0.0f, 1.0f, 0.0f}, collector.get()));
  EXPECT_EQ(follower->GetObject(), mesh);
  delete mesh;  // as a script's delete would
  EXPECT_EQ(follower->GetObject(), nullptr);
  follower->Update(10.0f);  // ASan reports a write to the deleted mesh
  collector.reset();        // the scene ends first: the follower was only borrowed
  follower->Update(10.0f);
}

TEST_F(SpellFrameworkTest, BoundSpellCallsUpdateRenderWithItsTableAndTheTime) {
  CSpell spell;
  EXPECT_FALSE(spell.IsLoaded());
  spell.Update(5.0f);  // unbound: nothing to call
  m_Lua.Run(
      "Spell = { spF01_Glow = { Init = function(self) self.inits = (self.inits or 0) + 1 end,"
      "  UpdateRender = function(self, ms) self.total = (self.total or 0) + ms end },"
      "  spF04_Bad = { UpdateRender = 3 } }");
  spell.Bind("spF01_Glow");
  EXPECT_TRUE(spell.IsLoaded());
  spell.Update(12.5f);
  spell.Update(7.5f);
  EXPECT_EQ(m_Lua.Eval("Spell.spF01_Glow.inits"), "1");
  EXPECT_EQ(m_Lua.Eval("Spell.spF01_Glow.total"), "20");

  CSpell other;
  EXPECT_THROW(other.Bind("spF04_Bad"), CGameException);
  EXPECT_THROW(other.Bind("spMissing"), CGameException);
  EXPECT_FALSE(other.IsLoaded());
}

// What a spell's effect adds to the spell goes to the battle too, which updates and draws it;
// it leaves the battle when taken out of the spell, when deleted and with the spell.
TEST_F(SpellFrameworkTest, ObjectsAddedToASpellAreLentToTheBattle) {
  CScene battle;
  SetBattleScene(&battle);
  const auto inBattle = [&battle](const CUpdateObject* object) {
    return std::count(battle.GetObjects().begin(), battle.GetObjects().end(), object);
  };
  {
    CPlainObject borrowed;
    CSpell spell;
    auto* kept = new CPlainObject;
    auto* removed = new CPlainObject;
    auto* deleted = new CPlainObject;
    for (CPlainObject* object : {kept, removed, deleted}) spell.AddObject(object);
    spell.AddObjectNotOwned(&borrowed);
    // Made with the spell as its collector, as the object's constructor does it.
    auto* built = new CPlainObject;
    built->m_pCollector = &spell;
    spell.AttachObject(built);
    EXPECT_EQ(inBattle(built), 0);
    spell.Update(1.0f);  // lent at the spell's next update
    for (CPlainObject* object : {kept, removed, deleted, &borrowed, built}) EXPECT_EQ(inBattle(object), 1);
    EXPECT_EQ(spell.GetCount(), 5u);

    spell.RemoveObject(removed);
    EXPECT_EQ(inBattle(removed), 0);
    EXPECT_EQ(removed->m_pCollector, nullptr);
    delete removed;
    delete deleted;  // leaves both lists: a stale entry would be a use after free below
    EXPECT_EQ(inBattle(deleted), 0);
    EXPECT_EQ(spell.GetCount(), 3u);
    const float elapsed = 1.0f;
    battle.UpdateAll(&elapsed);
  }
  // The spell deleted what it owned and gave back what it borrowed.
  EXPECT_EQ(battle.GetCount(), 0u);

  // A battle that lets its objects go first leaves the spell's owned objects to the spell.
  {
    CSpell spell;
    spell.AddObject(new CPlainObject);
    EXPECT_EQ(battle.GetCount(), 1u);
    battle.ForgetAll();
  }
  SetBattleScene(nullptr);
}
