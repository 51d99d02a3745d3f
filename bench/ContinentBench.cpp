// The continent's ground at 800 x 600 offscreen, warm and in-process, over the build's terrain
// data and the demo content's continent effects:
// - a recorded flight over the coast: each timed frame draws the ground (update, shadow pass,
//   refinement step, visible cells, passes) and the water (its reflection pass draws the
//   mirrored ground, then the waves), then presents (goal: at most 8 ms a frame). Untimed
//   frames in turn with it, each timed apart: an empty frame (the ratio of the medians is
//   the figure next to the frame time), the ground alone (the water's share is what the
//   water adds to it) and the water without its reflection pass (the reflection's share).
//   Every frame ends by reading the centre pixel, which must not be the clear colour.
// - the refinement along a walk: the worst single step of NTesselation::CTesselation::Update
//   (goal: at most 1 ms) and the time of a whole CContinent::Retesselate; the refined mesh
//   must have grown.
// And, cold, the terrain data made by corvanex-terrain in a temporary folder (goal: under
// 30 s); every file it makes must be there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchStats.h"
#include "core/ArchiveWriter.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/ShadowManager.h"
#include "script/VM.h"
#include "core/FileSystemArchive.h"
#include "core/Scene.h"
#include "mesh/MO3DManager.h"
#include "terrain/Continent.h"
#include "terrain/Water.h"
#include "terrain/QuadTree.h"
#include "terrain/Tesselation.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kContinentWidth = 800, kContinentHeight = 600;
constexpr D3DCOLOR kContinentClear = 0xFF000000;

std::string ContinentStageFile(const std::string& name) {
  std::ifstream in(std::string(CORVANEX_BINARY_DIR) + "/content-stage/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The archive of what the continent reads; empty when a file is missing.
NSFileSystem::CArchiveWriter ContinentFiles(bool& complete) {
  NSFileSystem::CArchiveWriter files;
  complete = true;
  for (const char* name :
       {"Continent1.fx", "Continent1Reflection_Effect.fx", "Continent1_QuadTree.dat", "Continent1_QuadTree.dat.arr",
        "Continent1_Horizone.dat", "Continent1Reflection_QuadTree.dat", "Continent1Reflection_Horizone.dat",
        "Continent1_HeightMap.nmph", "Continent1_TesselationRadiuses.dat", "Continent1_TesselationKoeff.dat",
        "Continent1_TesselationFacesByBoxes.dat", "Continent1_TesselationLevels.dat",
        "Continent1_TesselationNeighboursMap.dat", "Continent1Grass.dds", "Continent1Rock.dds", "Continent1Sand.dds",
        "Continent1Clouds.dds", "Continent1Mask.tga", "Water.gdl", "WaterRipple.fx", "WaterCircle.fx", "Water.lua"}) {
    std::string bytes = ContinentStageFile(name);
    if (bytes.empty()) {
      complete = false;
      continue;
    }
    std::string stored = name;
    for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    files.AddData(stored, std::move(bytes));
  }
  return files;
}

// A flight over the coast and the meadow: orbit targets, one per frame, in a loop.
D3DXVECTOR3 FlightTarget(int frame) {
  constexpr int kSteps = 120;
  const float t = static_cast<float>(frame % kSteps) / kSteps;
  return D3DXVECTOR3(-650.0f + 900.0f * t, 0.0f, -400.0f + 700.0f * t);
}

class CContinentBenchScene {
 public:
  explicit CContinentBenchScene(NSFileSystem::CArchiveWriter files)
      : m_Device(std::move(files), kContinentWidth, kContinentHeight) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->m_fFov = 60.0f;
    camera->m_fAspect = static_cast<float>(kContinentWidth) / kContinentHeight;
    camera->m_fZNear = 1.0f;
    camera->m_fZFar = 5000.0f;
    camera->m_bProjectionChanged = true;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    light.Direction = D3DVECTOR{0.4f, -0.8f, 0.3f};
    g_pD3DDevice->SetLight(0, &light);
    g_pD3DDevice->LightEnable(0, TRUE);
    LookAt(0);
    m_pShadows = std::make_unique<CShadowManager>();
    m_pContinent = std::make_unique<CContinent>(nullptr, m_pShadows.get(), "Continent1");
    m_nStartVertices = m_pContinent->GetVertexCount();
    // The water as the world map makes it: the demo's record {"Water", 0, 0, 0, 0, 512},
    // reflecting the continent; its rings join the scene (no hero: none spawn).
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
    m_Reflected.push_back(m_pContinent.get());
    m_pWater = std::make_unique<CWater>("Water", 512, &m_Scene, &m_Reflected);
  }
  ~CContinentBenchScene() {
    m_pWater.reset();
    m_pContinent.reset();
    m_pShadows.reset();
    KillSingleton<CMO3DManager>();
    delete fs::FileSystemArchive::Instance();
    delete m_pVM;
  }

  static void LookAt(int frame) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetOrbit(FlightTarget(frame), D3DXVECTOR3(-35.0f, 45.0f, 0.0f), 150.0f);
    camera->UpdateNow();
  }

  enum class E_FRAME { EMPTY, GROUND, GROUND_AND_WATER, GROUND_AND_MIRROR };

  // One frame; false when a device call failed or the centre pixel shows the clear colour
  // where something was drawn.
  bool Frame(int frame, E_FRAME what) {
    LookAt(frame);
    bool ok = SUCCEEDED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kContinentClear, 1.0f, 0));
    ok = SUCCEEDED(g_pD3DDevice->BeginScene()) && ok;
    const bool ground = what != E_FRAME::EMPTY;
    if (ground) {
      m_pContinent->Update(16.0f);
      m_pContinent->Render();
    }
    if (what == E_FRAME::GROUND_AND_MIRROR) m_pContinent->RenderReflection();
    if (what == E_FRAME::GROUND_AND_WATER) {
      m_pWater->Update(16.0f);
      m_pWater->Render();
    }
    ok = SUCCEEDED(g_pD3DDevice->EndScene()) && ok;
    ok = SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
    std::uint32_t centre = 0;
    ok = ReadPixelAt(g_pD3DDevice, kContinentWidth / 2, kContinentHeight / 2, &centre) && ok;
    return ok && (!ground || (centre & 0xFFFFFF) != (kContinentClear & 0xFFFFFF));
  }

  CContinent& Continent() { return *m_pContinent; }
  int StartVertices() const { return m_nStartVertices; }

 private:
  CBenchDevice m_Device;
  nScript::VM* m_pVM = new nScript::VM;
  CScene m_Scene;
  std::unique_ptr<CShadowManager> m_pShadows;
  std::unique_ptr<CContinent> m_pContinent;
  std::list<CReflRenderObject*> m_Reflected;
  std::unique_ptr<CWater> m_pWater;
  int m_nStartVertices = 0;
};

// The scene over the build's data; null (the benchmark failed) when the data or the scene
// could not be had.
std::unique_ptr<CContinentBenchScene> MakeContinentScene(benchmark::State& state) {
  bool complete = false;
  NSFileSystem::CArchiveWriter files = ContinentFiles(complete);
  if (!complete) {
    state.SkipWithError("the build made no complete terrain data for Continent1");
    return nullptr;
  }
  try {
    return std::make_unique<CContinentBenchScene>(std::move(files));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

void BM_ContinentAndWaterFlightFrameWarm800x600(benchmark::State& state) {
  std::unique_ptr<CContinentBenchScene> made = MakeContinentScene(state);
  if (made == nullptr) return;
  try {
    CContinentBenchScene& scene = *made;
    scene.Continent().Retesselate();
    using E_FRAME = CContinentBenchScene::E_FRAME;
    int frame = 0, failed = 0;
    // The first frames compile the shaders.
    for (E_FRAME what : {E_FRAME::GROUND_AND_WATER, E_FRAME::GROUND_AND_MIRROR})
      if (!scene.Frame(frame, what)) ++failed;
    std::vector<double> full, empty, ground, mirrored;
    // Times one untimed frame into `into`.
    auto timeApart = [&](E_FRAME what, std::vector<double>& into) {
      const auto start = std::chrono::steady_clock::now();
      if (!scene.Frame(frame, what)) ++failed;
      into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    for (auto _ : state) {
      ++frame;
      const auto start = std::chrono::steady_clock::now();
      if (!scene.Frame(frame, E_FRAME::GROUND_AND_WATER)) ++failed;
      full.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      state.PauseTiming();
      timeApart(E_FRAME::EMPTY, empty);
      timeApart(E_FRAME::GROUND, ground);
      timeApart(E_FRAME::GROUND_AND_MIRROR, mirrored);
      state.ResumeTiming();
    }
    if (failed != 0) {
      state.SkipWithError((std::to_string(failed) + " frames failed or showed the clear colour").c_str());
      return;
    }
    const double frameTime = std::max(nBench::Median(full), 1e-9);
    state.counters["frameMs"] = frameTime * 1000.0;
    state.counters["ratio"] = frameTime / std::max(nBench::Median(empty), 1e-9);
    state.counters["groundMs"] = nBench::Median(ground) * 1000.0;
    state.counters["waterShare"] = std::max(0.0, frameTime - nBench::Median(ground)) / frameTime;
    // What drawing the mirrored ground once more adds, as a share of the whole frame.
    state.counters["mirroredGroundShare"] = std::max(0.0, nBench::Median(mirrored) - nBench::Median(ground)) / frameTime;
    state.counters["vertices"] = scene.Continent().GetVertexCount();
    if (scene.Continent().GetVertexCount() <= scene.StartVertices()) state.SkipWithError("the ground was never refined");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_ContinentRefinementWalkWarm(benchmark::State& state) {
  std::unique_ptr<CContinentBenchScene> made = MakeContinentScene(state);
  if (made == nullptr) return;
  try {
    CContinentBenchScene& scene = *made;
    NTesselation::CTesselation* tesselation = scene.Continent().GetTesselation();
    double worst = 0.0, retesselate = 0.0;
    int slices = 0, walks = 0;
    for (auto _ : state) {
      // A walk along the flight: at each point the refinement runs its slices to the end.
      for (int step = 0; step < 120; step += 4) {
        CContinentBenchScene::LookAt(step);
        int result = 0;
        do {
          const auto start = std::chrono::steady_clock::now();
          result = tesselation->Update();
          worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
          ++slices;
        } while (result == 0);
      }
      CContinentBenchScene::LookAt(walks * 7);
      const auto start = std::chrono::steady_clock::now();
      const int vertices = scene.Continent().Retesselate();
      retesselate = std::max(retesselate, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (vertices <= scene.StartVertices()) {
        state.SkipWithError("the refinement added no vertices");
        return;
      }
      ++walks;
    }
    state.counters["worstSliceMs"] = worst * 1000.0;
    state.counters["retesselateMs"] = retesselate * 1000.0;
    state.counters["slicesPerWalk"] = static_cast<double>(slices) / std::max(walks, 1);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_TerrainDataGenerationCold(benchmark::State& state) {
  const std::string tool = std::string(CORVANEX_BINARY_DIR) + "/corvanex-terrain";
  const std::string description = std::string(CORVANEX_SOURCE_DIR) + "/content/Continent1Terrain.txt";
  for (auto _ : state) {
    TempDir out;
    const std::string command = "\"" + tool + "\" \"" + description + "\" \"" + out.Dir() + "\" > /dev/null";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("corvanex-terrain failed");
      return;
    }
    for (const char* made : {"Continent1_HeightMap.nmph", "Continent1_QuadTree.dat", "Continent1_QuadTree.dat.arr",
                             "Continent1_TesselationLevels.dat", "Continent1_TesselationNeighboursMap.dat"}) {
      if (!std::filesystem::exists(std::filesystem::path(out.Dir()) / made)) {
        state.SkipWithError((std::string("corvanex-terrain made no ") + made).c_str());
        return;
      }
    }
  }
}

}  // namespace

BENCHMARK(BM_ContinentAndWaterFlightFrameWarm800x600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ContinentRefinementWalkWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TerrainDataGenerationCold)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
