// Animation stacks over meshes without a model: the weighted choice, switching only when
// the current animation has played out (a loop finishes its cycle and outro first), and
// stacks that have nothing to choose from.
#include "mesh/StackAnim.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/Singleton.h"
#include "mesh/LoopAnimation.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "script/LuaArrayRecords.h"
#include "script/Table.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A plain range owning a mesh of the given track length.
CSimpleAnimation* Plain(const char* name, int first, int last, int trackLength = 20) {
  // The default track of 20 points gives frames 0 to 19, so the ranges used here, ending at 9 at
  // most, stay inside it.
  ST_ANIM_RANGE range;
  range.m_sName = name;
  range.m_nFirst = first;
  range.m_nLast = last;
  return new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::Walk(trackLength)), true);
}

// A loop 0 / 5..9 / 12 owning its mesh.
CLoopAnimation* LoopInStackAnim(const char* name) {
  // The intro is frames 0 to 4, the cycle 5 to 9 and the outro 10 to 12; the 13 track points make
  // frame 12 the last one that exists.
  ST_NAME_INT4 record;
  record.m_sName = name;
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 5;
  record.m_nValues[2] = 9;
  record.m_nValues[3] = 12;
  return new CLoopAnimation(record, new CTrackMesh(CTrackMesh::Walk(13)), true);
}

class StackAnimTest : public ::testing::Test {
 protected:
  // A fixed seed makes the random draws repeat from run to run.
  void SetUp() override { CrtSrand(12345); }
  void TearDown() override { KillSingleton<CCamera>(); }

  // Stacks get the address of this slot and put their current animation in it. It starts null in
  // each test, because gtest builds a new fixture every time, and it outlives the stacks local to
  // a test body.
  CSimpleAnimation* m_pSlot = nullptr;
};

// With weights 1 and 3 the cumulative sums are 1 and 4, so draw 0 falls to the first entry and
// draws 1 to 3 to the second.
TEST_F(StackAnimTest, DrawsPickTheFirstEntryWhoseCumulativeWeightReachesThem) {
  struct Case {
    std::vector<int> weights;
    std::vector<int> draws;
    std::vector<int> chosen;  // entry index per draw
  };
  const Case cases[] = {
      {{1, 3}, {0, 1, 2, 3}, {0, 1, 1, 1}},
      {{0, 2}, {0, 1}, {1, 1}},
      {{2, 0, 1}, {0, 1, 2}, {0, 0, 2}},
      {{-3, 2}, {0, 1}, {1, 1}},                          // a negative weight counts as 0
      {{2, -5, 1}, {0, 1, 2}, {0, 0, 2}},                 // and takes nothing back
      {{INT_MAX, 1, 7}, {0, INT_MAX - 1}, {0, 0}},        // the total stops at INT_MAX
      {{INT_MAX - 1, INT_MAX}, {0, INT_MAX - 2, INT_MAX - 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    StackAnim stack(&m_pSlot);
    std::vector<CSimpleAnimation*> animations;
    for (int weight : c.weights) {
      animations.push_back(Plain("a", 0, 3));
      stack.AddAnimation(animations.back(), weight);
    }
    for (std::size_t i = 0; i < c.draws.size(); ++i)
      EXPECT_EQ(stack.EntryForDraw(c.draws[i]), animations[c.chosen[i]]) << "draw " << c.draws[i];
    // Valid draws run from 0 to the total less one, so the total itself reaches no entry.
    EXPECT_EQ(stack.EntryForDraw(stack.GetTotalWeight()), nullptr);
  }
}

TEST_F(StackAnimTest, AnEntryOfWeightZeroIsNeverStarted) {
  StackAnim stack(&m_pSlot);
  CSimpleAnimation* never = Plain("never", 0, 3);
  CSimpleAnimation* always = Plain("always", 0, 3);
  stack.AddAnimation(never, 0);
  stack.AddAnimation(always, 2);
  // The entry is still listed; its weight only keeps it from being drawn.
  EXPECT_TRUE(stack.Contains(never));
  for (int i = 0; i < 50; ++i) {
    stack.Next(false);
    EXPECT_EQ(m_pSlot, always);
  }
}

TEST_F(StackAnimTest, StacksWithoutWeightKeepWhatTheyHave) {
  StackAnim empty(&m_pSlot);
  empty.Next(true);
  empty.Update();
  EXPECT_EQ(m_pSlot, nullptr);

  // Here an entry exists, but with a total of 0 no draw can reach it, so neither the slot nor the
  // next animation is set.
  StackAnim weightless(&m_pSlot);
  weightless.AddAnimation(Plain("a", 0, 3), 0);
  weightless.Next(false);
  weightless.Update();
  EXPECT_EQ(m_pSlot, nullptr);
  EXPECT_EQ(weightless.GetNext(), nullptr);
}

TEST_F(StackAnimTest, RandomStartStaysBelowTheLastFrameAndNeedsOneAboveZero) {
  StackAnim stack(&m_pSlot);
  // The last frame is 0, which leaves no frame below it to draw, so the start must stay at 0.
  CSimpleAnimation* single = Plain("single", 0, 0);
  stack.AddAnimation(single, 1);
  stack.Next(true);
  ASSERT_EQ(m_pSlot, single);
  EXPECT_EQ(single->GetMesh()->m_nCurrentFrame, 0);

  StackAnim longer(&m_pSlot);
  CSimpleAnimation* walk = Plain("walk", 2, 9);
  longer.AddAnimation(walk, 1);
  for (int i = 0; i < 20; ++i) {
    longer.Next(true);
    // The lower bound is 0, not the range's first frame 2: a random start is only held below the
    // last frame.
    EXPECT_GE(walk->GetCurrentFrame(), 0);
    EXPECT_LT(walk->GetCurrentFrame(), 9);
    EXPECT_EQ(walk->GetMesh()->m_nCurrentFrame, walk->GetCurrentFrame());
  }
}

TEST_F(StackAnimTest, ASingleLoopNeverSwitches) {
  StackAnim stack(&m_pSlot);
  CLoopAnimation* loop = LoopInStackAnim("m;walk");
  stack.AddAnimation(loop, 1);
  stack.Next(false);
  std::vector<int> frames;
  for (int i = 0; i < 20; ++i) {
    // The animation steps before the stack looks at it, so the stack judges the frame just
    // reached.
    loop->FixedUpdate();
    stack.Update();
    ASSERT_EQ(m_pSlot, loop);
    frames.push_back(loop->GetCurrentFrame());
  }
  // The intro plays once, then 9 is followed by 5 again and again without the outro, since the
  // only possible next animation is the loop itself.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 5}));
  EXPECT_FALSE(stack.IsInTransition());
}

TEST_F(StackAnimTest, ADifferentNextWaitsForTheLoopEndAndTheOutro) {
  StackAnim stack(&m_pSlot);
  CLoopAnimation* loop = LoopInStackAnim("m;walk");
  stack.AddAnimation(loop, 1);
  stack.Next(false);
  // Added only after Next, so the loop is certain to be the current animation; the huge weight
  // then makes idle the next one without another call to Next.
  CSimpleAnimation* idle = Plain("m;idle", 4, 8);
  stack.AddAnimation(idle, 100000);  // the loop is drawn only for a draw of 0
  ASSERT_EQ(stack.GetNext(), idle);

  std::vector<int> frames;
  int switchedAfter = 0;
  // The limit of 20 steps makes a stack that never switches fail the checks below instead of
  // hanging.
  for (int step = 1; step <= 20 && m_pSlot == loop; ++step) {
    loop->FixedUpdate();
    stack.Update();
    frames.push_back(loop->GetCurrentFrame());
    switchedAfter = step;
  }
  // LoopInStackAnim end at step 9 starts the transition; the outro 10..12, then the finished flag.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}));
  EXPECT_EQ(switchedAfter, 13);
  EXPECT_EQ(m_pSlot, idle);
  EXPECT_EQ(idle->GetMesh()->m_nCurrentFrame, 4);
  EXPECT_FALSE(stack.IsInTransition());
}

TEST_F(StackAnimTest, EqualNamesLetTheCurrentAnimationGoOn) {
  StackAnim stack(&m_pSlot);
  CSimpleAnimation* first = Plain("m;idle", 0, 2);
  stack.AddAnimation(first, 1);
  stack.Next(false);
  // The names differ before the semicolon and agree after it, which is enough to count as equal.
  stack.AddAnimation(Plain("other.gdl;idle", 0, 5), 100000);
  // Six steps outlast the range 0 to 2, so the animation has played out and a different name would
  // have caused a switch.
  for (int i = 0; i < 6; ++i) {
    first->FixedUpdate();
    stack.Update();
  }
  EXPECT_EQ(m_pSlot, first);
  EXPECT_EQ(first->GetMesh()->m_nCurrentFrame, 2);
  EXPECT_FALSE(stack.IsInTransition());
}

TEST_F(StackAnimTest, ScriptEntriesOfAnotherSizeAddNothing) {
  CScriptEnv env;
  // One record has three fields and the other seven; both are skipped without an error.
  env.Run("List = { {'a.gdl', 0, 1}, {'b.gdl', 0, 1, 2, 3, 4, 5} }");
  StackAnim stack(nScript::Table("List"), "default", &m_pSlot, "tag");
  EXPECT_TRUE(stack.GetEntries().empty());
  EXPECT_EQ(stack.GetTotalWeight(), 0);
}

}  // namespace
