/*
 * Turns a quit signal into a report through a pipe: the handler only writes a byte, and a detached
 * thread blocked on the other end does what a handler must not, such as stdio and calling
 * `running`. Start makes the pipe, then the thread, then the handlers, so a signal finds its pipe
 * ready. The thread kills the child last set, reports and exits.
 */
#include "bench/QuitWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace nBench {
namespace {

int g_nWakeRead = -1;
int g_nWakeWrite = -1;
std::atomic<pid_t> g_nChild{0};

// Async-signal-safe: one byte, the signal's number, down the pipe.
void OnQuitRequest(int sig) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t written = write(g_nWakeWrite, &byte, 1);
  errno = saved;
}

void WaitAndEnd(std::function<std::string()> running) {
  unsigned char sig = 0;
  while (read(g_nWakeRead, &sig, 1) != 1) {
    if (errno != EINTR) return;
  }
  // Pid 0 would make kill signal this program's own process group, ending it before the report.
  if (const pid_t child = g_nChild.load(); child > 0) kill(child, SIGKILL);
  std::string name = running ? running() : std::string();
  if (name.empty()) name = "(no benchmark was running)";
  const char* signalName = sig == SIGINT ? "SIGINT" : "SIGTERM";
  std::fflush(stdout);
  std::fprintf(stdout, "%-40s ERROR OCCURRED: 'a quit request (%s) ended the benchmark program'\n", name.c_str(),
               signalName);
  std::fflush(stdout);
  std::fprintf(stderr, "a quit request (%s) ended the benchmark program; %s failed\n", signalName, name.c_str());
  std::fflush(stderr);
  // No destructors, no atexit handlers: the main thread may be anywhere in a frame.
  _exit(1);
}

}  // namespace

void CQuitWatch::Start(std::function<std::string()> running) {
  if (g_nWakeWrite >= 0) return;
  int ends[2];
  // On failure no handler is installed, so both signals keep their previous action.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  g_nWakeRead = ends[0];
  g_nWakeWrite = ends[1];
  std::thread(WaitAndEnd, std::move(running)).detach();
  struct sigaction action {};
  action.sa_handler = OnQuitRequest;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void CQuitWatch::SetChild(pid_t pid) { g_nChild.store(pid); }

}  // namespace nBench
