// The scripts' table.insert, table.remove and table.foreachi: Lua 5.1's results and errors
// (the loops over far-apart positions: LibraryExtremesTest.cpp).
#include "script/TableLoops.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/script/LibraryOutcome.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// Shows a table's positions from -3 to 8 (raw), and its length.
const char* const SHOW = R"(
local function show(t)
  local s = {}
  for i = -3, 8 do s[#s + 1] = tostring(rawget(t, i)) end
  return table.concat(s, ',') .. ' #' .. #t
end
)";

}  // namespace

// Each chunk gives in the game's state what it gives with the library's functions.
TEST(TableLoops, GiveLua51sResultsAndErrors) {
  CScriptEnv env;
  const CLibraryState library;
  const char* cases[] = {
      "local t = {1, 2, 3} table.insert(t, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 1, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 3, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 4, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 7, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 0, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, -2, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, '2', 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 2.7, 'x') return show(t)",
      "local t = {1, 2, 3} table.insert(t, 2^32 + 2, 'x') return show(t)",
      "local t = {1, nil, 3} table.insert(t, 1, 'x') return show(t)",
      "local t = {} table.insert(t, nil) return show(t)",
      "local t = {} table.insert(t, 2, nil) return show(t)",
      "return table.insert({})",
      "return table.insert({}, 1, 2, 3)",
      "return table.insert(nil, 1)",
      "return table.insert({}, 'x', 1)",
      "local t = {1, 2, 3} return table.remove(t), show(t)",
      "local t = {1, 2, 3} return table.remove(t, 1), show(t)",
      "local t = {1, 2, 3} return table.remove(t, 2), show(t)",
      "local t = {1, 2, 3} return select('#', table.remove(t, 4)), show(t)",
      "local t = {1, 2, 3} return select('#', table.remove(t, 0)), show(t)",
      "local t = {1, 2, 3} return select('#', table.remove(t, -1)), show(t)",
      "local t = {} return select('#', table.remove(t)), show(t)",
      "local t = {1, 2, 3} return table.remove(t, '1'), show(t)",
      "local t = {1, 2, 3} return table.remove(t, 2^32 + 1), show(t)",
      "return table.remove()",
      "return table.remove({1}, {})",
      "local s = {} local r = table.foreachi({'a', 'b', 'c'}, function(i, v) s[#s + 1] = i .. v end) "
      "return r, table.concat(s)",
      "return table.foreachi({'a', 'b', 'c'}, function(i, v) if v == 'b' then return i * 10, 'more' end end)",
      "return table.foreachi({}, print)",
      "return table.foreachi({1, nil, 3}, function(i, v) return v == nil and 'hole' or nil end)",
      "return table.foreachi({1}, function() error('inside') end)",
      "return table.foreachi({1})",
      "return table.foreachi('x', print)",
      // A table with a metatable: raw reads and writes only.
      "local t = setmetatable({1, 2}, {__index = function() return 'i' end, __newindex = function() error('w') end}) "
      "table.insert(t, 1, 0) table.insert(t, 'e') return table.remove(t, 1), show(t)",
  };
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    const std::string whole = std::string(SHOW) + code;
    EXPECT_EQ(LibraryOutcome(env.L(), whole), LibraryOutcome(library.L(), whole));
  }
}
