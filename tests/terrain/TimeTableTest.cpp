// Time tables that cannot drive the day are refused when they are loaded, naming the script.
#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "script/Table.h"
#include "terrain/TimeManager.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A valid table of two keyframes; each case changes it with one statement.
constexpr const char* TIME_TABLE_GOOD = R"(
  local function key(hour)
    return { fTime = hour, vFogColor = {1, 2, 3, 255}, dwFogStart = 1, dwFogEnd = 2, fSunDistance = 1,
             fSunSize = 1, dwThreshold = 1, dwLockTime = 1, tSky = "s", tClouds = "c",
             tSunGlow = {"g"}, tSunRays = {"r"}, Light = {[0] = {Direction = {0, -1, 0}}} }
  end
  Time = { mSec = 60, Data = {1, 1, 1}, Time = {0, 0, 0, 0}, key(6), key(18) }
)";

// The change is a script statement run after the good table is built; the message need only occur
// somewhere in the exception's text.
struct ST_TIME_TABLE_CASE {
  const char* change;
  const char* message;  // a part of the error
};

// The good keyframes start at 6 and 18, so moving the second to 6 shows that equal times are
// refused, and 24 shows that the upper end is exclusive. Light counts are compared around the day:
// an extra light in keyframe 2 alone is reported against keyframe 1, which follows it after the
// wrap. Lights count from 0, so the loop to 8 makes nine, in both keyframes so that their counts
// still match.
const ST_TIME_TABLE_CASE TIME_TABLE_CASES[] = {
    {"Time[2].fTime = 6", "keyframe 2 does not start after keyframe 1"},
    {"Time[2].fTime = 5", "keyframe 2 does not start after keyframe 1"},
    {"Time[2].fTime = 24", "fTime outside 0 to 24"},
    {"Time.mSec = 0", "mSec must be above 0"},
    {"Time.mSec = -3", "mSec must be above 0"},
    {"Time[1].tSunGlow = {}", "keyframe 1: tSunGlow names no texture"},
    {"Time[2].tSunRays = {}", "keyframe 2: tSunRays names no texture"},
    {"Time[1].Light = {}", "keyframe 1: light 0 is missing"},
    {"Time[1].Light[1] = Time[1].Light[0]", "keyframe 2 has fewer lights than keyframe 1"},
    {"Time[2].Light[1] = Time[2].Light[0]", "keyframe 1 has fewer lights than keyframe 2 before it"},
    {"for i = 1, 8 do Time[1].Light[i] = Time[1].Light[0]; Time[2].Light[i] = Time[1].Light[0] end",
     "keyframe 1 has more than 8 lights"},
    {"Time[3] = 5", "keyframe 3 is not a table"},
    {"Time[1], Time[2] = nil, nil", "Time has no keyframes"},
    {"Time[1].vFogColor = {1, 2}", "vFogColor needs 4 numbers"},
};

TEST(TimeTableTest, HostileTablesAreRefusedNamingTheScript) {
  for (const ST_TIME_TABLE_CASE& c : TIME_TABLE_CASES) {
    CScriptEnv env;
    // Assigns the whole Time table anew, so no case sees the change made by the one before.
    env.Run(TIME_TABLE_GOOD);
    env.Run(c.change);
    try {
      nTime::TimeManager::Validate(nScript::Table("Time"), "Continent7time");
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.change << " was accepted";
    } catch (const CGameException& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("Continent7time"), std::string::npos) << c.change << ": " << text;
      EXPECT_NE(text.find(c.message), std::string::npos) << c.change << ": " << text;
    }
  }
}

TEST(TimeTableTest, TheGoodTableAndEightLightsPass) {
  CScriptEnv env;
  env.Run(TIME_TABLE_GOOD);
  // Lights 1 to 7 join light 0 to make exactly eight, the most allowed, and both keyframes grow
  // together because unequal counts are refused.
  env.Run("for i = 1, 7 do Time[1].Light[i] = Time[1].Light[0]; Time[2].Light[i] = Time[1].Light[0] end");
  EXPECT_NO_THROW(nTime::TimeManager::Validate(nScript::Table("Time"), "Continent7time"));
}

}  // namespace
