// Render lists: every walk reaches the objects in the order they were added, and goes on
// when an object takes itself or another object out, or deletes one, during the walk.
#include "render/UpdateRenderList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_Log;

// Logs each call as "<call> <name>"; an action may run on a call.
class CLogged : public CUpdateObject {
 public:
  explicit CLogged(const std::string& name) : CUpdateObject(name) {}
  ~CLogged() noexcept(false) override { g_Log.push_back("~" + m_sName); }

  void Update(float elapsedMs) override { Log("update " + std::to_string(static_cast<int>(elapsedMs))); }
  void Render() override { Log("render"); }
  void OnLostDevice() override { Log("lost"); }
  void OnResetDevice() override { Log("reset"); }

  std::function<void()> m_Action;

 private:
  void Log(const std::string& call) {
    g_Log.push_back(call + " " + m_sName);
    if (m_Action) m_Action();
  }
};

using Log = std::vector<std::string>;

class UpdateRenderListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_Log.clear(); }
};

}  // namespace

TEST_F(UpdateRenderListTest, ForwardsEveryWalkInOrder) {
  UpdateRenderList list;
  auto* a = new CLogged("a");
  CLogged b("b");
  list.AddObject(a);
  list.AddObjectNotOwned(&b);
  const struct {
    std::function<void()> walk;
    Log expected;
  } cases[] = {
      {[&] { list.Update(33.0f); }, {"update 33 a", "update 33 b"}},
      {[&] { list.Render(); }, {"render a", "render b"}},
      {[&] { list.OnLostDevice(); }, {"lost a", "lost b"}},
      {[&] { list.OnResetDevice(); }, {"reset a", "reset b"}},
      // As an object of a scene, through its update-object side.
      {[&] { static_cast<CUpdateObject&>(list).Render(); }, {"render a", "render b"}},
  };
  for (const auto& c : cases) {
    g_Log.clear();
    c.walk();
    EXPECT_EQ(g_Log, c.expected);
  }
  g_Log.clear();
  list.RemoveObject(&b);  // borrowed: leaves alive; the owned one goes with the list
}

TEST_F(UpdateRenderListTest, ObjectsMayLeaveDuringEveryWalk) {
  using Walk = std::function<void(UpdateRenderList&)>;
  const struct {
    const char* name;
    Walk walk;
    const char* call;
  } walks[] = {
      {"update", [](UpdateRenderList& l) { l.Update(0.0f); }, "update 0"},
      {"render", [](UpdateRenderList& l) { l.Render(); }, "render"},
      {"lost", [](UpdateRenderList& l) { l.OnLostDevice(); }, "lost"},
      {"reset", [](UpdateRenderList& l) { l.OnResetDevice(); }, "reset"},
  };
  for (const auto& w : walks) {
    const std::string call = w.call;
    // b removes itself, then deletes c (the next one): the walk goes on with d.
    g_Log.clear();
    UpdateRenderList list;
    CLogged* a = new CLogged("a");
    CLogged* b = new CLogged("b");
    CLogged* c = new CLogged("c");
    CLogged* d = new CLogged("d");
    for (CLogged* o : {a, b, c, d}) list.AddObject(o);
    b->m_Action = [&list, b, c] {
      list.RemoveObject(b);
      delete c;
    };
    w.walk(list);
    EXPECT_EQ(g_Log, (Log{call + " a", call + " b", "~c", call + " d"})) << w.name;
    EXPECT_EQ(list.GetCount(), 2u) << w.name;
    b->m_Action = nullptr;
    g_Log.clear();
    w.walk(list);
    EXPECT_EQ(g_Log, (Log{call + " a", call + " d"})) << w.name;
    delete b;
  }
}
