// The scripts' string.rep: the results and errors of Lua 5.1's own, which answers the same
// expressions in a plain state beside the game's; an empty result at once however large the
// count, and the memory cap's error for a result too large.
#include "script/StringRepeat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "script/LuaGuard.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Runs "return <expression>" as a call of the program, protected: its value as text (a
// string quoted), or "error: <message>"; and the seconds it took.
std::string RepeatOutcome(lua_State* L, const std::string& expression, double* seconds) {
  const int top = lua_gettop(L);
  const std::string code = "return " + expression;
  if (luaL_loadbuffer(L, code.data(), code.size(), "=rep") != 0) return "does not compile";
  const auto start = std::chrono::steady_clock::now();
  const int status = CLuaGuard::ProtectedCall(L, 0, 1, 0);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string outcome;
  if (status != 0) {
    outcome = std::string("error: ") + (lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?");
  } else if (lua_type(L, -1) == LUA_TBOOLEAN) {
    outcome = lua_toboolean(L, -1) != 0 ? "true" : "false";
  } else if (lua_type(L, -1) == LUA_TSTRING) {
    outcome = '"' + std::string(lua_tostring(L, -1), lua_objlen(L, -1)) + '"';
  } else {
    outcome = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : luaL_typename(L, -1);
  }
  lua_settop(L, top);
  return outcome;
}

}  // namespace

// In the game's state (0.5 s, 48 MB) each expression gives, at once, what Lua 5.1's own
// string.rep gives in a plain state.
TEST(StringRepeat, GivesLua51sResultsAndErrorsAtOnce) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.5");
  const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", "48");
  lua_State* reference = luaL_newstate();
  ASSERT_NE(reference, nullptr);
  luaL_openlibs(reference);
  CScriptEnv env;
  const char* const cases[] = {
      // Normal.
      "string.rep('ab', 3)",
      "string.rep('x', 1)",
      "('xy'):rep(2)",
      "string.rep('a\\0b', 2)",
      "#string.rep('abc', 1e6)",
      "string.rep('abc', 1e6) == ('abc'):rep(5e5) .. ('abc'):rep(5e5)",
      "string.rep(12, 2)",
      "string.rep('ab', '3')",
      "string.rep('ab', 2.9)",
      "string.rep('ab', 2, 'sep')",
      // The count as luaL_checkint takes it: the low 32 bits of the integer.
      "string.rep('ab', 2^32 + 2)",
      "string.rep('ab', 2^31)",
      // Empty results.
      "string.rep('', 5)",
      "string.rep('abc', 0)",
      "string.rep('abc', -1)",
      "string.rep('abc', -2^31)",
      "string.rep('', -7)",
      // Bad arguments.
      "string.rep()",
      "string.rep(nil, 2)",
      "string.rep({}, 2)",
      "string.rep('x')",
      "string.rep('', 'many')",
      "string.rep('x', {})",
      "('x'):rep(nil)",
  };
  for (const char* expression : cases) {
    SCOPED_TRACE(expression);
    double elapsed = 0.0;
    double libraryElapsed = 0.0;
    const std::string expected = RepeatOutcome(reference, expression, &libraryElapsed);
    EXPECT_EQ(RepeatOutcome(env.L(), expression, &elapsed), expected);
    // Generous: the budget is a tenth of it.
    EXPECT_LT(elapsed, 5.0);
    env.Run("collectgarbage()");
  }
  lua_close(reference);
}

// What the library cannot show at once: an empty string repeated 2^31 - 1 times, which takes
// Lua 5.1's own function seconds a call, is empty at once, and a result too large for the
// memory cap is refused at once with the cap's error.
TEST(StringRepeat, HugeCountsAreAnsweredAtOnce) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.5");
  const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", "48");
  CScriptEnv env;
  const struct {
    const char* expression;
    const char* outcome;
  } cases[] = {
      {"(function() for i = 1, 1e5 do assert(string.rep('', 2^31 - 1) == '') end return 'done' end)()", R"("done")"},
      {"(function() for i = 1, 1e5 do assert((''):rep(2^31 - 1) == '') end return 'done' end)()", R"("done")"},
      {"string.rep('x', 2^31 - 1)", "error: not enough memory"},
      {"string.rep(('x'):rep(2^20), 2^31 - 1)", "error: not enough memory"},
      {"string.rep('abcd', 2^24)", "error: not enough memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    double elapsed = 0.0;
    EXPECT_EQ(RepeatOutcome(env.L(), c.expression, &elapsed), c.outcome);
    EXPECT_LT(elapsed, 5.0);
    env.Run("collectgarbage()");
  }
}
