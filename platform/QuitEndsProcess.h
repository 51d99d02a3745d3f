#pragma once
// A quit request (SIGTERM, SIGINT) normally reaches the message queue as WM_CLOSE and the
// game closes in order. Where the program does not read its queue for a long time (its
// start-up, a message box waiting for a click) the request would wait with it; while a
// CQuitEndsProcess exists, the request ends the process at once with the scope's exit code
// instead. Scopes nest: the innermost one's code counts, and leaving it restores the outer
// one (or the queue's own handling after the last).
#include <signal.h>

class CQuitEndsProcess {
 public:
  explicit CQuitEndsProcess(int exitCode);
  ~CQuitEndsProcess();
  CQuitEndsProcess(const CQuitEndsProcess&) = delete;
  CQuitEndsProcess& operator=(const CQuitEndsProcess&) = delete;

  // The exit code of the innermost scope; 0 when none exists.
  static int ActiveExitCode();

 private:
  struct sigaction m_OldTerm {};
  struct sigaction m_OldInt {};
  int m_nOldExitCode = 0;
};
