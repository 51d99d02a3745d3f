#include "script/ScriptSandbox.h"

#include <cstring>
#include <initializer_list>

namespace nScript {

namespace {

// The library functions wrapped below. The wrappers call them directly from C and share
// their environment (where the io library keeps its files), so no script can reach them.
lua_CFunction s_pfnIoOpen = nullptr;
lua_CFunction s_pfnIoOutput = nullptr;

int Refuse(lua_State* L, const char* name) { return luaL_error(L, "%s: not available to the game's scripts", name); }

// Stands in for a removed function; its upvalue is the name the script called.
int Refused(lua_State* L) { return Refuse(L, lua_tostring(L, lua_upvalueindex(1))); }

// io.open for reading only: the mode "r" or "rb", or none.
int IoOpen(lua_State* L) {
  if (!lua_isnoneornil(L, 2)) {
    const char* mode = lua_isstring(L, 2) ? lua_tostring(L, 2) : nullptr;
    if (mode == nullptr || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0))
      return Refuse(L, "io.open for writing");
  }
  return s_pfnIoOpen(L);
}

// io.output with a file name would create that file: only an open file or no argument.
int IoOutput(lua_State* L) {
  if (lua_isstring(L, 1)) return Refuse(L, "io.output to a file name");
  return s_pfnIoOutput(L);
}

// Replaces library.name with a function that refuses every call.
void RefuseField(lua_State* L, const char* library, const char* name) {
  lua_getglobal(L, library);
  if (lua_istable(L, -1)) {
    lua_pushfstring(L, "%s.%s", library, name);
    lua_pushcclosure(L, Refused, 1);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

// Replaces io.name with the wrapper, keeping the library function's environment; returns
// the library function.
lua_CFunction WrapIoField(lua_State* L, const char* name, lua_CFunction wrapper) {
  lua_getglobal(L, "io");
  lua_getfield(L, -1, name);
  const lua_CFunction original = lua_tocfunction(L, -1);
  lua_pushcfunction(L, wrapper);
  lua_getfenv(L, -2);
  lua_setfenv(L, -2);
  lua_setfield(L, -3, name);
  lua_pop(L, 2);
  return original;
}

}  // namespace

void LimitScriptsToTheGame(lua_State* L) {
  for (const char* name : {"execute", "exit", "remove", "rename", "tmpname"}) RefuseField(L, "os", name);
  RefuseField(L, "io", "popen");
  RefuseField(L, "package", "loadlib");
  s_pfnIoOpen = WrapIoField(L, "open", IoOpen);
  s_pfnIoOutput = WrapIoField(L, "output", IoOutput);

  // require finds Lua modules only: the loaders of native libraries go, and their search
  // path is emptied. The first two loaders (package.preload, Lua files) stay.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 1);
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
}

}  // namespace nScript
