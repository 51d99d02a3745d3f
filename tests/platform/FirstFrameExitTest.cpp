#include "platform/FirstFrameExit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ProcessStartClock.h"
#include "tests/support/ValueNotices.h"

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

// A value other than "1" (or the plain "off" of "0" and an empty value) is told on standard
// error, naming the variable and the value shown tamed, instead of being passed over.
TEST(FirstFrameExit, AValueNotUnderstoodIsToldShownSafely) {
  const std::string longOnes(4096, '1');
  ExpectValueNotices("CORVANEX_EXIT_AT_FIRST_FRAME", " is not understood", &FirstFrameExitValueNotice, {
      {"3", "\"3\""},
      {"abc", "\"abc\""},
      {"0,0", "\"0,0\""},
      {"-1,5", "\"-1,5\""},
      {"true", "\"true\""},
      {"1\n", "\"1?\""},
      {"\x1b]0;x\x07", "\"?]0;x?\""},
      {longOnes.c_str(), "\"1111111111111111111111111111111111111111...\""},
      {"1", nullptr},
      {"0", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  });
}
