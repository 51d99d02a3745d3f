// Events: listeners called newest first, added and removed while the event is raised (also
// by themselves and from nested raises), and Lua functions as listeners.
#include "core/Event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/ConsoleOutput.h"
#include "script/Table.h"
#include "script/VM.h"

using nEvent::Event;
using nEvent::NullInfo;

namespace {

using Log = std::vector<std::string>;

struct Probe {
  std::string name;
  Log* log;
  std::function<void()> action;

  void On(NullInfo& /*info*/) {
    log->push_back(name);
    if (action) {
      auto once = std::move(action);
      action = nullptr;
      once();
    }
  }
  void Other(NullInfo& /*info*/) { log->push_back(name + "'"); }
};

class EventTest : public testing::Test {
 public:
  // Subscribes a, b, c in this order: they are called c, b, a.
  void SetUp() override {
    for (Probe* p : {&a, &b, &c}) event.Subscribe(p, &Probe::On);
  }
  Log RaiseOnce() {
    log.clear();
    NullInfo info;
    event.Raise(info);
    return log;
  }

  Log log;
  Probe a{"a", &log, nullptr};
  Probe b{"b", &log, nullptr};
  Probe c{"c", &log, nullptr};
  Probe d{"d", &log, nullptr};
  Event<NullInfo> event;
};

// A listener that goes on using itself after the event has removed it.
class SelfRemover : public Event<NullInfo>::iListener {
 public:
  SelfRemover(Event<NullInfo>* event, iListener* next) : iListener(next), m_pEvent(event) {}
  iListener* Clone(iListener* next) const override { return new SelfRemover(m_pEvent, next); }
  void OnEvent(NullInfo& /*info*/) override {
    m_pEvent->RemoveListener(this, &SelfRemover::Tag);
    ++m_nCalls;  // still running: the listener must not have been freed yet
  }
  bool IsFor(const void* object, const void* /*member*/, const std::type_info& /*type*/) const override {
    return object == this;
  }
  void Tag(NullInfo& /*info*/) {}

  Event<NullInfo>* m_pEvent;
  int m_nCalls = 0;
};

}  // namespace

TEST_F(EventTest, ListenersRunNewestFirst) {
  EXPECT_EQ(RaiseOnce(), (Log{"c", "b", "a"}));
  EXPECT_EQ(RaiseOnce(), (Log{"c", "b", "a"}));
}

TEST_F(EventTest, ChangesDuringARaise) {
  struct Case {
    const char* what;
    std::function<void(EventTest&)> arrange;
    Log first;
    Log second;
  };
  const Case cases[] = {
      {"b removes itself",
       [](EventTest& t) { t.b.action = [&t] { t.event.RemoveListener(&t.b, &Probe::On); }; },
       {"c", "b", "a"},
       {"c", "a"}},
      {"c removes b before b's turn",
       [](EventTest& t) { t.c.action = [&t] { t.event.RemoveListener(&t.b, &Probe::On); }; },
       {"c", "a"},
       {"c", "a"}},
      {"b subscribes d",
       [](EventTest& t) { t.b.action = [&t] { t.event.Subscribe(&t.d, &Probe::On); }; },
       {"c", "b", "a"},
       {"d", "c", "b", "a"}},
      {"c raises again: the inner raise runs whole, then the outer goes on",
       [](EventTest& t) {
         t.c.action = [&t] {
           NullInfo info;
           t.event.Raise(info);
         };
       },
       {"c", "c", "b", "a", "b", "a"},
       {"c", "b", "a"}},
      {"inside a nested raise b removes a, which neither raise then calls",
       [](EventTest& t) {
         t.c.action = [&t] {
           t.b.action = [&t] { t.event.RemoveListener(&t.a, &Probe::On); };
           NullInfo info;
           t.event.Raise(info);
         };
       },
       {"c", "c", "b", "b"},
       {"c", "b"}},
      {"b clears the event", [](EventTest& t) { t.b.action = [&t] { t.event.Clear(); }; }, {"c", "b"}, {}},
  };
  for (const Case& k : cases) {
    event.Clear();
    for (Probe* p : {&a, &b, &c}) {
      p->action = nullptr;
      event.Subscribe(p, &Probe::On);
    }
    k.arrange(*this);
    EXPECT_EQ(RaiseOnce(), k.first) << k.what;
    EXPECT_EQ(RaiseOnce(), k.second) << k.what;
  }
}

TEST_F(EventTest, RemoveListenerMatchesObjectAndMember) {
  event.Subscribe(&a, &Probe::On);
  event.Subscribe(&a, &Probe::Other);
  event.RemoveListener(&a, &Probe::On);  // both subscriptions of a's On go
  EXPECT_EQ(RaiseOnce(), (Log{"a'", "c", "b"}));
  event.RemoveListener(&d, &Probe::On);  // not subscribed: nothing changes
  EXPECT_EQ(RaiseOnce(), (Log{"a'", "c", "b"}));

  Event<NullInfo> copy(event);
  event.Clear();
  EXPECT_EQ(RaiseOnce(), Log{});
  NullInfo info;
  copy.Raise(info);
  EXPECT_EQ(log, (Log{"a'", "c", "b"}));
}

TEST(Event, AListenerRemovedWhileRunningIsFreedAfterTheRaise) {
  Event<NullInfo> event;
  Log log;
  Probe after{"after", &log, nullptr};
  event.Subscribe(&after, &Probe::On);
  auto* remover = new SelfRemover(&event, event.m_pHead);
  event.m_pHead = remover;
  NullInfo info;
  event.Raise(info);  // under AddressSanitizer a premature free would stop here
  EXPECT_EQ(log, Log{"after"});
  log.clear();
  event.Raise(info);
  EXPECT_EQ(log, Log{"after"});
}

TEST(Event, AnExceptionFromAListenerLeavesTheEventUsable) {
  Event<NullInfo> event;
  Log log;
  Probe thrower{"thrower", &log, [] { throw std::runtime_error("listener failed"); }};
  Probe other{"other", &log, nullptr};
  event.Subscribe(&other, &Probe::On);
  event.Subscribe(&thrower, &Probe::On);
  NullInfo info;
  EXPECT_THROW(event.Raise(info), std::runtime_error);
  event.RemoveListener(&thrower, &Probe::On);  // no raise is in progress any more: freed at once
  log.clear();
  event.Raise(info);
  EXPECT_EQ(log, Log{"other"});
}

namespace {

Event<NullInfo>* g_pScriptEvent = nullptr;

// Lua: Unsubscribe(f) removes f from the test event.
int Unsubscribe(lua_State* L) {
  g_pScriptEvent->RemoveScriptListener(nScript::Function(1));
  lua_settop(L, 0);
  return 0;
}

class ScriptEventTest : public testing::Test {
 protected:
  void SetUp() override {
    vm = std::make_unique<nScript::VM>();
    g_pScriptEvent = &nullEvent;
    lua_register(vm->m_pState, "Unsubscribe", Unsubscribe);
  }
  void TearDown() override {
    nullEvent.Clear();
    g_pScriptEvent = nullptr;
    vm.reset();
  }
  nScript::Function Global(const char* name) { return nScript::Function(name); }
  std::string Calls() { return nScript::Table("_G").GetString("calls", ""); }

  std::unique_ptr<nScript::VM> vm;
  Event<NullInfo> nullEvent;
};

}  // namespace

TEST_F(ScriptEventTest, ScriptListenersReceiveTheRecordsValues) {
  vm->DoString(
      "calls = ''\n"
      "function OnMove(dx, dy, wheel) calls = calls .. string.format('move %g %g %g;', dx, dy, wheel) end\n"
      "function OnKey(...) calls = calls .. 'key ' .. table.concat({...}, ',') .. ';' end\n"
      "Owner = { name = 'owner' }\n"
      "function Owner.OnNull(self, ...) calls = calls .. 'null ' .. self.name .. ' ' .. select('#', ...) .. ';' end");
  Event<evMoveInfo> move;
  Event<evKeyInfo> key;
  move.AddScriptListener(Global("OnMove"));
  key.AddScriptListener(Global("OnKey"));
  nullEvent.AddScriptListener(nScript::Table("Owner").GetFunction("OnNull"));
  evMoveInfo moved(1.5f, -2.0f, 0.25f);
  move.Raise(moved);
  evKeyInfo pressed(0x1C);
  key.Raise(pressed);
  NullInfo nothing;
  nullEvent.Raise(nothing);
  EXPECT_EQ(Calls(), "move 1.5 -2 0.25;key 28;null owner 0;");
  EXPECT_EQ(lua_gettop(vm->m_pState), 0);
}

TEST_F(ScriptEventTest, ScriptListenersAreRemovedByTheirFunction) {
  vm->DoString(
      "calls = ''\n"
      "A = { n = 'A' } B = { n = 'B' }\n"
      "function Shared(self) calls = calls .. self.n end\n"
      "function Quitter() calls = calls .. 'Q' Unsubscribe(Quitter) end\n"
      "function Last() calls = calls .. 'L' end\n"
      "A.f = Shared B.f = Shared");
  nullEvent.AddScriptListener(Global("Last"));
  nullEvent.AddScriptListener(nScript::Table("A").GetFunction("f"));
  nullEvent.AddScriptListener(Global("Quitter"));
  nullEvent.AddScriptListener(nScript::Table("B").GetFunction("f"));
  NullInfo info;
  nullEvent.Raise(info);  // the quitter removes itself from inside Lua; the raise goes on
  nullEvent.Raise(info);
  EXPECT_EQ(Calls(), "BQAL" "BAL");
  nullEvent.RemoveScriptListener(Global("Shared"));  // whatever self table it was bound to
  nullEvent.Raise(info);
  EXPECT_EQ(Calls(), "BQALBALL");
}

TEST(ScriptEventDeathTest, AnErrorInAScriptListenerEndsTheProcess) {
  EXPECT_EXIT(
      {
        nScript::VM vm;
        g_pfnConsoleOutput = [](const char* text) { std::fputs(text, stderr); };
        vm.DoString("function Broken() error('listener broke') end");
        Event<NullInfo> event;
        event.AddScriptListener(nScript::Function("Broken"));
        NullInfo info;
        event.Raise(info);
      },
      testing::ExitedWithCode(1), "PANIC: unprotected error in call to Lua API \\(.*listener broke\\)");
}
