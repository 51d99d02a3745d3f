// The scripts' table.sort: Lua 5.1's results, tie order and errors, and a sort of millions
// of numbers that stops inside itself once the call is over its time budget.
#include "script/TableSort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/LuaGuard.h"
#include "tests/script/ChunkOutcome.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"

namespace {

std::string Outcome(lua_State* L, const std::string& code) { return ChunkOutcome(L, code, "=sort"); }

// A deterministic list maker and a printer, shared by every case.
const char* const PRELUDE = R"(
local seed = 12345
local function random(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n end
local function records(n, keys)
  local t = {} for i = 1, n do t[i] = {k = random(keys), id = i} end return t
end
local function ids(t) local s = {} for i = 1, #t do s[i] = t[i].id end return table.concat(s, ",") end
local function numbers(n, range) local t = {} for i = 1, n do t[i] = random(range) end return t end
)";

}  // namespace

// Each case gives in the game's state what Lua 5.1's own sort gives in a plain state.
TEST(TableSort, GivesLua51sOrderTiesAndErrors) {
  lua_State* reference = luaL_newstate();
  ASSERT_NE(reference, nullptr);
  luaL_openlibs(reference);
  CScriptEnv env;
  const char* cases[] = {
      // Ties: the ids of equal keys come out in the library's order.
      "local t = records(200, 7) table.sort(t, function(a, b) return a.k < b.k end) return ids(t)",
      "local t = records(1000, 3) table.sort(t, function(a, b) return a.k > b.k end) return ids(t)",
      "local t = records(5000, 50) table.sort(t, function(a, b) return a.k <= b.k end) return ids(t)",
      "local t = numbers(3000, 100) table.sort(t) return table.concat(t, ',')",
      "local t = {'pear', 'apple', 'fig', 'apple', 'Zebra', ''} table.sort(t) return table.concat(t, ',')",
      // Small and odd sizes.
      "local t = {} table.sort(t) return #t",
      "local t = {2} table.sort(t) return table.concat(t, ',')",
      "local t = {2, 1} table.sort(t) return table.concat(t, ',')",
      "local t = {3, 1, 2} table.sort(t) return table.concat(t, ',')",
      "local t = {4, 3, 1, 2} table.sort(t, nil) return table.concat(t, ',')",
      "local t = {5, 4, 3, 2, 1, 1, 2, 3} table.sort(t) return table.concat(t, ',')",
      // An order that is not one.
      "local t = numbers(100, 10) table.sort(t, function() return true end) return 'sorted'",
      "local t = records(300, 5) table.sort(t, function(a, b) return a.k <= b.k end) return ids(t)",
      // Errors of the comparison and of the arguments.
      "local t = {1, 'x', 2} table.sort(t) return 'sorted'",
      "local t = {1, nil, 3} table.sort(t) return table.concat(t, ',')",
      "local t = {3, 2, 1} table.sort(t, function(a, b) error('stop ' .. a) end) return 'sorted'",
      "table.sort() return 'sorted'",
      "table.sort('abc') return 'sorted'",
      "table.sort({2, 1}, 5) return 'sorted'",
      // An order through metamethods.
      "local mt = {__lt = function(a, b) return a.v < b.v end} local t = {} "
      "for i = 1, 50 do t[i] = setmetatable({v = (i * 37) % 11, id = i}, mt) end table.sort(t) return ids(t)",
  };
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    const std::string whole = std::string(PRELUDE) + code;
    EXPECT_EQ(Outcome(env.L(), whole), Outcome(reference, whole));
  }
  lua_close(reference);
}

// Millions of numbers compare without a Lua instruction: the sort itself stops once the
// call is over its budget, leaving the list unsorted. Lua 5.1's sorted it all first.
// The sort runs as the game runs it, in a watched call, in a child process that says by its
// exit code whether the sort stopped inside itself: a sort that does not look is ended by
// the watchdog a second past the budget (or, fast enough, runs to its end), and the child
// then ends otherwise than this test expects, so the test's own check fails.
TEST(TableSort, AnOverlongSortStopsInsideItself) {
  EXPECT_EXIT(
      {
        const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.05");
        const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", "256");
        CScriptEnv env;
        lua_State* L = env.L();
        // A list built by the program, so the call's whole budget is the sort's.
        constexpr int COUNT = 2000000;
        lua_createtable(L, COUNT, 0);
        for (int i = 1; i <= COUNT; ++i) {
          lua_pushnumber(L, static_cast<double>((static_cast<long long>(i) * 7919) % 1999993));
          lua_rawseti(L, -2, i);
        }
        lua_pushvalue(L, -1);
        lua_setglobal(L, "list");
        const std::string outcome = Outcome(L, "table.sort(list) return 'sorted'");
        // Sorted or not, from the program's side.
        int descents = 0;
        for (int i = 1; i < COUNT; ++i) {
          lua_rawgeti(L, -1, i);
          lua_rawgeti(L, -2, i + 1);
          if (lua_tonumber(L, -2) > lua_tonumber(L, -1)) ++descents;
          lua_pop(L, 2);
        }
        const bool stopped = outcome.find("ran longer than 0.05 s") != std::string::npos && descents > 0;
        std::fprintf(stderr, "%s; %d pairs out of order\n", outcome.c_str(), descents);
        std::fflush(stderr);
        std::_Exit(stopped ? 0 : 1);
      },
      testing::ExitedWithCode(0), "ran longer than 0.05 s; [1-9][0-9]* pairs out of order");
}
