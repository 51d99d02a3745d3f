#include "script/ScriptSandbox.h"

#include <cstring>
#include <initializer_list>

#include "script/LineReader.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/MathRandom.h"
#include "script/PatternMatcher.h"
#include "script/ScriptCoroutines.h"
#include "script/ScriptFileOpen.h"
#include "script/ScriptLimits.h"
#include "script/StringRepeat.h"
#include "script/TableLoops.h"
#include "script/TableSort.h"
#include "script/TextChunkLoader.h"
#include "script/Unpack.h"

namespace nScript {

namespace {

// The library functions wrapped below. The wrappers call them directly from C and share
// their environment (where the io library keeps its files), so no script can reach them.
lua_CFunction s_pfnIoOutput = nullptr;
lua_CFunction s_pfnLoadString = nullptr;
lua_CFunction s_pfnSetLocale = nullptr;

int Refuse(lua_State* L, const char* name) { return luaL_error(L, "%s: not available to the game's scripts", name); }

// Stands in for a removed function; its upvalue is the name the script called.
int Refused(lua_State* L) { return Refuse(L, lua_tostring(L, lua_upvalueindex(1))); }

// io.open for reading only: the mode "r" or "rb", or none; a regular file only
// (ScriptFileOpen.h).
int IoOpen(lua_State* L) {
  if (!lua_isnoneornil(L, 2)) {
    const char* mode = lua_isstring(L, 2) ? lua_tostring(L, 2) : nullptr;
    if (mode == nullptr || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0))
      return Refuse(L, "io.open for writing");
  }
  return OpenScriptFileForReading(L);
}

// io.output with a file name would create that file: only an open file or no argument.
int IoOutput(lua_State* L) {
  if (lua_isstring(L, 1)) return Refuse(L, "io.output to a file name");
  return s_pfnIoOutput(L);
}

// os.setlocale() and os.setlocale(nil, category) only ask for the current locale. Setting
// one would change how every number is written and read, by Lua (tostring, tonumber,
// string.format, the saves) and by the program alike.
int SetLocale(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) return Refuse(L, "os.setlocale with a locale");
  return s_pfnSetLocale(L);
}

// loadstring of text only.
int LoadString(lua_State* L) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  if (IsPrecompiledChunk(text, size)) {
    lua_pushnil(L);
    lua_pushstring(L, PRECOMPILED_REFUSED);
    return 2;
  }
  return s_pfnLoadString(L);
}

// load's failure: nil and the message on top of the stack.
int LoadFailed(lua_State* L) {
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// load(reader [, name]) of text only: the pieces are gathered first, then checked. As with
// Lua's own load, an error of the reader or a piece that is not text gives nil and the
// message.
int Load(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char* name = luaL_optstring(L, 2, "=(load)");
  lua_settop(L, 2);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (;;) {
    lua_pushvalue(L, 1);
    if (CLuaGuard::ProtectedCall(L, 0, 1, 0) != 0) return LoadFailed(L);
    if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0)) {
      lua_pop(L, 1);
      break;
    }
    if (lua_type(L, -1) != LUA_TSTRING) {
      lua_pushliteral(L, "reader function must return a string");
      return LoadFailed(L);
    }
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  if (IsPrecompiledChunk(text, size)) {
    lua_pushstring(L, PRECOMPILED_REFUSED);
    return LoadFailed(L);
  }
  if (CLuaGate::LoadBuffer(L, text, size, name) != 0) return LoadFailed(L);
  return 1;
}

// xpcall's handler runs where the error is raised: for the time limit's error that is inside
// the count hook, where Lua calls no hook, so a handler that never returned would hold the
// game for good. The script's handler (upvalue 1) is skipped for that error.
int XpcallHandler(lua_State* L) {
  if (ScriptOverBudget()) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  CLuaGate::Call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// xpcall(f, handler), as the base library's, with the handler guarded.
int Xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushcclosure(L, XpcallHandler, 1);
  lua_insert(L, 1);
  const int status = CLuaGate::PCall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

// Gives the metatable on top of the stack the guard: getmetatable returns false for it, and
// setmetatable refuses to replace it.
void GuardMetatable(lua_State* L) {
  if (lua_istable(L, -1)) {
    lua_pushboolean(L, 0);
    CLuaGate::SetField(L, -2, "__metatable");
  }
  lua_pop(L, 1);
}

// The metatables the standard libraries hand the scripts: the strings' and the files'. A
// script that reached them could put a finaliser on io.stdout (finalisers run with the hooks
// off, beyond the time limit) or change every string's methods under the program.
void GuardLibraryMetatables(lua_State* L) {
  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1) != 0) GuardMetatable(L);
  lua_pop(L, 1);
  luaL_getmetatable(L, LUA_FILEHANDLE);
  GuardMetatable(L);
}

// Replaces the global name with a function that refuses every call.
void RefuseGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_pushcclosure(L, Refused, 1);
  CLuaGate::SetGlobal(L, name);
}

// Replaces library.name with a function that refuses every call.
void RefuseField(lua_State* L, const char* library, const char* name) {
  CLuaGate::GetGlobal(L, library);
  if (lua_istable(L, -1)) {
    lua_pushfstring(L, "%s.%s", library, name);
    lua_pushcclosure(L, Refused, 1);
    CLuaGate::SetField(L, -2, name);
  }
  lua_pop(L, 1);
}

// Replaces io.name with the wrapper, keeping the library function's environment; returns
// the library function.
lua_CFunction WrapIoField(lua_State* L, const char* name, lua_CFunction wrapper) {
  CLuaGate::GetGlobal(L, "io");
  CLuaGate::GetField(L, -1, name);
  const lua_CFunction original = lua_tocfunction(L, -1);
  lua_pushcfunction(L, wrapper);
  lua_getfenv(L, -2);
  lua_setfenv(L, -2);
  CLuaGate::SetField(L, -3, name);
  lua_pop(L, 2);
  return original;
}

}  // namespace

void LimitScriptsToTheGame(lua_State* L) {
  for (const char* name : {"execute", "exit", "remove", "rename", "tmpname"}) RefuseField(L, "os", name);
  // A temporary file is a file the script writes: a precompiled chunk could be put there
  // and loaded back through /proc/self/fd.
  for (const char* name : {"popen", "tmpfile"}) RefuseField(L, "io", name);
  CLuaGate::GetGlobal(L, "os");
  CLuaGate::GetField(L, -1, "setlocale");
  s_pfnSetLocale = lua_tocfunction(L, -1);
  lua_pushcfunction(L, SetLocale);
  CLuaGate::SetField(L, -3, "setlocale");
  lua_pop(L, 2);
  // Of the debug library the traceback stays (and the prompt, which the VM sets): the rest
  // reads and replaces what the program keeps in the registry, in upvalues and locals, in
  // the environments and metatables of its handles, and could remove the time limit's hook.
  for (const char* name : {"getfenv", "gethook", "getinfo", "getlocal", "getmetatable", "getregistry", "getupvalue",
                           "setfenv", "sethook", "setlocal", "setmetatable", "setupvalue"}) {
    RefuseField(L, "debug", name);
  }
  RefuseField(L, "package", "loadlib");
  // newproxy makes a userdata whose metatable the script writes: a finaliser, run by the
  // collector with the hooks off, could run for good.
  RefuseGlobal(L, "newproxy");
  GuardLibraryMetatables(L);
  WrapIoField(L, "open", IoOpen);
  s_pfnIoOutput = WrapIoField(L, "output", IoOutput);
  OpenInputFilesAsRegularFiles(L);
  // Precompiled chunks are not checked by Lua's loader: crafted ones reach memory outside
  // the state. Scripts load text only.
  CLuaGate::GetGlobal(L, "loadstring");
  s_pfnLoadString = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  CLuaGate::Register(L, "loadstring", LoadString);
  CLuaGate::Register(L, "load", Load);
  CLuaGate::Register(L, "xpcall", Xpcall);
  LoadTextFilesOnly(L);
  // The library's pattern matcher has no depth limit: a long pattern ends the process.
  BoundPatternDepth(L);
  RepeatStringsInTheLimits(L);
  // The library's sort compares numbers and strings for seconds without an instruction.
  SortTablesInTheLimits(L);
  // The library's line reader loops for good on a file of zero bytes.
  ReadLinesInTheLimits(L);
  // Library functions that overflow an int or loop in C on extreme arguments.
  UnpackInTheLimits(L);
  LoopTablesInTheLimits(L);
  DrawRandomNumbersInTheRange(L);
  // The library's resume leaves the time limit's hook of a waiting coroutine out of reach.
  ResumeCoroutinesInTheLimits(L);

  // require finds Lua modules only: the loaders of native libraries go, and their search
  // path is emptied. The first two loaders (package.preload, Lua files) stay.
  CLuaGate::GetGlobal(L, "package");
  CLuaGate::GetField(L, -1, "loaders");
  for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 1);
  lua_pushliteral(L, "");
  CLuaGate::SetField(L, -2, "cpath");
  lua_pop(L, 1);
}

}  // namespace nScript
