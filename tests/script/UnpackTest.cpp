// The scripts' unpack: Lua 5.1's results and errors, up to the ends of the ints (the ranges
// whose count overflows one: LibraryExtremesTest.cpp).
#include "script/Unpack.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/script/LibraryOutcome.h"
#include "tests/script/ScriptTestEnv.h"

// Each chunk gives in the game's state what it gives with the library's unpack.
TEST(Unpack, GivesLua51sResultsAndErrors) {
  CScriptEnv env;
  const CLibraryState library;
  const char* cases[] = {
      "return unpack({1, 2, 3})",
      "return unpack({1, 2, 3}, 2)",
      "return unpack({1, 2, 3}, 2, 3)",
      "return unpack({1, 2, 3}, -1, 1)",
      "return unpack({1, 2, 3}, 3, 2)",
      "return select('#', unpack({}))",
      "return select('#', unpack({1, nil, 3}, 1, 5))",
      "return unpack({'a', 'b'}, '2')",
      "return unpack({'a', 'b'}, 1.9, 2.2)",
      "return unpack({'a', 'b'}, nil, 1)",
      "return unpack({n = 1, 'x'})",
      "return select('#', unpack({}, 1, 7000))",
      "return unpack({}, 1, 1e6)",
      "return unpack({}, 1, 2^31 - 1)",
      // The default end is the length; __index is not looked at, and no __len in 5.1.
      "return unpack(setmetatable({}, {__index = function() return 1 end, __len = function() return 2 end}), 1, 2)",
      "return unpack(setmetatable({5}, {__index = function() error('read') end}))",
      // An end past the largest int counts as luaL_checkint converts it.
      "return unpack({'a'}, 2^32 + 1, 2^32 + 1)",
      "return unpack()",
      "return unpack('abc')",
      "return unpack({}, {})",
      "return unpack({}, 1, 'x')",
  };
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(LibraryOutcome(env.L(), code), LibraryOutcome(library.L(), code));
  }
}

// The largest int is a position like any other: the range's end does not overflow.
TEST(Unpack, ReadsUpToTheLargestInt) {
  CScriptEnv env;
  EXPECT_EQ(LibraryOutcome(env.L(), "local t = {} t[2^31 - 1] = 'last' return unpack(t, 2^31 - 2, 2^31 - 1)"),
            "ok nil \"last\"");
  EXPECT_EQ(LibraryOutcome(env.L(), "local t = {} t[-2^31] = 'first' return unpack(t, -2^31, -2^31 + 1)"),
            "ok \"first\" nil");
}
