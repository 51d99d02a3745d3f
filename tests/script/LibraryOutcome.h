#pragma once
// What a chunk gives, as text, for the tests that hold the game's wrappers of Lua library
// functions against the library's own: "ok" and every value it returns, or "error: " and
// the message.
#include <lua.hpp>

#include <cstdio>
#include <string>

#include "script/LuaGuard.h"

// Runs the chunk as a protected call of the program and gives its outcome.
inline std::string LibraryOutcome(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, code.data(), code.size(), "=case") != 0) return "does not compile";
  const int status = CLuaGuard::ProtectedCall(L, 0, LUA_MULTRET, 0);
  std::string outcome = status == 0 ? "ok" : "error: ";
  if (status != 0) {
    outcome += lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : luaL_typename(L, -1);
    lua_settop(L, top);
    return outcome;
  }
  for (int i = top + 1; i <= lua_gettop(L); ++i) {
    outcome += ' ';
    switch (lua_type(L, i)) {
      case LUA_TNUMBER: {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", lua_tonumber(L, i));
        outcome += number;
        break;
      }
      case LUA_TSTRING: outcome += '"' + std::string(lua_tostring(L, i), lua_objlen(L, i)) + '"'; break;
      case LUA_TBOOLEAN: outcome += lua_toboolean(L, i) != 0 ? "true" : "false"; break;
      default: outcome += luaL_typename(L, i); break;
    }
  }
  lua_settop(L, top);
  return outcome;
}

// A plain state with the standard libraries, the library's own functions.
class CLibraryState {
 public:
  CLibraryState() : m_L(luaL_newstate()) { luaL_openlibs(m_L); }
  ~CLibraryState() { lua_close(m_L); }
  CLibraryState(const CLibraryState&) = delete;
  CLibraryState& operator=(const CLibraryState&) = delete;
  lua_State* L() const { return m_L; }

 private:
  lua_State* m_L;
};
