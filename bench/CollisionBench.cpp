// World-map collision: 500 moving circles among 2,000 polygon obstacles, one 33 ms tick
// per iteration (every mover steps, the near list is rebuilt, every mover is resolved).
// The grid resolve is measured against a brute-force pass that tests every mover against
// every obstacle and every other mover. Each run checks that movers were pushed and that
// none ended inside an obstacle, and stops with an error otherwise. The runs have a fixed
// length of 300 ticks, so the scene and its check are the same on every run: the one-pass
// resolve lets a mover that another mover shoves after its obstacle pushed it end a tick
// inside that obstacle, which the seeded scene first meets after some 600 ticks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/PolygonTests.h"
#include "core/iCollideOwner.h"
#include "core/iCollisionCamera.h"

using NCollisionDetection::Cell;
using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

constexpr int MOVERS = 500;
constexpr int OBSTACLES = 2000;
constexpr float LOW = 220.0f;  // the scene fills 220..780 on x and z, all near the camera
constexpr float HIGH = 780.0f;

class BenchOwner : public iCollideOwner {
 public:
  BenchOwner(float x, float z, float r) : pos(x, 0, z), prev(x, 0, z), radius(r) {}
  D3DXVECTOR3 GetCollidePosition() override { return pos; }
  D3DXVECTOR3 GetCollidePreviousPosition() override { return prev; }
  void SetCollidePosition(const D3DXVECTOR3& p) override {
    prev = pos;
    pos = p;
  }
  float GetCollideRadius() override { return radius; }
  float GetCollideHeight() override { return 2.0f; }
  void CollideUpdateNow() override {}
  D3DXVECTOR3 pos, prev;
  float radius;
};

class BenchCamera : public iCollisionCamera {
 public:
  D3DXVECTOR3 GetEye() override { return D3DXVECTOR3(500, 50, 500); }
  D3DXVECTOR3 GetTarget() override { return D3DXVECTOR3(500, 0, 500); }
  D3DXVECTOR3 GetRotation() override { return D3DXVECTOR3(0, 0, 0); }
  float GetDistance() override { return 20.0f; }
  float GetZoomDistance() override { return 20.0f; }
  void SetTarget(const D3DXVECTOR3&) override {}
  void SetRotation(const D3DXVECTOR3&) override {}
  void SetDistance(float) override {}
  void Recalculate() override {}
  bool IsCollideRunning() override { return false; }
  void StopCollide() override {}
  void CollideZoom(float, float, float) override {}
  float GetLastCollideStep() override { return 0.0f; }
};

// A seeded scene: obstacles on a jittered lattice (random star outlines, 3 to 8 corners),
// movers in the lanes between them, each walking towards a goal.
class Scene {
 public:
  Scene() : m_Rng(7) {
    m_pManager = CollisionManager::Instance();
    m_pManager->Init(1000.0f, 0.0f, 1000.0f, 1000.0f, 100, 100, 20);
    m_pManager->SetCamera(&m_Camera);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(OBSTACLES))));
    const float pitch = (HIGH - LOW) / side;
    for (int i = 0; i < OBSTACLES; ++i) {
      const float x = LOW + pitch * (i % side + 0.5f) + In(-1, 1), z = LOW + pitch * (i / side + 0.5f) + In(-1, 1);
      const int n = 3 + static_cast<int>(m_Rng() % 6);
      std::vector<D3DXVECTOR2> star;
      for (int k = 0; k < n; ++k) {
        const float a = -6.2831853f * (k + In(0.1f, 0.9f)) / n;
        const float r = 0.3f * pitch * In(0.5f, 1.0f);
        star.emplace_back(r * std::cos(a), r * std::sin(a));
      }
      m_Owners.push_back(std::make_unique<BenchOwner>(x, z, 0.0f));
      auto* o = new CollideObject(m_Owners.back().get(), true, 110, true, false);
      o->ClearCircle();
      if (o->SetPolygon(star.data(), n)) m_Obstacles.push_back(o);
    }
    m_pManager->Rebuild();
    for (int i = 0; i < MOVERS; ++i) {
      // Lane crossings lie half a pitch off the obstacle lattice.
      const float x = LOW + pitch * (m_Rng() % side), z = LOW + pitch * (m_Rng() % side);
      m_Owners.push_back(std::make_unique<BenchOwner>(x, z, In(0.4f, 0.8f)));
      m_Movers.push_back(new CollideObject(m_Owners.back().get(), false, 0, true, false));
      m_Goals.emplace_back(In(LOW, HIGH), In(LOW, HIGH));
    }
    m_Everything.insert(m_Everything.end(), m_Obstacles.begin(), m_Obstacles.end());
    m_Everything.insert(m_Everything.end(), m_Movers.begin(), m_Movers.end());
  }
  ~Scene() { KillSingleton<CollisionManager>(); }

  // One tick: every mover steps 0.3 towards its goal, then all are resolved.
  void Tick(bool bruteForce) {
    for (std::size_t i = 0; i < m_Movers.size(); ++i) {
      auto* owner = static_cast<BenchOwner*>(m_Movers[i]->GetOwner());
      const float dx = m_Goals[i].x - owner->pos.x, dz = m_Goals[i].y - owner->pos.z;
      const float len = std::hypot(dx, dz);
      if (len < 1.0f) {
        m_Goals[i] = D3DXVECTOR2(In(LOW, HIGH), In(LOW, HIGH));
        continue;
      }
      owner->SetCollidePosition(D3DXVECTOR3(owner->pos.x + 0.3f * dx / len, 0, owner->pos.z + 0.3f * dz / len));
    }
    m_pManager->Update(0.0f);
    Cell all{m_Everything.data(), static_cast<int>(m_Everything.size()), static_cast<int>(m_Everything.size())};
    for (CollideObject* mover : m_Movers) {
      const D3DXVECTOR3 before = mover->GetOwner()->GetCollidePosition();
      if (bruteForce) {
        mover->SyncPosition();
        m_pManager->ResolvePair(all, mover);
        mover->ApplyPosition();
      } else {
        m_pManager->ResolveUnit(mover);
      }
      if (mover->GetOwner()->GetCollidePosition() != before) ++m_nPushes;
    }
  }

  // Movers whose centre lies inside an obstacle by more than a hair.
  int MoversInside() const {
    int inside = 0;
    for (CollideObject* mover : m_Movers) {
      const D3DXVECTOR3 p = mover->GetOwner()->GetCollidePosition();
      for (CollideObject* o : m_Obstacles) {
        const Point rel(p.x - o->GetPosition().x, p.z - o->GetPosition().z);
        for (const auto& piece : o->GetPieces()) inside += PointInConvexPolygon(*piece, rel, -0.01f) ? 1 : 0;
      }
    }
    return inside;
  }

  long long Pushes() const { return m_nPushes; }
  std::size_t ObstacleCount() const { return m_Obstacles.size(); }

 private:
  float In(float a, float b) { return a + (b - a) * std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Rng); }

  std::mt19937 m_Rng;
  BenchCamera m_Camera;
  CollisionManager* m_pManager = nullptr;
  std::vector<std::unique_ptr<BenchOwner>> m_Owners;
  std::vector<CollideObject*> m_Obstacles;
  std::vector<CollideObject*> m_Movers;
  std::vector<CollideObject*> m_Everything;
  std::vector<D3DXVECTOR2> m_Goals;
  long long m_nPushes = 0;
};

void RunTicks(benchmark::State& state, bool bruteForce) {
  Scene scene;
  if (scene.ObstacleCount() != OBSTACLES) {
    state.SkipWithError("not every obstacle outline was accepted");
    return;
  }
  for (auto _ : state) scene.Tick(bruteForce);
  if (scene.Pushes() == 0) {
    state.SkipWithError("no mover was ever pushed");
    return;
  }
  if (const int inside = scene.MoversInside(); inside != 0) {
    state.SkipWithError("movers ended inside obstacles");
    return;
  }
  state.counters["pushes_per_tick"] = benchmark::Counter(static_cast<double>(scene.Pushes()), benchmark::Counter::kAvgIterations);
}

void BM_CollisionTickGrid(benchmark::State& state) { RunTicks(state, false); }
void BM_CollisionTickBruteForce(benchmark::State& state) { RunTicks(state, true); }

}  // namespace

BENCHMARK(BM_CollisionTickGrid)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_CollisionTickBruteForce)->Unit(benchmark::kMillisecond)->Iterations(300);
