// The frame-rate counter: frames over the time of one interval, written once per interval.
#include "render/FPSCounter.h"

#include <gtest/gtest.h>

#include "render/Camera.h"
#include "render/Frustum.h"

namespace {

class FPSCounterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    KillSingleton<CFrustum>();
    KillSingleton<CCamera>();
  }
};

}  // namespace

TEST_F(FPSCounterTest, WritesTheRateOncePerInterval) {
  const struct {
    float intervalSeconds;
    int frames;
    float frameMs;
    const char* text;
  } cases[] = {
      {1.0f, 50, 20.0f, "FPS = 50.00, mSec = 20.00"},
      {0.5f, 10, 50.0f, "FPS = 20.00, mSec = 50.00"},
      // Frames that overshoot the interval: the time of all of them counts.
      {1.0f, 3, 400.0f, "FPS = 2.50, mSec = 400.00"},
  };
  for (const auto& c : cases) {
    CFPSCounter counter;
    counter.Init(10, 20, 12, c.intervalSeconds);
    EXPECT_EQ(counter.m_fStep, c.intervalSeconds * 1000.0f);
    for (int i = 0; i < c.frames - 1; ++i) counter.Update(c.frameMs);
    EXPECT_EQ(counter.GetText(), "") << c.text;
    counter.Update(c.frameMs);
    EXPECT_EQ(counter.GetText(), c.text);
    EXPECT_EQ(counter.m_nFrames, 0);
  }
}

TEST_F(FPSCounterTest, NoTimeGatheredWritesNothing) {
  // An interval of 0 runs the step at once, before any time has passed: no division by 0.
  CFPSCounter counter;
  counter.Init(0, 0, 12, 0.0f);
  counter.Update(0.0f);
  EXPECT_EQ(counter.GetText(), "");
  counter.Update(20.0f);
  EXPECT_EQ(counter.GetText(), "FPS = 100.00, mSec = 10.00");  // two frames in 20 ms
}
