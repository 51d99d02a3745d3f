#include "script/MathRandom.h"

#include <cmath>

#include "core/GameException.h"
#include "script/LuaGate.h"

namespace nScript {

namespace {

// math.random([m [, n]]); upvalue 1 is the library's own. The draw in [0, 1) is the
// library's, so the sequence is the one Lua draws; only the range is worked out here, in
// doubles, where the library's int arithmetic overflows.
int Random(lua_State* L) {
  // As Lua 5.1: the draw comes first, whatever the arguments.
  lua_pushvalue(L, lua_upvalueindex(1));
  CLuaGate::Call(L, 0, 1);
  const double r = lua_tonumber(L, -1);
  lua_pop(L, 1);
  switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); break;
    case 1: {
      const int upper = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * upper) + 1);
      break;
    }
    case 2: {
      const int lower = luaL_checkint(L, 1);
      const int upper = luaL_checkint(L, 2);
      luaL_argcheck(L, lower <= upper, 2, "interval is empty");
      // Up to 2^32 numbers: exact in a double.
      const double size = static_cast<double>(upper) - lower + 1;
      lua_pushnumber(L, std::floor(r * size) + lower);
      break;
    }
    default: return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

}  // namespace

void DrawRandomNumbersInTheRange(lua_State* L) {
  CLuaGate::GetGlobal(L, "math");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION("DrawRandomNumbersInTheRange: the math library is not open");
  }
  CLuaGate::GetField(L, -1, "random");
  lua_pushcclosure(L, Random, 1);
  CLuaGate::SetField(L, -2, "random");
  lua_pop(L, 1);
}

}  // namespace nScript
