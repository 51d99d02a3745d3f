// Lua functions on a creature's defence event: the order and arguments of their calls,
// removal by function (also from inside a call) and a failing script that must not stop
// the battle.
#include <gtest/gtest.h>

#include <string>

#include "core/ErrorLog.h"
#include "script/Table.h"
#include "tactic/CreatureInfo.h"
#include "tactic/CreatureScriptListener.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/TempDir.h"

using nScript::Function;
using nScript::Table;

namespace {

nEvent::Event<evCreatureInfo>* g_pDefenseEvent = nullptr;

// Lua: CreatureEventsUnsubscribe(f) takes f off the test's defence event.
int CreatureEventsUnsubscribe(lua_State* L) {
  CreatureScriptListener::Unsubscribe(*g_pDefenseEvent, Function(1));
  lua_settop(L, 0);
  return 0;
}

// A program object on the event, as a creature's banner follows its bearer's hits.
struct CreatureEventsBanner {
  void ReCallEventDefense(evCreatureInfo& /*info*/) { ++m_nCalls; }
  int m_nCalls = 0;
};

class CreatureEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    g_pDefenseEvent = &defense;
    lua_register(env.L(), "CreatureEventsUnsubscribe", CreatureEventsUnsubscribe);
    // Each listener appends its name and what it received; self is the table it was bound to.
    env.Run(
        "calls = ''\n"
        "owner = { name = 'owner' }\n"
        "function Note(self, creature) calls = calls .. self.name .. ':' .. type(creature) .. ' ' end\n"
        "function Other(self, creature) calls = calls .. 'other ' end\n"
        "function Once(self) calls = calls .. 'once '; CreatureEventsUnsubscribe(Once) end\n"
        "function Fails(self) error('no such troop') end\n");
  }
  void TearDown() override {
    defense.Clear();
    g_pDefenseEvent = nullptr;
  }

  // The global function bound to the global table owner as self.
  static Function Bound(const char* name) {
    lua_getglobal(nScript::g_pLuaState, "owner");
    const Table owner(-1);
    lua_getglobal(nScript::g_pLuaState, name);
    Function function(-1, owner);
    lua_pop(nScript::g_pLuaState, 2);
    return function;
  }
  void Subscribe(const char* name) { CreatureScriptListener::Subscribe(defense, Bound(name)); }
  std::string Raise() {
    env.Run("calls = ''");
    evCreatureInfo info(nullptr);
    defense.Raise(info);
    return Table("_G").GetString("calls", "");
  }

  CScriptEnv env;
  nEvent::Event<evCreatureInfo> defense;
};

}  // namespace

TEST_F(CreatureEventsTest, ListenersRunNewestFirstAndLeaveByFunction) {
  CreatureEventsBanner banner;
  defense.Subscribe(&banner, &CreatureEventsBanner::ReCallEventDefense);
  Subscribe("Note");
  Subscribe("Other");
  Subscribe("Note");
  EXPECT_EQ(Raise(), "owner:nil other owner:nil ");
  EXPECT_EQ(env.Top(), 0);

  // Both subscriptions of Note go, whatever their self values; Other stays.
  CreatureScriptListener::Unsubscribe(defense, Bound("Note"));
  EXPECT_EQ(Raise(), "other ");
  CreatureScriptListener::Unsubscribe(defense, Bound("Other"));
  EXPECT_EQ(Raise(), "");
  // The Lua removals leave the program's listener; it goes by object and member.
  EXPECT_EQ(banner.m_nCalls, 3);
  defense.RemoveListener(&banner, &CreatureEventsBanner::ReCallEventDefense);
  EXPECT_TRUE(defense.IsEmpty());
}

TEST_F(CreatureEventsTest, AListenerLeavingDuringItsCallLetsTheOthersRun) {
  Subscribe("Note");
  Subscribe("Once");
  Subscribe("Other");
  EXPECT_EQ(Raise(), "other once owner:nil ");
  EXPECT_EQ(Raise(), "other owner:nil ");
}

TEST_F(CreatureEventsTest, AFailingListenerIsLoggedAndTheRaiseGoesOn) {
  const TempDir dir;
  const ScopedCwd cwd(dir.Path());
  Subscribe("Note");
  Subscribe("Fails");
  EXPECT_EQ(Raise(), "owner:nil ");
  EXPECT_EQ(env.Top(), 0);
  EXPECT_NE(CreatureScriptListener::GetLastError().find("no such troop"), std::string::npos);
  EXPECT_NE(ReadWholeFile(dir.Path() / GetErrorLogName()).find("no such troop"), std::string::npos);
}
