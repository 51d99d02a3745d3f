#include "platform/QuitEndsProcess.h"

#include <unistd.h>

namespace {

// The innermost scope's code; 0 outside every scope.
volatile sig_atomic_t g_nExitCode = 0;

void EndOnQuit(int /*signal*/) { _exit(g_nExitCode); }

}  // namespace

CQuitEndsProcess::CQuitEndsProcess(int exitCode) : m_nOldExitCode(g_nExitCode) {
  g_nExitCode = exitCode;
  struct sigaction action {};
  action.sa_handler = EndOnQuit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &m_OldTerm);
  sigaction(SIGINT, &action, &m_OldInt);
}

CQuitEndsProcess::~CQuitEndsProcess() {
  sigaction(SIGTERM, &m_OldTerm, nullptr);
  sigaction(SIGINT, &m_OldInt, nullptr);
  g_nExitCode = m_nOldExitCode;
}

int CQuitEndsProcess::ActiveExitCode() { return g_nExitCode; }
