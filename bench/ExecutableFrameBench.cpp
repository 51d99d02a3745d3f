// The real executable's frame against the in-process benchmark's frame of the same scene at
// the same named view, turn about in the same run (so that the machine's load weighs on both
// alike): the world map as "-nologo" starts a new game, offscreen at 800 x 600 and at
// 1024 x 768, WARM_FRAMES frames after the start, then TIMED_FRAMES frames timed.
// BM_ExecutableFrameAgainstInProcessWarm/<view>/<size>: <view> indexes the world-map views
// (engine/TimedViews.h: 0 behind the hero, 1 level across the grass, 2 the town from its
// gate), <size> 0 is 800 x 600, 1 is 1024 x 768. Both runs take the view from
// CORVANEX_TIME_VIEW: the game parks the cursor and puts the hero and the camera at the view
// the first frame its world level is current, long before the timed frames.
// - The executable: the game installed in a folder of its own (see ChildGame.h), started
//   with "-nologo", CORVANEX_TIME_FRAMES="W,N" (FrameTimingExit.h) and CORVANEX_TIME_VIEW;
//   its own figure is the line it prints before it ends. It must end with code 0 and report
//   N frames.
// - In process ("Warm": the libraries and the shader cache are loaded by the runs before):
//   the same start through CBenchGame, the same frames, timed from the W-th present to the
//   (W+N)-th; the world level must be current, the camera must not have moved during the
//   timed frames and the frame must be mostly drawn.
// Figures: the median ms a frame of each, and "ratio" (executable over in process, the
// median of each turn's ratio; goal 1.2).
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=2 taskset -c 2,3
//      ./corvanex_bench --benchmark_filter=ExecutableFrame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchStats.h"
#include "bench/BenchViews.h"
#include "bench/ChildGame.h"
#include "engine/Engine.h"
#include "engine/TimedViews.h"
#include "platform/FrameTimingExit.h"
#include "render/RenderDevice.h"
#include "tests/support/ScopedEnv.h"
#include "world/WorldLevel.h"

namespace {

constexpr int WARM_FRAMES = 120;
constexpr int TIMED_FRAMES = 100;
constexpr auto CHILD_LIMIT = std::chrono::seconds(300);
constexpr const char* kExecutableFrameClass = "CorvanexExecutableFrameBench";
constexpr int kSizes[][2] = {{800, 600}, {1024, 768}};
using Clock = std::chrono::steady_clock;

// The executable's ms a frame; false with the reason when the run did not do its work.
bool ExecutableFrame(const nBench::CGameInstall& install, double* ms, std::string* why) {
  const std::string value = std::to_string(WARM_FRAMES) + "," + std::to_string(TIMED_FRAMES);
  nBench::SChildRun run;
  if (!nBench::RunChild(install.Game(), FRAME_TIMING_VARIABLE, value.c_str(), "-nologo", CHILD_LIMIT, &run, why))
    return false;
  // The line comes last: "timed N frames: M ms a frame".
  const std::size_t at = run.output.rfind(FRAME_TIMING_LINE);
  if (at == std::string::npos) return *why = "the executable printed no timing line: " + run.output, false;
  char* end = nullptr;
  const char* text = run.output.c_str() + at + std::strlen(FRAME_TIMING_LINE);
  const long frames = std::strtol(text, &end, 10);
  if (frames != TIMED_FRAMES || std::strncmp(end, " frames: ", 9) != 0)
    return *why = "the executable timed another count of frames: " + run.output.substr(at), false;
  *ms = std::strtod(end + 9, nullptr);
  if (!(*ms > 0.0)) return *why = "the executable's frame time is not positive", false;
  return true;
}

// The same in this process; false with the reason when the run did not do its work.
// `picture`: the name its last frame is written under on request, or empty.
bool InProcessFrame(int width, int height, const std::string& picture, double* ms, std::string* why) {
  TempDir folder{std::filesystem::temp_directory_path(), "corvanex-executable-frame-bench"};
  if (!nBench::MakeGameFolder(folder.Path(), width, height)) return *why = "no Resource0.pak beside the benchmark", false;
  nBench::CBenchGame game(folder.Dir(), kExecutableFrameClass);
  if (!game.Start("-nologo")) return *why = "the engine did not start", false;
  // The executable counts the presents from its first one, its start-up black frame
  // included; the engine's start here presented that one too.
  for (int frame = 1; frame < WARM_FRAMES; ++frame)
    if (!game.RunToPresent()) return *why = "a warm-up frame was not presented", false;
  nBench::CCameraWatch camera;
  bool still = true;
  const Clock::time_point start = Clock::now();
  for (int frame = 0; frame < TIMED_FRAMES; ++frame) {
    if (!game.RunToPresent()) return *why = "a timed frame was not presented", false;
    still = camera.Still();
  }
  *ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / TIMED_FRAMES;
  if (!still) return *why = "the camera moved during the timed frames", false;
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level == nullptr || CSingleton<CEngine>::m_instance->GetCurrentScene() != static_cast<CScene*>(level))
    return *why = "the world level is not current", false;
  const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
  if (pixels.m_nWidth != static_cast<UINT>(width) || pixels.m_nHeight != static_cast<UINT>(height))
    return *why = "the back buffer has another size", false;
  int drawn = 0;
  for (std::uint32_t p : pixels.m_Data) drawn += RgbWithin(p, CSingleton<CEngine>::m_instance->m_dwClearColor, 2) ? 0 : 1;
  if (drawn < width * height / 4) return *why = "the frame is mostly the clear colour", false;
  if (!picture.empty() && !nBench::WriteViewPicture(picture)) return *why = "the picture could not be written", false;
  return true;
}

void BM_ExecutableFrameAgainstInProcessWarm(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const ST_TIMED_VIEW& view = CTimedViews::All()[static_cast<std::size_t>(state.range(0))];
  const int width = kSizes[state.range(1)][0], height = kSizes[state.range(1)][1];
  state.SetLabel(std::string(view.m_pTitle) + ", " + std::to_string(width) + " x " + std::to_string(height));
  // Both the executable (which inherits it) and the engine in this process read the view.
  const ScopedEnv asked(TIMED_VIEW_VARIABLE, view.m_pName);
  nBench::CGameInstall install;
  std::string why;
  if (!install.Make(&why, width, height)) return state.SkipWithError(why.c_str());
  // An untimed in-process run first: the libraries load and the shaders compile.
  double ms = 0.0;
  if (!InProcessFrame(width, height, {}, &ms, &why)) return state.SkipWithError(why.c_str());
  const std::string picture = std::string("executable-") + view.m_pName + "-" + std::to_string(width);
  std::vector<double> executable, inProcess, ratios;
  for (auto _ : state) {
    double exe = 0.0, own = 0.0;
    if (!ExecutableFrame(install, &exe, &why) || !InProcessFrame(width, height, picture, &own, &why))
      return state.SkipWithError(why.c_str());
    state.SetIterationTime(exe / 1e3);
    executable.push_back(exe);
    inProcess.push_back(own);
    ratios.push_back(exe / own);
  }
  state.counters["executable_ms"] = nBench::Median(executable);
  state.counters["in_process_ms"] = nBench::Median(inProcess);
  state.counters["ratio"] = nBench::Median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["goal"] = 1.2;
}

}  // namespace

BENCHMARK(BM_ExecutableFrameAgainstInProcessWarm)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
