#pragma once
// Watches the program's calls into the scripts from a thread of its own. The instruction hook
// (ScriptLimits.h) keeps a call within its budget and answers quit requests while Lua runs
// instructions; time spent where no instruction runs (a C library function working for
// seconds, a finaliser, which Lua runs with hooks off, a blocking read) escapes it. The
// watchdog sees such a call from outside, looking twenty times a second:
// - A call that has not come back a second (MARGIN_SECONDS) past its budget ends the process
//   as the budget's error would: the text "<script>:<line>: ran longer than N s" names the
//   place the hook saw last, and goes to the error log and the "ERROR" box; the exit code is
//   FATAL_ERROR_EXIT_CODE.
// - A quit signal (TERM, INT) that has waited a second unanswered while a call runs ends the
//   process with exit code 0, as the hook's answer to it would.
// - A call that has run half a second while the hook has not run for a quarter of one gets
//   the hook at its next instruction, and a signal without SA_RESTART interrupts a blocking
//   read of the main thread (which then returns nothing to the script): back in Lua, the hook
//   looks for a quit request that only the main thread can see (the window's close).
// While a message box is up the watchdog waits: the player is reading it.
//
// The process is ended with _exit: nothing of the game's state is written on the way out.
// Saves and settings are written to a temporary file that is renamed over the old one
// (core/SafeFile.h), so a save under way when this happens leaves the previous one whole.
#include <lua.hpp>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace nScript {

class CScriptWatchdog {
 public:
  static constexpr double MARGIN_SECONDS = 1.0;
  static constexpr double QUIT_WAIT_SECONDS = 1.0;
  static constexpr double NUDGE_AFTER_SECONDS = 0.5;
  static constexpr double UNSEEN_SECONDS = 0.25;
  static constexpr double LOOK_SECONDS = 0.05;

  // Watches the state's calls, made on the calling thread; the hook is set on the state when
  // the watchdog wants it to run at once.
  CScriptWatchdog(lua_State* L, double budgetSeconds, lua_Hook hook);
  ~CScriptWatchdog();
  CScriptWatchdog(const CScriptWatchdog&) = delete;
  CScriptWatchdog& operator=(const CScriptWatchdog&) = delete;

  // The outermost call from the program started, at `now` (ScriptLimits' clock), or ended.
  void CallStarted(double now);
  void CallEnded();
  // The hook ran at `now` with the script at the place ("<script>:<line>").
  void Seen(const char* place, double now);

 private:
  void Watch();
  void Look(double now);
  [[noreturn]] void EndOverBudget();
  [[noreturn]] static void EndOnQuit();

  lua_State* m_pState;
  lua_Hook m_pfnHook;
  const double m_fBudget;
  const pthread_t m_MainThread;

  std::atomic<bool> m_bInCall{false};
  std::atomic<double> m_fCallStart{0.0};
  std::atomic<double> m_fLastSeen{0.0};
  double m_fBoxSeen = 0.0;  // the watch thread's own

  std::mutex m_PlaceMutex;
  char m_szPlace[256] = "";

  std::mutex m_StopMutex;
  std::condition_variable m_StopSignal;
  bool m_bStopping = false;
  std::thread m_Thread;
};

}  // namespace nScript
