#pragma once
// What a chunk gives when run protected, as text: for tests that compare the game's library
// functions with Lua's own, case by case.
#include <lua.hpp>

#include <string>

#include "script/LuaGuard.h"

// Runs the chunk protected: what it returns as text, or "error: <message>"; the stack as it
// was.
inline std::string ChunkOutcome(lua_State* L, const std::string& code, const char* chunkName) {
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, code.data(), code.size(), chunkName) != 0) return "does not compile";
  const int status = CLuaGuard::ProtectedCall(L, 0, 1, 0);
  std::string outcome = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : luaL_typename(L, -1);
  if (status != 0) outcome = "error: " + outcome;
  lua_settop(L, top);
  return outcome;
}
