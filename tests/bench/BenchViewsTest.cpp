// The scenes of the world map's and the battle's frame benchmarks, run for a few frames each
// through the benchmarks' own set-up (bench/): the camera must stay at the view the scene
// put it at, or the benchmark times another picture than it names. A cursor left at a screen
// edge turns the world map's camera: the watch must see that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BattleGameScene.h"
#include "bench/BenchGame.h"
#include "bench/BenchViews.h"
#include "bench/WorldLevelBenchScene.h"
#include "core/GlobalTimer.h"
#include "engine/Engine.h"
#include "engine/TimedViews.h"
#include "tactic/TacticCreature.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "world/Hero.h"

namespace {

constexpr int WATCHED_FRAMES = 8;

// Runs frames and tells whether the camera stayed where it was when they began.
bool CameraStaysFor(nBench::CBenchGame& game, int frames) {
  nBench::CCameraWatch camera;
  bool still = true;
  for (int frame = 0; frame < frames; ++frame) {
    if (!game.RunToPresent()) return false;
    still = camera.Still();
  }
  return still;
}

// While one lives, each update of the game advances it by `ms` whatever time the frame took.
// The way to the battle's first turn of the player (the opening flight, then the wolves'
// walks and bites) is about 20 s of game time, which on the real clock costs 20 s of frames
// however cheap they are; steps of 200 ms (the timer passes deltas up to 300 ms unchanged)
// play it in a few hundred frames. The watched frames run on the real clock, as the
// benchmark's do.
struct SFixedStep {
  explicit SFixedStep(float ms) { CSingleton<CEngine>::m_instance->m_pTimer->SetFixedDelta(ms); }
  ~SFixedStep() { CSingleton<CEngine>::m_instance->m_pTimer->SetFixedDelta(0.0f); }
  SFixedStep(const SFixedStep&) = delete;
  SFixedStep& operator=(const SFixedStep&) = delete;
};

constexpr float BATTLE_WAY_STEP_MS = 200.0f;

// Every creature's scale, which the battle's placing draws from the random numbers.
std::string CreatureScales() {
  CTacticAI* ai = CSingleton<CTacticLevel>::m_instance->GetTacticAI();
  std::string scales;
  for (int i = 0; i < ai->GetTotalTroopCount(); ++i)
    for (CTacticCreature* creature : ai->TroopAt(i)->m_live)
      if (creature != nullptr)
        scales += std::to_string(creature->m_vScale.x) + "," + std::to_string(creature->m_vScale.y) + "," +
                  std::to_string(creature->m_vScale.z) + " ";
  return scales;
}

// The world level's hero and the camera stand at the view.
void ExpectAtView(const ST_TIMED_VIEW& view) {
  const D3DXVECTOR3 hero = *CEngine::GetWorldLevel()->GetHero()->GetPosition();
  EXPECT_NEAR(hero.x, view.m_fHeroX, 0.01f);
  EXPECT_NEAR(hero.z, view.m_fHeroZ, 0.01f);
  const ST_CAMERA_STATE camera = nBench::CameraNow();
  EXPECT_NEAR(camera.m_vRotation.x, view.m_fPitch, 0.01f);
  EXPECT_NEAR(camera.m_vRotation.y, view.m_fYaw, 0.01f);
  EXPECT_NEAR(camera.m_fDistance, view.m_fDistance, 0.01f);
}

class BenchViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  TempDir m_Folder{std::filesystem::temp_directory_path(), "corvanex-bench-views-test"};
};

TEST_F(BenchViewsTest, EachWorldMapViewKeepsItsCameraAndAnEdgeCursorTurnsIt) {
  for (const ST_TIMED_VIEW& view : CTimedViews::All()) {
    if (view.m_ePlace != TVP_WORLD_MAP) continue;
    SCOPED_TRACE(view.m_pName);
    TempDir folder{std::filesystem::temp_directory_path(), "corvanex-bench-views-test"};
    ASSERT_TRUE(nBench::MakeGameFolder(folder.Path()));
    nBench::CBenchGame game(folder.Dir(), nBench::WORLD_LEVEL_CLASS);
    int armies = 0;
    const char* failed = nBench::StartWorldLevelScene(game, view, &armies);
    ASSERT_EQ(failed, nullptr) << failed;
    ExpectAtView(view);
    EXPECT_TRUE(CameraStaysFor(game, WATCHED_FRAMES)) << "the camera moved at the view";
    // The cursor resting at the left edge, as it rests offscreen when nothing parks it.
    nBench::ParkCursor(0.0f, 0.5f * g_fScreenHeight);
    CSingleton<CCursor>::m_instance->FollowMouse();
    EXPECT_FALSE(CameraStaysFor(game, WATCHED_FRAMES)) << "the watch did not see the edge turn the camera";
  }
}

TEST_F(BenchViewsTest, TheWorldMapBesideTheWolvesAndTheBattlesFirstTurnKeepTheirCamera) {
  struct SCase {
    const char* name;
    bool battle;
    nBench::E_BATTLE_CURSOR cursor;
  };
  const SCase cases[] = {
      {"the world map beside the wolves", false, nBench::BC_ON_BAR},
      {"the battle, cursor on the bar", true, nBench::BC_ON_BAR},
      {"the battle, cursor over the field", true, nBench::BC_OVER_FIELD},
  };
  std::string firstScales;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    nBench::SBattleGame battle;
    const std::string started = battle.Start();
    ASSERT_EQ(started, "");
    nBench::CBenchGame& game = *battle.m_pGame;
    std::string reached;
    if (c.battle) {
      const SFixedStep step(BATTLE_WAY_STEP_MS);
      reached = nBench::ToPlayersFirstTurn(game, c.cursor);
    } else {
      reached = nBench::BackToTheWorldMapView(game);
    }
    ASSERT_EQ(reached, "");
    EXPECT_TRUE(CameraStaysFor(game, WATCHED_FRAMES)) << "the camera moved";
    EXPECT_EQ(c.battle, nBench::BattleCurrent());
    if (!c.battle) continue;
    // What a failure would tell of the battle.
    EXPECT_EQ(nBench::BattleStateNow(),
              "phase 0 (the player's turn), the acting troop's side 0, the battle is the current scene, the hero lives; "
              "seed 1");
    // Seeded alike, each battle places its creatures alike, whatever was drawn before it.
    const std::string scales = CreatureScales();
    if (firstScales.empty()) firstScales = scales;
    EXPECT_EQ(scales, firstScales);
  }
}

// The running game's own timing takes its view from the environment: the hero and the camera
// at the view as soon as the world level is current, the cursor parked.
TEST_F(BenchViewsTest, TheGameTakesTheAskedViewAtItsWorldLevel) {
  const ST_TIMED_VIEW& view = *CTimedViews::Find("town");
  const ScopedEnv asked(TIMED_VIEW_VARIABLE, view.m_pName);
  ASSERT_TRUE(nBench::MakeGameFolder(m_Folder.Path()));
  nBench::CBenchGame game(m_Folder.Dir(), nBench::WORLD_LEVEL_CLASS);
  ASSERT_TRUE(game.Start("-nologo"));
  ASSERT_TRUE(nBench::RunUntil(game, 200, nBench::WorldLevelCurrent));
  for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(game.RunToPresent());
  ExpectAtView(view);
  EXPECT_FALSE(CSingleton<CCursor>::m_instance->IsMouseDriven());
  EXPECT_TRUE(CameraStaysFor(game, WATCHED_FRAMES)) << "the camera moved at the asked view";
}

}  // namespace
