#include "script/RunningThreads.h"

namespace nScript {

std::mutex CRunningThreads::s_Mutex;
lua_State* CRunningThreads::s_Threads[CAPACITY] = {};
int CRunningThreads::s_nDepth = 0;

void CRunningThreads::Enter(lua_State* L) {
  const std::lock_guard<std::mutex> lock(s_Mutex);
  if (s_nDepth < CAPACITY) s_Threads[s_nDepth] = L;
  ++s_nDepth;
}

void CRunningThreads::Leave() {
  const std::lock_guard<std::mutex> lock(s_Mutex);
  if (s_nDepth > 0) --s_nDepth;
}

void CRunningThreads::HookNextInstruction(lua_State* mainThread, lua_Hook hook) {
  // Plain stores that the running code reads, as Lua's own interpreter sets the hook from
  // a signal handler.
  const auto hookNext = [hook](lua_State* L) {
    if (lua_gethook(L) == hook) lua_sethook(L, hook, LUA_MASKCOUNT, 1);
  };
  const std::lock_guard<std::mutex> lock(s_Mutex);
  if (mainThread != nullptr) hookNext(mainThread);
  for (int i = 0; i < s_nDepth && i < CAPACITY; ++i) hookNext(s_Threads[i]);
}

}  // namespace nScript
