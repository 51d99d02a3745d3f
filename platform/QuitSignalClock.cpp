#include "platform/QuitSignalClock.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

// Nanoseconds of the steady clock; 0: no signal. Lock-free, so a signal handler may store it.
std::atomic<std::int64_t> g_nSignalNanoseconds{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// The handlers this one hands the signals on to.
struct sigaction g_NextTerm {};
struct sigaction g_NextInt {};

void OnQuitSignal(int sig, siginfo_t* info, void* context);

// Puts the watch before whatever handles the signal now, unless it is there already.
void Install(int sig, struct sigaction* next) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnQuitSignal) return;
  struct sigaction action {};
  action.sa_sigaction = OnQuitSignal;
  // No SA_RESTART: a blocking read of the thread the signal reaches (a script's read of the
  // standard input) returns EINTR, so the quit is looked at. The program's own reads and
  // writes retry on EINTR (core/SafeFile.h); a read of a script gets nothing.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, next);
}

// Hands the signal to the next handler; false when that is the default action, which ends
// the process as it would have without the watch.
bool PassOn(const struct sigaction& next, int sig, siginfo_t* info, void* context) {
  if ((next.sa_flags & SA_SIGINFO) != 0) {
    if (next.sa_sigaction != nullptr) next.sa_sigaction(sig, info, context);
  } else if (next.sa_handler == SIG_DFL) {
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when this handler returns
    return false;
  } else if (next.sa_handler != SIG_IGN && next.sa_handler != nullptr) {
    next.sa_handler(sig);
  }
  return true;
}

void OnQuitSignal(int sig, siginfo_t* info, void* context) {
  // clock_gettime is async-signal-safe; the steady clock reads it.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  std::int64_t none = 0;
  g_nSignalNanoseconds.compare_exchange_strong(none, now > 0 ? now : 1);
  struct sigaction* next = sig == SIGTERM ? &g_NextTerm : &g_NextInt;
  if (!PassOn(*next, sig, info, context)) return;
  // SDL's handler sets itself again with signal(), which would drop the watch: back before it.
  Install(sig, next);
}

}  // namespace

void WatchQuitSignals() {
  Install(SIGTERM, &g_NextTerm);
  Install(SIGINT, &g_NextInt);
}

double QuitSignalSeconds() {
  return static_cast<double>(g_nSignalNanoseconds.load()) * 1e-9;
}

void ForgetQuitSignal() { g_nSignalNanoseconds.store(0); }
