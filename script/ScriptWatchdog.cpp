#include "script/ScriptWatchdog.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/GameExceptionFilter.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignalClock.h"

namespace nScript {

namespace {

// The signal that interrupts a blocking read of the main thread. Its default action is to
// ignore it, so one that arrives before the handler is set (or after) does nothing.
constexpr int WAKE_SIGNAL = SIGURG;

void OnWake(int /*signal*/) {}

void InstallWakeHandler() {
  struct sigaction action {};
  action.sa_handler = OnWake;
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns EINTR
  sigemptyset(&action.sa_mask);
  sigaction(WAKE_SIGNAL, &action, nullptr);
}

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CScriptWatchdog::CScriptWatchdog(lua_State* L, double budgetSeconds, lua_Hook hook)
    : m_pState(L), m_pfnHook(hook), m_fBudget(budgetSeconds), m_MainThread(pthread_self()) {
  InstallWakeHandler();
  m_Thread = std::thread([this] { Watch(); });
}

CScriptWatchdog::~CScriptWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(m_StopMutex);
    m_bStopping = true;
  }
  m_StopSignal.notify_all();
  m_Thread.join();
}

void CScriptWatchdog::CallStarted(double now) {
  {
    const std::lock_guard<std::mutex> lock(m_PlaceMutex);
    m_szPlace[0] = '\0';
  }
  m_fLastSeen.store(now);
  m_fCallStart.store(now);
  m_bInCall.store(true);
}

void CScriptWatchdog::CallEnded() { m_bInCall.store(false); }

void CScriptWatchdog::Seen(const char* place, double now) {
  m_fLastSeen.store(now);
  const std::lock_guard<std::mutex> lock(m_PlaceMutex);
  std::snprintf(m_szPlace, sizeof m_szPlace, "%s", place);
}

void CScriptWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(m_StopMutex);
  const auto period = std::chrono::duration<double>(LOOK_SECONDS);
  while (!m_StopSignal.wait_for(lock, period, [this] { return m_bStopping; })) Look(Now());
}

void CScriptWatchdog::Look(double now) {
  // A box waits for the player, on whichever thread shows it; its time is nobody's.
  if (MessageBoxShowing()) {
    m_fBoxSeen = now;
    return;
  }
  if (!m_bInCall.load()) return;
  const double ran = now - m_fCallStart.load();
  const double quit = QuitSignalSeconds();
  if (quit > 0.0 && now - quit >= QUIT_WAIT_SECONDS && ran >= NUDGE_AFTER_SECONDS) EndOnQuit();
  if (ran > m_fBudget + MARGIN_SECONDS && now - m_fBoxSeen > MARGIN_SECONDS) EndOverBudget();
  if (ran >= NUDGE_AFTER_SECONDS && now - m_fLastSeen.load() >= UNSEEN_SECONDS) {
    // Setting a hook from outside the running thread is what Lua's own interpreter does from
    // its signal handler: the fields are plain stores that the running code reads. A hook the
    // program put in the time hook's place for a while (a tool's instruction count) stays.
    if (lua_gethook(m_pState) == m_pfnHook) lua_sethook(m_pState, m_pfnHook, LUA_MASKCOUNT, 1);
    pthread_kill(m_MainThread, WAKE_SIGNAL);
  }
}

void CScriptWatchdog::EndOverBudget() {
  char place[sizeof m_szPlace];
  {
    const std::lock_guard<std::mutex> lock(m_PlaceMutex);
    std::snprintf(place, sizeof place, "%s", m_szPlace[0] != '\0' ? m_szPlace : "a script");
  }
  char text[sizeof place + 96];
  std::snprintf(text, sizeof text, "%s: ran longer than %.14g s", place, m_fBudget);
  // Reports as the budget's error does; a report the main thread started meanwhile goes
  // first, and this one waits behind it.
  ReportFatalError(text);
  _exit(FATAL_ERROR_EXIT_CODE);
}

void CScriptWatchdog::EndOnQuit() {
  static const char TEXT[] = "A quit request ended the game while a script was running.\n";
  // write(2) rather than stdio: the main thread may hold a stream's lock in a blocked read.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, TEXT, sizeof TEXT - 1);
  _exit(0);
}

}  // namespace nScript
