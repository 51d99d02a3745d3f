#pragma once
// Every way a chunk reaches the Lua state takes script text only. Lua 5.1 does not check a
// precompiled chunk, and a crafted one reads and writes memory outside the state, so the
// game's own loaders (the scripts in the archives, DoFile, the particle files) and the ones
// the standard library offers the scripts (loadfile, dofile, require's loader of Lua files;
// loadstring and load are in ScriptSandbox.cpp) all refuse a chunk that starts with Lua's
// binary signature. Lua's file loader would take one from any file whose first byte is
// ESC, even after a first line starting with '#', which it skips: so do these.
//
// Chunks loaded from a file carry its name in Lua's "@name" form, so an error message
// names the script: "worldlevel.lua:174: attempt to ...". Files open as the scripts' io
// opens them (ScriptFileOpen.h): a regular file only, without waiting on a pipe.
#include <lua.hpp>

#include <cstddef>

namespace nScript {

// The message of every refused precompiled chunk.
inline constexpr const char* PRECOMPILED_REFUSED = "precompiled chunks: not available to the game's scripts";

// Whether the bytes are a precompiled Lua chunk rather than script text.
bool IsPrecompiledChunk(const char* data, std::size_t size);

// luaL_loadbuffer of text only: 0 with the chunk on the stack, or Lua's error status with
// the message (a precompiled chunk is a syntax error).
int LoadTextChunk(lua_State* L, const char* data, std::size_t size, const char* chunkName);

// luaL_loadfile of text only: the file at the path, or standard input for null. The check,
// when given, runs before every piece of the file goes to Lua's parser and may raise an
// error, which ends the load with that error as its message (Lua's parser runs no hooks, so
// this is where a long compile can be stopped).
int LoadTextFile(lua_State* L, const char* path, void (*checkPiece)(lua_State*) = nullptr);

// Replaces loadfile, dofile and require's loader of Lua files (package.loaders[2]) with
// ones that load text only, as Lua's own do otherwise.
void LoadTextFilesOnly(lua_State* L);

}  // namespace nScript
