// The fixed-step triggers and their manager: steps per elapsed time, the order of the three
// lists, a trigger that ends stopping its list's walk, and what a missing manager does.
#include "world/Trigger.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "world/TriggersManager.h"

namespace {

// Records its steps in a shared log and ends (deleting itself) at step `endAt` (0: never).
class CCountingTrigger : public CTrigger {
 public:
  CCountingTrigger(int list, std::vector<std::string>& log, std::string name, int endAt = 0)
      : CTrigger(list), m_Log(log), m_nEndAt(endAt) {
    m_sName = std::move(name);
  }
  bool Step() override {
    ++m_nSteps;
    m_Log.push_back(m_sName);
    if (m_nSteps == m_nEndAt) {
      delete this;
      return true;
    }
    return false;
  }
  std::vector<std::string>& m_Log;
  int m_nEndAt;
  int m_nSteps = 0;
};

class TriggerTest : public testing::Test {
 protected:
  void SetUp() override { m_Manager.MakeCurrent(); }

  // Held through a pointer: its destructor may throw, a fixture's may not.
  std::unique_ptr<CTriggersManager> m_pManager = std::make_unique<CTriggersManager>(nullptr);
  CTriggersManager& m_Manager = *m_pManager;
  std::vector<std::string> m_Log;
};

}  // namespace

TEST_F(TriggerTest, StartsEmptyAndJoinsTheCurrentManagersList) {
  auto* trigger = new CCountingTrigger(1, m_Log, "a");
  EXPECT_EQ(trigger->m_sName, "a");
  EXPECT_FLOAT_EQ(trigger->m_fStep, 33.333332f);
  EXPECT_EQ(trigger->m_fAccum, 0.0f);
  ASSERT_EQ(m_Manager.m_Lists[1].size(), 1u);
  EXPECT_EQ(m_Manager.m_Lists[1].front(), trigger);
  EXPECT_TRUE(m_Manager.m_Lists[0].empty());
  delete trigger;
  EXPECT_TRUE(m_Manager.m_Lists[1].empty());
}

TEST_F(TriggerTest, ElapsedTimeRunsTheStepsItHolds) {
  const struct {
    float elapsed;
    int steps;
  } cases[] = {{0.0f, 0}, {33.0f, 0}, {33.333332f, 1}, {66.7f, 2}, {100.0f, 3}, {1000.0f, 30}};
  for (const auto& c : cases) {
    auto* trigger = new CCountingTrigger(2, m_Log, "t");
    EXPECT_FALSE(trigger->Update(c.elapsed));
    EXPECT_EQ(trigger->m_nSteps, c.steps) << c.elapsed;
    delete trigger;
  }
  // The remainder carries over: 20 + 20 ms make one step.
  auto* trigger = new CCountingTrigger(2, m_Log, "t");
  trigger->Update(20.0f);
  trigger->Update(20.0f);
  EXPECT_EQ(trigger->m_nSteps, 1);
  EXPECT_NEAR(trigger->m_fAccum, 6.666668f, 1e-4f);
  delete trigger;
}

TEST_F(TriggerTest, AStepThatEndsTheTriggerStopsTheUpdate) {
  // 100 ms hold three steps; the second ends the trigger.
  new CCountingTrigger(2, m_Log, "t", 2);
  auto* trigger = static_cast<CCountingTrigger*>(m_Manager.m_Lists[2].front());
  EXPECT_TRUE(trigger->Update(100.0f));
  EXPECT_EQ(m_Log.size(), 2u);
  EXPECT_TRUE(m_Manager.m_Lists[2].empty());
}

TEST_F(TriggerTest, AnEndlessElapsedTimeDoesNotStepForever) {
  auto* trigger = new CCountingTrigger(0, m_Log, "t");
  for (float elapsed : {std::numeric_limits<float>::infinity(), 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    trigger->m_fAccum = 0.0f;
    EXPECT_FALSE(trigger->Update(elapsed));
  }
  EXPECT_LE(m_Log.size(), 4u);
  delete trigger;
}

TEST_F(TriggerTest, ManagerUpdatesListsInOrderAndAnEndingTriggerStopsItsList) {
  new CCountingTrigger(2, m_Log, "2a", 2);
  new CCountingTrigger(2, m_Log, "2b", 2);
  new CCountingTrigger(1, m_Log, "1a");
  new CCountingTrigger(0, m_Log, "0a");
  m_Manager.Update(33.4f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"0a", "1a", "2a", "2b"}));
  // 2a ends in this update: 2b, after it in the same list, is not updated; list 0 and 1 are.
  m_Log.clear();
  m_Manager.Update(33.4f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"0a", "1a", "2a"}));
  ASSERT_EQ(m_Manager.m_Lists[2].size(), 1u);
  // 2b takes its second step in the next update and ends too.
  m_Log.clear();
  m_Manager.Update(33.4f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"0a", "1a", "2b"}));
  EXPECT_TRUE(m_Manager.m_Lists[2].empty());
}

TEST_F(TriggerTest, ManagerDeletesItsTriggersAndStopsBeingCurrent) {
  int deleted = 0;
  struct CWatched : CTrigger {
    explicit CWatched(int list, int& count) : CTrigger(list), m_rCount(count) {}
    ~CWatched() noexcept(false) override { ++m_rCount; }
    int& m_rCount;
  };
  {
    CTriggersManager manager(nullptr);
    manager.MakeCurrent();
    for (int list : {0, 1, 2, 2}) new CWatched(list, deleted);
  }
  EXPECT_EQ(deleted, 4);
  // The deleted manager is not current any more: a new trigger has nowhere to go.
  EXPECT_EQ(CTriggersManager::GetCurrent(), nullptr);
  EXPECT_EQ(CTriggersManager::GetOwnerScene(), nullptr);
  EXPECT_THROW(CCountingTrigger(0, m_Log, "late"), CGameException);
}

TEST_F(TriggerTest, ATriggerLeavesTheManagerItJoinedWhateverIsCurrentLater) {
  auto* trigger = new CCountingTrigger(0, m_Log, "t");
  {
    CTriggersManager other(nullptr);
    other.MakeCurrent();
    delete trigger;
    EXPECT_TRUE(m_Manager.m_Lists[0].empty());
    EXPECT_TRUE(other.m_Lists[0].empty());
  }
  m_Manager.MakeCurrent();
}

TEST_F(TriggerTest, RefusesAMissingManagerOrAListOutOfRange) {
  EXPECT_THROW(CCountingTrigger(3, m_Log, "t"), CGameException);
  EXPECT_THROW(CCountingTrigger(-1, m_Log, "t"), CGameException);
  CTriggersManager other(nullptr);
  other.MakeCurrent();
  {
    CTriggersManager gone(nullptr);
    gone.MakeCurrent();
  }
  EXPECT_THROW(CCountingTrigger(0, m_Log, "t"), CGameException);
  for (const auto& list : m_Manager.m_Lists) EXPECT_TRUE(list.empty());
  m_Manager.MakeCurrent();
}
