#include "core/Timer.h"

#include <gtest/gtest.h>

#include "core/UpdateObject.h"
#include "platform/Counter.h"

namespace {

class ClampProbe : public CTimer {
 public:
  using CTimer::DeltaFromTicks;
  std::int64_t TicksFor(double ms) const { return static_cast<std::int64_t>(ms / m_fMsPerTick + 0.5); }
};

}  // namespace

TEST(Timer, LongDeltasCountAsOneFixedStep) {
  ClampProbe t;
  EXPECT_FLOAT_EQ(t.DeltaFromTicks(t.TicksFor(300.0)), 300.0f);
  EXPECT_EQ(t.DeltaFromTicks(t.TicksFor(300.1)), FIXED_STEP_MS);
  EXPECT_EQ(t.DeltaFromTicks(t.TicksFor(5000.0)), FIXED_STEP_MS);
  EXPECT_NEAR(t.DeltaFromTicks(t.TicksFor(16.0)), 16.0f, 1e-3f);
}

TEST(Timer, StartDiscardsTheTimeBefore) {
  CTimer t;
  EXPECT_FALSE(t.m_bRunning);
  t.Start();
  EXPECT_TRUE(t.m_bRunning);
  EXPECT_EQ(t.m_llLast, t.m_llNow);
  t.m_llLast -= 1000000000;  // time that passed while the game was inactive
  t.Start();                 // resume: that time is gone
  EXPECT_EQ(t.m_llLast, t.m_llNow);
  // A tick measures from the last tick and moves the mark on.
  const float delta = t.Tick();
  EXPECT_EQ(delta, t.GetDelta());
  EXPECT_EQ(t.m_llLast, t.m_llNow);
  EXPECT_GE(delta, 0.0f);
}

TEST(Timer, PauseFlipsTheFlagButTimeGoesOn) {
  CTimer t;
  t.Start();
  EXPECT_FALSE(t.TogglePause());
  EXPECT_FALSE(t.m_bRunning);
  Sleep(5);
  EXPECT_GT(t.Tick(), 0.0f);
  EXPECT_EQ(t.GetDelta(), t.m_fDeltaMs);
  EXPECT_TRUE(t.TogglePause());
  t.Stop();
  EXPECT_FALSE(t.m_bRunning);
}

TEST(Timer, AFixedDeltaReplacesTheMeasuredTimeUntilItIsCleared) {
  ClampProbe t;
  t.Start();
  t.SetFixedDelta(20.0f);
  t.m_llLast -= t.TicksFor(100.0);  // a slow frame counts as the fixed delta
  EXPECT_EQ(t.Tick(), 20.0f);
  EXPECT_EQ(t.Tick(), 20.0f);  // and so does a tick at once
  t.SetFixedDelta(0.0f);
  t.m_llLast -= t.TicksFor(100.0);
  const std::int64_t last = t.m_llLast;
  const float measured = t.Tick();
  EXPECT_EQ(measured, t.DeltaFromTicks(t.m_llNow - last));  // measured again
}

TEST(Timer, MillisecondsPerTickMatchesTheCounter) {
  std::int64_t frequency = 0;
  QueryPerformanceFrequency(&frequency);
  EXPECT_FLOAT_EQ(g_fMsPerTick, static_cast<float>(1000.0 / static_cast<double>(frequency)));
}
