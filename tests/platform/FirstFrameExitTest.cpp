#include "platform/FirstFrameExit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ProcessStartClock.h"

// The variable comes from outside the game: only the exact "1" ends the process at its
// first frame; anything else a shell or a launcher could leave there changes nothing.
TEST(FirstFrameExit, OnlyTheExactValueOneAsksForTheExit) {
  const std::string longOnes(4096, '1');
  const struct {
    const char* value;
    bool exits;
  } cases[] = {
      {"1", true},       {nullptr, false}, {"", false},        {"0", false},        {" 1", false},
      {"1 ", false},     {"01", false},    {"11", false},      {"1\n", false},      {"-1", false},
      {"+1", false},     {"true", false},  {"yes", false},     {"\xff\xfe", false}, {longOnes.c_str(), false},
      {"1;rm", false},   {"%s%n", false},  {"1\t", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    EXPECT_EQ(IsFirstFrameExitValue(c.value), c.exits);
  }
}

TEST(FirstFrameExit, TheProcessClockCountsFromThisProcessStart) {
  const double first = SecondsSinceProcessStart();
  // The test process started moments ago (a tick of the kernel's clock is the resolution).
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 600.0);
  EXPECT_GE(SecondsSinceProcessStart(), first);
}
