#pragma once
// The value layer's stack guard: at its end the stack is lowered back to the height it had
// at the start, when it grew; a lower stack is left alone.
#include <lua.hpp>

namespace lua {

class CLuaStackGuard {
 public:
  explicit CLuaStackGuard(lua_State* L) : m_pState(L), m_nTop(lua_gettop(L)) {}
  ~CLuaStackGuard() {
    if (lua_gettop(m_pState) > m_nTop) lua_settop(m_pState, m_nTop);
  }
  CLuaStackGuard(const CLuaStackGuard&) = delete;
  CLuaStackGuard& operator=(const CLuaStackGuard&) = delete;

 private:
  lua_State* m_pState;
  int m_nTop;
};

}  // namespace lua
