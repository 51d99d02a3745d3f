#pragma once
// The scripts' unpack. Lua 5.1's counts its results as e - i + 1 in an int, and the
// library's compiler drops the overflow check that follows (signed overflow cannot happen
// in C), so unpack({}, 0, 2^31 - 1) pushes two thousand million values past the end of the
// stack and corrupts the heap. The game's counts in 64 bits: a range of more results than
// the stack may take fails with Lua's own error "too many results to unpack". Otherwise it
// is Lua 5.1's: the positions converted to ints as luaL_checkint does, the length of the
// table (#t) as the default end, the values read raw (no __index), the same argument errors.
#include <lua.hpp>

namespace nScript {

// Replaces the global unpack. The base library must be open.
void UnpackInTheLimits(lua_State* L);

}  // namespace nScript
