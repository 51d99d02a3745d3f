// Start-up as the player sees it, cold: the real game executable started as a new process
// (on the build's demo content, in a game folder of its own, offscreen at 800 x 600) until
// it has presented its first frame, against a bare SDL + OpenGL 3.3 core program
// (corvanex-bare-window: one window, one clear, one swap) started the same way, turn about
// in the same run. Both are told to print their first-frame line and end
// (CORVANEX_EXIT_AT_FIRST_FRAME=1); the figure is the wall time from the start of the process
// to its end after that line, and beside it the processor time (user and system, all
// threads) of each ("cpu_ratio", goal 2). Each child runs on the first two processors this benchmark
// may use (run the benchmark under `taskset -c 0,1` to choose them). Goal: the game within
// 2.5x of the bare program. A child that fails, prints no first-frame line or does not end
// within a minute makes the benchmark report an error.
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=2 ./corvanex_bench
//      --benchmark_filter=ColdProcess
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "platform/FirstFrameExit.h"
#include "platform/VideoModule.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* FIRST_FRAME_LINE = "first frame after ";
constexpr auto CHILD_LIMIT = std::chrono::seconds(60);

std::filesystem::path BenchDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// The first two processors of this process's own set.
cpu_set_t ChildProcessors() {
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

struct SRun {
  double seconds = 0.0;  // wall time from the start of the process to its end
  double printed = 0.0;  // what the process printed as its own figure
  double cpu = 0.0;      // processor time of the process, user and system, all its threads
};

// Starts the program in its folder and waits for it to print its line and end; false with
// the reason when it did not.
bool RunToFirstFrame(const std::filesystem::path& exe, SRun* run, std::string* why) {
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
    setenv(FIRST_FRAME_EXIT_VARIABLE, "1", 1);
    setenv("CORVANEX_INSTANCE_SCOPE", scope.c_str(), 1);  // other copies on the machine do not count
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return *why = "fork failed", false;
  }
  std::string output;
  bool ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + CHILD_LIMIT - Clock::now());
    pollfd wait{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) {
      ended = true;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run->cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  if (!ended) return *why = exe.filename().string() + " did not end within a minute", false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return *why = exe.filename().string() + " failed (status " + std::to_string(status) + ")", false;
  if (output.rfind(FIRST_FRAME_LINE, 0) != 0)
    return *why = exe.filename().string() + " printed no first-frame line: " + output, false;
  run->printed = std::strtod(output.c_str() + std::char_traits<char>::length(FIRST_FRAME_LINE), nullptr);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// The game installed in a folder of its own under the build folder (which allows running
// programs): the executable and its video module, the content and an 800 x 600 windowed
// graphic.cfg. The game writes its settings, logs and saves there.
class CGameInstall {
 public:
  bool Make(std::string* why) {
    if (!nBench::MakeGameFolder(m_Dir.Path())) return *why = "no Resource0.pak beside the benchmark", false;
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
  TempDir m_Dir{BenchDir(), "corvanex-startbench"};
};

void BM_ColdProcessGameFirstFrameAgainstBareWindow(benchmark::State& state) {
  CGameInstall install;
  std::string why;
  if (!install.Make(&why)) return state.SkipWithError(why.c_str());
  std::vector<double> game, bare, gamePrinted, barePrinted, gameCpu, bareCpu;
  for (auto _ : state) {
    SRun bareRun, gameRun;
    if (!RunToFirstFrame(install.Bare(), &bareRun, &why) || !RunToFirstFrame(install.Game(), &gameRun, &why))
      return state.SkipWithError(why.c_str());
    state.SetIterationTime(gameRun.seconds);
    game.push_back(gameRun.seconds);
    bare.push_back(bareRun.seconds);
    gamePrinted.push_back(gameRun.printed);
    barePrinted.push_back(bareRun.printed);
    gameCpu.push_back(gameRun.cpu);
    bareCpu.push_back(bareRun.cpu);
  }
  state.counters["game_ms"] = Median(game) * 1e3;
  state.counters["bare_ms"] = Median(bare) * 1e3;
  state.counters["game_own_ms"] = Median(gamePrinted) * 1e3;
  state.counters["bare_own_ms"] = Median(barePrinted) * 1e3;
  state.counters["ratio"] = Median(bare) > 0.0 ? Median(game) / Median(bare) : 0.0;
  state.counters["goal"] = 2.5;
  state.counters["game_cpu_ms"] = Median(gameCpu) * 1e3;
  state.counters["bare_cpu_ms"] = Median(bareCpu) * 1e3;
  state.counters["cpu_ratio"] = Median(bareCpu) > 0.0 ? Median(gameCpu) / Median(bareCpu) : 0.0;
  state.counters["cpu_goal"] = 2.0;
}

}  // namespace

BENCHMARK(BM_ColdProcessGameFirstFrameAgainstBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
