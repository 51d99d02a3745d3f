#pragma once
// Puts the game's own versions of standard library functions (string.rep, table.sort, ...) in
// the place of the library's, in the library's global table.
#include <lua.hpp>

#include <initializer_list>

namespace nScript {

// Sets each function as a field of the global table `library`; throws a CGameException that
// names `caller` when the library is not open.
void ReplaceLibraryFunctions(lua_State* L, const char* caller, const char* library,
                             std::initializer_list<luaL_Reg> functions);

}  // namespace nScript
