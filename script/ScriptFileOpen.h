#pragma once
// How the scripts' io library and chunk loaders open a file to read. Lua's own opener
// (fopen) waits for good on a pipe with no writer and hands out devices and folders alike,
// so a pipe left under a save's name would hold the game at its Load screen. Here a file is
// opened without waiting (core/SafeFile.h, links followed) and kept only when it is a
// regular file; anything else fails at once as a missing file does, with the reason
// "not a regular file" and the error number EINVAL.
//
// io.open for reading, io.lines(name) and io.input(name) open their files here, and so do
// loadfile, dofile and require's loader of Lua files (TextChunkLoader.h).
#include <lua.hpp>

#include <cstdio>

namespace nScript {

// The reason a non-regular file gives in the scripts' messages.
inline constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";

// Opens the file at path for reading as a stream (mode "r" or "rb"). Null on failure, with
// errno set and *reason (when not null) the text of the failure.
std::FILE* OpenScriptFile(const char* path, const char* mode, const char** reason);

// Pushes a new file object of the io library holding the file at path opened for reading,
// and returns true; or pushes the message "<path>: <reason>" and returns false with errno
// set. The object takes the environment of the running C function, which must be the io
// library's (where the file's close is kept): call it only from a function of the io table.
bool PushScriptFile(lua_State* L, const char* path, const char* mode);

// io.open(path [, mode]) once the mode is known to be "r" or "rb" (or none): the file, or
// nil, the message and the error number, as the library's io.open. Runs as a function of
// the io table (PushScriptFile).
int OpenScriptFileForReading(lua_State* L);

// Replaces io.input on a state whose io library is open: with a file name it opens the file
// here (an error is raised when it cannot), otherwise it is the library's own.
void OpenInputFilesAsRegularFiles(lua_State* L);

}  // namespace nScript
