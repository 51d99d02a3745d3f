#include "core/UpdateObject.h"

#include <gtest/gtest.h>

namespace {

class Stepper : public CUpdateObject {
 public:
  void FixedUpdate() override {
    ++fixed;
    if (newStep > 0.0f) m_fStep = newStep;
  }
  void AfterFixedUpdates(int steps) override { batches.push_back(steps); }

  int fixed = 0;
  float newStep = 0.0f;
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
