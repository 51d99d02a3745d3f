#include "core/UsualCollector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "core/GlobalCollector.h"

namespace {

// An object that records its updates in a shared journal and can run an action during one.
class Probe : public CUpdateObject {
 public:
  Probe(std::string name, std::vector<std::string>& journal, CCollector* collector = nullptr)
      : CUpdateObject(name, collector), m_Journal(journal) {}
  ~Probe() noexcept(false) override { m_Journal.push_back("~" + m_sName); }

  void Update(float) override {
    m_Journal.push_back(m_sName);
    if (onUpdate) {
      auto action = std::move(onUpdate);
      action();  // may delete this object
    }
  }

  std::function<void()> onUpdate;

 private:
  std::vector<std::string>& m_Journal;
};

std::vector<std::string> Names(const CUsualCollector& c) {
  std::vector<std::string> names;
  for (const CUpdateObject* o : c.GetObjects()) names.push_back(o->m_sName);
  return names;
}

const float kElapsed = 10.0f;

}  // namespace

TEST(Collector, ObjectDeletingItselfDuringTheWalk) {
  std::vector<std::string> journal;
  CUsualCollector c;
  new Probe("a", journal, &c);
  auto* b = new Probe("b", journal, &c);
  new Probe("c", journal, &c);
  b->onUpdate = [b] { delete b; };
  c.UpdateAll(&kElapsed);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "~b", "c"}));
  EXPECT_EQ(Names(c), (std::vector<std::string>{"a", "c"}));
}

TEST(Collector, ObjectDeletingTheNextOneMakesTheWalkSkipIt) {
  std::vector<std::string> journal;
  CUsualCollector c;
  auto* a = new Probe("a", journal, &c);
  auto* b = new Probe("b", journal, &c);
  new Probe("c", journal, &c);
  a->onUpdate = [b] { delete b; };
  c.UpdateAll(&kElapsed);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "~b", "c"}));
}

TEST(Collector, RemovingAnAlreadyVisitedObjectDoesNotRepeatUpdates) {
  std::vector<std::string> journal;
  CUsualCollector c;
  auto* a = new Probe("a", journal, &c);
  new Probe("b", journal, &c);
  auto* d = new Probe("c", journal, &c);
  d->onUpdate = [&c, a] { c.RemoveObject(a); };
  c.UpdateAll(&kElapsed);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));  // nobody updated twice
  delete a;
}

TEST(Collector, RemoveFromTheWrongCollectorThrowsAndChangesNothing) {
  std::vector<std::string> journal;
  CUsualCollector first;
  CUsualCollector second;
  auto* a = new Probe("a", journal, &first);
  new Probe("b", journal, &second);
  try {
    second.RemoveObject(a);
    FAIL();
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind("Удаляем не из того коллектора, в котором добавляли", 0), 0u);
  }
  EXPECT_EQ(Names(first), std::vector<std::string>{"a"});
  EXPECT_EQ(Names(second), std::vector<std::string>{"b"});
}

TEST(Collector, NullObjectsAreRefused) {
  CUsualCollector c;
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"Нельзя добавить в коллектор NULL-ой объект", [&] { c.AddObject(nullptr); }},
      {"Нельзя добавить в коллектор NULL-ой объект", [&] { c.AddObjectNotOwned(nullptr); }},
      {"Нельзя удалить из коллектора NULL-ой объект", [&] { c.RemoveObject(nullptr); }},
      {"Нельзя удалить из коллектора NULL-ой объект", [&] { c.DetachObject(nullptr); }},
  };
  for (const auto& [message, call] : calls) {
    try {
      call();
      ADD_FAILURE() << message;
    } catch (const CGameException& e) {
      EXPECT_EQ(e.rfind(message, 0), 0u);
    }
  }
}

TEST(Collector, DeleteOwnedObjectsKeepsBorrowedOnesInOrder) {
  std::vector<std::string> journal;
  CUsualCollector c;
  Probe borrowed1("x", journal);
  Probe borrowed2("y", journal);
  new Probe("a", journal, &c);
  c.AddObjectNotOwned(&borrowed1);
  c.AddObject(new Probe("b", journal));
  c.AddObjectNotOwned(&borrowed2);
  c.DeleteOwnedObjects();
  EXPECT_EQ(Names(c), (std::vector<std::string>{"x", "y"}));
  c.RemoveObject(&borrowed1);
  EXPECT_EQ(borrowed1.m_pCollector, nullptr);
  EXPECT_EQ(Names(c), std::vector<std::string>{"y"});
}

TEST(Collector, BorrowedObjectOutlivesItsCollector) {
  std::vector<std::string> journal;
  Probe borrowed("x", journal);
  {
    CUsualCollector c;
    c.AddObjectNotOwned(&borrowed);
  }
  EXPECT_EQ(borrowed.m_pCollector, nullptr);  // its destructor must not touch the dead list
}

namespace {

// An object that can be lent to another collector and come back: Detach keeps a copy of its
// collector link and Reattach restores it, as render objects do.
class Lendable : public Probe {
 public:
  using Probe::Probe;
  CUpdateObject* Detach() override {
    m_pSavedCollector = m_pCollector;
    m_itSavedNode = m_itNode;
    m_bSavedOwned = m_bOwned;
    return this;
  }
  void Reattach() override {
    m_pCollector = m_pSavedCollector;
    m_itNode = m_itSavedNode;
    m_bOwned = m_bSavedOwned;
  }

 private:
  CCollector* m_pSavedCollector = nullptr;
  UpdateObjectList::iterator m_itSavedNode{};
  bool m_bSavedOwned = false;
};

using NameList = std::vector<std::string>;

}  // namespace

TEST(Collector, AnObjectLentToASecondCollectorStaysInItsPlaceInTheFirst) {
  const std::pair<const char*, std::function<void(CUsualCollector&, CUpdateObject*)>> lends[] = {
      {"AddObjectNotOwned", [](CUsualCollector& to, CUpdateObject* o) { to.AddObjectNotOwned(o); }},
      {"AddObject", [](CUsualCollector& to, CUpdateObject* o) { to.AddObject(o); }},
      {"AttachObject", [](CUsualCollector& to, CUpdateObject* o) { to.AttachObject(o); }},
  };
  for (const auto& [how, lend] : lends) {
    std::vector<std::string> journal;
    CUsualCollector first;
    new Probe("x", journal, &first);
    auto* music = new Lendable("music", journal, &first);
    new Probe("y", journal, &first);
    {
      CUsualCollector second;
      music->Detach();
      lend(second, music);
      EXPECT_EQ(Names(first), (NameList{"x", "music", "y"})) << how;
      EXPECT_EQ(Names(second), NameList{"music"}) << how;
      music->Reattach();
      second.DetachObject(music);  // linked to the first collector: nothing to take out here
      EXPECT_EQ(Names(second), NameList{"music"}) << how;
      EXPECT_EQ(Names(first), (NameList{"x", "music", "y"})) << how;
    }  // the borrower dies holding the object, which is linked to its first collector again
    journal.clear();
    first.UpdateAll(&kElapsed);
    EXPECT_EQ(journal, (NameList{"x", "music", "y"})) << how;
    delete music;  // leaves the first collector through its restored link
    EXPECT_EQ(Names(first), (NameList{"x", "y"})) << how;
  }
}

// Detach, lend, reattach: however the loan ends, the first collector keeps the object in
// its place, the borrower never deletes it, and deleting it afterwards unlinks it cleanly.
TEST(Collector, ALoanEndsWithTheObjectBackInItsFirstCollector) {
  struct Case {
    const char* what;
    bool reattachBeforeTheBorrowerDies;
  };
  const Case cases[] = {
      {"the borrower removes it, then it reattaches", false},
      {"it reattaches, then the borrower dies holding it", true},
  };
  for (const Case& k : cases) {
    std::vector<std::string> journal;
    CUsualCollector first;
    new Probe("x", journal, &first);
    auto* lent = new Lendable("lent", journal, &first);
    new Probe("y", journal, &first);
    {
      CUsualCollector second;
      lent->Detach();
      second.AddObjectNotOwned(lent);
      second.UpdateAll(&kElapsed);
      if (!k.reattachBeforeTheBorrowerDies) second.RemoveObject(lent);
      lent->Reattach();
    }
    EXPECT_EQ(journal, NameList{"lent"}) << k.what;  // updated by the borrower, never deleted
    EXPECT_EQ(lent->m_pCollector, &first) << k.what;
    EXPECT_TRUE(lent->m_bOwned) << k.what;
    EXPECT_EQ(Names(first), (NameList{"x", "lent", "y"})) << k.what;
    delete lent;
    EXPECT_EQ(Names(first), (NameList{"x", "y"})) << k.what;
  }
}

// The main menu lends its music to the next screen and is then destroyed: the music stays
// linked to the screen that borrowed it.
TEST(Collector, ADyingCollectorClearsOnlyTheLinksThatPointAtIt) {
  std::vector<std::string> journal;
  CUsualCollector level;
  Probe music("music", journal);
  {
    CUsualCollector menu;
    menu.AddObjectNotOwned(&music);
    level.AddObjectNotOwned(&music);
  }
  EXPECT_EQ(music.m_pCollector, &level);
  EXPECT_EQ(Names(level), NameList{"music"});
  level.RemoveObject(&music);
  EXPECT_TRUE(level.GetObjects().empty());
}

TEST(Collector, GlobalCollectorDeletesWhatItOwns) {
  std::vector<std::string> journal;
  new Probe("script-object", journal, CSingleton<CGlobalCollector>::Instance());
  KillSingleton<CGlobalCollector>();
  EXPECT_EQ(journal, std::vector<std::string>{"~script-object"});
}

TEST(Collector, SortObjectsIsStableAndKeepsEveryObjectsLink) {
  std::vector<std::string> journal;
  {
    CUsualCollector c;
    new Probe("b2", journal, &c);
    auto* a = new Probe("a", journal, &c);
    new Probe("b1", journal, &c);
    new Probe("c", journal, &c);
    // By first letter only: the two b's are equal and keep their order.
    c.SortObjects([](const CUpdateObject* x, const CUpdateObject* y) { return x->m_sName[0] < y->m_sName[0]; });
    EXPECT_EQ(Names(c), (std::vector<std::string>{"a", "b2", "b1", "c"}));
    // Links stay valid: an object deleted after the sort leaves the right place.
    delete a;
    EXPECT_EQ(Names(c), (std::vector<std::string>{"b2", "b1", "c"}));
    journal.clear();
    c.UpdateAll(&kElapsed);
    EXPECT_EQ(journal, (std::vector<std::string>{"b2", "b1", "c"}));
  }
}

// An object moved in front of another stands there, its place still good for removal; a walk
// that was to visit it next goes on past it and does not visit it twice; an object of
// another list does not move.
TEST(Collector, MoveBeforePutsTheObjectInFrontAndWalksGoOnPastIt) {
  std::vector<std::string> journal;
  CUsualCollector c;
  new Probe("world", journal, &c);
  auto* hud = new Probe("hud", journal, &c);
  auto* army = new Probe("army", journal, &c);
  c.MoveBefore(army, hud);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"world", "army", "hud"}));
  c.RemoveObject(army);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"world", "hud"}));
  c.AddObject(army);

  // The walk is at "world" with "hud" next: "hud" moved in front of "world" is not visited.
  c.MoveBefore(army, hud);
  c.MoveBefore(hud, army);
  ASSERT_EQ(Names(c), (std::vector<std::string>{"world", "hud", "army"}));
  CUpdateObject* world = c.GetObjects().front();
  auto* first = static_cast<Probe*>(world);
  first->onUpdate = [&c, hud, world] { c.MoveBefore(hud, world); };
  auto* late = new Probe("late", journal, &c);
  journal.clear();
  c.UpdateAll(&kElapsed);
  EXPECT_EQ(journal, (std::vector<std::string>{"world", "army", "late"}));
  EXPECT_EQ(Names(c), (std::vector<std::string>{"hud", "world", "army", "late"}));

  CUsualCollector other;
  auto* stranger = new Probe("stranger", journal, &other);
  c.MoveBefore(stranger, hud);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"hud", "world", "army", "late"}));
  EXPECT_EQ(Names(other), (std::vector<std::string>{"stranger"}));
}
