#include "script/TextChunkLoader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "script/LuaGate.h"
#include "script/ScriptFileOpen.h"

namespace nScript {

namespace {

// Hands lua_load a file piece by piece; a skipped first line is given back as a line feed,
// so the line numbers stay those of the file.
struct ST_FILE_READER {
  std::FILE* file = nullptr;
  bool extraLine = false;
  void (*checkPiece)(lua_State*) = nullptr;
  char buffer[LUAL_BUFFERSIZE];
};

const char* ReadFilePiece(lua_State* L, void* data, std::size_t* size) {
  auto* reader = static_cast<ST_FILE_READER*>(data);
  if (reader->checkPiece != nullptr) reader->checkPiece(L);
  if (reader->extraLine) {
    reader->extraLine = false;
    *size = 1;
    return "\n";
  }
  if (std::feof(reader->file) != 0) return nullptr;
  *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
  return *size > 0 ? reader->buffer : nullptr;
}

// Lua's own message for a file it cannot use: "cannot open name: reason". The chunk name
// ("@name") is at nameIndex and is replaced by the message.
int FileError(lua_State* L, const char* what, const char* reason, int nameIndex) {
  const char* name = lua_tostring(L, nameIndex) + 1;
  lua_pushfstring(L, "cannot %s %s: %s", what, name, reason);
  lua_remove(L, nameIndex);
  return LUA_ERRFILE;
}

// loadfile([path]): the chunk, or nil and the message.
int LoadFile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  if (LoadTextFile(L, path) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// dofile([path]): runs the file and returns what it returns; a load error is raised.
int DoFile(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const int top = lua_gettop(L);
  if (LoadTextFile(L, path) != 0) lua_error(L);
  CLuaGate::Call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - top;
}

// The next template of a search path (';'-separated) pushed; null after the last.
const char* PushNextTemplate(lua_State* L, const char* path) {
  while (*path == ';') ++path;
  if (*path == '\0') return nullptr;
  const char* end = std::strchr(path, ';');
  if (end == nullptr) end = path + std::strlen(path);
  lua_pushlstring(L, path, static_cast<std::size_t>(end - path));
  return end;
}

// Whether the file opens as a regular file: what is not one (a pipe, a folder) is passed
// over as Lua passes over a file that does not open.
bool Readable(const char* path) {
  std::FILE* file = OpenScriptFile(path, "r", nullptr);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// require's loader of Lua files (upvalue 1: the package table): searches package.path as
// Lua does and loads the file found as text. Not found: the list of the files tried.
int LoadLuaModule(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  name = luaL_gsub(L, name, ".", "/");
  CLuaGate::GetField(L, lua_upvalueindex(1), "path");
  const char* path = lua_tostring(L, -1);
  if (path == nullptr) return luaL_error(L, "'package.path' must be a string");
  lua_pushliteral(L, "");
  while ((path = PushNextTemplate(L, path)) != nullptr) {
    const char* fileName = luaL_gsub(L, lua_tostring(L, -1), "?", name);
    lua_remove(L, -2);
    if (Readable(fileName)) {
      if (LoadTextFile(L, fileName) != 0) {
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), fileName,
                          lua_tostring(L, -1));
      }
      return 1;
    }
    lua_pushfstring(L, "\n\tno file '%s'", fileName);
    lua_remove(L, -2);
    CLuaGate::Concat(L, 2);
  }
  return 1;
}

}  // namespace

bool IsPrecompiledChunk(const char* data, std::size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

int LoadTextChunk(lua_State* L, const char* data, std::size_t size, const char* chunkName) {
  if (IsPrecompiledChunk(data, size)) {
    lua_pushstring(L, PRECOMPILED_REFUSED);
    return LUA_ERRSYNTAX;
  }
  return CLuaGate::LoadBuffer(L, data, size, chunkName);
}

int LoadTextFile(lua_State* L, const char* path, void (*checkPiece)(lua_State*)) {
  const int nameIndex = lua_gettop(L) + 1;
  ST_FILE_READER reader;
  reader.checkPiece = checkPiece;
  if (path == nullptr) {
    lua_pushliteral(L, "=stdin");
    reader.file = stdin;
  } else {
    lua_pushfstring(L, "@%s", path);
    const char* reason = nullptr;
    reader.file = OpenScriptFile(path, "r", &reason);
    if (reader.file == nullptr) return FileError(L, "open", reason, nameIndex);
  }
  // A first line starting with '#' (a "#!" line) is skipped, as Lua's loader does; what
  // follows it is checked as the start of the chunk.
  int c = std::getc(reader.file);
  if (c == '#') {
    reader.extraLine = true;
    while ((c = std::getc(reader.file)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(reader.file);
  }
  int status = 0;
  if (c == LUA_SIGNATURE[0]) {
    lua_pushstring(L, PRECOMPILED_REFUSED);
    status = LUA_ERRSYNTAX;
  } else {
    if (c != EOF) std::ungetc(c, reader.file);
    status = CLuaGate::Load(L, ReadFilePiece, &reader, lua_tostring(L, nameIndex));
  }
  const bool readFailed = std::ferror(reader.file) != 0;
  if (path != nullptr) std::fclose(reader.file);
  if (readFailed) {
    lua_settop(L, nameIndex);
    return FileError(L, "read", std::strerror(errno), nameIndex);
  }
  lua_remove(L, nameIndex);
  return status;
}

void LoadTextFilesOnly(lua_State* L) {
  CLuaGate::Register(L, "loadfile", LoadFile);
  CLuaGate::Register(L, "dofile", DoFile);
  CLuaGate::GetGlobal(L, "package");
  if (lua_istable(L, -1)) {
    CLuaGate::GetField(L, -1, "loaders");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -2);
      lua_pushcclosure(L, LoadLuaModule, 1);
      lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace nScript
