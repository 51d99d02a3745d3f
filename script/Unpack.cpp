#include "script/Unpack.h"

#include <cstdint>

#include "script/LuaGate.h"

namespace nScript {

namespace {

// unpack(t [, i [, e]]).
int Unpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int first = luaL_optint(L, 2, 1);
  const int last = lua_isnoneornil(L, 3) ? static_cast<int>(lua_objlen(L, 1)) : luaL_checkint(L, 3);
  if (first > last) return 0;
  const std::int64_t count = std::int64_t{last} - first + 1;
  if (count > INT32_MAX || lua_checkstack(L, static_cast<int>(count)) == 0)
    return luaL_error(L, "too many results to unpack");
  // The index counts in 64 bits too: last may be the largest int.
  for (std::int64_t i = first; i <= last; ++i) lua_rawgeti(L, 1, static_cast<int>(i));
  return static_cast<int>(count);
}

}  // namespace

void UnpackInTheLimits(lua_State* L) { CLuaGate::Register(L, "unpack", Unpack); }

}  // namespace nScript
