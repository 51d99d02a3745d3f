#include "script/TableLoops.h"

#include <cstdint>

#include "script/LibraryFunctions.h"
#include "script/LuaGate.h"
#include "script/ScriptLimits.h"

namespace nScript {

namespace {

// Positions moved or visited between two looks at the time budget: a few milliseconds.
constexpr std::int64_t TIME_CHECK_POSITIONS = 1 << 14;

// The table's length as Lua 5.1's table functions take it (luaL_getn).
int Length(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  return static_cast<int>(lua_objlen(L, 1));
}

void LookAtTheBudget(lua_State* L, std::int64_t step) {
  if (step % TIME_CHECK_POSITIONS == 0) CheckScriptTime(L);
}

// t[to] = t[from], raw. The positions are ints in Lua 5.1's table functions.
void Move(lua_State* L, std::int64_t from, std::int64_t to) {
  lua_rawgeti(L, 1, static_cast<int>(from));
  lua_rawseti(L, 1, static_cast<int>(to));
}

// table.insert(t, [pos,] value). The positions count in 64 bits: no int overflows.
int Insert(lua_State* L) {
  std::int64_t end = std::int64_t{Length(L)} + 1;  // the first empty position
  std::int64_t pos = end;
  switch (lua_gettop(L)) {
    case 2: break;
    case 3: {
      pos = luaL_checkint(L, 2);
      if (pos > end) end = pos;
      // Everything from pos on moves up one.
      for (std::int64_t i = end; i > pos; --i) {
        Move(L, i - 1, i);
        LookAtTheBudget(L, i);
      }
      break;
    }
    default: return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_rawseti(L, 1, static_cast<int>(pos));
  return 0;
}

// table.remove(t [, pos]): the value at pos (nothing when pos is not within 1..#t), and
// everything after it down one.
int Remove(lua_State* L) {
  const std::int64_t end = Length(L);
  std::int64_t pos = luaL_optint(L, 2, static_cast<int>(end));
  if (pos < 1 || pos > end) return 0;
  lua_rawgeti(L, 1, static_cast<int>(pos));
  for (; pos < end; ++pos) {
    Move(L, pos + 1, pos);
    LookAtTheBudget(L, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, static_cast<int>(end));
  return 1;
}

// table.foreachi(t, f): f(i, t[i]) for i = 1..#t up to the first call that returns a value
// other than nil, which is the result.
int ForEachIndex(lua_State* L) {
  const std::int64_t count = Length(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (std::int64_t i = 1; i <= count; ++i) {
    lua_pushvalue(L, 2);
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua_rawgeti(L, 1, static_cast<int>(i));
    CLuaGate::Call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    LookAtTheBudget(L, i);
  }
  return 0;
}

}  // namespace

void LoopTablesInTheLimits(lua_State* L) {
  ReplaceLibraryFunctions(L, "LoopTablesInTheLimits", "table",
                          {{"insert", Insert}, {"remove", Remove}, {"foreachi", ForEachIndex}});
}

}  // namespace nScript
