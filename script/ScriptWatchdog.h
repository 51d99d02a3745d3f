#pragma once
// Watches the program's calls into the scripts from a thread of its own. The instruction hook
// (ScriptLimits.h) keeps a call within its budget and answers quit requests while Lua runs
// instructions; time spent where no instruction runs (a C library function working for
// seconds, a finaliser, which Lua runs with hooks off, a blocking read) escapes it. The
// watchdog sees such a call from outside, looking twenty times a second:
// - A call that has run half a second while the hook has not run for a quarter of one gets
//   the hook at its next instruction, on the main thread and on every coroutine running
//   (RunningThreads.h), and a signal without SA_RESTART interrupts a blocking read of the
//   main thread (which then returns nothing to the script): back in Lua, the hook ends a
//   call over its budget naming the line where the script waited, and looks for a quit
//   request that only the main thread can see (the window's close). A waiting quit signal
//   has the same done while the main thread is in script code.
// - A call that has not come back a second (MARGIN_SECONDS) past its budget is to end as
//   the budget's error would: "<script>:<line>: ran longer than N s" to the error log and
//   the "ERROR" box, with exit code FATAL_ERROR_EXIT_CODE. The watchdog asks the main thread
//   to report it, which it does in the hook (naming the place it is at) or when the call
//   comes back (naming the place the hook saw last): the box belongs to the window's
//   thread. A main thread that does not take it within HANDOFF_SECONDS is stuck where no
//   instruction runs; the watchdog then reports from its own thread, and the main thread,
//   should it come back meanwhile, waits for the end instead of drawing.
// - A quit signal (TERM, INT) that the program has not taken from its queue for a second
//   (QUIT_WAIT_SECONDS) while the main thread is in script code (a call from the program
//   that has run half a second, or Lua code run outside one and seen by the hook since the
//   frame began) ends the process with exit code 0, as the hook's answer to it would. A
//   request the main loop took is the program's orderly quit, which this leaves alone.
// The call's time excludes the time a message box was up: the player was reading it. While
// one is up the watchdog waits.
//
// The process is ended with _exit: nothing of the game's state is written on the way out.
// Saves and settings are written to a temporary file that is renamed over the old one
// (core/SafeFile.h), so a save under way when this happens leaves the previous one whole.
#include <lua.hpp>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace nScript {

class CScriptWatchdog {
 public:
  static constexpr double MARGIN_SECONDS = 1.0;
  static constexpr double HANDOFF_SECONDS = 0.25;
  static constexpr double QUIT_WAIT_SECONDS = 1.0;
  static constexpr double NUDGE_AFTER_SECONDS = 0.5;
  static constexpr double UNSEEN_SECONDS = 0.25;
  static constexpr double LOOK_SECONDS = 0.05;

  // Watches the state's calls, made on the calling thread; the hook is set on the state's
  // running threads when the watchdog wants it to run at once.
  CScriptWatchdog(lua_State* L, double budgetSeconds, lua_Hook hook);
  ~CScriptWatchdog();
  CScriptWatchdog(const CScriptWatchdog&) = delete;
  CScriptWatchdog& operator=(const CScriptWatchdog&) = delete;

  // The outermost call from the program started at `now` (ScriptLimits' clock), or ended;
  // the end reports the watchdog's end when it asked for one.
  void CallStarted(double now);
  void CallEnded();
  // A frame begins: the program runs, not a script.
  void Checkpoint();
  // The hook ran at `now` with the script at the place ("<script>:<line>").
  void Seen(const char* place, double now);

  // Whether the watchdog asked the main thread to end the call over its budget; the hook
  // then ends it with EndOverBudgetHere, naming where the script is.
  bool EndAsked() const { return m_nEnd.load() != E_END_NONE; }
  [[noreturn]] void EndOverBudgetHere(const char* place);

 private:
  enum E_END { E_END_NONE, E_END_ASKED, E_END_TAKEN, E_END_WATCHDOG };

  void Watch();
  void Look(double now);
  void AskToEnd(double now);
  void Nudge();
  double CallSeconds(double now) const;
  [[noreturn]] void EndOverBudget();
  [[noreturn]] void ReportOverBudget(const char* place) const;
  std::string LastPlace();
  [[noreturn]] static void EndOnQuit();

  lua_State* m_pState;
  lua_Hook m_pfnHook;
  const double m_fBudget;
  const pthread_t m_MainThread;

  std::atomic<bool> m_bInCall{false};
  std::atomic<bool> m_bInScript{false};  // the hook ran since the last call or frame began
  std::atomic<double> m_fCallStart{0.0};
  std::atomic<double> m_fBoxSecondsAtStart{0.0};
  std::atomic<double> m_fLastSeen{0.0};
  std::atomic<int> m_nEnd{E_END_NONE};
  std::mutex m_EndMutex;  // an ask and a call's end, one after the other
  double m_fAsked = 0.0;  // the watch thread's own

  std::mutex m_PlaceMutex;
  char m_szPlace[256] = "";

  std::mutex m_StopMutex;
  std::condition_variable m_StopSignal;
  bool m_bStopping = false;
  std::thread m_Thread;
};

}  // namespace nScript
