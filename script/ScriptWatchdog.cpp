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
#include "script/RunningThreads.h"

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

// The end is another thread's to report: this one waits for the process to end.
[[noreturn]] void WaitForTheEnd() {
  for (;;) pause();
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
  m_fBoxSecondsAtStart.store(MessageBoxSeconds());
  m_fCallStart.store(now);
  m_bInCall.store(true);
}

void CScriptWatchdog::CallEnded() {
  bool asked = false;
  {
    const std::lock_guard<std::mutex> lock(m_EndMutex);
    asked = EndAsked();
    m_bInCall.store(false);
  }
  m_bInScript.store(false);
  if (asked) EndOverBudgetHere(LastPlace().c_str());
}

void CScriptWatchdog::Checkpoint() { m_bInScript.store(false); }

void CScriptWatchdog::Seen(const char* place, double now) {
  m_fLastSeen.store(now);
  m_bInScript.store(true);
  const std::lock_guard<std::mutex> lock(m_PlaceMutex);
  std::snprintf(m_szPlace, sizeof m_szPlace, "%s", place);
}

void CScriptWatchdog::EndOverBudgetHere(const char* place) {
  int asked = E_END_ASKED;
  // Too late: the watchdog reports it already.
  if (!m_nEnd.compare_exchange_strong(asked, E_END_TAKEN)) WaitForTheEnd();
  ReportOverBudget(place);
}

double CScriptWatchdog::CallSeconds(double now) const {
  return now - m_fCallStart.load() - (MessageBoxSeconds() - m_fBoxSecondsAtStart.load());
}

void CScriptWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(m_StopMutex);
  const auto period = std::chrono::duration<double>(LOOK_SECONDS);
  while (!m_StopSignal.wait_for(lock, period, [this] { return m_bStopping; })) Look(Now());
}

void CScriptWatchdog::Look(double now) {
  // A box waits for the player, on whichever thread shows it; its time is nobody's.
  if (MessageBoxShowing()) return;
  const bool inCall = m_bInCall.load();
  const double ran = inCall ? CallSeconds(now) : 0.0;
  const bool called = inCall && ran >= NUDGE_AFTER_SECONDS;
  const double quit = QuitSignalSeconds();
  const bool inScript = called || m_bInScript.load();
  if (quit > 0.0 && now - quit >= QUIT_WAIT_SECONDS && inScript) EndOnQuit();
  if (inCall && ran > m_fBudget + MARGIN_SECONDS) {
    if (m_nEnd.load() == E_END_NONE) {
      AskToEnd(now);
      return;
    }
    int asked = E_END_ASKED;
    if (now - m_fAsked >= HANDOFF_SECONDS && m_nEnd.compare_exchange_strong(asked, E_END_WATCHDOG)) EndOverBudget();
  }
  if ((called || (quit > 0.0 && inScript)) && now - m_fLastSeen.load() >= UNSEEN_SECONDS) Nudge();
}

void CScriptWatchdog::AskToEnd(double now) {
  {
    // Not when the call has just come back: the ask would end a later one.
    const std::lock_guard<std::mutex> lock(m_EndMutex);
    if (!m_bInCall.load()) return;
    m_fAsked = now;
    m_nEnd.store(E_END_ASKED);
  }
  Nudge();
}

void CScriptWatchdog::Nudge() {
  CRunningThreads::HookNextInstruction(m_pState, m_pfnHook);
  pthread_kill(m_MainThread, WAKE_SIGNAL);
}

void CScriptWatchdog::EndOverBudget() {
  // The main thread is stuck where no instruction runs and did not take the report; should
  // it come back now, it waits (EndOverBudgetHere). A report the main thread started before
  // goes first, and this one waits behind it.
  ReportOverBudget(LastPlace().c_str());
}

std::string CScriptWatchdog::LastPlace() {
  const std::lock_guard<std::mutex> lock(m_PlaceMutex);
  return m_szPlace;
}

void CScriptWatchdog::ReportOverBudget(const char* place) const {
  char text[sizeof m_szPlace + 96];
  std::snprintf(text, sizeof text, "%s: ran longer than %.14g s", place[0] != '\0' ? place : "a script", m_fBudget);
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
