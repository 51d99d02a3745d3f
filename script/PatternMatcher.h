#pragma once
// The scripts' string.find, string.match, string.gmatch and string.gsub, with the depth bound
// that the system's Lua 5.1 library lacks. That library's matcher recurses once per
// quantified pattern item with no limit, so one line of script such as
//   string.find(string.rep("a", 1000000), string.rep("a?", 1000000))
// runs the C stack out and crashes the game; pcall cannot stop it. The library is shared
// with the system and cannot be changed, so the game replaces the four functions with its
// own (CPatternMatch), which behave as Lua 5.1's in every result and error message and
// raise the catchable Lua error "pattern too complex" where a match would nest deeper than
// Lua 5.2 allows.
#include <lua.hpp>

namespace nScript {

// Replaces find, match, gmatch and gsub in the global string table (also the strings'
// metatable __index, so ("x"):find(...) is covered). The string library must be open.
void BoundPatternDepth(lua_State* L);

}  // namespace nScript
