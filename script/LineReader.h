#pragma once
// Lines read by the scripts (io.read, io.lines, file:read, file:lines with the format "*l",
// the default) come from the game's own reader. Lua 5.1's reader takes a line with fgets and
// measures it with strlen, so a file of zero bytes (/dev/zero) gives lines of length 0 that
// never end: the library loops in C for good, out of reach of the time limit's hook, and
// every line with a zero byte in it is cut there. The game's reader keeps every byte, so an
// endless line grows until the memory cap stops it, and it looks at the script's time
// budget as it reads. Numbers ("*n") come from the game's reader too (NumberReader.h); the
// other formats ("*a", a count) are the library's own.
#include <lua.hpp>

namespace nScript {

// Replaces io.read, io.lines and the file methods read and lines on a state whose io library
// is open.
void ReadLinesInTheLimits(lua_State* L);

}  // namespace nScript
