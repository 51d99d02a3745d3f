// The test shader scene with 1,000 copies of the demo creature torso, offscreen at 800 x 600,
// against the same models drawn in a bare loop:
//   BM_TestShaderBareLoop: each frame updates and draws the 1,000 torso models (effect
//     "creature") placed where the scene places them, with the scene's camera, then presents;
//   BM_TestShaderSceneFrame: each frame is one update and one render of the built scene (the
//     copies, the axes, the texts and their frame counter, the viewed copy placed by
//     CalcPos), then a present.
// Every frame ends with a read of one back-buffer pixel, which waits for it; the last frame
// must show the models (a share of the screen away from the clear colour). The scene run
// reports "ratio" (its median frame over the bare loop's) and "calcpos_share" (one CalcPos
// call, timed apart each frame, over the median frame: the script's part of a frame).
// Run: LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./corvanex_bench
//        --benchmark_filter=TestShader
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchGame.h"
#include "bench/BenchStats.h"
#include "core/FileSystemArchive.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "mesh/MO3DManager.h"
#include "mesh/MeshObject3D.h"
#include "render/Camera.h"
#include "screens/TestShaderScene.h"
#include "script/ReadCursorDat.h"
#include "script/VM.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCopies = 1000;
constexpr std::uint32_t kClear = 0xFF1C2430u;
constexpr float kStepMs = 1000.0f / 30.0f;
constexpr double kDrawnShare = 0.02;  // of the screen, at least, away from the clear colour

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double g_BareMedianMs = 0.0;

// The services the scene stands on over the build's content: the device, the script state
// with its file layer, the input and the cursor.
class CTestShaderBench {
 public:
  CTestShaderBench() : m_Device(nBench::ContentArchive(), kWidth, kHeight) {
    new fs::FileSystemArchive;
    m_pVM = new nScript::VM;
    CSingleton<CInput>::Instance();
    CReadCursorDat::Instance()->Read();
    CSingleton<CCursor>::Instance();
  }
  ~CTestShaderBench() {
    KillSingleton<CCursor>();
    KillSingleton<CInput>();
    KillSingleton<CMO3DManager>();
    delete m_pVM;
    delete fs::FileSystemArchive::Instance();
  }

  // The scene of 1,000 copies on a 32-column grid, seen from above so that all stand in view.
  std::unique_ptr<CTestShaderScene> BuildScene() {
    m_pVM->DoString("countMesh = 1000 gridColumns = 32 layout = 'grid'");
    auto scene = std::make_unique<CTestShaderScene>();
    scene->Build();
    Overview();
    return scene;
  }

  static void Overview() {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetOrbit(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(-50, -30, 0), 95.0f);
    camera->UpdateNow();
  }

 private:
  CBenchDevice m_Device;
  nScript::VM* m_pVM = nullptr;
};

bool Present() {
  bool ok = SUCCEEDED(g_pD3DDevice->EndScene());
  ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
  std::uint32_t pixel = 0;
  return ReadOnePixel(g_pD3DDevice, &pixel) && ok;
}

bool BeginFrame() {
  bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0));
  ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
  CSingleton<CCamera>::Instance()->ResetMode();
  return ok;
}

// The share of the last frame's pixels away from the clear colour.
double DrawnShare() {
  const CBackBufferPixels shot = ReadBackBuffer(g_pD3DDevice);
  if (shot.m_Data.empty()) return 0.0;
  std::size_t drawn = 0;
  for (std::uint32_t p : shot.m_Data) drawn += RgbWithin(p, kClear, 2) ? 0 : 1;
  return static_cast<double>(drawn) / static_cast<double>(shot.m_Data.size());
}

void BM_TestShaderBareLoop(benchmark::State& state) {
  try {
    CTestShaderBench bench;
    std::vector<D3DXVECTOR3> places;
    {
      std::unique_ptr<CTestShaderScene> scene = bench.BuildScene();
      places.push_back(scene->GetViewedMesh().GetModel()->m_vPosition);
      for (std::size_t i = 0; i < scene->GetCopyCount(); ++i) places.push_back(scene->GetCopy(i).GetModel()->m_vPosition);
    }
    CTestShaderBench::Overview();
    std::vector<std::unique_ptr<CMeshObject3D>> models;
    for (const D3DXVECTOR3& place : places) {
      models.push_back(std::make_unique<CMeshObject3D>(CTestShaderScene::MODEL_NAME, CTestShaderScene::MODEL_EFFECT,
                                                       CTestShaderScene::MODEL_LOAD_FLAGS));
      models.back()->m_bAnimate = false;
      models.back()->SetPosition(place);
    }
    if (models.size() != static_cast<std::size_t>(kCopies)) return state.SkipWithError("not 1,000 places");
    auto frame = [&models]() {
      for (auto& model : models) model->Update(kStepMs);
      bool ok = BeginFrame();
      for (auto& model : models) model->Render();
      return Present() && ok;
    };
    std::vector<double> frames;
    if (!frame()) return state.SkipWithError("a frame failed a device call");
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      if (!frame()) return state.SkipWithError("a frame failed a device call");
      frames.push_back(MillisecondsSince(start));
    }
    if (DrawnShare() < kDrawnShare) return state.SkipWithError("the models are not on the frame");
    g_BareMedianMs = nBench::Median(frames);
    state.counters["median_ms"] = g_BareMedianMs;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_TestShaderSceneFrame(benchmark::State& state) {
  try {
    CTestShaderBench bench;
    std::unique_ptr<CTestShaderScene> scene = bench.BuildScene();
    if (scene->GetCopyCount() != static_cast<std::size_t>(kCopies - 1)) return state.SkipWithError("not 1,000 copies");
    auto frame = [&scene]() {
      scene->Update(kStepMs);
      bool ok = BeginFrame();
      scene->Render();
      return Present() && ok;
    };
    std::vector<double> frames, calcPos;
    if (!frame()) return state.SkipWithError("a frame failed a device call");
    for (auto _ : state) {
      Clock::time_point start = Clock::now();
      if (!frame()) return state.SkipWithError("a frame failed a device call");
      frames.push_back(MillisecondsSince(start));
      state.PauseTiming();
      start = Clock::now();
      scene->CalcPos(kStepMs);
      calcPos.push_back(MillisecondsSince(start));
      state.ResumeTiming();
    }
    if (DrawnShare() < kDrawnShare) return state.SkipWithError("the copies are not on the frame");
    const double median = nBench::Median(frames);
    state.counters["median_ms"] = median;
    state.counters["calcpos_us"] = nBench::Median(calcPos) * 1000.0;
    state.counters["calcpos_share"] = median > 0.0 ? nBench::Median(calcPos) / median : 0.0;
    if (g_BareMedianMs > 0.0) state.counters["ratio"] = median / g_BareMedianMs;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace

BENCHMARK(BM_TestShaderBareLoop)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TestShaderSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(30);
