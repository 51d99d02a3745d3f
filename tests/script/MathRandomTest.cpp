// The scripts' math.random: Lua 5.1's draws and errors (ranges wider than an int:
// LibraryExtremesTest.cpp).
#include "script/MathRandom.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/script/LibraryOutcome.h"
#include "tests/script/ScriptTestEnv.h"

// With the same seed, each chunk gives in the game's state what it gives with the library's
// math.random (both draw from the C library's rand()).
TEST(MathRandom, GivesLua51sDrawsAndErrors) {
  CScriptEnv env;
  const CLibraryState library;
  const char* cases[] = {
      "math.randomseed(7) local t = {} for i = 1, 50 do t[i] = math.random() end return table.concat(t, ',')",
      "math.randomseed(7) local t = {} for i = 1, 50 do t[i] = math.random(6) end return table.concat(t, ',')",
      "math.randomseed(8) local t = {} for i = 1, 50 do t[i] = math.random(-3, 3) end return table.concat(t, ',')",
      "math.randomseed(9) local t = {} for i = 1, 20 do t[i] = math.random(-2^30, 2^30 - 2) end return table.concat(t, ',')",
      "math.randomseed(9) return math.random(5, 5), math.random(1), math.random('4'), math.random(2.9)",
      "return math.random(0)",
      "return math.random(-5)",
      "return math.random(2^31)",
      "return math.random(0/0)",
      "return math.random(3, 2)",
      "return math.random(1, 2, 3)",
      "return math.random('x')",
      "return math.random(1, {})",
  };
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(LibraryOutcome(env.L(), code), LibraryOutcome(library.L(), code));
  }
}
