// Forty demo creatures (ten archers and ten wolves a side, Unit.Archer and Unit.Wolf of the
// content, made through real troops and placed on a battle field of radius 60 by the
// battle's placing tables) drawn at 800 x 600, one fixed step of animation per frame:
//   full:  each creature with its health bar and its shadow, and the archers' arrows in
//          flight across the field (relaunched when they land);
//   bare:  the same skinned models in the same poses, without bars, shadows or arrows;
//   empty: the frame cleared and presented with nothing in it.
// After it measures, each benchmark draws one frame of its kind and reads it back: where
// every creature stands (a small window around the middle of its box on screen) the full
// and bare frames must show more than the clear colour, and the empty frame nothing; the
// counts (forty creatures in view, their shadows and bars, twenty arrows, arrows in flight
// in the full frames, at least one draw a model and two more a creature with bar and
// shadow) must hold. Any failure stops it with an error.
// BM_BattleCreatureShadowsInTurns draws, in turns of two frames (the second timed), the full
// frame as the game draws it, the full frame with every shadow drawn on its own visit to the
// shadow texture (the old way), the full frame without shadows and the bare frame; figures:
// the median ms of each, each one's ratio to the bare frame and the visits to the shadow
// texture in a full frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/BackBufferCheck.h"
#include "bench/BattleBenchScene.h"
#include "bench/BenchStats.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "render/CameraState.h"
#include "render/Frustum.h"
#include "tactic/Arrow.h"

namespace {

constexpr int CREATURE_PER_TROOP = 10;
constexpr int CREATURE_TOTAL = 4 * CREATURE_PER_TROOP;
constexpr int CREATURE_ARCHERS = 2 * CREATURE_PER_TROOP;
constexpr float CREATURE_STEP_MS = 33.333332f;
constexpr int CREATURE_WINDOW = 6;
// Looking down at the field's centre from the hero's side.
constexpr float CREATURE_CAMERA_PITCH = -42.0f;
constexpr float CREATURE_CAMERA_DISTANCE = 125.0f;

enum class E_CREATURE_FRAME { FULL, BARE, EMPTY };

class CBattleCreatureScene {
 public:
  CBattleCreatureScene() {
    CrtSrand(3);
    const CPlacingTroop::STroops heroes =
        m_Battle.MakeSide(0, {{"Archer", CREATURE_PER_TROOP}, {"Wolf", CREATURE_PER_TROOP}});
    const CPlacingTroop::STroops enemies =
        m_Battle.MakeSide(1, {{"Wolf", CREATURE_PER_TROOP}, {"Archer", CREATURE_PER_TROOP}});
    CPlacingTroop placing(heroes, enemies);
    m_Creatures = m_Battle.Creatures();
    for (CTacticCreature* creature : m_Creatures) {
      creature->UpdateAliveFlag();
      if (creature->GetArrow() != nullptr) m_Arrows.push_back(creature->GetArrow());
    }
    // The camera as the battle sets it, by its orbit: every creature's shadow puts the
    // camera back through that state, so the view must be made from it.
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->m_pFrustum = CSingleton<CFrustum>::Instance();
    const float aspect = static_cast<float>(nBench::GAME_WIDTH) / static_cast<float>(nBench::GAME_HEIGHT);
    camera->SetState(ST_CAMERA_STATE(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                     D3DXVECTOR3(CREATURE_CAMERA_PITCH, 0.0f, 0.0f), CREATURE_CAMERA_DISTANCE, 50.0f,
                                     1.0f, 600.0f, aspect, false, 0.0f, false));
    camera->UpdateNow();
    CRenderObject::s_pCamera = camera;
    CRenderObject::s_pFrustum = camera->m_pFrustum;
    m_ViewProjection = camera->GetView() * camera->GetProjection();
    // One full frame places every creature in view and sets its level of detail.
    std::uint64_t draws = 0;
    m_sPrimeError = m_Battle.Content().Frame(
        [this] {
          Animate();
          Draw(E_CREATURE_FRAME::FULL);
        },
        &draws);
  }

  // Counts that must hold before the frames mean anything; empty when they do.
  std::string CheckCounts() const {
    if (!m_sPrimeError.empty()) return m_sPrimeError;
    if (static_cast<int>(m_Creatures.size()) != CREATURE_TOTAL) return "the troops did not make forty creatures";
    if (static_cast<int>(m_Arrows.size()) != CREATURE_ARCHERS) return "not every archer has its arrow";
    if (CUnitShadow::GetLiveCount() < CREATURE_TOTAL) return "not every creature has its shadow";
    for (CTacticCreature* creature : m_Creatures) {
      if (creature->GetCell() < 0) return "a creature was not placed on the field";
      if (!creature->IsInFrustum()) return "a creature is out of view";
      if (!creature->IsHealthBarShown() || creature->GetHealthBar() == nullptr) return "a creature shows no health bar";
      if (creature->GetCurrentAnimation() == nullptr) return "a creature has no clip";
    }
    return {};
  }

  // One fixed step of every creature's clip, and the arrows' flight.
  void Animate() {
    for (CTacticCreature* creature : m_Creatures) {
      creature->FixedUpdate();
      creature->Update(CREATURE_STEP_MS);
    }
  }

  void Draw(E_CREATURE_FRAME kind) {
    if (kind == E_CREATURE_FRAME::EMPTY) return;
    for (CTacticCreature* creature : m_Creatures) {
      if (kind == E_CREATURE_FRAME::FULL) {
        // As the battle draws it: the creature's shadow, model and bar.
        creature->Render();
      } else {
        creature->SetWorldTransform();
        creature->GetCurrentAnimation()->DrawMeshPasses(creature->GetLod());
      }
    }
    if (kind != E_CREATURE_FRAME::FULL) return;
    for (std::size_t i = 0; i < m_Arrows.size(); ++i) {
      Arrow* arrow = m_Arrows[i];
      if (!arrow->IsFlying()) {
        // Across the field to the creature on the other side.
        const D3DXVECTOR3* aim = m_Creatures[(i * 17 + CREATURE_TOTAL / 2) % m_Creatures.size()]->GetPosition();
        arrow->LaunchTo(*aim);
      }
      arrow->Update(CREATURE_STEP_MS);
      if (arrow->IsFlying()) ++m_nArrowsInFlight;
      arrow->Render();
    }
  }

  // One frame of the kind drawn and read back: empty when every creature's window shows
  // something (full, bare) or nothing (empty).
  std::string CheckFrame(E_CREATURE_FRAME kind) {
    if (FAILED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, nBench::CONTENT_CLEAR_COLOUR, 1.0f,
                                   0)) ||
        FAILED(g_pD3DDevice->BeginScene()))
      return "the check frame could not begin";
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->ResetMode();
    camera->Apply3D();
    Animate();
    Draw(kind);
    if (FAILED(g_pD3DDevice->EndScene())) return "the check frame could not end";
    const CBackBufferPixels pixels = ReadBackBuffer(g_pD3DDevice);
    if (pixels.m_Data.empty()) return "the check frame could not be read";
    int seen = 0;
    for (CTacticCreature* creature : m_Creatures) {
      D3DXVECTOR3 middle = *creature->GetPosition();
      middle.y += 0.5f * creature->GetBoxHeight();
      if (CreatureWindowDrawn(pixels, middle)) ++seen;
    }
    const int wanted = kind == E_CREATURE_FRAME::EMPTY ? 0 : CREATURE_TOTAL;
    if (seen != wanted)
      return std::to_string(seen) + " of " + std::to_string(CREATURE_TOTAL) + " creature windows drawn, " +
             std::to_string(wanted) + " wanted";
    return {};
  }

  nBench::CWorldContentScene& Content() { return m_Battle.Content(); }
  const std::vector<CTacticCreature*>& Creatures() const { return m_Creatures; }
  long long ArrowsInFlight() const { return m_nArrowsInFlight; }

 private:
  // Whether a pixel of the window around the point's place on screen is not the clear colour.
  bool CreatureWindowDrawn(const CBackBufferPixels& pixels, const D3DXVECTOR3& point) const {
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &m_ViewProjection);
    const int cx = static_cast<int>((clip.x + 1.0f) * 0.5f * static_cast<float>(pixels.m_nWidth));
    const int cy = static_cast<int>((1.0f - clip.y) * 0.5f * static_cast<float>(pixels.m_nHeight));
    for (int y = cy - CREATURE_WINDOW; y <= cy + CREATURE_WINDOW; ++y) {
      for (int x = cx - CREATURE_WINDOW; x <= cx + CREATURE_WINDOW; ++x) {
        if (x < 0 || y < 0 || x >= static_cast<int>(pixels.m_nWidth) || y >= static_cast<int>(pixels.m_nHeight))
          continue;
        const std::uint32_t pixel = pixels.m_Data[static_cast<std::size_t>(y) * pixels.m_nWidth + x];
        if (!RgbWithin(pixel, nBench::CONTENT_CLEAR_COLOUR, 8)) return true;
      }
    }
    return false;
  }

  nBench::CBattleBenchScene m_Battle;
  std::vector<CTacticCreature*> m_Creatures;
  std::vector<Arrow*> m_Arrows;
  D3DXMATRIX m_ViewProjection;
  long long m_nArrowsInFlight = 0;
  std::string m_sPrimeError;
};

void RunBattleCreatures(benchmark::State& state, E_CREATURE_FRAME kind) {
  CBattleCreatureScene scene;
  std::string error = scene.CheckCounts();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::uint64_t glDraws = 0;
  for (auto _ : state) {
    error = scene.Content().Frame(
        [&] {
          scene.Animate();
          scene.Draw(kind);
        },
        &glDraws);
    if (!error.empty()) break;
  }
  if (error.empty()) error = scene.CheckFrame(kind);
  if (error.empty() && kind == E_CREATURE_FRAME::FULL && scene.ArrowsInFlight() == 0) error = "no arrow flew";
  // Every model is at least one draw; with bars and shadows each creature adds two more.
  const std::uint64_t leastDraws = kind == E_CREATURE_FRAME::EMPTY ? 0
                                   : kind == E_CREATURE_FRAME::BARE ? CREATURE_TOTAL
                                                                    : 3 * CREATURE_TOTAL;
  if (error.empty() && glDraws < leastDraws) error = "a frame issued fewer draws than its objects need";
  if (error.empty() && kind == E_CREATURE_FRAME::EMPTY && glDraws != 0) error = "the empty frame drew something";
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["creatures"] = CREATURE_TOTAL;
  state.counters["gl_draws"] = static_cast<double>(glDraws);
}

void BM_BattleCreatureShadowsInTurns(benchmark::State& state) {
  CBattleCreatureScene scene;
  std::string error = scene.CheckCounts();
  if (!error.empty()) return state.SkipWithError(error.c_str());
  // 0 full, 1 full with each shadow on its own, 2 full without shadows, 3 bare.
  constexpr int KINDS = 4;
  std::vector<double> times[KINDS];
  std::uint64_t visits = 0;
  for (auto _ : state) {
    for (int kind = 0; kind < KINDS && error.empty(); ++kind) {
      CUnitShadow::s_bOneAtATime = kind == 1;
      for (CTacticCreature* creature : scene.Creatures()) creature->GetShadow()->SetVisible(kind != 2);
      const auto draw = [&] {
        scene.Animate();
        scene.Draw(kind == 3 ? E_CREATURE_FRAME::BARE : E_CREATURE_FRAME::FULL);
      };
      // An untimed frame of the kind first: the game draws the same kind frame after frame,
      // and the shadows' atlas takes the shadows of the frame before.
      std::uint64_t glDraws = 0;
      error = scene.Content().Frame(draw, &glDraws);
      if (!error.empty()) break;
      const std::uint64_t before = CUnitShadow::GetTargetVisits();
      const auto start = std::chrono::steady_clock::now();
      error = scene.Content().Frame(draw, &glDraws);
      times[kind].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (kind == 0) visits += CUnitShadow::GetTargetVisits() - before;
    }
  }
  CUnitShadow::s_bOneAtATime = false;
  for (CTacticCreature* creature : scene.Creatures()) creature->GetShadow()->SetVisible(true);
  if (error.empty()) error = scene.CheckFrame(E_CREATURE_FRAME::FULL);
  if (!error.empty()) return state.SkipWithError(error.c_str());
  const char* names[KINDS] = {"ms_full", "ms_full_old_shadows", "ms_full_no_shadows", "ms_bare"};
  const double bare = nBench::Median(times[3]);
  for (int kind = 0; kind < KINDS; ++kind) {
    state.counters[names[kind]] = nBench::Median(times[kind]);
    if (kind < 3 && bare > 0) state.counters[std::string("x") + (names[kind] + 3)] = nBench::Median(times[kind]) / bare;
  }
  state.counters["shadow_visits_per_frame"] = static_cast<double>(visits) / static_cast<double>(state.iterations());
}

void BM_BattleCreaturesWithBarsShadowsArrowsWarmInProcess(benchmark::State& state) {
  RunBattleCreatures(state, E_CREATURE_FRAME::FULL);
}
void BM_BattleCreaturesBareModelsWarmInProcess(benchmark::State& state) {
  RunBattleCreatures(state, E_CREATURE_FRAME::BARE);
}
void BM_BattleCreaturesEmptyFrameWarmInProcess(benchmark::State& state) {
  RunBattleCreatures(state, E_CREATURE_FRAME::EMPTY);
}

}  // namespace

BENCHMARK(BM_BattleCreaturesWithBarsShadowsArrowsWarmInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleCreaturesBareModelsWarmInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleCreaturesEmptyFrameWarmInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleCreatureShadowsInTurns)->Unit(benchmark::kMillisecond)->Iterations(30);
