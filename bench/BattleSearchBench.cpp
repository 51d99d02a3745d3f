// Cell distances on a battle ground of radius 400 (10,767 cells, about 20% closed, seeded
// with CrtSrand): DistanceFree, searched from both ends, over 10,000 seeded pairs of cells,
// against a plain one-ended breadth-first search over the same pairs. Before it measures,
// each benchmark checks that both give the same steps for every pair, and while it measures
// that the finder allocates nothing (every operator new of the process is counted); either
// failure stops it with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/CRuntime.h"
#include "tactic/AroundGex.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexField.h"
#include "tactic/WidthFind.h"

namespace {
std::atomic<long long> g_battleSearchAllocations{0};
}  // namespace

// The process's plain allocations, counted (the aligned forms are left to the library).
namespace {
void* BattleSearchAllocate(std::size_t size) noexcept {
  g_battleSearchAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = BattleSearchAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = BattleSearchAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return BattleSearchAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return BattleSearchAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr float BATTLE_RADIUS = 400.0f;
constexpr int BATTLE_CELLS = 10767;
constexpr int BATTLE_PAIRS = 10000;
constexpr int BATTLE_CLOSED_PERCENT = 20;

// A one-ended search with its marks and queue made once: levels from the start until a
// neighbour is the target (the target need not be free).
class CBattleOneEnded {
 public:
  explicit CBattleOneEnded(const CGexField& field)
      : m_Field(field), m_Level(static_cast<std::size_t>(field.GetCellCount()) + 1), m_Queue(m_Level.size()) {}

  int Distance(int from, int to) {
    if (from == to) return 0;
    std::fill(m_Level.begin(), m_Level.end(), -1);
    std::size_t head = 0;
    std::size_t tail = 0;
    m_Queue[tail++] = from;
    m_Level[static_cast<std::size_t>(from)] = 0;
    CAroundGex around;
    while (head < tail) {
      const int cell = m_Queue[head++];
      const int* next = around.Around(cell);
      for (int n = 0; n < CAroundGex::DIRECTIONS; ++n) {
        const int p = next[n];
        if (p == to) return m_Level[static_cast<std::size_t>(cell)] + 1;
        if (m_Level[static_cast<std::size_t>(p)] >= 0 || !m_Field.GetCell(p).bFree) continue;
        m_Level[static_cast<std::size_t>(p)] = m_Level[static_cast<std::size_t>(cell)] + 1;
        m_Queue[tail++] = p;
      }
    }
    return CWidthFind::NO_PATH;
  }

 private:
  const CGexField& m_Field;
  std::vector<int> m_Level;
  std::vector<int> m_Queue;
};

class CBattleSearchScene {
 public:
  CBattleSearchScene() {
    m_Field.InitCells(0.0f, 0.0f, 0.0f, BATTLE_RADIUS, {});
    CrtSrand(2024);
    for (int i = 0; i < m_Field.GetCellCount(); ++i)
      if (CrtRand() % 100 < BATTLE_CLOSED_PERCENT) m_Field.GetCell(i).bFree = false;
    CAroundGex::BuildTable();
    for (int k = 0; k < BATTLE_PAIRS; ++k) {
      const int from = (CrtRand() * 32768 + CrtRand()) % m_Field.GetCellCount();
      const int to = (CrtRand() * 32768 + CrtRand()) % m_Field.GetCellCount();
      m_Pairs.push_back({from, to});
    }
    m_pFinder = std::make_unique<CWidthFind>(&m_Field);
    m_pReference = std::make_unique<CBattleOneEnded>(m_Field);
  }
  ~CBattleSearchScene() { CAroundGex::FreeTable(); }

  // The two searches agree on every pair.
  bool Agree() {
    if (m_Field.GetCellCount() != BATTLE_CELLS) return false;
    for (const auto& pair : m_Pairs)
      if (m_pFinder->DistanceFree(pair[0], pair[1]) != m_pReference->Distance(pair[0], pair[1])) return false;
    return true;
  }

  CGexField m_Field;
  std::vector<std::array<int, 2>> m_Pairs;
  std::unique_ptr<CWidthFind> m_pFinder;
  std::unique_ptr<CBattleOneEnded> m_pReference;
};

template <class Search>
void RunBattleSearch(benchmark::State& state, Search search) {
  CBattleSearchScene scene;
  if (!scene.Agree()) {
    state.SkipWithError("the searches from both ends and from one end give different steps");
    return;
  }
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_battleSearchAllocations.load(std::memory_order_relaxed);
    long long sum = 0;
    for (const auto& pair : scene.m_Pairs) sum += search(scene, pair[0], pair[1]);
    allocations += g_battleSearchAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(sum);
  }
  if (allocations != 0) state.SkipWithError("a search allocated memory");
  state.counters["pairs"] = BATTLE_PAIRS;
}

void BM_BattleDistanceFree(benchmark::State& state) {
  RunBattleSearch(state, [](CBattleSearchScene& s, int from, int to) { return s.m_pFinder->DistanceFree(from, to); });
}

void BM_BattleDistanceOneEnded(benchmark::State& state) {
  RunBattleSearch(state, [](CBattleSearchScene& s, int from, int to) { return s.m_pReference->Distance(from, to); });
}

}  // namespace

BENCHMARK(BM_BattleDistanceFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleDistanceOneEnded)->Unit(benchmark::kMillisecond);
