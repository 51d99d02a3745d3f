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
  t.m_llLast -= static_cast<std::int64_t>(200.0 / t.m_fMsPerTick);  // pretend 200 ms passed
  EXPECT_GE(t.Tick(), 199.0f);
  t.m_llLast -= static_cast<std::int64_t>(200.0 / t.m_fMsPerTick);
  t.Start();  // resume: the 200 ms are gone
  EXPECT_LT(t.Tick(), 100.0f);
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

TEST(Timer, MillisecondsPerTickMatchesTheCounter) {
  std::int64_t frequency = 0;
  QueryPerformanceFrequency(&frequency);
  EXPECT_FLOAT_EQ(g_fMsPerTick, static_cast<float>(1000.0 / static_cast<double>(frequency)));
}
