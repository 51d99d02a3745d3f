// The faults of Lua 5.1's library on extreme arguments that the game's wrappers mend, one
// row each, in the game's state with a small budget and cap: what each call gives now. With
// the library's own function in place, each row crashes (unpack), runs for seconds to
// minutes past the budget (the table loops), gives a number outside its range
// (math.random) or reads a numeral of any length into memory outside the state (read "*n").
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/script/LibraryOutcome.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// A table of thirty entries whose length (any border: t[#t] ~= nil, t[#t + 1] == nil) is
// 167772160.
const char* const SPARSE =
    "local t = {1, 2} t[4] = 4 local k = 5 while k < 2^28 do t[k] = k k = k * 2 end assert(#t == 167772160) ";

// Draws 2000 numbers from the range: true when all are whole numbers within it and neither
// half of it is missed.
const char* const WITHIN = R"(
local function within(lower, upper)
  local below, above = 0, 0
  for i = 1, 2000 do
    local x = math.random(lower, upper)
    if x ~= math.floor(x) or x < lower or x > upper then return 'outside: ' .. x end
    if x < (lower + upper) / 2 then below = below + 1 else above = above + 1 end
  end
  return below > 800 and above > 800
end
)";

}  // namespace

TEST(LibraryExtremes, EachFaultIsMended) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.1");
  const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", "48");
  const TempDir folder;
  std::ofstream(folder.Dir() + "digits.txt") << std::string(1000000, '1') << " 2";
  std::ofstream(folder.Dir() + "exponent.txt") << "1e" << std::string(1000000, '0');
  CScriptEnv env;
  const std::string open = "local f = assert(io.open('" + folder.Dir();
  const struct {
    std::string code;
    std::string outcome;  // what the outcome holds
  } cases[] = {
      // The count of results overflows an int.
      {"return unpack({}, 0, 2^31 - 1)", "error: case:1: too many results to unpack"},
      {"return unpack({}, -2^31, 2^31 - 1)", "error: case:1: too many results to unpack"},
      {"return unpack({}, -1, 2^31 - 1)", "error: case:1: too many results to unpack"},
      {"return unpack({1, 2}, -2^31)", "error: case:1: too many results to unpack"},
      {"return unpack({}, 2^31, 2^32 - 1)", "error: case:1: too many results to unpack"},
      // Two thousand million positions moved or visited without an instruction.
      {"table.insert({}, -2^31, 'x')", "ran longer than 0.1 s"},
      {"table.insert({}, 2^31, 'x')", "ran longer than 0.1 s"},
      {std::string(SPARSE) + "table.insert(t, 1, 'x')", "ran longer than 0.1 s"},
      {std::string(SPARSE) + "table.remove(t, 1)", "ran longer than 0.1 s"},
      {std::string(SPARSE) + "table.foreachi(t, math.randomseed)", "ran longer than 0.1 s"},
      // The size of the range overflows an int.
      {std::string(WITHIN) + "return within(0, 2^31 - 1)", "ok true"},
      {std::string(WITHIN) + "return within(-2^31, 0)", "ok true"},
      {std::string(WITHIN) + "return within(-2^31, 2^31 - 1)", "ok true"},
      {std::string(WITHIN) + "return within(-10, 2^31 - 1)", "ok true"},
      // A numeral of a million characters: no number, and the rest stays in the file.
      {open + "digits.txt')) local n = f:read('*n') local rest = #f:read('*a') f:close() return n, rest",
       "ok nil 999802"},
      {open + "exponent.txt')) local n = f:read('*n') f:close() return n", "ok nil"},
      {open + "digits.txt')) io.input(f) local n = io.read('*n') io.input(io.stdin) f:close() return n", "ok nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string outcome = LibraryOutcome(env.L(), c.code);
    EXPECT_NE(outcome.find(c.outcome), std::string::npos) << outcome;
  }
}
