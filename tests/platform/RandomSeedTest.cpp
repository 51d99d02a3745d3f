#include "platform/RandomSeed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/CRuntime.h"
#include "tests/support/ValueNotices.h"

// The variable comes from outside the game: only a decimal number that fits the generator's
// seed is a seed; anything else a shell or a launcher could leave there is refused whole,
// never read in part or wrapped round.
TEST(RandomSeed, OnlyAWholeNumberThatFitsIsASeed) {
  const std::string longDigits(4096, '7');
  const struct {
    const char* value;
    bool seed;
    unsigned expected;
  } cases[] = {
      {"7", true, 7u},
      {"0", true, 0u},
      {"007", true, 7u},
      {"4294967295", true, 4294967295u},
      {nullptr, false, 0u},
      {"", false, 0u},
      {"4294967296", false, 0u},  // 2^32: no wrap-around to 0
      {"18446744073709551623", false, 0u},  // 2^64 + 7: no wrap-around to 7
      {longDigits.c_str(), false, 0u},
      {"-1", false, 0u},
      {"+7", false, 0u},
      {" 7", false, 0u},
      {"7 ", false, 0u},
      {"7\n", false, 0u},
      {"0x10", false, 0u},
      {"1e3", false, 0u},
      {"7.0", false, 0u},
      {"7,8", false, 0u},
      {"seven", false, 0u},
      {"%s%n", false, 0u},
      {"\xef\xbc\x97", false, 0u},  // a full-width seven
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : std::string(c.value).substr(0, 40));
    unsigned seed = 12345u;
    EXPECT_EQ(ParseRandomSeed(c.value, &seed), c.seed);
    EXPECT_EQ(seed, c.seed ? c.expected : 12345u);
  }
  EXPECT_FALSE(ParseRandomSeed("7", nullptr));
}

// Set, the variable gives the numbers that seed gives; set to something else or unset, it
// leaves the generator alone for the caller to seed.
TEST(RandomSeed, TheSettingSeedsTheGameOrLeavesTheGeneratorAlone) {
  const auto firstNumbers = [] { return std::to_string(CrtRand()) + " " + std::to_string(CrtRand()); };
  CrtSrand(7);
  const std::string fromSeven = firstNumbers();
  CrtSrand(99);
  const std::string fromOther = firstNumbers();
  ASSERT_NE(fromSeven, fromOther);

  const struct {
    const char* value;
    bool seeded;
    const std::string& numbers;
  } cases[] = {
      {"7", true, fromSeven},
      {"seven", false, fromOther},
      {"", false, fromOther},
      {nullptr, false, fromOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    if (c.value != nullptr)
      setenv(RANDOM_SEED_VARIABLE, c.value, 1);
    else
      unsetenv(RANDOM_SEED_VARIABLE);
    CrtSrand(99);
    EXPECT_EQ(SeedRandomFromEnvironment(), c.seeded);
    EXPECT_EQ(firstNumbers(), c.numbers);
  }
  unsetenv(RANDOM_SEED_VARIABLE);
}

// A value that is not a seed is told naming the variable, the value shown tamed: quoted,
// without terminal escapes, cut short.
TEST(RandomSeed, AValueThatIsNotASeedIsToldShownSafely) {
  const std::string longDigits(100000, '7');
  ExpectValueNotices("CORVANEX_RANDOM_SEED", " is not a seed", &RandomSeedValueNotice, {
      {"seven", "\"seven\""},
      {"", "\"\""},
      {"-1", "\"-1\""},
      {"7\n", "\"7?\""},
      {"\x1b]0;x\x07", "\"?]0;x?\""},
      {"%s%n", "\"%s%n\""},
      {longDigits.c_str(), "\"7777777777777777777777777777777777777777...\""},
      {"7", nullptr},
      {"4294967295", nullptr},
      {nullptr, nullptr},
  });
}

// The game seeds again from the clock at points of its own (the music's track choice). Run
// on a seed from the variable, those points leave the numbers as the seed gives them, so the
// same seed gives the same game; otherwise (the variable unset or not a seed, as the last
// look at it found) the clock's reading seeds them.
TEST(RandomSeed, TheClockSeedsAgainOnlyWhenTheSettingGaveNoSeed) {
  const auto firstNumbers = [] { return std::to_string(CrtRand()) + " " + std::to_string(CrtRand()); };
  constexpr unsigned kClock = 4711;
  CrtSrand(7);
  const std::string fromSeven = firstNumbers();
  CrtSrand(kClock);
  const std::string fromClock = firstNumbers();
  ASSERT_NE(fromSeven, fromClock);

  const struct {
    const char* value;
    const std::string& numbers;
  } cases[] = {
      {"7", fromSeven},
      {"seven", fromClock},
      {nullptr, fromClock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    if (c.value != nullptr)
      setenv(RANDOM_SEED_VARIABLE, c.value, 1);
    else
      unsetenv(RANDOM_SEED_VARIABLE);
    CrtSrand(7);
    SeedRandomFromEnvironment();
    SeedRandomFromClock(kClock);
    EXPECT_EQ(firstNumbers(), c.numbers);
  }
  unsetenv(RANDOM_SEED_VARIABLE);
}
