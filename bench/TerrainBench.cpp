// The ground queries of the world map, warm and in-process:
// - GetHeight of the height map against a bare bilinear lookup over the same samples, timed
//   in turns over the same seeded points; the ratio of the two medians is the figure (goal:
//   at most 1.5). Both sums of heights must agree, or the run fails.
// - The face finder's Locate along a walk over a generated mesh of 8,192 faces: faces tested
//   per Locate and the time of one. Every located face must hold its point, and the sum of
//   the faces found must be the same in every pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "core/GameErrors.h"
#include "core/GamePath.h"
#include "platform/LittleEndian.h"
#include "platform/StructuredException.h"
#include "terrain/FindFace.h"
#include "terrain/MapHeight.h"
#include "tests/support/TempDir.h"
#include "tests/terrain/TerrainTestBytes.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

constexpr std::uint32_t kColumns = 400, kSamples = 400;
constexpr std::int32_t kOriginX = -1000, kOriginZ = -1000;
constexpr float kScale = 16.0f, kOffset = -50.0f;
constexpr int kPoints = 4096;

// The lookup without bounds or care: for points known to lie inside the grid.
float BareBilinear(const std::vector<std::uint16_t>& samples, float x, float z) {
  const float cx = (x - kOriginX) * 0.2f, cz = (z - kOriginZ) * 0.2f;
  const int ix = static_cast<int>(cx), iz = static_cast<int>(cz);
  const float fx = cx - ix, fz = cz - iz;
  const std::uint16_t* c0 = &samples[static_cast<std::size_t>(ix) * kSamples + iz];
  const std::uint16_t* c1 = c0 + kSamples;
  const float a = (1 - fx) * c0[1] + fx * c1[1];
  const float b = (1 - fx) * c0[0] + fx * c1[0];
  return (fz * a + (1 - fz) * b) / kScale + kOffset;
}

// A temporary game folder for the files the readers open.
class CTerrainBenchFolder {
 public:
  CTerrainBenchFolder() : m_pSaved(nCfg::GamePath::m_instance) { nCfg::GamePath::m_instance = new nCfg::GamePath(m_Dir.Dir()); }
  ~CTerrainBenchFolder() {
    delete nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = m_pSaved;
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = m_Dir.Dir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    return path;
  }
  std::string Dir() const { return m_Dir.Dir(); }

 private:
  TempDir m_Dir;
  nCfg::GamePath* m_pSaved;
};

void BM_GetHeightAgainstBareBilinear_Warm(benchmark::State& state) {
  CTerrainBenchFolder folder;
  std::mt19937 random(77);
  std::vector<std::uint16_t> samples(std::size_t{kColumns} * kSamples);
  for (auto& sample : samples) sample = static_cast<std::uint16_t>(random() & 0xFFFF);
  CTerrainTestBytes file;
  file.U32(kColumns).U32(kSamples).I32(kOriginX).I32(kOriginZ);
  for (std::uint16_t sample : samples) file.U16(sample);
  file.F32(kScale).F32(kOffset);
  folder.Write("Bench.nmph", file.Str());
  auto map = std::make_unique<CMapHeight>();
  map->Load(folder.Dir() + "Bench");
  std::uniform_real_distribution<float> coordinate(0.0f, 5.0f * (kColumns - 1) - 0.01f);
  std::vector<float> xs(kPoints), zs(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    xs[i] = kOriginX + coordinate(random);
    zs[i] = kOriginZ + coordinate(random);
  }
  std::vector<double> mapTimes, bareTimes;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double mapSum = 0;
    for (int i = 0; i < kPoints; ++i) mapSum += map->GetHeight(xs[i], zs[i]);
    benchmark::DoNotOptimize(mapSum);
    const auto middle = std::chrono::steady_clock::now();
    double bareSum = 0;
    for (int i = 0; i < kPoints; ++i) bareSum += BareBilinear(samples, xs[i], zs[i]);
    benchmark::DoNotOptimize(bareSum);
    const auto end = std::chrono::steady_clock::now();
    mapTimes.push_back(std::chrono::duration<double>(middle - start).count());
    bareTimes.push_back(std::chrono::duration<double>(end - middle).count());
    if (std::fabs(mapSum - bareSum) > 1e-3 * kPoints) {
      state.SkipWithError("the height map and the bare lookup disagree");
      return;
    }
  }
  const double mapMedian = nBench::Median(mapTimes), bareMedian = nBench::Median(bareTimes);
  state.counters["ns_per_GetHeight"] = mapMedian * 1e9 / kPoints;
  state.counters["ns_per_bare_lookup"] = bareMedian * 1e9 / kPoints;
  state.counters["ratio"] = mapMedian / std::max(bareMedian, 1e-12);
}

// Walks round a loop over the mesh in steps of a tenth of a cell.
std::vector<D3DXVECTOR3> WalkPath(const STerrainTestMesh& mesh) {
  std::vector<D3DXVECTOR3> path;
  const float extent = mesh.m_nCells * mesh.m_fStep;
  const float centre = extent / 2, radius = extent * 0.4f;
  const int steps = static_cast<int>(2 * 3.14159265f * radius / (mesh.m_fStep * 0.1f));
  for (int i = 0; i < steps; ++i) {
    const float a = 2 * 3.14159265f * i / steps;
    // A wobble off the circle, so the walk crosses faces in every direction.
    const float r = radius + mesh.m_fStep * 3 * std::sin(a * 37);
    path.emplace_back(centre + r * std::cos(a), 0.0f, centre + r * std::sin(a));
  }
  return path;
}

void BM_LocateAlongAWalk_Warm(benchmark::State& state) {
  CTerrainBenchFolder folder;
  const STerrainTestMesh mesh(64, 10.0f, 3);
  auto finder = std::make_unique<CFindFace>();
  finder->SetFaces(mesh.m_Indices.data(), static_cast<unsigned>(mesh.m_Indices.size()));
  finder->SetVertices(mesh.m_Vertices.data(), static_cast<unsigned>(mesh.m_Vertices.size()));
  // No ".arr" file: the records are built, the missing file being let go as the game does.
  struct SLoad {
    CFindFace* finder;
    std::string name;
  } load{finder.get(), folder.Dir() + "Walk"};
  RunGuarded([](void* p) { static_cast<SLoad*>(p)->finder->LoadAdjacency(static_cast<SLoad*>(p)->name); }, &load,
             [](EXCEPTION_POINTERS* pointers) -> LONG {
               if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_GAME_FILE_NOT_FOUND) return EXCEPTION_CONTINUE_SEARCH;
               delete[] reinterpret_cast<char*>(pointers->ExceptionRecord->ExceptionInformation[0]);
               return EXCEPTION_CONTINUE_EXECUTION;
             });
  const std::vector<D3DXVECTOR3> path = WalkPath(mesh);
  if (!finder->IsReady() || path.empty()) {
    state.SkipWithError("the face finder was not made ready");
    return;
  }
  // A first pass, untimed: every point must end in a face that holds it.
  std::uint64_t expected = 0;
  for (const D3DXVECTOR3& p : path) {
    finder->Locate(p);
    if (!finder->IsInside(finder->m_nCurrentFace, p)) {
      state.SkipWithError("Locate ended in a face that does not hold the point");
      return;
    }
    expected += finder->m_nCurrentFace;
  }
  const std::uint64_t testedBefore = finder->GetFacesTested();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const D3DXVECTOR3& p : path) {
      finder->Locate(p);
      sum += finder->m_nCurrentFace;
    }
    if (sum != expected) {
      state.SkipWithError("a pass of the walk found other faces");
      return;
    }
  }
  const double locates = static_cast<double>(state.iterations()) * path.size();
  state.counters["faces_tested_per_Locate"] = static_cast<double>(finder->GetFacesTested() - testedBefore) / locates;
  state.counters["locates"] = benchmark::Counter(locates, benchmark::Counter::kIsRate);
  state.counters["checksum"] = static_cast<double>(expected);
}

}  // namespace

BENCHMARK(BM_GetHeightAgainstBareBilinear_Warm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateAlongAWalk_Warm)->Unit(benchmark::kMicrosecond);
