#pragma once
// The scripts' coroutine.resume and coroutine.wrap. Lua keeps the time limit's hook per
// thread, so a coroutine that waits in a C function (a read of the standard input) could not
// be reached by the watchdog's call for the hook, nor look for a quit request. The game's
// resumes go through the gate (CLuaGate::Resume), which enters the coroutine among the
// running threads (RunningThreads.h) for the time it runs and has the hook run at its first
// instruction, as a call from the program does.
// Otherwise they are Lua 5.1's: the same results, statuses and errors.
#include <lua.hpp>

namespace nScript {

// Replaces resume and wrap in the global coroutine library, which must be open.
void ResumeCoroutinesInTheLimits(lua_State* L);

}  // namespace nScript
