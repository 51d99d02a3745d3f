#pragma once
// The one way the program hands control to script code. Every Lua API function that can run
// a script's code is called through here, nowhere else (a test reads the sources and fails
// on a call outside): calls and resumes, table reads and writes (a script's __index,
// __newindex), globals (the scripts may give the globals table a metatable), comparisons
// and concatenations (__lt, __le, __eq, __concat), collections (finalisers), and the
// compiling of text, which can work for seconds on a large one.
//
// Each entry is a CScriptCall scope (ScriptLimits.h): the instruction hook times it from
// its start when it is the outermost, and the watchdog thread sees it, so the time budget
// and a quit request end it whatever the script does inside, an endless loop, a read that
// waits on a pipe, or a library function busy for seconds. Nested entries (a C function a
// script called reading a table) only count their depth.
//
// Where the program reads only its own data, a raw read (lua_rawget, lua_rawgeti), which
// runs no metamethod, needs no gate.
#include <lua.hpp>

#include <cstddef>

namespace nScript {

class CLuaGate {
 public:
  // lua_call, lua_pcall, lua_cpcall, lua_resume. A resume makes the coroutine one of the
  // running threads the time limit's watch reaches while it runs (EnterCoroutine).
  static void Call(lua_State* L, int nArgs, int nResults);
  static int PCall(lua_State* L, int nArgs, int nResults, int errorHandler);
  static int CPCall(lua_State* L, lua_CFunction function, void* data);
  static int Resume(lua_State* L, int nArgs);

  // lua_getfield, lua_setfield, lua_gettable, lua_settable, and the globals' forms.
  static void GetField(lua_State* L, int index, const char* name);
  static void SetField(lua_State* L, int index, const char* name);
  static void GetTable(lua_State* L, int index);
  static void SetTable(lua_State* L, int index);
  static void GetGlobal(lua_State* L, const char* name);
  static void SetGlobal(lua_State* L, const char* name);
  // lua_register: the function as the global `name`.
  static void Register(lua_State* L, const char* name, lua_CFunction function);
  // luaL_register: the functions into the table `name` (made when missing), or into the
  // table on top of the stack when name is null.
  static void RegisterLibrary(lua_State* L, const char* name, const luaL_Reg* functions);

  // lua_concat, lua_lessthan, lua_equal.
  static void Concat(lua_State* L, int count);
  static int LessThan(lua_State* L, int index1, int index2);
  static int Equal(lua_State* L, int index1, int index2);

  // lua_gc.
  static int Collect(lua_State* L, int what, int data);

  // lua_load, luaL_loadbuffer, luaL_loadstring, luaL_loadfile.
  static int Load(lua_State* L, lua_Reader reader, void* data, const char* chunkName);
  static int LoadBuffer(lua_State* L, const char* text, std::size_t size, const char* chunkName);
  static int LoadString(lua_State* L, const char* text);
  static int LoadFile(lua_State* L, const char* fileName);
};

}  // namespace nScript
