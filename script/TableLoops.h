#pragma once
// The scripts' table.insert, table.remove and table.foreachi. Lua 5.1's move or visit every
// position between the one given and the table's length without running a Lua instruction,
// and both ends can be far apart with a small table: table.insert(t, -2^31, v) shifts two
// thousand million empty slots, and the length of a table of thirty entries can be 10^8
// (#t is any border), so table.remove(t, 1) or table.foreachi(t, math.randomseed) on it
// spends seconds to minutes in C, where the time limit's hook does not look. The game's
// look at the time budget and for a quit every few thousand positions, as the hook would.
// Otherwise they are Lua 5.1's: the positions converted to ints as luaL_checkint does, the
// same moves of raw values, results and errors.
#include <lua.hpp>

namespace nScript {

// Replaces insert, remove and foreachi in the global table library. The table library must
// be open.
void LoopTablesInTheLimits(lua_State* L);

}  // namespace nScript
