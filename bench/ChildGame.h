#pragma once
// The real game executable run as a process by the benchmarks: installed in a folder of its
// own under the build folder (which allows running programs) with its video module, the
// content and an 800 x 600 windowed graphic.cfg, and started there with a variable of the
// environment set, on the first two processors this benchmark may use (run the benchmark
// under `taskset -c a,b` to choose them), until it ends or a limit passes.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchGame.h"
#include "bench/QuitWatch.h"
#include "platform/VideoModule.h"
#include "tests/support/TempDir.h"

namespace nBench {

inline std::filesystem::path BenchDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// The first two processors of this process's own set.
inline cpu_set_t ChildProcessors() {
  cpu_set_t own;
  CPU_ZERO(&own);
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  if (sched_getaffinity(0, sizeof own, &own) != 0) return chosen;
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &own)) continue;
    CPU_SET(cpu, &chosen);
    ++taken;
  }
  return chosen;
}

struct SChildRun {
  double seconds = 0.0;  // wall time from the start of the process to its end
  double cpu = 0.0;      // processor time of the process, user and system, all its threads
  std::string output;    // what it printed on standard output
};

// Starts the program in its folder with `variable` set to `value` (and `argument` as its
// command line when not empty), and waits for it to end; false with the reason when it did
// not end within the limit or did not end with code 0.
inline bool RunChild(const std::filesystem::path& exe, const char* variable, const char* value,
                     const std::string& argument, std::chrono::seconds limit, SChildRun* run, std::string* why) {
  using Clock = std::chrono::steady_clock;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return *why = "no pipe", false;
  const cpu_set_t processors = ChildProcessors();
  const std::string path = exe.string();
  const std::string folder = exe.parent_path().string();
  const std::string scope = std::to_string(getpid());
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (CPU_COUNT(&processors) > 0) sched_setaffinity(0, sizeof processors, &processors);
    setenv(variable, value, 1);
    setenv("CORVANEX_INSTANCE_SCOPE", scope.c_str(), 1);  // other copies on the machine do not count
    if (argument.empty())
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    else
      execl(path.c_str(), path.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  CQuitWatch::SetChild(pid > 0 ? pid : 0);
  if (pid < 0) {
    close(pipeEnds[0]);
    return *why = "fork failed", false;
  }
  run->output.clear();
  bool ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + limit - Clock::now());
    pollfd wait{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) {
      ended = true;
      break;
    }
    run->output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  CQuitWatch::SetChild(0);
  run->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run->cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  if (!ended) return *why = exe.filename().string() + " did not end in time", false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return *why = exe.filename().string() + " failed (status " + std::to_string(status) + ")", false;
  return true;
}

// The game's folder: the executable and its video module, the content and graphic.cfg (of
// the given size). The game writes its settings, logs and saves there.
class CGameInstall {
 public:
  bool Make(std::string* why, int width = GAME_WIDTH, int height = GAME_HEIGHT) {
    if (!MakeGameFolder(m_Dir.Path(), width, height)) return *why = "no Resource0.pak beside the benchmark", false;
    for (const char* file : {"Corvanex", VIDEO_MODULE_FILE, "corvanex-bare-window"}) {
      const std::filesystem::path from = BenchDir() / file;
      std::error_code error;
      std::filesystem::create_hard_link(from, m_Dir.Path() / from.filename(), error);
      if (error) std::filesystem::copy_file(from, m_Dir.Path() / from.filename(), error);
      if (error) return *why = "cannot install " + from.string(), false;
    }
    return true;
  }
  std::filesystem::path Game() const { return m_Dir.Path() / "Corvanex"; }
  std::filesystem::path Bare() const { return m_Dir.Path() / "corvanex-bare-window"; }

 private:
  TempDir m_Dir{BenchDir(), "corvanex-gamebench"};
};

}  // namespace nBench
