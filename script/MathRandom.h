#pragma once
// The scripts' math.random. Lua 5.1's computes the size of the range m..n as n - m + 1 in an
// int, which overflows for a range wider than 2^31 - 1 numbers: math.random(0, 2^31 - 1)
// gives negative numbers, math.random(-2^31, 0) numbers below -2^31. The game's computes it
// in a double, so every result lies in the range. Otherwise it is Lua 5.1's: the same draw
// (the library's own math.random(), which math.randomseed still seeds), the same results for
// every range that does not overflow, the bounds converted to ints as luaL_checkint does, and
// the same errors ("interval is empty", "wrong number of arguments").
#include <lua.hpp>

namespace nScript {

// Replaces random in the global math table. The math library must be open.
void DrawRandomNumbersInTheRange(lua_State* L);

}  // namespace nScript
