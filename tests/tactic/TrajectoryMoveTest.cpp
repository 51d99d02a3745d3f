// Trajectories over a walk animation: headings, the end on the last point, corners turned
// four frames early, sideways motion, long walks and walks without forward motion.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/VectorAngle2D.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/LoopAnimation.h"
#include "script/LuaArrayRecords.h"
#include "tactic/TrajectoryMove.h"

namespace {

// A walk of 31 frames: intro 0, loop 1..29, outro 30. The root track steps forward (-z)
// by stride per frame where moving(frame) holds, and sideways (x) by sway on odd frames.
class TrajectoryWalkMesh : public CBaseMeshObject3D {
 public:
  // The z steps accumulate while x is set afresh for each frame, so sway never builds up. With
  // stride 0.5 and loopMoves true, frame 30 stands at z = -15. With loopMoves false, frames 1 to
  // 30 all stand at -stride.
  TrajectoryWalkMesh(float stride, float sway, bool loopMoves) {
    D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 31; ++i) {
      if (i > 0 && (loopMoves || i == 1)) p.z -= stride;
      p.x = (i % 2 == 1) ? sway : 0.0f;
      m_Track.push_back(p);
    }
    m_nFrameCount = static_cast<int>(m_Track.size());
  }
  int GetTrackLength() override { return static_cast<int>(m_Track.size()); }
  // The pointer stays valid for the mesh's life because the constructor is the only place that
  // adds to the vector.
  const D3DXVECTOR3* GetTrackPoints() override { return m_Track.data(); }

 private:
  std::vector<D3DXVECTOR3> m_Track;
};

std::unique_ptr<CLoopAnimation> TrajectoryWalk(float stride = 0.5f, float sway = 0.0f, bool loopMoves = true) {
  ST_NAME_INT4 record;
  record.m_sName = "walk";
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 1;
  record.m_nValues[2] = 29;
  record.m_nValues[3] = 30;
  return std::make_unique<CLoopAnimation>(record, new TrajectoryWalkMesh(stride, sway, loopMoves), true);
}

// The y of a path point is the ground z of a frame, so p.y is compared with f.z.
void TrajectoryExpectAt(const NTrajectoryMove::ST_FRAME_POS_ANGLE& f, const D3DXVECTOR2& p) {
  EXPECT_NEAR(f.x, p.x, 1e-3f);
  EXPECT_NEAR(f.z, p.y, 1e-3f);
}

TEST(TrajectoryMoveTest, VectorAngleAndHeadings) {
  EXPECT_NEAR(VectorAngle2D(0.0f, 1.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(VectorAngle2D(1.0f, 0.0f), 1.5707964f, 1e-6f);
  // Three quarters of a turn, not minus a quarter: angles run from +z through +x and stay
  // non-negative.
  EXPECT_NEAR(VectorAngle2D(-1.0f, 0.0f), 4.712389f, 1e-5f);
  EXPECT_NEAR(VectorAngle2D(0.0f, -1.0f), 3.1415927f, 1e-6f);
  // The walker faces away from +z models: toward +z is 180, toward +x 270.
  EXPECT_NEAR(CTrajectoryMove::Heading({0, 0}, {0, 5}), 180.0f, 1e-3f);
  EXPECT_NEAR(CTrajectoryMove::Heading({0, 0}, {5, 0}), 270.0f, 1e-3f);
  // Half a turn is added to the vector's angle, and here 180 + 180 must wrap to 0 rather than give
  // 360.
  EXPECT_NEAR(CTrajectoryMove::Heading({0, 0}, {0, -5}), 0.0f, 1e-3f);
}

TEST(TrajectoryMoveTest, StraightWalksKeepOneHeadingAndEndOnTheLastPoint) {
  const std::unique_ptr<CLoopAnimation> walk = TrajectoryWalk();
  CTrajectoryMove trajectory;
  // Lengths of 8.4, about 8.4, 75 and 0.5, against a track that covers 15 units in one pass: part
  // of a walk, a slanted one, one of five track lengths and one of a single stride.
  const D3DXVECTOR2 paths[][2] = {{{0, 0}, {0, 8.4f}}, {{10, 3}, {17.27f, 7.2f}}, {{-5, -5}, {-5, -80}}, {{0, 0}, {0.5f, 0}}};
  for (const auto& path : paths) {
    trajectory.Build(path, 2, walk.get());
    ASSERT_GT(trajectory.GetFrameCount(), 1u);
    CSimpleStack<int> sequence(1);
    float k = 0.0f;
    // The animation's own sequence for the same distance is the reference: a path without corners
    // must take over its frames and its factor k unchanged.
    walk->BuildFrameSequence(sequence, std::hypot(path[1].x - path[0].x, path[1].y - path[0].y), k);
    EXPECT_EQ(trajectory.GetFrameCount(), sequence.GetCount());
    const float heading = CTrajectoryMove::Heading(path[0], path[1]);
    for (unsigned i = 0; i < trajectory.GetFrameCount(); ++i) {
      EXPECT_EQ(trajectory.GetFrame(i).angle, heading);
      EXPECT_EQ(trajectory.GetFrame(i).scale, k);
      EXPECT_EQ(trajectory.GetFrame(i).frame, sequence[i]);
    }
    TrajectoryExpectAt(trajectory.GetFrame(0), path[0]);
    TrajectoryExpectAt(trajectory.GetFrame(trajectory.GetFrameCount() - 1), path[1]);
  }
}

TEST(TrajectoryMoveTest, CornersTurnFourFramesEarlyAndTheWalkEndsOnTheLastPoint) {
  const std::unique_ptr<CLoopAnimation> walk = TrajectoryWalk(0.37f);
  CTrajectoryMove trajectory;
  // Legs of 20, 15 and 13 units with headings 180, 270 and 180, so the walk turns both ways.
  const D3DXVECTOR2 path[] = {{0, 0}, {0, 20}, {15, 20}, {15, 33}};
  trajectory.Build(path, 4, walk.get());
  const unsigned n = trajectory.GetFrameCount();
  ASSERT_GT(n, 10u);
  TrajectoryExpectAt(trajectory.GetFrame(n - 1), path[3]);
  // The first corner: the first frame at or past 20 units along the first leg.
  unsigned corner = 0;
  while (corner < n && trajectory.GetFrame(corner).z < 20.0f - 1e-4f) ++corner;
  // The index is unsigned, so corner - 5 below would wrap round if the corner came too soon.
  ASSERT_GT(corner, 5u);
  const float first = CTrajectoryMove::Heading(path[0], path[1]);
  EXPECT_EQ(trajectory.GetFrame(corner - 5).angle, first);
  for (unsigned i = corner - 4; i <= corner; ++i) EXPECT_NE(trajectory.GetFrame(i).angle, first) << i;
  // The turn is complete at the corner itself, so the next frame has the same angle.
  EXPECT_EQ(trajectory.GetFrame(corner).angle, trajectory.GetFrame(corner + 1).angle);
  for (unsigned i = 0; i < n; ++i) {
    EXPECT_GE(trajectory.GetFrame(i).angle, 0.0f);
    EXPECT_LT(trajectory.GetFrame(i).angle, 360.0f);
    EXPECT_TRUE(std::isfinite(trajectory.GetFrame(i).scale));
  }
}

TEST(TrajectoryMoveTest, SidewaysMotionIsPerFrameAlongTheLastHeading) {
  const std::unique_ptr<CLoopAnimation> plain = TrajectoryWalk();
  const std::unique_ptr<CLoopAnimation> swaying = TrajectoryWalk(0.5f, 0.2f);
  CTrajectoryMove a;
  CTrajectoryMove b;
  const D3DXVECTOR2 path[] = {{0, 0}, {0, 12}, {9, 12}};
  a.Build(path, 3, plain.get());
  b.Build(path, 3, swaying.get());
  // Sway leaves the forward motion alone, so both walks have equally many frames and can be
  // compared index by index.
  ASSERT_EQ(a.GetFrameCount(), b.GetFrameCount());
  // The last leg runs toward +x, heading 270. There the cosine is 0 and minus the sine is 1, so
  // the whole sideways shift falls on z, even for frames of the first leg, which has heading 180.
  const float h = a.GetFrame(a.GetFrameCount() - 1).angle * 0.0174533f;
  for (unsigned i = 0; i < a.GetFrameCount(); ++i) {
    const float side = swaying->GetShiftXAt(b.GetFrame(i).frame) * b.GetFrame(i).scale;
    EXPECT_NEAR(b.GetFrame(i).x - a.GetFrame(i).x, std::cos(h) * side, 1e-4f) << i;
    EXPECT_NEAR(b.GetFrame(i).z - a.GetFrame(i).z, -std::sin(h) * side, 1e-4f) << i;
  }
}

TEST(TrajectoryMoveTest, LongWalksGrowAndStillEndOnTheLastPoint) {
  // The track covers only 0.3 units in a pass, while the path is about 310 long, so tens of
  // thousands of strides are needed.
  const std::unique_ptr<CLoopAnimation> walk = TrajectoryWalk(0.01f);
  CTrajectoryMove trajectory;
  const D3DXVECTOR2 path[] = {{0, 0}, {150, 40}, {300, 0}};
  trajectory.Build(path, 3, walk.get());
  EXPECT_GT(trajectory.GetFrameCount(), CTrajectoryMove::FRAMES);
  TrajectoryExpectAt(trajectory.GetFrame(trajectory.GetFrameCount() - 1), path[2]);
}

TEST(TrajectoryMoveTest, RemainingFramesWithoutForwardMotionKeepTheFactor) {
  // Only the first step moves: after the corner nothing is left to stretch.
  const std::unique_ptr<CLoopAnimation> walk = TrajectoryWalk(3.0f, 0.0f, false);
  CTrajectoryMove trajectory;
  // The whole path is 2 units, shorter than the single step of 3.
  const D3DXVECTOR2 path[] = {{0, 0}, {0, 1}, {1, 1}};
  trajectory.Build(path, 3, walk.get());
  ASSERT_GT(trajectory.GetFrameCount(), 1u);
  const float k = trajectory.GetFrame(0).scale;
  for (unsigned i = 0; i < trajectory.GetFrameCount(); ++i) {
    EXPECT_EQ(trajectory.GetFrame(i).scale, k) << i;
    // Stretching by a remaining forward motion of zero would divide by zero and show up here as
    // infinity or NaN.
    EXPECT_TRUE(std::isfinite(trajectory.GetFrame(i).x) && std::isfinite(trajectory.GetFrame(i).z));
  }
  // Fewer than two points or no animation: no frames.
  trajectory.Build(path, 1, walk.get());
  // The trajectory held frames from the build before, so a zero count also shows that a refused
  // build drops the old ones.
  EXPECT_EQ(trajectory.GetFrameCount(), 0u);
  trajectory.Build(path, 3, nullptr);
  EXPECT_EQ(trajectory.GetFrameCount(), 0u);
}

}  // namespace
