#pragma once
// What the game's scripts may reach. Any script can come from a mod's archive (a later
// Resource<N>.pak replaces the entries of an earlier one), so the Lua state keeps every
// standard library the scripts use but nothing that reaches past the game: no processes
// or shell (os.execute, io.popen, os.exit), no native code (package.loadlib, the C loaders
// of require, precompiled chunks on any loading path, which Lua's loader does not check:
// TextChunkLoader.h), no writing, deleting or renaming of files (io.open and io.output for
// writing, io.tmpfile, os.remove, os.rename, os.tmpname), no change of the process's
// locale (os.setlocale with a locale; asking for the current one stays) and of the debug
// library only the traceback and the prompt, no newproxy, and no metatable of the libraries'
// or the program's values (getmetatable gives false: a finaliser of the script's own on
// them would run with the hooks off). Reading files (regular files only, opened without
// waiting on a pipe: ScriptFileOpen.h), the clock, the date and the rest of the libraries
// stay; the game's own files (saves, settings) are written by the program's writers, never
// by the scripts' io. How long a call may run and how much memory the state may hold:
// ScriptLimits.h.
//
// A refused call raises the Lua error "<name>: not available to the game's scripts", so a
// script that guards it with pcall goes on and one that does not ends as any script error;
// loadstring and load return nil and the message, as for any chunk they cannot load.
#include <lua.hpp>

namespace nScript {

// Applies the limits above to a state whose standard libraries are open.
void LimitScriptsToTheGame(lua_State* L);

}  // namespace nScript
