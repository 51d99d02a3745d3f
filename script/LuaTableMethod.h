#pragma once
// One method of a table object (CLuaTableObject<T>): the Lua name and the member operation,
// which reads its arguments from the Lua stack itself (index 1 is the table object, the
// arguments follow from index 2), pushes its results and returns how many it pushed. A
// table of methods ends with a null name.
#include <lua.hpp>

template <class T>
struct ST_LUA_TABLE_METHOD {
  const char* name;
  int (T::*method)(lua_State* L);
};
