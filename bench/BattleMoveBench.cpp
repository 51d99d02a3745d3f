// Ten demo wolves (Unit.Wolf of the content, made through a real troop) on a battle field of
// radius 60 over flat ground, walking across it on crossing straight paths: MoveTo of all
// ten with the time line (path, trajectory build and reservation; the time line emptied at
// the start of each round), against the trajectory builds alone over the same paths and
// walk clips. Both figures are warm, in-process: the models, field and tables are made
// once.
// Before and after it measures, each benchmark plays one round to the end, fixed step by
// fixed step, and checks that every walker's trajectory has frames, that every walker
// arrives on its target cell and that no two walkers on their way stand in one cell at one
// step; any failure stops it with an error.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "bench/BattleBenchScene.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "platform/CRuntime.h"
#include "tactic/TrajectoryMove.h"
#include "tactic/WidthFind.h"

namespace {

constexpr int MOVE_WALKERS = 10;
constexpr int MOVE_STEP_LIMIT = 5000;

class CBattleMoveScene {
 public:
  CBattleMoveScene() : m_Finder(m_Battle.Field()), m_Trajectories(MOVE_WALKERS) {
    CrtSrand(7);
    m_Battle.MakeSide(0, {{"Wolf", MOVE_WALKERS}});
    m_Walkers = m_Battle.Creatures();
    if (static_cast<int>(m_Walkers.size()) != MOVE_WALKERS) {
      m_sError = "the troop did not make ten wolves";
      return;
    }
    // Starts in a column on the left, targets in a column on the right in reverse order:
    // every path crosses the others near the middle.
    std::set<int> cells;
    for (int i = 0; i < MOVE_WALKERS; ++i) {
      const float z = -40.5f + 9.0f * static_cast<float>(i);
      const float targetZ = -40.5f + 9.0f * static_cast<float>(MOVE_WALKERS - 1 - i);
      const int start = m_Battle.Field()->GetCellIndex(-28.0f, z);
      const int target = m_Battle.Field()->GetCellIndex(28.0f, targetZ);
      cells.insert(start);
      cells.insert(target);
      m_Walkers[static_cast<std::size_t>(i)]->SetCell(start);
      m_Targets.push_back(target);
    }
    if (static_cast<int>(cells.size()) != 2 * MOVE_WALKERS) {
      m_sError = "the start and target cells are not all different";
      return;
    }
    for (int i = 0; i < MOVE_WALKERS; ++i) {
      CTacticCreature* walker = m_Walkers[static_cast<std::size_t>(i)];
      CSimpleStack<D3DXVECTOR2>& segment = m_Finder.Segment(walker->GetCell(), m_Targets[static_cast<std::size_t>(i)]);
      m_Paths.emplace_back(&segment[0], &segment[0] + segment.GetCount());
      m_Clips.push_back(walker->GetMoveSet() != nullptr ? walker->GetMoveSet()->GetNext() : nullptr);
      if (m_Paths.back().size() < 2 || m_Clips.back() == nullptr) m_sError = "a walker has no path or no walk clip";
    }
  }

  // One round of moves: the time line emptied, then every walker's MoveTo.
  void MoveAll() {
    m_Battle.TimeLine()->Clear();
    for (int i = 0; i < MOVE_WALKERS; ++i)
      m_Walkers[static_cast<std::size_t>(i)]->MoveTo(m_Targets[static_cast<std::size_t>(i)],
                                                       &m_Trajectories[static_cast<std::size_t>(i)], &m_Finder, 0);
  }

  // The trajectories alone over the same paths and clips.
  void BuildAll() {
    for (int i = 0; i < MOVE_WALKERS; ++i) {
      const std::vector<D3DXVECTOR2>& path = m_Paths[static_cast<std::size_t>(i)];
      m_Trajectories[static_cast<std::size_t>(i)].Build(path.data(), static_cast<unsigned>(path.size()),
                                                         m_Clips[static_cast<std::size_t>(i)]);
    }
  }

  // A round played to the end: empty when every walker had frames, arrived, and no two
  // walkers on their way shared a cell at any step.
  std::string PlayRound() {
    if (!m_sError.empty()) return m_sError;
    MoveAll();
    m_nDelayed = 0;
    m_nFrames = 0;
    for (int i = 0; i < MOVE_WALKERS; ++i) {
      const unsigned frames = m_Trajectories[static_cast<std::size_t>(i)].GetFrameCount();
      if (frames == 0) return "a walker's trajectory has no frames";
      m_nFrames += frames;
      if (m_Walkers[static_cast<std::size_t>(i)]->GetState() == CS_WALK_DELAY) ++m_nDelayed;
    }
    for (int step = 0; step <= MOVE_STEP_LIMIT; ++step) {
      std::set<int> taken;
      int walking = 0;
      for (CTacticCreature* walker : m_Walkers) {
        if (walker->GetState() != CS_WALK && walker->GetState() != CS_WALK_DELAY) continue;
        ++walking;
        const D3DXVECTOR3* p = walker->GetPosition();
        if (!taken.insert(m_Battle.Field()->GetCellIndex(p->x, p->z)).second)
          return "two walkers stood in one cell at step " + std::to_string(step);
      }
      if (walking == 0) break;
      if (step == MOVE_STEP_LIMIT) return "the walkers did not arrive";
      for (CTacticCreature* walker : m_Walkers) walker->FixedUpdate();
    }
    for (int i = 0; i < MOVE_WALKERS; ++i) {
      const D3DXVECTOR3* p = m_Walkers[static_cast<std::size_t>(i)]->GetPosition();
      if (m_Battle.Field()->GetCellIndex(p->x, p->z) != m_Targets[static_cast<std::size_t>(i)])
        return "a walker did not arrive on its target cell";
    }
    return {};
  }

  int Delayed() const { return m_nDelayed; }
  unsigned Frames() const { return m_nFrames; }

 private:
  nBench::CBattleBenchScene m_Battle;
  CWidthFind m_Finder;
  std::vector<CTrajectoryMove> m_Trajectories;
  std::vector<CTacticCreature*> m_Walkers;
  std::vector<int> m_Targets;
  std::vector<std::vector<D3DXVECTOR2>> m_Paths;
  std::vector<CSimpleAnimation*> m_Clips;
  std::string m_sError;
  int m_nDelayed = 0;
  unsigned m_nFrames = 0;
};

template <class Round>
void RunBattleMove(benchmark::State& state, Round round) {
  CBattleMoveScene scene;
  std::string error = scene.PlayRound();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    round(scene);
    benchmark::ClobberMemory();
  }
  error = scene.PlayRound();
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["walkers"] = MOVE_WALKERS;
  state.counters["frames"] = scene.Frames();
  state.counters["delayed"] = scene.Delayed();
}

void BM_BattleMoveToTenWalkersWarmInProcess(benchmark::State& state) {
  RunBattleMove(state, [](CBattleMoveScene& scene) { scene.MoveAll(); });
}

void BM_BattleTrajectoryBuildsWarmInProcess(benchmark::State& state) {
  RunBattleMove(state, [](CBattleMoveScene& scene) { scene.BuildAll(); });
}

}  // namespace

BENCHMARK(BM_BattleMoveToTenWalkersWarmInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleTrajectoryBuildsWarmInProcess)->Unit(benchmark::kMicrosecond);
