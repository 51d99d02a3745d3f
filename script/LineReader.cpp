#include "script/LineReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "script/LuaGate.h"
#include "script/NumberReader.h"
#include "script/ScriptFileOpen.h"
#include "script/ScriptLimits.h"

namespace nScript {

namespace {

// The library's file:read, for the formats other than lines.
lua_CFunction s_pfnFileRead = nullptr;
// Where the io library keeps the default input in its environment.
constexpr int IO_INPUT = 1;
// Bytes read between two looks at the time budget.
constexpr unsigned TIME_CHECK_BYTES = 0xFFFFF;

std::FILE** FileHandle(lua_State* L, int index) { return static_cast<std::FILE**>(luaL_checkudata(L, index, LUA_FILEHANDLE)); }

std::FILE* OpenFile(lua_State* L, int index) {
  std::FILE* file = *FileHandle(L, index);
  if (file == nullptr) luaL_error(L, "attempt to use a closed file");
  return file;
}

// Pushes the next line without its '\n'; false at the end of the file when nothing was read.
bool ReadLine(lua_State* L, std::FILE* file) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  unsigned count = 0;
  int c = 0;
  while ((c = std::getc(file)) != EOF && c != '\n') {
    luaL_addchar(&buffer, static_cast<char>(c));
    if ((++count & TIME_CHECK_BYTES) == 0) CheckScriptTime(L);
  }
  luaL_pushresult(&buffer);
  return c == '\n' || lua_objlen(L, -1) > 0;
}

// Whether the format at index is "*<letter>..." (as the library reads formats: "*line" is
// "*l").
bool IsFormat(lua_State* L, int index, char letter) {
  if (lua_type(L, index) != LUA_TSTRING) return false;
  const char* format = lua_tostring(L, index);
  return format[0] == '*' && format[1] == letter;
}

// The library's result of a failed operation: nil, the message and the error number.
int FileFailure(lua_State* L) {
  const int error = errno;
  lua_pushnil(L);
  lua_pushstring(L, std::strerror(error));
  lua_pushinteger(L, error);
  return 3;
}

// Reads the formats from first on (a line when there are none) from the file at fileIndex:
// one value each, up to the first that fails, which gives nil.
int ReadFormats(lua_State* L, int fileIndex, int first) {
  std::FILE* file = OpenFile(L, fileIndex);
  std::clearerr(file);
  const int last = lua_gettop(L);
  int pushed = 0;
  if (last < first) {
    ++pushed;
    if (!ReadLine(L, file)) {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
  }
  luaL_checkstack(L, last - first + LUA_MINSTACK, "too many arguments");
  for (int i = first; i <= last; ++i) {
    bool read = false;
    if (IsFormat(L, i, 'l')) {
      read = ReadLine(L, file);
    } else if (IsFormat(L, i, 'n')) {
      read = ReadNumber(L, file);
    } else {
      lua_pushcfunction(L, s_pfnFileRead);
      lua_pushvalue(L, fileIndex);
      lua_pushvalue(L, i);
      CLuaGate::Call(L, 2, 1);
      read = !lua_isnil(L, -1);
    }
    ++pushed;
    if (!read) {
      lua_pop(L, 1);
      lua_pushnil(L);
      break;
    }
  }
  if (std::ferror(file) != 0) return FileFailure(L);
  return pushed;
}

int FileRead(lua_State* L) { return ReadFormats(L, 1, 2); }

int IoRead(lua_State* L) {
  lua_rawgeti(L, LUA_ENVIRONINDEX, IO_INPUT);
  lua_insert(L, 1);
  return ReadFormats(L, 1, 2);
}

// The lines iterator: upvalue 1 the file, upvalue 2 whether to close it at the end.
int NextLine(lua_State* L) {
  std::FILE* file = *static_cast<std::FILE**>(lua_touserdata(L, lua_upvalueindex(1)));
  if (file == nullptr) return luaL_error(L, "file is already closed");
  if (ReadLine(L, file)) return 1;
  if (std::ferror(file) != 0) return luaL_error(L, "%s", std::strerror(errno));
  if (lua_toboolean(L, lua_upvalueindex(2)) != 0) {
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    CLuaGate::GetField(L, 1, "close");
    lua_insert(L, 1);
    CLuaGate::Call(L, 1, 0);
  }
  return 0;
}

void PushLines(lua_State* L, int fileIndex, bool closeAtEnd) {
  lua_pushvalue(L, fileIndex);
  lua_pushboolean(L, closeAtEnd ? 1 : 0);
  lua_pushcclosure(L, NextLine, 2);
}

int FileLines(lua_State* L) {
  OpenFile(L, 1);
  PushLines(L, 1, false);
  return 1;
}

// io.lines([name]): the default input's lines, or the named file's, closed at the end. The
// file is opened as io.open opens it (ScriptFileOpen.h): its handle takes this function's
// environment, the io library's, which knows how to close it.
int IoLines(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_rawgeti(L, LUA_ENVIRONINDEX, IO_INPUT);
    lua_replace(L, 1);
    OpenFile(L, 1);
    PushLines(L, 1, false);
    return 1;
  }
  const char* name = luaL_checkstring(L, 1);
  if (!PushScriptFile(L, name, "r")) return luaL_argerror(L, 1, lua_tostring(L, -1));
  PushLines(L, lua_gettop(L), true);
  return 1;
}

// Replaces io.name with the function, which takes the library function's environment.
void ReplaceIoField(lua_State* L, int io, const char* name, lua_CFunction function) {
  CLuaGate::GetField(L, io, name);
  lua_pushcfunction(L, function);
  lua_getfenv(L, -2);
  lua_setfenv(L, -2);
  CLuaGate::SetField(L, io, name);
  lua_pop(L, 1);
}

}  // namespace

void ReadLinesInTheLimits(lua_State* L) {
  luaL_getmetatable(L, LUA_FILEHANDLE);
  CLuaGate::GetGlobal(L, "io");
  if (!lua_istable(L, -2) || !lua_istable(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  CLuaGate::GetField(L, -2, "read");
  s_pfnFileRead = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  lua_pushcfunction(L, FileRead);
  CLuaGate::SetField(L, -3, "read");
  lua_pushcfunction(L, FileLines);
  CLuaGate::SetField(L, -3, "lines");
  const int io = lua_gettop(L);
  ReplaceIoField(L, io, "read", IoRead);
  ReplaceIoField(L, io, "lines", IoLines);
  lua_pop(L, 2);
}

}  // namespace nScript
