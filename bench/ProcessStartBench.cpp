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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ChildGame.h"
#include "platform/FirstFrameExit.h"

namespace {

using nBench::CGameInstall;

constexpr const char* FIRST_FRAME_LINE = "first frame after ";
constexpr auto CHILD_LIMIT = std::chrono::seconds(60);

struct SRun {
  double seconds = 0.0;  // wall time from the start of the process to its end
  double printed = 0.0;  // what the process printed as its own figure
  double cpu = 0.0;      // processor time of the process, user and system, all its threads
};

// Starts the program in its folder and waits for it to print its line and end; false with
// the reason when it did not.
bool RunToFirstFrame(const std::filesystem::path& exe, SRun* run, std::string* why) {
  nBench::SChildRun child;
  if (!nBench::RunChild(exe, FIRST_FRAME_EXIT_VARIABLE, "1", "", CHILD_LIMIT, &child, why)) return false;
  run->seconds = child.seconds;
  run->cpu = child.cpu;
  if (child.output.rfind(FIRST_FRAME_LINE, 0) != 0)
    return *why = exe.filename().string() + " printed no first-frame line: " + child.output, false;
  run->printed = std::strtod(child.output.c_str() + std::char_traits<char>::length(FIRST_FRAME_LINE), nullptr);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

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
