#pragma once
// For checks that a file operation does not wait for good (a pipe, a device): while the
// guard lives, an alarm ends the test program after the given seconds with the message
// "<what> blocked", so a regression fails instead of stalling the suite.
#include <unistd.h>

#include <csignal>
#include <cstring>

class CBlockGuard {
 public:
  explicit CBlockGuard(const char* what, unsigned seconds = 20) {
    s_pWhat = what;
    std::signal(SIGALRM, [](int) {
      (void)!::write(STDERR_FILENO, s_pWhat, std::strlen(s_pWhat));
      (void)!::write(STDERR_FILENO, " blocked\n", 9);
      _exit(1);
    });
    alarm(seconds);
  }
  ~CBlockGuard() {
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
  }
  CBlockGuard(const CBlockGuard&) = delete;
  CBlockGuard& operator=(const CBlockGuard&) = delete;

 private:
  static inline const char* s_pWhat = "";
};
