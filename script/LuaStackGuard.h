#pragma once
// The value layer's stack helpers. The guard: at its end the stack is lowered back to the
// height it had at the start, when it grew; a lower stack is left alone.
#include <lua.hpp>

namespace lua {

// The position counted from the bottom of a stack index counted from the top (-1 = top), so
// that it stays valid while values are pushed or removed above it. Positive indices and the
// pseudo-indices (registry, globals, upvalues) come back unchanged.
inline int AbsoluteStackIndex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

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
