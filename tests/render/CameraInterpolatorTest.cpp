// The camera interpolator on the demo flight scripts: the linear move and its angle rule,
// the wheel and collide zooms, the flight behind the hero and the battle flights. Every
// flight must end exactly on its goal.
#include "render/CameraInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/render/FunctionHeightMap.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeRenderHost.h"

namespace {

struct FakeTroop : CameraInterpolator::ITroop {
  int side = 0;
  D3DXVECTOR3 centre{0, 0, 0}, position{0, 0, 0};
  int living = 1;
  int GetSide() const override { return side; }
  D3DXVECTOR3 GetCentre() const override { return centre; }
  D3DXVECTOR3 GetPosition() const override { return position; }
  int GetLivingCount() const override { return living; }
};

class CameraInterpolatorTest : public testing::Test {
 protected:
  void SetUp() override {
    CArchiveFixture archive;
    archive.Add("camera.lua", ContentFile("camera.lua")).Add("path_camera.lua", ContentFile("path_camera.lua"));
    m_Files.WriteArchive(0, archive.Build());
    new fs::FileSystemArchive;
    CSingleton<CGlobalTimer>::Instance()->Start();
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->m_bOnGround = false;
    m_pCamera->m_bNeedTgHeight = false;
    m_Host.m_bHero = true;
    m_pInterp = CSingleton<CameraInterpolator>::Instance();
  }
  void TearDown() override {
    EXPECT_EQ(m_Lua.Top(), 0);  // every call into the flight scripts cleaned the stack
    KillSingleton<CameraInterpolator>();
    KillSingleton<CCamera>();
    KillSingleton<CGlobalTimer>();
    SetWorldEditorEnabled(false);
  }

  // Updates in 33 ms frames until the main move ends; the number of frames, or -1.
  int RunMain(int limit = 2000) {
    for (int i = 1; i <= limit; ++i) {
      m_pInterp->Update(33.0f);
      if (!m_pInterp->m_bActive) return i;
    }
    return -1;
  }

  CFakeRenderHost m_Host;
  CScriptEnv m_Lua;
  CFileSystemEnv m_Files;
  CCamera* m_pCamera = nullptr;
  CameraInterpolator* m_pInterp = nullptr;
};

}  // namespace

TEST_F(CameraInterpolatorTest, LinearMoveTurnsByTheUnwrapRuleAndLandsOnTheGoal) {
  struct Case {
    float fromYaw, toYaw, goalYaw, halfwayYaw;
  };
  // A goal more than half a turn below is raised by 360; half a turn above is kept (the long way).
  for (const Case& c : {Case{350, 10, 370, 360}, Case{10, 350, 350, 180}, Case{0, 90, 90, 45}}) {
    SCOPED_TRACE(c.fromYaw);
    const D3DXVECTOR3 from(1, 2, 3), to(11, -2, 43);
    m_pCamera->m_fDistance = 9.0f;
    m_pInterp->StartLinear(from, to, D3DXVECTOR3(-10, c.fromYaw, 0), D3DXVECTOR3(-30, c.toYaw, 0), 100.0f);
    // The camera jumps to the start with distance 0: the target is the eye.
    EXPECT_EQ(m_pCamera->m_vTgPosition, from);
    EXPECT_EQ(m_pCamera->m_fDistance, 0.0f);
    EXPECT_TRUE(m_pInterp->IsInterpolating());
    m_pInterp->Update(50.0f);
    EXPECT_FLOAT_EQ(m_pCamera->m_vRotation.y, c.halfwayYaw);
    EXPECT_FLOAT_EQ(m_pCamera->m_vTgPosition.z, 23.0f);
    // Elapsed equal to the duration still interpolates (t = 1) and keeps the move for a frame.
    m_pInterp->Update(50.0f);
    EXPECT_TRUE(m_pInterp->IsInterpolating());
    m_pInterp->Update(1.0f);
    EXPECT_FALSE(m_pInterp->IsInterpolating());
    EXPECT_EQ(m_pCamera->m_vTgPosition, to);
    EXPECT_EQ(m_pCamera->m_vRotation, D3DXVECTOR3(-30, c.goalYaw, 0));
    EXPECT_TRUE(m_pCamera->m_bOrbitChanged);
  }
}

TEST_F(CameraInterpolatorTest, LinearMoveWithoutDurationStandsAtItsGoal) {
  m_pInterp->StartLinear(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(5, 5, 5), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 0);
  m_pInterp->Update(0.0f);  // no time yet: no division by zero, the goal is shown
  EXPECT_EQ(m_pCamera->m_vTgPosition, D3DXVECTOR3(5, 5, 5));
  m_pInterp->Update(1.0f);
  EXPECT_FALSE(m_pInterp->IsInterpolating());
}

TEST_F(CameraInterpolatorTest, WheelZoomClampsAndLandsExactly) {
  struct Case {
    float start, delta, expected;
  };
  // One wheel step of the demo script is 6 units; the goal stays within 10..50.
  for (const Case& c : {Case{20, 2, 32}, Case{20, -5, 10}, Case{45, 4, 50}, Case{30, 0, 30}}) {
    SCOPED_TRACE(c.delta);
    m_pInterp->m_bActive = false;
    m_pCamera->m_fDistance = c.start;
    m_pInterp->WheelZoom(c.delta, 10.0f, 50.0f);
    EXPECT_EQ(m_Lua.Eval("LinearInterpolWhell.toDst"), std::to_string(static_cast<int>(c.expected)));
    // A running wheel zoom is no camera flight for the path player.
    EXPECT_FALSE(m_pInterp->IsInterpolating());
    EXPECT_EQ(m_pInterp->m_nMode, CameraInterpolator::MODE_WHEEL);
    EXPECT_GT(RunMain(), 0);
    EXPECT_EQ(m_pCamera->m_fDistance, c.expected);
    EXPECT_EQ(m_pCamera->m_fZoomDistance, c.expected);
  }
}

TEST_F(CameraInterpolatorTest, SecondWheelTurnKeepsTheRunningSpeed) {
  m_pCamera->m_fDistance = 20.0f;
  m_pInterp->WheelZoom(5, 0, 100);
  for (int i = 0; i < 3; ++i) m_pInterp->Update(33.0f);
  const std::string running = m_Lua.Eval("LinearInterpolWhell.curSpeed");
  ASSERT_NE(running, "0");
  m_pInterp->WheelZoom(1, 0, 100);
  EXPECT_EQ(m_Lua.Eval("LinearInterpolWhell.curSpeed"), running);
  ASSERT_GT(RunMain(), 0);
  // After the zoom ended, a new turn starts from the speed Init sets.
  m_pInterp->WheelZoom(1, 0, 100);
  EXPECT_EQ(m_Lua.Eval("LinearInterpolWhell.curSpeed"), "0");
}

TEST_F(CameraInterpolatorTest, CollideZoomRunsBesideTheMainMoveAndReportsItsStep) {
  m_pCamera->m_fDistance = 20.0f;
  m_pInterp->CollideZoom(-6, 4, 40);  // one collide step is 1 unit: goal 14
  EXPECT_TRUE(m_pInterp->m_bCollideActive);
  EXPECT_FALSE(m_pInterp->IsCollideRunning());  // the collide mode was started last
  EXPECT_FALSE(m_pInterp->m_bActive);
  float previous = m_pCamera->m_fDistance;
  int frames = 0;
  while (m_pInterp->m_bCollideActive && frames < 1000) {
    m_pInterp->Update(33.0f);
    EXPECT_FLOAT_EQ(m_pInterp->m_fLastCollideStep, std::fabs(previous - m_pCamera->m_fDistance));
    previous = m_pCamera->m_fDistance;
    ++frames;
  }
  EXPECT_FALSE(m_pInterp->m_bCollideActive);
  EXPECT_EQ(m_pCamera->m_fDistance, 14.0f);
  m_pInterp->StopCollide();
  EXPECT_EQ(m_pInterp->m_fLastCollideStep, 0.0f);
}

TEST_F(CameraInterpolatorTest, TargetFlightFollowsTheHeroAndLandsOnThePreset) {
  m_Host.m_vHeroRotation = D3DXVECTOR3(0, 30, 0);
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(-10, 100, 0), 12.0f);
  m_pInterp->StartTarget("p1", 0.0f, false);
  EXPECT_EQ(m_pInterp->m_nMode, CameraInterpolator::MODE_TARGET);
  EXPECT_TRUE(m_pInterp->IsInterpolating());
  for (int i = 0; i < 10; ++i) m_pInterp->Update(33.0f);
  // The hero turns while the camera flies: the goal follows.
  m_Host.m_vHeroRotation.y = 60.0f;
  ASSERT_GT(RunMain(), 0);
  // p1: dist 26, angleX -32, angleY 0, targetY 2.5; the yaw is 180 - hero yaw - angleY.
  EXPECT_EQ(m_pCamera->m_fDistance, 26.0f);
  EXPECT_EQ(m_pCamera->m_vTgPosition.y, 2.5f);
  EXPECT_EQ(m_pCamera->m_vRotation.x, -32.0f);
  EXPECT_FLOAT_EQ(std::fmod(m_pCamera->m_vRotation.y + 360.0f, 360.0f), 120.0f);
}

TEST_F(CameraInterpolatorTest, TargetFlightNeedsTheHeroAndSleepsInTheEditor) {
  m_Host.m_bHero = false;
  EXPECT_THROW(m_pInterp->StartTarget("p1", 0, false), CGameException);
  SetWorldEditorEnabled(true);
  m_pInterp->StartTarget("p1", 0, false);
  EXPECT_FALSE(m_pInterp->m_bActive);
}

TEST_F(CameraInterpolatorTest, BattleFlightChoosesItsPresetAndLandsOnTheTroop) {
  // Unique distances name the preset each start used.
  m_Lua.Run(
      "local i = 100 for _, n in ipairs({'ToCurrentCastTroopEnemy', 'ToCurrentShootTroopEnemy',"
      " 'ToCurrentAttackTroopEnemy', 'ToCurrentMoveTroopEnemy', 'ToCurrentCastTroopHero', 'ToCurrentShootTroopHero',"
      " 'ToCurrentAttackTroopHero', 'ToCurrentMoveTroopHero'}) do Camera.Presets[n].dist = i i = i + 1 end");
  m_Host.m_vMovingTroopCell = D3DXVECTOR3(7, 0, 9);
  FakeTroop enemy, hero, other;
  enemy.side = 1;
  hero.side = 2;
  struct Case {
    const FakeTroop* troop;
    const FakeTroop* target;
    bool shoot, cast;
    int dist;
  };
  const Case cases[] = {{&enemy, &other, false, true, 100}, {&enemy, &other, true, false, 101},
                        {&enemy, &other, false, false, 102}, {&enemy, nullptr, false, false, 103},
                        {&hero, &other, true, true, 104},   {&hero, &other, true, false, 105},
                        {&hero, &other, false, false, 106}, {&hero, nullptr, false, false, 107}};
  for (const Case& c : cases) {
    m_pInterp->ToCurrentTroop(c.troop, c.target, c.shoot, "", c.cast);
    EXPECT_EQ(m_Lua.Eval("LiearInterpolFull.toDst"), std::to_string(c.dist));
  }
}

TEST_F(CameraInterpolatorTest, BattleFlightAimsFromTheTroopFramesTheEnemyAndFollowsTheGround) {
  CFunctionHeightMap ground([](float x, float z) { return 0.5f * x + z; });
  m_Lua.Run("Camera.Presets.ToCurrentAttackTroopHero = { dist = 20, angleX = -30, angleY = 10, offsX = 0, offsZ = 2,"
            " speed = 2, tb = 0.2, te = 0.3 }");
  FakeTroop hero, target;
  hero.side = 2;
  hero.living = 1;
  hero.centre = D3DXVECTOR3(0, 0, 0);
  target.position = D3DXVECTOR3(10, 0, 0);  // due +x of the acting troop
  m_pCamera->SetOrbit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-20, 0, 0), 30.0f);
  m_pInterp->ToCurrentTroop(&hero, &target, false, "", false);
  // yaw(P - T) = 90 degrees, so the goal yaw is 180 - 90 + 10; the offset (0, 0, 2) turned by
  // yaw(T - P) = 270 degrees points along -x.
  ASSERT_GT(RunMain(), 0);
  EXPECT_EQ(m_pCamera->m_fDistance, 20.0f);
  EXPECT_NEAR(m_pCamera->m_vTgPosition.x, 8.0f, 1e-4);
  EXPECT_NEAR(m_pCamera->m_vTgPosition.z, 0.0f, 1e-4);
  EXPECT_FLOAT_EQ(m_pCamera->m_vTgPosition.y, 0.5f * m_pCamera->m_vTgPosition.x + m_pCamera->m_vTgPosition.z + 4.0f);
  EXPECT_EQ(m_pCamera->m_vRotation.x, -30.0f);
  EXPECT_NEAR(m_pCamera->m_vRotation.y, 100.0f, 1e-3);

  // A hero-side troop without a target: the offsets apply unturned.
  m_Lua.Run("Camera.Presets.ToCurrentMoveTroopHero.offsX = 3 Camera.Presets.ToCurrentMoveTroopHero.offsZ = -6");
  hero.centre = D3DXVECTOR3(1, 0, 1);
  m_pInterp->ToCurrentTroop(&hero, nullptr, false, "", false);
  EXPECT_EQ(m_Lua.Eval("LiearInterpolFull.toPos.x"), "4");
  EXPECT_EQ(m_Lua.Eval("LiearInterpolFull.toPos.z"), "-5");
  EXPECT_THROW(m_pInterp->ToCurrentTroop(nullptr, nullptr, false, "", false), CGameException);

  // An enemy's turn is seen from the side of what it acts on: the look-at point is its target
  // (or the cell it walks to) moved by the offset toward the acting troop, and the camera
  // looks from there toward the troop.
  m_Lua.Run("for _, n in ipairs({'ToCurrentAttackTroopEnemy', 'ToCurrentMoveTroopEnemy'}) do"
            " Camera.Presets[n] = { dist = 60, angleX = -48, angleY = 0, offsX = 0, offsZ = 8, speed = 1 } end");
  m_Host.m_vMovingTroopCell = D3DXVECTOR3(-1, 0, 30);
  FakeTroop enemy;
  enemy.side = 1;
  enemy.centre = D3DXVECTOR3(-1, 0, 10);
  target.position = D3DXVECTOR3(19, 0, 10);  // due +x of the wolves
  m_pInterp->ToCurrentTroop(&enemy, &target, false, "", false);
  const auto goal = [&](const char* field) { return std::stof(m_Lua.Eval(std::string("LiearInterpolFull.") + field)); };
  EXPECT_NEAR(goal("toPos.x"), 11.0f, 1e-4f);
  EXPECT_NEAR(goal("toPos.z"), 10.0f, 1e-4f);
  EXPECT_NEAR(goal("toAng.y"), 90.0f, 1e-4f);
  m_pInterp->ToCurrentTroop(&enemy, nullptr, false, "", false);  // walking due +z
  EXPECT_NEAR(goal("toPos.x"), -1.0f, 1e-4f);
  EXPECT_NEAR(goal("toPos.z"), 22.0f, 1e-4f);
  EXPECT_NEAR(goal("toAng.y"), 180.0f, 1e-4f);
}
