#include "script/ScriptFileOpen.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/SafeFile.h"
#include "script/LuaGate.h"

namespace nScript {

namespace {

// The library's io.input, called with the opened file in place of the name.
lua_CFunction s_pfnIoInput = nullptr;

// io.input([file or name]): a name is opened here, then handed to the library's as a file.
int IoInput(lua_State* L) {
  const int type = lua_type(L, 1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    const char* path = lua_tostring(L, 1);
    if (!PushScriptFile(L, path, "r")) return luaL_argerror(L, 1, lua_tostring(L, -1));
    lua_replace(L, 1);
    lua_settop(L, 1);
  }
  return s_pfnIoInput(L);
}

}  // namespace

std::FILE* OpenScriptFile(const char* path, const char* mode, const char** reason) {
  bool notRegular = false;
  const int fd = OpenRegularFileToRead(path, true, &notRegular);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
  if (file != nullptr) return file;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (reason != nullptr) *reason = notRegular ? NOT_A_REGULAR_FILE : std::strerror(error);
  errno = error;
  return nullptr;
}

bool PushScriptFile(lua_State* L, const char* path, const char* mode) {
  // The object comes first, closed, as the library makes it: should the file open and a
  // later step fail for memory, the object is there to close it when collected.
  auto** handle = static_cast<std::FILE**>(lua_newuserdata(L, sizeof(std::FILE*)));
  *handle = nullptr;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_setmetatable(L, -2);
  const char* reason = nullptr;
  *handle = OpenScriptFile(path, mode, &reason);
  if (*handle != nullptr) return true;
  const int error = errno;
  lua_pop(L, 1);
  lua_pushfstring(L, "%s: %s", path, reason);
  errno = error;
  return false;
}

int OpenScriptFileForReading(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  if (PushScriptFile(L, path, mode)) return 1;
  const int error = errno;
  lua_pushnil(L);
  lua_insert(L, -2);
  lua_pushinteger(L, error);
  return 3;
}

void OpenInputFilesAsRegularFiles(lua_State* L) {
  CLuaGate::GetGlobal(L, "io");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  CLuaGate::GetField(L, -1, "input");
  const lua_CFunction library = lua_tocfunction(L, -1);
  if (library == nullptr || library == IoInput) {
    lua_pop(L, 2);
    return;
  }
  s_pfnIoInput = library;
  // The wrapper takes the library function's environment: the io library's, where the
  // default input is kept and which the files it opens take.
  lua_pushcfunction(L, IoInput);
  lua_getfenv(L, -2);
  lua_setfenv(L, -2);
  CLuaGate::SetField(L, -3, "input");
  lua_pop(L, 2);
}

}  // namespace nScript
