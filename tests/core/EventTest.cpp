// Events: listeners called newest first, added and removed while the event is raised (also
// by themselves and from nested raises), and the values that information records give.
#include "core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/KeyInfo.h"
#include "core/MoveInfo.h"
#include "core/NullInfo.h"

using nEvent::Event;
using nEvent::NullInfo;

namespace {

using Calls = std::vector<std::string>;

struct ProbeInEvent {
  std::string name;
  Calls* log;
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
    for (ProbeInEvent* p : {&a, &b, &c}) event.Subscribe(p, &ProbeInEvent::On);
  }
  Calls RaiseOnce() {
    log.clear();
    NullInfo info;
    event.Raise(info);
    return log;
  }

  Calls log;
  ProbeInEvent a{"a", &log, nullptr};
  ProbeInEvent b{"b", &log, nullptr};
  ProbeInEvent c{"c", &log, nullptr};
  ProbeInEvent d{"d", &log, nullptr};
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
  EXPECT_EQ(RaiseOnce(), (Calls{"c", "b", "a"}));
  EXPECT_EQ(RaiseOnce(), (Calls{"c", "b", "a"}));
}

TEST_F(EventTest, ChangesDuringARaise) {
  struct Case {
    const char* what;
    std::function<void(EventTest&)> arrange;
    Calls first;
    Calls second;
  };
  const Case cases[] = {
      {"b removes itself",
       [](EventTest& t) { t.b.action = [&t] { t.event.RemoveListener(&t.b, &ProbeInEvent::On); }; },
       {"c", "b", "a"},
       {"c", "a"}},
      {"c removes b before b's turn",
       [](EventTest& t) { t.c.action = [&t] { t.event.RemoveListener(&t.b, &ProbeInEvent::On); }; },
       {"c", "a"},
       {"c", "a"}},
      {"b subscribes d",
       [](EventTest& t) { t.b.action = [&t] { t.event.Subscribe(&t.d, &ProbeInEvent::On); }; },
       {"c", "b", "a"},
       {"d", "c", "b", "a"}},
      {"b raises again: the inner raise runs whole, the outer does not call a again",
       [](EventTest& t) {
         t.b.action = [&t] {
           NullInfo info;
           t.event.Raise(info);
         };
       },
       {"c", "b", "c", "b", "a"},
       {"c", "b", "a"}},
      {"inside a nested raise b removes a, which neither raise then calls",
       [](EventTest& t) {
         t.c.action = [&t] {
           t.b.action = [&t] { t.event.RemoveListener(&t.a, &ProbeInEvent::On); };
           NullInfo info;
           t.event.Raise(info);
         };
       },
       {"c", "c", "b"},
       {"c", "b"}},
      {"b clears the event", [](EventTest& t) { t.b.action = [&t] { t.event.Clear(); }; }, {"c", "b"}, {}},
  };
  for (const Case& k : cases) {
    event.Clear();
    for (ProbeInEvent* p : {&a, &b, &c}) {
      p->action = nullptr;
      event.Subscribe(p, &ProbeInEvent::On);
    }
    k.arrange(*this);
    EXPECT_EQ(RaiseOnce(), k.first) << k.what;
    EXPECT_EQ(RaiseOnce(), k.second) << k.what;
  }
}

TEST_F(EventTest, RemoveListenerMatchesObjectAndMember) {
  event.Subscribe(&a, &ProbeInEvent::On);
  event.Subscribe(&a, &ProbeInEvent::Other);
  event.RemoveListener(&a, &ProbeInEvent::On);  // both subscriptions of a's On go
  EXPECT_EQ(RaiseOnce(), (Calls{"a'", "c", "b"}));
  event.RemoveListener(&d, &ProbeInEvent::On);  // not subscribed: nothing changes
  EXPECT_EQ(RaiseOnce(), (Calls{"a'", "c", "b"}));

  Event<NullInfo> copy(event);
  event.Clear();
  EXPECT_EQ(RaiseOnce(), Calls{});
  NullInfo info;
  copy.Raise(info);
  EXPECT_EQ(log, (Calls{"a'", "c", "b"}));
}

TEST(Event, AListenerRemovedWhileRunningIsFreedAfterTheRaise) {
  Event<NullInfo> event;
  Calls log;
  ProbeInEvent after{"after", &log, nullptr};
  event.Subscribe(&after, &ProbeInEvent::On);
  auto* remover = new SelfRemover(&event, event.m_pHead);
  event.m_pHead = remover;
  NullInfo info;
  event.Raise(info);  // under AddressSanitizer a premature free would stop here
  EXPECT_EQ(log, Calls{"after"});
  log.clear();
  event.Raise(info);
  EXPECT_EQ(log, Calls{"after"});
}

TEST(Event, AnExceptionFromAListenerLeavesTheEventUsable) {
  Event<NullInfo> event;
  Calls log;
  ProbeInEvent thrower{"thrower", &log, [] { throw std::runtime_error("listener failed"); }};
  ProbeInEvent other{"other", &log, nullptr};
  event.Subscribe(&other, &ProbeInEvent::On);
  event.Subscribe(&thrower, &ProbeInEvent::On);
  NullInfo info;
  EXPECT_THROW(event.Raise(info), std::runtime_error);
  event.RemoveListener(&thrower, &ProbeInEvent::On);  // no raise is in progress any more: freed at once
  log.clear();
  event.Raise(info);
  EXPECT_EQ(log, Calls{"other"});
}

TEST_F(EventTest, RaisingFromInsideTheFirstListenerCallsEveryListenerOnceThenTheOuterRaiseStops) {
  int inner = 0;
  c.action = [&] {
    NullInfo info;
    ++inner;
    event.Raise(info);
  };
  EXPECT_EQ(RaiseOnce(), (Calls{"c", "c", "b", "a"}));
  EXPECT_EQ(inner, 1);
}

namespace {

// Writes down what a record gives, one entry per value.
class RecordedArgs : public nEvent::iEventArgs {
 public:
  void PushNumber(double value) override {
    std::ostringstream text;
    text << value;
    values.push_back(text.str());
  }
  void PushFloat(float value) override {
    std::ostringstream text;
    text << value << 'f';
    values.push_back(text.str());
  }
  void PushString(std::string_view value) override { values.push_back("'" + std::string(value) + "'"); }
  void PushBool(bool value) override { values.push_back(value ? "true" : "false"); }
  void PushThrough(Pusher push, void* object) override {
    if (object == nullptr) {
      values.push_back("nil");
      return;
    }
    push(object);
    values.push_back("object");
  }

  Calls values;
};

}  // namespace

TEST(EventInfo, RecordsGiveTheirValuesInOrder) {
  const evKeyInfo key(0x1C);
  const evMoveInfo move(1.5f, -2.0f, 0.25f);
  const NullInfo none;
  const std::pair<const nEvent::iEventInfo*, Calls> cases[] = {
      {&key, {"28"}},
      {&move, {"1.5f", "-2f", "0.25f"}},
      {&none, {}},
  };
  for (const auto& [record, expected] : cases) {
    RecordedArgs args;
    record->Push(args);
    EXPECT_EQ(args.values, expected) << typeid(*record).name();
  }
}
