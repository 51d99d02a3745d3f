// World figures: 200 wolves in 20 armies, all in view and within the armies' visibility
// distance, one 33.3 ms tick per iteration (every army updates: each figure steers, plays its
// walk's root motion and advances its clip set). The counter tick_share is the update's
// share of the tick's time budget. Each run checks that every figure moved and stops with an
// error otherwise.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/LoopAnimation.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "script/LuaArrayRecords.h"
#include "world/EnemyArmy.h"
#include "world/WorldUnit.h"

namespace {

constexpr int ARMIES = 20;
constexpr int FIGURES_PER_ARMY = 10;
constexpr float TICK_MS = 33.333332f;

// A walk of 31 frames with a root track stepping 0.1 units a frame towards -z.
class BenchWalkMesh : public CBaseMeshObject3D {
 public:
  BenchWalkMesh() {
    for (int i = 0; i < 31; ++i) m_Track.emplace_back(0.0f, 0.0f, -0.1f * static_cast<float>(i));
    m_nFrameCount = static_cast<int>(m_Track.size());
  }
  int GetTrackLength() override { return static_cast<int>(m_Track.size()); }
  const D3DXVECTOR3* GetTrackPoints() override { return m_Track.data(); }

 private:
  std::vector<D3DXVECTOR3> m_Track;
};

CLoopAnimation* BenchWalk() {
  ST_NAME_INT4 record;
  record.m_sName = "walk";
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 1;
  record.m_nValues[2] = 29;
  record.m_nValues[3] = 30;
  return new CLoopAnimation(record, new BenchWalkMesh, true);
}

// A view box 20000 units wide, looking down on the map: every circle is on screen.
void BenchSeeEverything() {
  CCamera* camera = CSingleton<CCamera>::Instance();
  D3DXMATRIX ortho, look, m;
  D3DXMatrixOrthoLH(&ortho, 20000.0f, 20000.0f, -10000.0f, 10000.0f);
  D3DXMatrixRotationX(&look, 1.5707964f);
  D3DXMatrixMultiply(&m, &look, &ortho);
  camera->m_pFrustum = CSingleton<CFrustum>::Instance();
  camera->m_pFrustum->Build(m);
  camera->m_vPosition = D3DXVECTOR3(0.0f, 50.0f, 0.0f);
}

void BM_WorldUnitsTick(benchmark::State& state) {
  CrtSrand(11);
  BenchSeeEverything();
  std::vector<std::unique_ptr<EnemyArmy>> armies;
  std::vector<CWorldUnit*> figures;
  std::vector<D3DXVECTOR3> starts;
  for (int a = 0; a < ARMIES; ++a) {
    const float x = -900.0f + 90.0f * static_cast<float>(a);
    const float z = (a % 2 == 0 ? -1.0f : 1.0f) * 150.0f;
    armies.push_back(std::make_unique<EnemyArmy>(x, z, 40.0f, "Army" + std::to_string(a)));
    for (int f = 0; f < FIGURES_PER_ARMY; ++f) {
      CWorldUnit* figure = new CWorldUnit("Wolf");
      figure->CreateAnimSet("MoveWorld")->AddAnimation(BenchWalk(), 1);
      figure->CreateAnimSet("Stop")->AddAnimation(BenchWalk(), 1);
      figure->SetGroundPosition(x + static_cast<float>(f % 5) * 6.0f - 12.0f, z + static_cast<float>(f / 5) * 6.0f);
      figure->PlayAnimByName("MoveWorld", false, true);
      armies.back()->AddUnit(figure);
      figures.push_back(figure);
    }
  }
  // As when the first banner has been made: every army near the camera works. Two ticks
  // first, so that every walk is past its first frame (which has no root motion).
  EnemyArmy::SetVisibilityDistanceSq(1e12f);
  for (int warm = 0; warm < 2; ++warm)
    for (const auto& army : armies) army->Update(TICK_MS);
  for (CWorldUnit* figure : figures) starts.push_back(*figure->GetPosition());
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const auto& army : armies) army->Update(TICK_MS);
  }
  const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  int still = 0;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const D3DXVECTOR3 p = *figures[i]->GetPosition();
    if (p.x == starts[i].x && p.z == starts[i].z) ++still;
  }
  if (still > 0) state.SkipWithError("some figures did not move");
  state.counters["figures"] = static_cast<double>(figures.size());
  // The update's time per tick over the tick's 33.3 ms (0.01 is 1 %).
  state.counters["tick_share"] = elapsedMs / (static_cast<double>(state.iterations()) * TICK_MS);
  armies.clear();
  EnemyArmy::SetVisibilityDistanceSq(0.0f);
  KillSingleton<CCamera>();
}

}  // namespace

BENCHMARK(BM_WorldUnitsTick)->Unit(benchmark::kMicrosecond);
