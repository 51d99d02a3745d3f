#pragma once
// The scripts' table.sort. Lua 5.1's compares numbers and strings without running a Lua
// instruction, so sorting millions of them spends seconds in C, where the time limit's hook
// does not look: a quit request (the window's close) waits for the sort to end. The game's
// looks at the time budget and for a quit every few thousand comparisons, as the hook would.
// Otherwise it is Lua 5.1's sort: the same quicksort, so the same comparisons in the same
// order, the same result where elements tie, and the same errors ("invalid order function
// for sorting" from an order that is not one).
#include <lua.hpp>

namespace nScript {

// Replaces sort in the global table library. The table library must be open.
void SortTablesInTheLimits(lua_State* L);

}  // namespace nScript
