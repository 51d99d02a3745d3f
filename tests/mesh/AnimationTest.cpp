// Frame-range animations over a mesh without a model: the range held inside the track,
// the loop with its intro and outro, the walk planner, root motion, the mirrored and
// critical-key forms, and tracks too short for the frames they are asked about.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "mesh/CritKeyAnimation.h"
#include "mesh/InvSimpleAnimation.h"
#include "mesh/LoopAnimation.h"
#include "render/Camera.h"
#include "script/LuaArrayRecords.h"
#include "tests/mesh/TrackMesh.h"

namespace {

ST_ANIM_RANGE Range(const char* name, int first, int last) {
  ST_ANIM_RANGE range;
  range.m_sName = name;
  range.m_nFirst = first;
  range.m_nLast = last;
  return range;
}

ST_NAME_INT4 Loop(int first, int loopStart, int loopEnd, int last) {
  ST_NAME_INT4 record;
  record.m_sName = "hero.lgdl;walk";
  record.m_nValues[0] = first;
  record.m_nValues[1] = loopStart;
  record.m_nValues[2] = loopEnd;
  record.m_nValues[3] = last;
  return record;
}

// The frames the mesh shows over the steps; the stop is asked for once the mesh shows
// stopAt (never with -1).
std::vector<int> Play(CSimpleAnimation& animation, int steps, int stopAt = -1) {
  std::vector<int> shown;
  for (int i = 0; i < steps && !animation.m_bFinished; ++i) {
    if (animation.GetMesh()->m_nCurrentFrame == stopAt) animation.StopLooping();
    animation.FixedUpdate();
    if (!animation.m_bFinished) shown.push_back(animation.GetMesh()->m_nCurrentFrame);
  }
  return shown;
}

class AnimationTest : public ::testing::Test {
 protected:
  void TearDown() override { KillSingleton<CCamera>(); }
};

TEST_F(AnimationTest, RangeIsHeldInsideTheTrackAndFinishesOneStepAfterTheLastFrame) {
  bool deleted = false;
  auto* mesh = new CTrackMesh(CTrackMesh::Walk(15), &deleted);
  {
    CSimpleAnimation animation(Range("units/knight.gdl;attack", 10, 20), mesh, true);
    EXPECT_EQ(animation.m_sName, "attack");
    EXPECT_FALSE(mesh->m_bAnimate);
    EXPECT_EQ(animation.GetLastFrame(), 14);
    EXPECT_EQ(mesh->m_nCurrentFrame, 10);
    EXPECT_FLOAT_EQ(animation.m_fTotalDistance, 4.0f);
    EXPECT_EQ(Play(animation, 4), (std::vector<int>{11, 12, 13, 14}));
    EXPECT_TRUE(animation.IsFinished());
    EXPECT_FALSE(animation.m_bFinished);
    animation.FixedUpdate();
    EXPECT_TRUE(animation.m_bFinished);
    EXPECT_EQ(mesh->m_nCurrentFrame, 14);
    animation.Reset();
    EXPECT_EQ(mesh->m_nCurrentFrame, 10);
    EXPECT_FALSE(animation.m_bFinished);
  }
  EXPECT_TRUE(deleted);
}

TEST_F(AnimationTest, AHiddenRangeDoesNotAdvanceButALoopDoes) {
  CTrackMesh plainMesh(CTrackMesh::Walk(10)), loopMesh(CTrackMesh::Walk(13));
  CSimpleAnimation plain(Range("a", 0, 9), &plainMesh, false);
  CLoopAnimation loop(Loop(0, 5, 9, 12), &loopMesh, false);
  plain.Hide();
  loop.Hide();
  plain.FixedUpdate();
  loop.FixedUpdate();
  EXPECT_EQ(plainMesh.m_nCurrentFrame, 0);
  EXPECT_EQ(loopMesh.m_nCurrentFrame, 1);
}

TEST_F(AnimationTest, LoopRepeatsUntilStoppedThenPlaysTheOutro) {
  struct Case {
    int stopAt;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {-1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 5}},
      {7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},  // stopped inside the loop: the cycle ends first
      {2, {1, 2, 3, 4, 10, 11, 12}},                 // stopped in the intro: the loop is skipped
  };
  for (const Case& c : cases) {
    CTrackMesh mesh(CTrackMesh::Walk(13));
    CLoopAnimation loop(Loop(0, 5, 9, 12), &mesh, false);
    EXPECT_EQ(Play(loop, 20, c.stopAt), c.frames) << "stop at " << c.stopAt;
    EXPECT_EQ(loop.m_bFinished, c.stopAt >= 0);
    if (c.stopAt >= 0) {
      EXPECT_EQ(mesh.m_nCurrentFrame, 12);
    }
  }
}

TEST_F(AnimationTest, LoopAnswersWithItsLoopAndResetClearsTheStop) {
  CTrackMesh mesh(CTrackMesh::Walk(13));
  CLoopAnimation loop(Loop(0, 5, 9, 20), &mesh, false);
  EXPECT_EQ(loop.GetLastFrame(), 9);
  EXPECT_EQ(loop.GetFirstFrame(), 5);
  EXPECT_FLOAT_EQ(loop.GetLoopDistance(), 4.0f);
  EXPECT_EQ(Play(loop, 9), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(loop.IsFinished());
  loop.StopLooping();
  loop.Reset();
  EXPECT_EQ(Play(loop, 10).back(), 5);  // looping again after the reset
}

// Track z: 0, -2, -3, -4, -5, -6 with first 0, loop 2..3, last 5: intro 2, loop 2, outro 2.
TEST_F(AnimationTest, WalkPlanTakesTheNearerLoopCountAndStretchesTheSpeed) {
  struct Case {
    std::vector<float> z;
    float distance;
    std::vector<int> frames;
    float speed;
  };
  const std::vector<float> even{0, -2, -3, -4, -5, -6};
  const std::vector<float> flatLoop{0, -2, -2, -2, -3, -4};  // no travel inside the loop
  const Case cases[] = {
      {even, 9.0f, {0, 1, 2, 3, 2, 3, 4, 5}, 1.125f},        // 8 and 10 tie: the smaller count
      {even, 9.5f, {0, 1, 2, 3, 2, 3, 2, 3, 4, 5}, 0.95f},   // 10 is nearer than 8
      {even, 3.0f, {0, 1, 4, 5}, 0.75f},                     // intro and outro cover it
      {flatLoop, 9.0f, {0, 1, 4, 5}, 2.25f},                 // no loop travel: no cycles
      {{0, 0, 0, 0, 0, 0}, 9.0f, {0, 1, 4, 5}, 1.0f},        // nothing travels at all
      {{}, 9.0f, {0, 1, 4, 5}, 1.0f},                        // no track
  };
  for (const Case& c : cases) {
    CTrackMesh mesh(CTrackMesh::AlongZ(c.z));
    CLoopAnimation loop(Loop(0, 2, 3, 5), &mesh, false);
    CSimpleStack<int> frames(0);
    float speed = -1.0f;
    loop.BuildFrameSequence(frames, c.distance, speed);
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.end()), c.frames) << "distance " << c.distance;
    EXPECT_FLOAT_EQ(speed, c.speed) << "distance " << c.distance;
  }
}

// A distance far beyond the loop's travel plans at most MAX_PLANNED_LOOPS cycles and
// plays them faster, instead of a sequence of billions of frames.
TEST_F(AnimationTest, WalkPlanRepeatsTheLoopAtMostItsLimit) {
  const int limit = CLoopAnimation::MAX_PLANNED_LOOPS;
  const float planned = 4.0f + 2.0f * static_cast<float>(limit);  // intro and outro 4, loop 2
  const float distances[] = {4.0f + 2.0f * static_cast<float>(limit + 1), 1e4f, 1e30f, INFINITY};
  for (float distance : distances) {
    CTrackMesh mesh(CTrackMesh::AlongZ({0, -2, -3, -4, -5, -6}));
    CLoopAnimation loop(Loop(0, 2, 3, 5), &mesh, false);
    CSimpleStack<int> frames(0);
    float speed = -1.0f;
    loop.BuildFrameSequence(frames, distance, speed);
    EXPECT_EQ(frames.GetCount(), static_cast<std::size_t>(4 + 2 * limit)) << "distance " << distance;
    EXPECT_FLOAT_EQ(speed, distance / planned) << "distance " << distance;
  }
}

TEST_F(AnimationTest, RangesOutsideTheTrackReadNoPointsBeyondIt) {
  CTrackMesh empty({});
  CSimpleAnimation plain(Range("a", 0, 5), &empty, false);
  EXPECT_EQ(plain.GetLastFrame(), 5);  // nothing to hold the range inside
  EXPECT_FLOAT_EQ(plain.m_fTotalDistance, 0.0f);
  EXPECT_EQ(Play(plain, 10), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FLOAT_EQ(plain.GetShiftZAt(3), 0.0f);

  CTrackMesh shortTrack(CTrackMesh::Walk(4));
  CLoopAnimation loop(Loop(0, 0, 2, 3), &shortTrack, false);  // loop start 0: no frame before it
  EXPECT_FLOAT_EQ(loop.m_fIntroDistance, 0.0f);
  EXPECT_FLOAT_EQ(loop.m_fLoopDistance, 2.0f);
  CSimpleAnimation late(Range("b", 6, 9), &shortTrack, false);  // starts past the track's end
  EXPECT_FLOAT_EQ(late.m_fTotalDistance, 0.0f);
  EXPECT_FLOAT_EQ(late.GetShiftZAt(8), 0.0f);
}

TEST_F(AnimationTest, RootMotionIsTheTrackStepTurnedByTheYaw) {
  CTrackMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 3}});
  CSimpleAnimation animation(Range("a", 0, 2), &mesh, false);
  EXPECT_FLOAT_EQ(animation.GetShiftX(), 0.0f);  // the first frame of the range
  animation.FixedUpdate();
  EXPECT_FLOAT_EQ(animation.GetShiftX(), 1.0f);
  EXPECT_FLOAT_EQ(animation.GetShiftZ(), 0.0f);
  const D3DXVECTOR2 turned = animation.GetShift(90.0f);
  EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
  EXPECT_NEAR(turned.y, -1.0f, 1e-5f);
  const D3DXVECTOR2 straight = animation.GetShift(0.0f);
  EXPECT_FLOAT_EQ(straight.x, 1.0f);
  EXPECT_FLOAT_EQ(straight.y, 0.0f);
  EXPECT_FLOAT_EQ(animation.GetShiftZAt(2), 3.0f);
}

TEST_F(AnimationTest, MirroredRangeDrawsTheFrameFromTheTrackEnd) {
  CTrackMesh mesh(CTrackMesh::Walk(10));
  CInvSimpleAnimation animation(Range("a", 2, 9), &mesh, false);
  animation.Render();
  animation.FixedUpdate();
  animation.DrawMeshPasses(0);
  animation.Hide();
  animation.DrawMeshPasses(0);
  EXPECT_EQ(mesh.m_DrawnFrames, (std::vector<int>{7, 6}));
  EXPECT_EQ(animation.GetCurrentFrame(), 3);
}

TEST_F(AnimationTest, CriticalKeyAndTiming) {
  CTrackMesh mesh(CTrackMesh::Walk(30));
  ST_NAME_INT3 record;
  record.m_sName = "orc";
  record.m_nValues[0] = 3;
  record.m_nValues[1] = 5;
  record.m_nValues[2] = 8;
  CCritKeyAnimation animation(record, &mesh, false);
  EXPECT_EQ(animation.GetCritKey(), 5);
  EXPECT_EQ(animation.GetLastFrame(), 8);
  std::vector<bool> atKey;
  for (int i = 0; i < 3; ++i) {
    animation.FixedUpdate();
    atKey.push_back(animation.IsAtCritKey());
  }
  EXPECT_EQ(atKey, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(animation.GetMeshFrameCount(), 30);
  EXPECT_FLOAT_EQ(animation.GetFrameTime(), FIXED_STEP_MS);
  EXPECT_FLOAT_EQ(animation.GetDuration(), FIXED_STEP_MS * 30.0f);
}

}  // namespace
