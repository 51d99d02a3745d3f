#include "platform/FrameTimingExit.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ValueNotices.h"

// The variable comes from outside the game: only two whole numbers "W,N" within the limits
// ask for a timed run; anything else a shell or a launcher could leave there changes
// nothing (and leaves the result as it was).
TEST(FrameTimingExit, OnlyTwoCountsWithinTheLimitsAskForATimedRun) {
  const std::string longDigits(4096, '9');
  const std::string longValue = "1," + longDigits;
  const struct {
    const char* value;
    bool timed;
    int warm;
    int frames;
  } cases[] = {
      {"60,300", true, 60, 300},
      {"0,1", true, 0, 1},
      {"100000,100000", true, 100000, 100000},
      {"007,08", true, 7, 8},
      {nullptr, false, 0, 0},
      {"", false, 0, 0},
      {",", false, 0, 0},
      {"60", false, 0, 0},
      {"60,", false, 0, 0},
      {",300", false, 0, 0},
      {"60,0", false, 0, 0},
      {"-1,5", false, 0, 0},
      {"5,-1", false, 0, 0},
      {"+5,5", false, 0, 0},
      {" 5,5", false, 0, 0},
      {"5, 5", false, 0, 0},
      {"5,5 ", false, 0, 0},
      {"5,5\n", false, 0, 0},
      {"5;5", false, 0, 0},
      {"5,5,5", false, 0, 0},
      {"0x10,5", false, 0, 0},
      {"1e3,5", false, 0, 0},
      {"5.5,5", false, 0, 0},
      {"a,b", false, 0, 0},
      {"100001,5", false, 0, 0},
      {"5,100001", false, 0, 0},
      {"4294967356,5", false, 0, 0},  // 2^32 + 60: no wrap-around to 60
      {longValue.c_str(), false, 0, 0},
      {"%s%n,5", false, 0, 0},
      {"\xff\xfe", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    ST_FRAME_TIMING timing{-1, -1};
    EXPECT_EQ(ParseFrameTimingValue(c.value, &timing), c.timed);
    EXPECT_EQ(timing.warm, c.timed ? c.warm : -1);
    EXPECT_EQ(timing.timed, c.timed ? c.frames : -1);
  }
  EXPECT_FALSE(ParseFrameTimingValue("5,5", nullptr));
}

// A value that asks for no timed run is told on standard error, naming the variable and the
// value as given, so that a mistyped measurement does not run as an ordinary game unnoticed.
// The value is shown tamed: no terminal control bytes, no flood from a huge value.
TEST(FrameTimingExit, AValueNotUnderstoodIsToldShownSafely) {
  const std::string longDigits(4096, '9');
  ExpectValueNotices("CORVANEX_TIME_FRAMES", " is not understood", &FrameTimingValueNotice, {
      {"0,0", "\"0,0\""},
      {"abc", "\"abc\""},
      {"-1,5", "\"-1,5\""},
      {"3", "\"3\""},
      {"5,5\n", "\"5,5?\""},
      {"\x1b[2J1,1", "\"?[2J1,1\""},
      {"\xff\xfe", "\"??\""},
      {longDigits.c_str(), "\"9999999999999999999999999999999999999999...\""},
      {"60,300", nullptr},
      {"0,1", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  });
}
