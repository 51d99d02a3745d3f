// The error function is adapted from luaB_error of Lua 5.1.5's lbaselib.c.
// Lua is free software under the MIT licence:
// Copyright (C) 1994-2012 Lua.org, PUC-Rio.
#include "script/ScriptErrorPlace.h"

#include "script/LuaGate.h"

#include <cctype>
#include <cstdio>

namespace nScript {

namespace {

// The registry key of the table whose [1] is the last value error raised; its values are
// weak, so a raised table or userdata lives no longer than the script keeps it.
char g_RaisedKey;
// Where error was last called. There is one Lua state in the program.
char g_szPlace[256] = "";

// "<script>:<line>" of the innermost Lua function with a current line, below the running
// C function; "" when none runs.
void NotePlace(lua_State* L) {
  lua_Debug frame;
  for (int level = 1; lua_getstack(L, level, &frame) != 0; ++level) {
    if (lua_getinfo(L, "Sl", &frame) == 0 || frame.currentline <= 0) continue;
    std::snprintf(g_szPlace, sizeof g_szPlace, "%s:%d", frame.short_src, frame.currentline);
    return;
  }
  g_szPlace[0] = '\0';
}

// error(message [, level]) as the base library's: a string or number message gets the place
// of the function at the level (1: error's caller) before it unless the level is 0. The
// place and the raised value are noted first. Upvalue 1: the table of the raised value,
// whose slot [1] always exists, so noting allocates nothing.
int Error(lua_State* L) {
  const int level = luaL_optint(L, 2, 1);
  lua_settop(L, 1);
  if (lua_isstring(L, 1) && level > 0) {
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    CLuaGate::Concat(L, 2);
  }
  NotePlace(L);
  lua_pushvalue(L, -1);
  lua_rawseti(L, lua_upvalueindex(1), 1);
  return lua_error(L);
}

}  // namespace

void NoteErrorPlaces(lua_State* L) {
  g_szPlace[0] = '\0';
  lua_createtable(L, 1, 0);
  lua_pushboolean(L, 0);
  lua_rawseti(L, -2, 1);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  CLuaGate::SetField(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &g_RaisedKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushcclosure(L, Error, 1);
  CLuaGate::SetGlobal(L, "error");
}

std::string PlaceToAddToError(lua_State* L) {
  if (g_szPlace[0] == '\0' || !lua_checkstack(L, 2)) return {};
  lua_pushlightuserdata(L, &g_RaisedKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return {};
  }
  lua_rawgeti(L, -1, 1);
  const bool raisedByError = lua_rawequal(L, -1, -3) != 0;
  lua_pop(L, 2);
  if (!raisedByError) return {};
  // A number is text to Lua; its text is read from a copy, the value stays a number.
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    lua_pushvalue(L, -1);
    const bool placed = StartsWithPlace(lua_tostring(L, -1));
    lua_pop(L, 1);
    if (placed) return {};
  }
  return g_szPlace;
}

bool StartsWithPlace(const char* text) {
  if (text == nullptr) return false;
  for (const char* p = text; *p != '\0' && *p != '\n'; ++p) {
    if (*p != ':' || p == text) continue;
    const char* digits = p + 1;
    const char* end = digits;
    while (std::isdigit(static_cast<unsigned char>(*end)) != 0) ++end;
    if (end > digits && *end == ':') return true;
  }
  return false;
}

}  // namespace nScript
