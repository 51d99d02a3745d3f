// The game calendar: carries of the clock through the calendar, its Lua globals called
// from a script, and the "Time" table of saved games.
#include "terrain/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GameException.h"
#include "script/Table.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// Checks a calendar of 30-day months and 12-month years through the class's own arithmetic, its
// Lua globals and its saved-game table. ClockSet puts a clock at a given time, the step under test
// moves or reloads it, and ClockRead with ClockText turn the result into text, so a mismatch
// prints both times whole. The carry and range tests use local clocks. The Lua tests work on the
// CClock singleton, which the fixture destroys after each test so that no time leaks into the
// next.
struct ST_CLOCK_TIME {
  uint32_t year, month, day, hour, minute, second, msec;
};

void ClockSet(CClock& clock, const ST_CLOCK_TIME& t) {
  // SetDate takes day, month, year, the reverse of the struct's order. Day 0 and month 0 are
  // accepted, which the cases starting from an unset date rely on.
  clock.SetDate(t.day, t.month, t.year);
  clock.SetTime(t.hour, t.minute, t.second, t.msec);
}

ST_CLOCK_TIME ClockRead(const CClock& clock) {
  return {clock.GetYear(),   clock.GetMonth(),  clock.GetDay(),        clock.GetHour(),
          clock.GetMinute(), clock.GetSecond(), clock.GetMillisecond()};
}

std::string ClockText(const ST_CLOCK_TIME& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + "." +
         std::to_string(t.msec);
}

// One advance of the calendar: from a time, by a step, to the expected time.
struct ST_CLOCK_CASE {
  const char* name;
  ST_CLOCK_TIME from;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*step)(CClock&);
  ST_CLOCK_TIME to;
};

// Times are written year first. At the default coefficient a frame of 0.01 ms gives 0.01 x 60 =
// 0.6 ms, less than a whole millisecond, and is lost. From 23:00 on day 30 of month 12, 1500
// minutes are 25 hours, so 23 + 25 = 48 hours carry two days, to day 2 of the next year. Month 12
// plus 12 is 24, which must read as month 12 of year 1 and not as month 0 of year 2.
const ST_CLOCK_CASE CLOCK_CASES[] = {
    {"a 16 ms frame at 60 is 960 ms", {0, 1, 1, 0, 0, 0, 0}, [](CClock& c) { c.Update(16.0f); }, {0, 1, 1, 0, 0, 0, 960}},
    {"0.6 ms is dropped", {0, 1, 1, 0, 0, 0, 0}, [](CClock& c) { c.Update(0.01f); }, {0, 1, 1, 0, 0, 0, 0}},
    {"negative frame", {0, 1, 1, 0, 0, 0, 0}, [](CClock& c) { c.Update(-5.0f); }, {0, 1, 1, 0, 0, 0, 0}},
    {"NaN frame", {0, 1, 1, 0, 0, 0, 0}, [](CClock& c) { c.Update(NAN); }, {0, 1, 1, 0, 0, 0, 0}},
    {"a huge frame is one day", {0, 1, 1, 5, 0, 0, 0}, [](CClock& c) { c.Update(1.0e30f); }, {0, 1, 2, 5, 0, 0, 0}},
    {"1500 minutes over a year end", {3, 12, 30, 23, 0, 0, 0}, [](CClock& c) { c.AddMinutes(1500); },
     {4, 1, 2, 0, 0, 0, 0}},
    {"seconds carry into minutes", {0, 1, 1, 0, 0, 59, 0}, [](CClock& c) { c.AddMilliseconds(61'500); },
     {0, 1, 1, 0, 2, 0, 500}},
    {"hours carry several days", {0, 1, 1, 23, 0, 0, 0}, [](CClock& c) { c.AddHours(49); }, {0, 1, 4, 0, 0, 0, 0}},
    {"month 0 moves to month 1 first", {0, 0, 0, 0, 0, 0, 0}, [](CClock& c) { c.AddDays(1); }, {0, 1, 1, 0, 0, 0, 0}},
    {"day 30 to the next month", {0, 5, 30, 0, 0, 0, 0}, [](CClock& c) { c.AddDays(1); }, {0, 6, 1, 0, 0, 0, 0}},
    {"two years of days stay in 1..12", {0, 1, 1, 0, 0, 0, 0}, [](CClock& c) { c.AddDays(720); },
     {2, 1, 1, 0, 0, 0, 0}},
    {"month 24 is December", {0, 12, 1, 0, 0, 0, 0}, [](CClock& c) { c.AddMonths(12); }, {1, 12, 1, 0, 0, 0, 0}},
};

TEST(ClockTest, CalendarCarries) {
  for (const ST_CLOCK_CASE& c : CLOCK_CASES) {
    // A new clock for each case keeps the coefficient at its default of 60, which the Update cases
    // count on.
    CClock clock;
    ClockSet(clock, c.from);
    c.step(clock);
    EXPECT_EQ(ClockText(ClockRead(clock)), ClockText(c.to)) << c.name;
  }
}

TEST(ClockTest, OutOfRangeValuesAreRefused) {
  CClock clock;
  EXPECT_THROW(clock.SetDate(31, 1, 0), CGameException);
  EXPECT_THROW(clock.SetDate(1, 13, 0), CGameException);
  EXPECT_THROW(clock.SetTime(24, 0, 0, 0), CGameException);
  // The refused calls must leave a new clock untouched, with day and month still 0.
  EXPECT_EQ(clock.GetDateText(), "00/00/00 00:00");
  for (float coefficient : {-1.0f, NAN, 1.0e9f}) EXPECT_THROW(clock.SetCoefficient(coefficient), CGameException);
  EXPECT_EQ(clock.GetCoefficient(), 60.0f);
}

class ClockLuaTest : public testing::Test {
 protected:
  void SetUp() override {
    CClock::RegisterLuaFunctions(env.L());
    // The hook is static, so a counter stands in for the real synchronisation here and TearDown
    // must put SyncTimeManager back for later tests.
    CClock::s_testSeamSyncTimeOfDay = [] { ++s_nSyncs; };
    s_nSyncs = 0;
  }
  void TearDown() override {
    CClock::s_testSeamSyncTimeOfDay = &CClock::SyncTimeManager;
    KillSingleton<CClock>();
  }
  CClock& Clock() const { return *CSingleton<CClock>::Instance(); }
  // The error text of a chunk run protected, "nil" when it ran.
  std::string Error(const std::string& code) const { return env.Eval("select(2, pcall(function() " + code + " end))"); }

  static inline int s_nSyncs = 0;
  CScriptEnv env;
};

TEST_F(ClockLuaTest, GlobalsReadAndMoveTheClock) {
  ClockSet(Clock(), {2, 3, 10, 22, 30, 0, 0});
  env.Run("Clock_SetCoefTime(120)");
  EXPECT_EQ(Clock().GetCoefficient(), 120.0f);
  // The hour count takes 365 days a year but 30 a month, and counts the current day whole: 22 + 24
  // x (730 + 10 + 60) = 19222.
  EXPECT_EQ(env.Eval("Clock_GetHours()"), std::to_string(22 + 24 * (365 * 2 + 10 + 30 * 2)));
  // The fraction is dropped: 22:30 plus 90 minutes is exactly midnight, where 90.7 would leave 42
  // seconds.
  env.Run("Clock_AddMin(90.7)");
  EXPECT_EQ(ClockText(ClockRead(Clock())), ClockText({2, 3, 11, 0, 0, 0, 0}));
  EXPECT_EQ(s_nSyncs, 1);
  // A year change adds 24 x 5 hours more than a 360-day year would.
  ClockSet(Clock(), {0, 12, 30, 0, 0, 0, 0});
  // Day 30 of month 12 counts 24 x (30 + 330) = 8640 hours, and day 1 of year 1 counts 24 x (365 +
  // 1) = 8784, so one day forward reads as 144.
  const double before = std::stod(env.Eval("Clock_GetHours()"));
  env.Run("Clock_AddMin(24 * 60)");
  EXPECT_EQ(std::stod(env.Eval("Clock_GetHours()")) - before, 24.0 + 24.0 * 5.0);
}

TEST_F(ClockLuaTest, ComparisonsIgnoreMonthAndExcludeTheWindowEnds) {
  ClockSet(Clock(), {1, 4, 5, 10, 0, 0, 0});
  // The second and third arguments, 9 and 9, lie beyond the clock's month and year yet do not
  // matter. An equal time counts as reached, one millisecond later does not, and an earlier day
  // outweighs a later hour.
  EXPECT_EQ(env.Eval("tostring(Clock_CommingTime(5, 9, 9, 10, 0, 0, 0))"), "true");
  EXPECT_EQ(env.Eval("tostring(Clock_CommingTime(5, 0, 0, 10, 0, 0, 1))"), "false");
  EXPECT_EQ(env.Eval("tostring(Clock_CommingTime(4, 0, 0, 23, 0, 0, 0))"), "true");
  EXPECT_EQ(env.Eval("tostring(Clock_CheckTimeWithLength(10, 0, 30))"), "false");
  // The window from 9:30 lasts 30 minutes and ends at 10:00, the clock's own time, so it is
  // already over.
  EXPECT_EQ(env.Eval("tostring(Clock_CheckTimeWithLength(9, 30, 30))"), "false");
  EXPECT_EQ(env.Eval("tostring(Clock_CheckTimeWithLength(9, 59, 30))"), "true");
}

TEST_F(ClockLuaTest, BadArgumentsAreRefusedNamingTheFunction) {
  const struct {
    const char* code;
    const char* function;
  } cases[] = {
      {"Clock_SetCoefTime(-1)", "Clock_SetCoefTime"},   {"Clock_SetCoefTime(0/0)", "Clock_SetCoefTime"},
      {"Clock_AddMin(-5)", "Clock_AddMin"},             {"Clock_AddMin(1e30)", "Clock_AddMin"},
      {"Clock_AddMin(0/0)", "Clock_AddMin"},            {"Clock_CommingTime(-1, 0, 0, 0, 0, 0, 0)", "Clock_CommingTime"},
      {"Clock_CheckTimeWithLength(1, 0, -3)", "Clock_CheckTimeWithLength"},
  };
  for (const auto& c : cases)
    EXPECT_NE(Error(c.code).find(c.function), std::string::npos) << c.code << ": " << Error(c.code);
  EXPECT_EQ(ClockText(ClockRead(Clock())), ClockText({0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Clock().GetCoefficient(), 60.0f);
  // A refused call must not reach the synchronisation either.
  EXPECT_EQ(s_nSyncs, 0);
}

TEST_F(ClockLuaTest, TimeRoundTripsThroughSavedGames) {
  ClockSet(Clock(), {7, 11, 29, 13, 45, 12, 345});
  nScript::Table saved(nScript::Table::ECreate::New);
  Clock().Save(saved);
  EXPECT_EQ(saved.GetTable("Time").GetNumber("min"), 45.0f);
  CClock loaded;
  loaded.Load(saved);
  EXPECT_EQ(ClockText(ClockRead(loaded)), ClockText({7, 11, 29, 13, 45, 12, 345}));
  // Loading synchronises once; saving does not.
  EXPECT_EQ(s_nSyncs, 1);
  // A damaged "Time" is refused and leaves the clock as it was.
  for (const char* bad : {"month = 13", "day = -1", "hour = 0/0", "sec = nil"}) {
    // Each pass builds a valid table and then spoils one field, so only that field can cause the
    // refusal. Setting sec to nil removes the key.
    env.Run((std::string("Bad = {Time = {year = 1, month = 1, day = 1, hour = 1, min = 1, sec = 1, msec = 1}} "
                         "Bad.Time.") + bad).c_str());
    nScript::Table damaged("Bad");
    EXPECT_THROW(loaded.Load(damaged), CGameException) << bad;
    EXPECT_THROW(loaded.Check(damaged), CGameException) << bad;
    EXPECT_EQ(ClockText(ClockRead(loaded)), ClockText({7, 11, 29, 13, 45, 12, 345})) << bad;
  }
  // A check of a good time changes nothing.
  ClockSet(Clock(), {1, 2, 3, 4, 5, 6, 7});
  Clock().Check(saved);
  EXPECT_EQ(ClockText(ClockRead(Clock())), ClockText({1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
