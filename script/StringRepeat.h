#pragma once
// The scripts' string.rep. Lua 5.1's adds the string to its result n times even when the
// string is empty, so string.rep("", 2^31 - 1) spends seconds in C, where the time limit's
// hook does not look, and a loop of such calls holds the game far past any budget. The
// game's returns "" at once for an empty string or a count of zero or less; otherwise it
// gives Lua 5.1's result and errors: the same argument checks (the count converted to an int
// as luaL_checkint does), and a result larger than the state may hold fails with Lua's
// "not enough memory" before any of it is built.
#include <lua.hpp>

namespace nScript {

// Replaces rep in the global string table (also the strings' metatable __index, so
// ("x"):rep(3) is covered). The string library must be open.
void RepeatStringsInTheLimits(lua_State* L);

}  // namespace nScript
