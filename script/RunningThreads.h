#pragma once
// The Lua threads of the game's state that run now on the program's thread: each coroutine
// resumed (by a script or by the program) and not yet back, outermost first. Lua keeps a
// hook per thread (a coroutine gets a copy of its creator's when it is made), so the time
// limit's hook, to run at once wherever the script is, must be set on each of them and on
// the state's main thread. The watchdog thread does that from outside: entering, leaving
// and the watchdog's setting take one lock, so a thread it sets is one still running (and
// not yet collected).
#include <lua.hpp>

#include <mutex>

namespace nScript {

class CRunningThreads {
 public:
  // Deeper resumes than this are counted but not kept; Lua stops C calls nested 200 deep.
  static constexpr int CAPACITY = 256;

  // The thread L runs until the matching Leave.
  static void Enter(lua_State* L);
  static void Leave();

  // Sets the hook to run at the next instruction of the main thread and of every running
  // thread whose hook is `hook` now: a hook the program put in its place for a while (a
  // tool's instruction count) stays. From any thread.
  static void HookNextInstruction(lua_State* mainThread, lua_Hook hook);

 private:
  static std::mutex s_Mutex;
  static lua_State* s_Threads[CAPACITY];
  static int s_nDepth;
};

}  // namespace nScript
