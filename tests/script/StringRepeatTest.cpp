// The scripts' string.rep: Lua 5.1's results and errors, an empty result at once however
// large the count, and the memory cap's error for a result too large.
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
std::string RepeatOutcome(const CScriptEnv& env, const std::string& expression, double* seconds) {
  lua_State* L = env.L();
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

// In the game's state (0.5 s, 48 MB): each expression gives Lua 5.1's value or error, at once.
// An empty string repeated 2^31 - 1 times takes Lua 5.1's own function seconds a call.
TEST(StringRepeat, GivesLua51sResultsAndErrorsAtOnce) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.5");
  const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", "48");
  CScriptEnv env;
  const struct {
    const char* expression;
    std::string outcome;
  } cases[] = {
      // Normal.
      {"string.rep('ab', 3)", R"("ababab")"},
      {"string.rep('x', 1)", R"("x")"},
      {"('xy'):rep(2)", R"("xyxy")"},
      {"string.rep('a\\0b', 2)", std::string("\"a\0ba\0b\"", 8)},
      {"#string.rep('abc', 1e6)", "3000000"},
      {"string.rep('abc', 1e6) == ('abc'):rep(5e5) .. ('abc'):rep(5e5)", "true"},
      {"string.rep(12, 2)", R"("1212")"},
      {"string.rep('ab', '3')", R"("ababab")"},
      {"string.rep('ab', 2.9)", R"("abab")"},
      {"string.rep('ab', 2, 'sep')", R"("abab")"},
      // The count as luaL_checkint takes it: the low 32 bits of the integer.
      {"string.rep('ab', 2^32 + 2)", R"("abab")"},
      {"string.rep('ab', 2^31)", R"("")"},
      // Empty results.
      {"string.rep('', 5)", R"("")"},
      {"string.rep('abc', 0)", R"("")"},
      {"string.rep('abc', -1)", R"("")"},
      {"string.rep('abc', -2^31)", R"("")"},
      {"string.rep('', -7)", R"("")"},
      {"(function() for i = 1, 1e5 do assert(string.rep('', 2^31 - 1) == '') end return 'done' end)()", R"("done")"},
      {"(function() for i = 1, 1e5 do assert((''):rep(2^31 - 1) == '') end return 'done' end)()", R"("done")"},
      // Too large for the cap, at once.
      {"string.rep('x', 2^31 - 1)", "error: not enough memory"},
      {"string.rep(('x'):rep(2^20), 2^31 - 1)", "error: not enough memory"},
      {"string.rep('abcd', 2^24)", "error: not enough memory"},
      // Bad arguments.
      {"string.rep()", "error: rep:1: bad argument #1 to 'rep' (string expected, got no value)"},
      {"string.rep(nil, 2)", "error: rep:1: bad argument #1 to 'rep' (string expected, got nil)"},
      {"string.rep({}, 2)", "error: rep:1: bad argument #1 to 'rep' (string expected, got table)"},
      {"string.rep('x')", "error: rep:1: bad argument #2 to 'rep' (number expected, got no value)"},
      {"string.rep('', 'many')", "error: rep:1: bad argument #2 to 'rep' (number expected, got string)"},
      {"string.rep('x', {})", "error: rep:1: bad argument #2 to 'rep' (number expected, got table)"},
      {"('x'):rep(nil)", "error: rep:1: bad argument #1 to 'rep' (number expected, got nil)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    double elapsed = 0.0;
    EXPECT_EQ(RepeatOutcome(env, c.expression, &elapsed), c.outcome);
    // Generous: the budget is a tenth of it.
    EXPECT_LT(elapsed, 5.0);
    env.Run("collectgarbage()");
  }
}
