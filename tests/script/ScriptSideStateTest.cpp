// Side states: a Lua state beside the game's with the scripts' memory cap and a time budget
// of its own, which leaves the game state's timing and memory bookkeeping alone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "script/ScriptLimits.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

constexpr std::size_t MB = std::size_t{1} << 20;

struct SSideCloser {
  void operator()(lua_State* L) const { nScript::CloseSideState(L); }
};
using SideState = std::unique_ptr<lua_State, SSideCloser>;

SideState MakeSide(double seconds, std::size_t bytes) {
  nScript::ST_SCRIPT_LIMITS limits;
  limits.timeBudgetSeconds = seconds;
  limits.memoryCapBytes = bytes;
  SideState L(nScript::NewSideState(limits));
  if (L) luaL_openlibs(L.get());
  return L;
}

// Runs the code protected in the state: "" when it returned, else its error.
std::string RunIn(lua_State* L, const std::string& code, const char* name) {
  if (luaL_loadbuffer(L, code.data(), code.size(), name) != 0) return "does not compile";
  std::string error;
  if (lua_pcall(L, 0, 0, 0) != 0) error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
  lua_settop(L, 0);
  return error;
}

int CheckTime(lua_State* L) {
  nScript::CheckSideStateTime(L);
  return 0;
}

}  // namespace

// Past its budget, code in a side state ends with the time error naming the place, however it
// tries to go on; C code gets the same error from CheckSideStateTime, which says nothing
// before.
TEST(ScriptSideState, CodePastTheBudgetEndsWithTheTimeError) {
  const char* const endless[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "while true do pcall(error) end",
  };
  for (const char* code : endless) {
    SCOPED_TRACE(code);
    SideState side = MakeSide(0.2, 64 * MB);
    ASSERT_TRUE(side);
    const std::string error = RunIn(side.get(), code, "=endless");
    EXPECT_EQ(error.rfind("endless:1: ran longer than 0.2 s", 0), 0u) << error;
  }
  SideState side = MakeSide(0.2, 64 * MB);
  EXPECT_EQ(lua_cpcall(side.get(), CheckTime, nullptr), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  ASSERT_NE(lua_cpcall(side.get(), CheckTime, nullptr), 0);
  EXPECT_STREQ(lua_tostring(side.get(), -1), "ran longer than 0.2 s");
}

// A side state cannot grow past its cap; it stays usable after the refusal.
TEST(ScriptSideState, TheStateCannotGrowPastItsCap) {
  SideState side = MakeSide(10.0, 8 * MB);
  ASSERT_TRUE(side);
  for (const char* code : {"local t = {} while true do t[#t + 1] = {} end", "local s = string.rep('x', 2 ^ 24)"}) {
    EXPECT_EQ(RunIn(side.get(), code, "=greedy"), "not enough memory") << code;
    lua_gc(side.get(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(RunIn(side.get(), "local s = string.rep('x', 2 ^ 20)", "=fits"), "") << code;
  }
  EXPECT_LE(static_cast<std::size_t>(lua_gc(side.get(), LUA_GCCOUNT, 0)) << 10, 8 * MB);
}

// What a side state runs into is its own: the game state's call is not over its budget, its
// memory peak and refusals are as they were, and it goes on working.
TEST(ScriptSideState, TheGameStateIsLeftAlone) {
  CScriptEnv env;
  env.Run("local t = {} for i = 1, 1000 do t[i] = {} end");
  const std::size_t peak = nScript::ScriptMemoryPeak(env.L());
  {
    const nScript::CScriptCall call;
    SideState slow = MakeSide(0.1, 4 * MB);
    EXPECT_NE(RunIn(slow.get(), "while true do end", "=endless"), "");
    SideState greedy = MakeSide(10.0, 4 * MB);
    EXPECT_EQ(RunIn(greedy.get(), "local t = {} while true do t[#t + 1] = {} end", "=greedy"), "not enough memory");
    EXPECT_FALSE(nScript::ScriptOverBudget());
  }
  EXPECT_EQ(nScript::TakeScriptMemoryRefusal(), "");
  EXPECT_EQ(nScript::ScriptMemoryPeak(env.L()), peak);
  EXPECT_EQ(env.Eval("6 * 7"), "42");
  EXPECT_EQ(env.Eval("(function() local n = 0 for i = 1, 1e6 do n = n + 1 end return n end)()"), "1000000");
}
