// The free camera of the world map: the axes accelerate and brake, the distance stops before
// its limits and never passes them, the target moves in the ground plane and the mouse look
// keeps its pitch clamped and its yaw wrapped.
#include "world/WorldCameraMotion.h"

#include <gtest/gtest.h>

using Motion = CWorldCameraMotion;

TEST(WorldCameraMotionTest, AxisAcceleratesWithOneKeyAndBrakesWithNoneOrBoth) {
  const struct {
    float speedBefore;
    bool plus, minus;
    float speedAfter;
    float direction;  // 0: unchanged from the +1 it starts with
  } cases[] = {
      {0.0f, true, false, 0.0005f, 1.0f},      // 10 ms of 0.00005
      {0.0f, false, true, 0.0005f, -1.0f},
      {0.0098f, true, false, 0.01f, 1.0f},     // not above the maximum
      {0.01f, false, true, 0.01f, -1.0f},      // at the maximum: turns, keeps the speed
      {0.0008f, false, false, 0.0003f, 1.0f},  // brakes
      {0.0008f, true, true, 0.0003f, 1.0f},    // both keys brake too
      {0.0002f, false, false, 0.0f, 1.0f},     // not below 0
  };
  for (const auto& c : cases) {
    Motion::ST_AXIS axis{c.speedBefore, 1.0f};
    Motion::DriveAxis(axis, c.plus, c.minus, 10.0f);
    EXPECT_NEAR(axis.m_fSpeed, c.speedAfter, 1e-7f) << c.speedBefore << " " << c.plus << c.minus;
    EXPECT_EQ(axis.m_fDirection, c.direction) << c.speedBefore << " " << c.plus << c.minus;
  }
}

TEST(WorldCameraMotionTest, StoppingDistanceIsOneAndAHalfTimesTheBrakingWay) {
  EXPECT_FLOAT_EQ(Motion::StoppingDistance(0.0f), 0.0f);
  // v = 0.01, t = 200 ms: way = 2 - 1 = 1, times 1.5.
  EXPECT_NEAR(Motion::StoppingDistance(0.01f), 1.5f, 1e-4f);
}

TEST(WorldCameraMotionTest, DistanceBrakesWhenTheLimitIsWithinTheStoppingDistance) {
  Motion::ST_AXIS axis{0.01f, 1.0f};
  float distance = 48.6f;  // 1.4 left to 50 at full speed: brake
  Motion::DriveDistance(axis, true, false, 10.0f, distance, 10.0f, 50.0f);
  EXPECT_NEAR(axis.m_fSpeed, 0.0095f, 1e-7f);
  EXPECT_NEAR(distance, 48.6f + 0.095f, 1e-4f);

  axis = {0.005f, 1.0f};
  distance = 40.0f;  // far from the limit: accelerate
  Motion::DriveDistance(axis, true, false, 10.0f, distance, 10.0f, 50.0f);
  EXPECT_NEAR(axis.m_fSpeed, 0.0055f, 1e-7f);

  axis = {0.01f, -1.0f};
  distance = 11.0f;  // coming closer, 1 left to the minimum: brake
  Motion::DriveDistance(axis, false, true, 10.0f, distance, 10.0f, 50.0f);
  EXPECT_NEAR(axis.m_fSpeed, 0.0095f, 1e-7f);
}

TEST(WorldCameraMotionTest, DistanceHeldAgainstALimitStaysOnItAndStops) {
  for (const bool away : {true, false}) {
    Motion::ST_AXIS axis{0.0f, 0.0f};
    float distance = 30.0f;
    for (int frame = 0; frame < 2000; ++frame) {
      Motion::DriveDistance(axis, away, !away, 33.3f, distance, 10.0f, 50.0f);
      ASSERT_GE(distance, 10.0f);
      ASSERT_LE(distance, 50.0f);
    }
    EXPECT_GT(away ? distance : 60.0f - distance, 49.0f) << "the camera reaches its limit";
    // The overshoot at a whole frame is cut to the limit with the axis stopped.
    axis = {0.01f, away ? 1.0f : -1.0f};
    distance = away ? 49.9f : 10.1f;
    Motion::DriveDistance(axis, false, false, 33.3f, distance, 10.0f, 50.0f);
    EXPECT_EQ(distance, away ? 50.0f : 10.0f);
    EXPECT_EQ(axis.m_fSpeed, 0.0f);
  }
}

TEST(WorldCameraMotionTest, GroundStepFollowsTheYawAndKeepsTheHeight) {
  const struct {
    float yaw, forward, side;
    float x, z;
  } cases[] = {
      {0.0f, 2.0f, 0.0f, 0.0f, 2.0f},   // forward along +z
      {0.0f, 0.0f, 2.0f, 2.0f, 0.0f},   // right along +x
      {90.0f, 2.0f, 0.0f, -2.0f, 0.0f},  // a = -90 degrees
      {90.0f, 0.0f, 2.0f, 0.0f, 2.0f},
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 target(0.0f, 7.0f, 0.0f);
    Motion::GroundStep(target, c.yaw, c.forward, c.side);
    EXPECT_NEAR(target.x, c.x, 1e-4f) << c.yaw;
    EXPECT_NEAR(target.z, c.z, 1e-4f) << c.yaw;
    EXPECT_EQ(target.y, 7.0f);
  }
}

TEST(WorldCameraMotionTest, LookClampsThePitchAndWrapsTheYaw) {
  const struct {
    float pitch, yaw, dx, dy;
    float pitchAfter, yawAfter;
  } cases[] = {
      {-30.0f, 10.0f, 4.0f, 2.0f, -31.0f, 8.0f},
      {-80.0f, 10.0f, 0.0f, 100.0f, -89.0f, 10.0f},   // down to -89
      {-40.0f, 10.0f, 0.0f, -100.0f, 10.0f, 10.0f},   // up past level, into the sky
      {40.0f, 10.0f, 0.0f, -100.0f, 55.0f, 10.0f},    // up to 55
      {0.0f, 1.0f, 4.0f, 0.0f, 0.0f, 359.0f},         // below 0 wraps
      {0.0f, 359.0f, -4.0f, 0.0f, 0.0f, 1.0f},        // 360 and above wrap
      {0.0f, 0.0f, 1440.0f, 0.0f, 0.0f, 0.0f},        // whole turns
  };
  for (const auto& c : cases) {
    float pitch = c.pitch;
    float yaw = c.yaw;
    Motion::Look(pitch, yaw, c.dx, c.dy);
    EXPECT_FLOAT_EQ(pitch, c.pitchAfter) << c.pitch << " " << c.dy;
    EXPECT_NEAR(yaw, c.yawAfter, 1e-4f) << c.yaw << " " << c.dx;
    EXPECT_GE(yaw, 0.0f);
    EXPECT_LT(yaw, 360.0f);
  }
}
