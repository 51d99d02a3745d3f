#include "core/UpdateObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

class Stepper : public CUpdateObject {
 public:
  void FixedUpdate() override {
    ++fixed;
    if (newStep) m_fStep = *newStep;
  }
  void AfterFixedUpdates(int steps) override { batches.push_back(steps); }

  int fixed = 0;
  std::optional<float> newStep;  // the step every fixed step sets
  std::vector<int> batches;
};

}  // namespace

TEST(UpdateObject, FixedStepsFromElapsedTime) {
  struct Case {
    float accum;
    float elapsed;
    int steps;
  };
  const Case cases[] = {
      {0.0f, FIXED_STEP_MS, 1},  // exactly one step, nothing left
      {0.0f, 100.0f, 3},         // three steps, a few millionths left
      {0.0f, 10.0f, 0},          // not yet a step
      {30.0f, 0.0f, 0},          // UpdateNow below a whole step
      {40.0f, 0.0f, 1},          // UpdateNow with a whole step stored
  };
  for (const Case& c : cases) {
    Stepper s;
    s.m_fAccum = c.accum;
    s.Update(c.elapsed);
    EXPECT_EQ(s.fixed, c.steps) << c.accum << " + " << c.elapsed;
    if (c.steps == 0) {
      EXPECT_TRUE(s.batches.empty());
    } else {
      EXPECT_EQ(s.batches, std::vector<int>{c.steps});
    }
    EXPECT_GE(s.m_fAccum, 0.0f);
    EXPECT_LT(s.m_fAccum, s.m_fStep);
  }
  Stepper exact;
  exact.Update(FIXED_STEP_MS);
  EXPECT_EQ(exact.m_fAccum, 0.0f);
  Stepper hundred;
  hundred.Update(100.0f);
  EXPECT_NEAR(hundred.m_fAccum, 0.0f, 1e-4f);
}

TEST(UpdateObject, SpeedChangesTheStep) {
  Stepper s;
  s.SetSpeed(2.0f);
  EXPECT_FLOAT_EQ(s.m_fStep, 16.666666f);
  s.SetSpeed(0.5f);
  EXPECT_FLOAT_EQ(s.m_fStep, 66.666664f);
  EXPECT_EQ(FIXED_STEP_MS, 1000.0f / 30.0f);
}

TEST(UpdateObject, StepIsReadAgainAfterEachFixedStep) {
  Stepper s;
  s.newStep = 10.0f;  // the first step shortens the following ones
  s.Update(60.0f);
  // Each step subtracts the step length as it is after that step: 60 ms are six steps of 10.
  EXPECT_EQ(s.fixed, 6);
  EXPECT_EQ(s.batches, std::vector<int>{6});
}

// Steps the accumulator cannot be brought down by (from a hostile speed, a broken frame
// rate or a bad elapsed time) end the batch and drop the time left instead of spinning.
TEST(UpdateObject, StepsThatMakeNoProgressEndTheBatch) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float step;
    std::optional<float> setByFixedStep;
    float elapsed;
    int steps;
    float accumAfter;
  };
  const Case cases[] = {
      {"zero step", 0.0f, {}, 10.0f, 1, 0.0f},
      {"negative step", -5.0f, {}, 10.0f, 1, 0.0f},
      {"NaN step", nan, {}, 10.0f, 1, 0.0f},
      {"step below the accumulator's precision", 3e-8f, {}, 40.0f, 1, 0.0f},
      {"a fixed step sets the step to 0", FIXED_STEP_MS, 0.0f, 100.0f, 1, 0.0f},
      {"a fixed step sets the step to NaN", FIXED_STEP_MS, nan, 100.0f, 1, 0.0f},
      {"NaN elapsed", FIXED_STEP_MS, {}, nan, 1, 0.0f},
      {"infinite elapsed", FIXED_STEP_MS, {}, inf, 1, 0.0f},
      {"infinite step: never due", inf, {}, 10.0f, 0, 10.0f},
      // A short step that still makes progress keeps every one of its steps.
      {"one millisecond", 1.0f, {}, 300.0f, 300, 0.0f},
  };
  for (const Case& c : cases) {
    Stepper s;
    s.m_fStep = c.step;
    s.newStep = c.setByFixedStep;
    s.Update(c.elapsed);  // must return
    EXPECT_EQ(s.fixed, c.steps) << c.what;
    EXPECT_EQ(s.m_fAccum, c.accumAfter) << c.what;
    if (c.steps != 0) {
      EXPECT_EQ(s.batches, std::vector<int>{c.steps}) << c.what;
    }
    // The next update starts afresh: a normal step again runs normally.
    s.m_fStep = FIXED_STEP_MS;
    s.newStep.reset();
    s.fixed = 0;
    s.m_fAccum = 0.0f;
    s.Update(100.0f);
    EXPECT_EQ(s.fixed, 3) << c.what;
  }
}
