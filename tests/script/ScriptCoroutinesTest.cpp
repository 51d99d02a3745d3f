// The scripts' coroutine.resume and coroutine.wrap: Lua 5.1's results, statuses and errors,
// with the hook reaching a coroutine that runs.
#include "script/ScriptCoroutines.h"

#include <gtest/gtest.h>

#include <string>

#include "script/LuaGuard.h"
#include "tests/script/ChunkOutcome.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

std::string Outcome(lua_State* L, const std::string& code) { return ChunkOutcome(L, code, "=co"); }

// Every value a call returns, as text.
const char* const PRELUDE = R"(
local function all(...)
  local s = {tostring(select('#', ...))}
  for i = 1, select('#', ...) do s[#s + 1] = tostring((select(i, ...))) end
  return table.concat(s, ' ')
end
)";

}  // namespace

// Each case gives in the game's state what Lua 5.1's own functions give in a plain state.
TEST(ScriptCoroutines, GiveLua51sResultsStatusesAndErrors) {
  lua_State* reference = luaL_newstate();
  ASSERT_NE(reference, nullptr);
  luaL_openlibs(reference);
  CScriptEnv env;
  const char* cases[] = {
      // Arguments in, yields out, the end's results.
      "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b, nil) "
      "local d, e = coroutine.yield(c * 2) return d, e, nil end) "
      "return all(coroutine.resume(co, 1, 2)) .. '|' .. all(coroutine.resume(co, 5)) .. '|' .. "
      "all(coroutine.resume(co, 'x', 'y')) .. '|' .. all(coroutine.resume(co)) .. '|' .. coroutine.status(co)",
      "local f = coroutine.wrap(function(...) local n = select('#', ...) while true do n = coroutine.yield(n) end end) "
      "return all(f(nil, nil, nil)) .. all(f()) .. all(f(1, 2))",
      // Resuming what cannot be resumed.
      "local co co = coroutine.create(function() return coroutine.resume(co) end) return all(coroutine.resume(co))",
      "local outer outer = coroutine.create(function() local inner = coroutine.create(function() "
      "return coroutine.resume(outer) end) return coroutine.resume(inner) end) return all(coroutine.resume(outer))",
      "local co = coroutine.create(function() end) coroutine.resume(co) return all(coroutine.resume(co))",
      "local f = coroutine.wrap(function() end) f() return all(f())",
      "return all(coroutine.resume(coroutine.running()))",
      // Errors inside, with a text, a table and nothing; a wrap's gets the caller's place.
      "local co = coroutine.create(function() error('stop') end) "
      "return all(coroutine.resume(co)) .. coroutine.status(co)",
      "local co = coroutine.create(function() error({}) end) return type(select(2, coroutine.resume(co)))",
      "local f = coroutine.wrap(function() error('stop') end)\nreturn f()",
      "local f = coroutine.wrap(function() error('stop', 0) end)\n\nreturn f()",
      "local f = coroutine.wrap(function() error(42) end) return f()",
      "local f = coroutine.wrap(function() error({}) end) return f()",
      "local f = coroutine.wrap(function() local x = nil + 1 end) return f()",
      // Bad arguments.
      "return coroutine.resume(42)",
      "return coroutine.resume()",
      "return coroutine.wrap(print)",
      "return coroutine.wrap()",
      "local ok, e = pcall(coroutine.wrap, 'x') return e",
      // Yielding across the resume, and a C function's yield.
      "local co = coroutine.create(function() return pcall(coroutine.yield, 1) end) "
      "return all(coroutine.resume(co)) .. all(coroutine.resume(co, 2))",
      "local co = coroutine.wrap(function() table.sort({3, 2, 1}, function(a, b) coroutine.yield() return a < b end) end) "
      "return co()",
      // Deep nesting stops at Lua's C limit as the library's does.
      "local function deep(n) return coroutine.wrap(function() if n == 0 then return 0 end return deep(n - 1)() + 1 end) end "
      "return deep(150)()",
      "local function deep(n) return coroutine.wrap(function() if n == 0 then return 0 end return deep(n - 1)() + 1 end) end "
      "local ok, e = pcall(deep(300)) return tostring(ok) .. ' ' .. tostring(e):sub(1, 60)",
  };
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    const std::string whole = std::string(PRELUDE) + code;
    EXPECT_EQ(Outcome(env.L(), whole), Outcome(reference, whole));
  }
  lua_close(reference);
}
