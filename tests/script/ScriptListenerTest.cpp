// Lua functions as listeners of events: the arguments they receive from the information
// records, their removal by function (also from inside Lua during a raise), and errors.
#include "script/ScriptListener.h"

#include <gtest/gtest.h>

#include <string>

#include "core/KeyInfo.h"
#include "core/MoveInfo.h"
#include "core/NullInfo.h"
#include "script/Table.h"
#include "script/iScriptable.h"
#include "tests/script/ScriptTestEnv.h"

using nEvent::AddScriptListener;
using nEvent::Event;
using nEvent::NullInfo;
using nScript::Function;
using nScript::Table;

namespace {

Event<NullInfo>* g_pScriptEvent = nullptr;

// Lua: Unsubscribe(f) removes f from the test event.
int Unsubscribe(lua_State* L) {
  g_pScriptEvent->RemoveScriptListener(Function(1));
  lua_settop(L, 0);
  return 0;
}

class ScriptListenerTest : public testing::Test {
 protected:
  void SetUp() override {
    g_pScriptEvent = &nullEvent;
    lua_register(env.L(), "Unsubscribe", Unsubscribe);
  }
  void TearDown() override {
    nullEvent.Clear();
    g_pScriptEvent = nullptr;
  }
  std::string Calls() { return Table("_G").GetString("calls", ""); }

  CScriptEnv env;
  Event<NullInfo> nullEvent;
};

// A scriptable object that gives itself to Lua as a table carrying its name; its Push may
// also misbehave and push no value, or two.
class Element : public nScript::iScriptable {
 public:
  Element(const char* name, int values) : m_pName(name), m_nValues(values) {}
  void Push() override {
    for (int i = 0; i < m_nValues; ++i) {
      lua_newtable(nScript::g_pLuaState);
      lua_pushstring(nScript::g_pLuaState, m_pName);
      lua_setfield(nScript::g_pLuaState, -2, "name");
    }
  }

  const char* m_pName;
  int m_nValues;
};

// A record as the GUI gives it: the element, then a text and a flag.
class ElementInfo : public nEvent::iEventInfo {
 public:
  explicit ElementInfo(Element* element) : m_pElement(element) {}
  void Push(nEvent::iEventArgs& args) const override {
    args.PushObject(m_pElement);
    args.PushString("clicked");
    args.PushBool(true);
  }

  Element* m_pElement;
};

}  // namespace

TEST_F(ScriptListenerTest, ListenersReceiveTheRecordsValues) {
  env.Run(
      "calls = ''\n"
      "function OnMove(dx, dy, wheel)\n"
      "  moved = { dx, dy, wheel }\n"
      "  calls = calls .. string.format('move %g %g %g;', dx, dy, wheel)\n"
      "end\n"
      "function OnKey(...) calls = calls .. 'key ' .. table.concat({...}, ',') .. ';' end\n"
      "Owner = { name = 'owner' }\n"
      "function Owner.OnNull(self, ...) calls = calls .. 'null ' .. self.name .. ' ' .. select('#', ...) .. ';' end");
  Event<evMoveInfo> move;
  Event<evKeyInfo> key;
  AddScriptListener(move, Function("OnMove"));
  AddScriptListener(key, Function("OnKey"));
  AddScriptListener(nullEvent, Table("Owner").GetFunction("OnNull"));
  evMoveInfo moved(1.5f, -2.0f, 0.25f);
  move.Raise(moved);
  evKeyInfo pressed(0x1C);
  key.Raise(pressed);
  NullInfo nothing;
  nullEvent.Raise(nothing);
  EXPECT_EQ(Calls(), "move 1.5 -2 0.25;key 28;null owner 0;");
  EXPECT_EQ(env.Top(), 0);

  // Floats reach Lua as the numbers a script would write: 0.1f as 0.1.
  evMoveInfo fine(0.1f, -0.3f, 120.0f);
  move.Raise(fine);
  EXPECT_EQ(env.Eval("tostring(moved[1] == 0.1 and moved[2] == -0.3 and moved[3] == 120)"), "true");
}

// An object arrives as exactly one Lua value, whatever its Push does, so the values after it
// keep their places.
TEST_F(ScriptListenerTest, ObjectsArriveAsOneValueEach) {
  env.Run(
      "calls = ''\n"
      "function OnClick(...)\n"
      "  local e, text, flag = ...\n"
      "  calls = calls .. select('#', ...) .. ' ' .. (e and e.name or 'nil') .. ' ' .. text .. ' ' .. tostring(flag) .. ';'\n"
      "end");
  Event<ElementInfo> click;
  AddScriptListener(click, Function("OnClick"));
  struct Case {
    const char* name;
    int values;
    bool null;
    const char* expected;
  };
  const Case cases[] = {
      {"button", 1, false, "3 button clicked true;"},
      {"none", 0, true, "3 nil clicked true;"},
      {"silent", 0, false, "3 nil clicked true;"},
      {"double", 2, false, "3 double clicked true;"},
  };
  for (const Case& k : cases) {
    env.Run("calls = ''");
    Element element(k.name, k.values);
    ElementInfo info(k.null ? nullptr : &element);
    click.Raise(info);
    EXPECT_EQ(Calls(), k.expected) << k.name;
    EXPECT_EQ(env.Top(), 0) << k.name;
  }
}

TEST_F(ScriptListenerTest, ListenersAreRemovedByTheirFunction) {
  env.Run(
      "calls = ''\n"
      "A = { n = 'A' } B = { n = 'B' }\n"
      "function Shared(self) calls = calls .. self.n end\n"
      "function Quitter() calls = calls .. 'Q' Unsubscribe(Quitter) end\n"
      "function Last() calls = calls .. 'L' end\n"
      "A.f = Shared B.f = Shared");
  AddScriptListener(nullEvent, Function("Last"));
  AddScriptListener(nullEvent, Table("A").GetFunction("f"));
  AddScriptListener(nullEvent, Function("Quitter"));
  AddScriptListener(nullEvent, Table("B").GetFunction("f"));
  NullInfo info;
  nullEvent.Raise(info);  // the quitter removes itself from inside Lua; the raise goes on
  nullEvent.Raise(info);
  EXPECT_EQ(Calls(), "BQAL" "BAL");
  nullEvent.RemoveScriptListener(Function("Shared"));  // whatever self table it was bound to
  nullEvent.Raise(info);
  EXPECT_EQ(Calls(), "BQALBALL");

  Event<NullInfo> copy(nullEvent);  // a copy calls the same function
  nullEvent.Clear();
  copy.Raise(info);
  EXPECT_EQ(Calls(), "BQALBALLL");
}

TEST(ScriptListenerDeathTest, AnErrorInAScriptListenerEndsTheProcess) {
  EXPECT_EXIT(
      {
        nScript::VM vm;
        g_pfnConsoleOutput = WriteToStderr;
        vm.DoString("function Broken() error('listener broke') end");
        Event<NullInfo> event;
        AddScriptListener(event, Function("Broken"));
        NullInfo info;
        event.Raise(info);
      },
      testing::ExitedWithCode(1), "PANIC: unprotected error in call to Lua API \\(.*listener broke\\)");
}
