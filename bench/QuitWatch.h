#pragma once
// A quit request (SIGTERM, SIGINT) ends the benchmark program at once, with the benchmark that
// was running reported as failed and exit code 1. The benchmarks that start the platform
// would otherwise hand the signal to SDL, whose quit event nothing in a benchmark's loop
// reads, and the program would run on until killed.
//
// Start installs the handlers before any benchmark starts SDL: SDL then keeps its own
// handlers out (it installs them only over the default action) and the platform's quit clock
// still notes the signal before passing it here. A thread of its own waits for the request,
// so the benchmark that runs need not look: it may be in the middle of a frame or a child
// process's run.
#include <sys/types.h>

#include <functional>
#include <string>

namespace nBench {

class CQuitWatch {
 public:
  // Installs the handlers and starts the waiting thread, once. `running` names the benchmark
  // that runs when the request comes (empty: none).
  static void Start(std::function<std::string()> running);
  // The child process a benchmark waits for (0: none): a quit request ends it too.
  static void SetChild(pid_t pid);
};

}  // namespace nBench
