// World figures: distances, clip sets, wandering inside the army's circle, death and rising,
// and the Lua methods' refusals of arguments that would crash or poison the figure.
#include "world/WorldUnit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "mesh/LoopAnimation.h"
#include "platform/CRuntime.h"
#include "script/LuaArrayRecords.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/world/WorldUnitsTestEnv.h"

namespace {

// A plain range of a mesh walking one unit a frame towards -z.
CSimpleAnimation* WorldUnitPlainClip(const char* name, int frames) {
  ST_ANIM_RANGE range;
  range.m_sName = name;
  range.m_nFirst = 0;
  // The range counts its last frame in: 20 frames run from 0 to 19.
  range.m_nLast = frames - 1;
  return new CSimpleAnimation(range, new CTrackMesh(CTrackMesh::Walk(frames)), true);
}

class WorldUnitTest : public CWorldUnitsTest {
 protected:
  void SetUp() override {
    CWorldUnitsTest::SetUp();
    // A fixed seed starts each test at the same place in the random sequence, so a failure that
    // hangs on a draw can be repeated.
    CrtSrand(4321);
  }
};

}  // namespace

TEST_F(WorldUnitTest, DistanceIsSquaredToAPointAndToAnObject) {
  NewUnit("u");
  NewUnit("v");
  // Distances stay squared: (3, 4) to the origin is 9 + 16 = 25, not 5, whether the goal is given
  // as a point or as an object.
  m_Lua.Run("u:SetPos(3, 4) v:SetPos(0, 0)");
  EXPECT_EQ(m_Lua.Eval("u:Distance(0, 0)"), "25");
  EXPECT_EQ(m_Lua.Eval("u:Distance(v)"), "25");
  // Angles are in degrees and 0 points towards -z: from (3, 4) the point (3, 0) lies straight that
  // way and (3, 8) straight behind.
  EXPECT_EQ(m_Lua.Eval("u:GetAngleBetween(3, 0)"), "0");
  EXPECT_EQ(m_Lua.Eval("u:GetAngleBetween(3, 8)"), "180");
}

TEST_F(WorldUnitTest, PlayingTheSameSetTwiceChangesNothingAndKeepRunningSwitchesWithoutRestart) {
  CWorldUnit* unit = NewUnit("u");
  unit->FindAnimSet("MoveWorld")->AddAnimation(WorldUnitPlainClip("walk", 20), 1);
  unit->FindAnimSet("Stop")->AddAnimation(WorldUnitPlainClip("stand", 20), 1);

  unit->PlayAnimByName("MoveWorld", true, false);
  CSimpleAnimation* walk = unit->GetCurrentClip();
  ASSERT_NE(walk, nullptr) << "the first play starts a clip even with keepRunning";
  // Steps the clip so that a restart would show as a jump back to frame 0 in the checks below.
  for (int i = 0; i < 5; ++i) walk->FixedUpdate();
  const int frame = walk->GetCurrentFrame();
  unit->PlayAnimByName("MoveWorld", false, false);
  EXPECT_EQ(unit->GetCurrentClip(), walk);
  EXPECT_EQ(walk->GetCurrentFrame(), frame) << "the same name again restarts nothing";

  // With keepRunning the set changes at once while the old set's clip plays on, so the current
  // clip need not belong to the current set.
  unit->PlayAnimByName("Stop", true, false);
  EXPECT_EQ(unit->GetCurrentSetName(), "Stop");
  EXPECT_EQ(unit->GetCurrentSet(), unit->FindAnimSet("Stop"));
  EXPECT_EQ(unit->GetCurrentClip(), walk) << "keepRunning lets the running clip go on";
  // The current name is now "Stop", so this is a change of set. "MoveWorld" holds a single clip,
  // so its next one is the same walk from frame 0.
  unit->PlayAnimByName("MoveWorld", false, false);
  EXPECT_EQ(unit->GetCurrentClip(), walk);
  EXPECT_EQ(walk->GetCurrentFrame(), 0) << "without keepRunning the set starts its next clip";

  EXPECT_EQ(ErrorOf("u:PlayAnim('Fly')").find("Нет такого типа анимации - Fly") != std::string::npos, true);
}

TEST_F(WorldUnitTest, WanderTargetsLieInsideTheCircleAndReachingOrLeavingItPicksANewOne) {
  EnemyArmy* army = NewArmy("a", 100.0f, 50.0f, 30.0f);
  CWorldUnit* unit = NewUnit("u");
  m_Lua.Run("u:SetPos(100, 50) a:AddUnit(u)");
  for (int i = 0; i < 200; ++i) {
    unit->Wander();
    const D3DXVECTOR2 t = unit->GetTargetPoint();
    ASSERT_LE(std::hypot(t.x - 100.0f, t.y - 50.0f), 30.0f + 1e-3f) << i;
  }
  EXPECT_EQ(unit->GetState(), CWorldUnit::US_MOVE_TO_POINT);

  // Target within the stop distance (8): a new target at the next step.
  m_Lua.Run("u:MoveToPoint(101, 50, 8)");
  // From (100, 50) the target is 1 away, well inside the stop distance, so this step counts as an
  // arrival.
  unit->FixedUpdate();
  EXPECT_NE(unit->GetTargetPoint(), D3DXVECTOR2(101.0f, 50.0f));
  // Pushed outside the circle with a far target: a new one inside it.
  m_Lua.Run("u:SetPos(200, 50) u:MoveToPoint(300, 50, 1)");
  // The figure is 100 from the centre, beyond the radius of 30, and 100 from its target, so
  // leaving the circle alone causes the new target.
  unit->FixedUpdate();
  // The target point's y holds the map's z, hence the rebuilt vector. The limit is the squared
  // radius, 30 * 30 = 900, plus a margin for rounding.
  EXPECT_LE(army->DistanceSq(D3DXVECTOR3(unit->GetTargetPoint().x, 0.0f, unit->GetTargetPoint().y)), 900.001f);
  // Otherwise it keeps its target and turns towards it.
  m_Lua.Run("u:SetPos(100, 50) u:MoveToPoint(110, 50, 1)");
  unit->FixedUpdate();
  EXPECT_EQ(unit->GetTargetPoint(), D3DXVECTOR2(110.0f, 50.0f));
}

TEST_F(WorldUnitTest, ADeadFigureIsAStillCorpseAtTheDeadLimitAndRisesWithoutClipSets) {
  // "Wolf" is the kind NewUnit gives by default, so this entry describes death for the figures
  // below.
  m_Lua.Run("Unit = { Wolf = { Animation = { Death = {} } } }");
  NewUnit("u");
  NewArmy("a", 0.0f, 0.0f, 30.0f);
  m_Lua.Run("u:SetPos(5, 5) a:AddUnit(u) u:MoveToPoint(5, 5, 8)");
  CWorldUnit* unit = NewUnit("w");
  // The target is the figure's own place, within the stop distance of 8. A live figure would draw
  // a new one at its next step, so an unchanged target shows that the corpse was passed over.
  m_Lua.Run("w:SetPos(5, 5) a:AddUnit(w) w:MoveToPoint(5, 5, 8) w:Dead()");
  EXPECT_TRUE(unit->IsDead());
  EXPECT_EQ(unit->GetLodLimit(), CWorldUnit::LOD_LIMIT_DEAD);
  EXPECT_EQ(unit->GetCurrentSetName(), "Dead");
  EXPECT_EQ(unit->FindAnimSet("MoveWorld"), nullptr) << "death is the only clip set left";
  EXPECT_NE(unit->FindAnimSet("Death"), nullptr);
  unit->FixedUpdate();
  EXPECT_EQ(unit->GetTargetPoint(), D3DXVECTOR2(5.0f, 5.0f)) << "a corpse is not stepped";

  m_Lua.Run("w:UnDead()");
  EXPECT_FALSE(unit->IsDead());
  EXPECT_EQ(unit->GetLodLimit(), CWorldUnit::LOD_LIMIT_ALIVE);
  // Rising does not bring back the sets that death removed: none is current, and a script has to
  // add one before it can play it.
  EXPECT_EQ(unit->GetCurrentSetName(), "");
  EXPECT_NE(ErrorOf("w:PlayAnim('MoveWorld')"), "") << "rising needs new clip sets";
  m_Lua.Run("w:AddAnim('MoveWorld', {}) w:PlayAnim('MoveWorld')");
  EXPECT_EQ(unit->GetCurrentSetName(), "MoveWorld");
}

TEST_F(WorldUnitTest, MoveToEndPointWithoutAFrameSequenceHasNoDelay) {
  CWorldUnit* unit = NewUnit("u");
  unit->FindAnimSet("MoveWorld")->AddAnimation(WorldUnitPlainClip("walk", 20), 1);
  m_Lua.Run("u:PlayAnim('MoveWorld') u:MoveToEndPoint(0, 40)");
  EXPECT_EQ(unit->GetMoveDelay(), 0);
  EXPECT_EQ(unit->GetState(), CWorldUnit::US_MOVE_TO_END_POINT);
  EXPECT_EQ(m_Lua.Eval("tostring(u:IsStateUndefine())"), "false");
  m_Lua.Run("u:SetStateUndefine()");
  EXPECT_EQ(m_Lua.Eval("tostring(u:IsStateUndefine())"), "true");
}

TEST_F(WorldUnitTest, AddAnimWithoutASetMakesTheSet) {
  CWorldUnit* unit = NewUnit("u");
  m_Lua.Run("u:AddAnim('Howl', {'nothing'})");
  ASSERT_NE(unit->FindAnimSet("Howl"), nullptr);
  EXPECT_EQ(ErrorOf("u:PlayAnim('Howl')"), "");
}

TEST_F(WorldUnitTest, ADeletedFigureLeavesItsArmyAndAFigureAddedTwiceIsHeldOnce) {
  EnemyArmy* army = NewArmy("a", 0.0f, 0.0f, 30.0f);
  NewUnit("u");
  NewUnit("v");
  m_Lua.Run("a:AddUnit(u) a:AddUnit(u) a:AddUnit(v)");
  EXPECT_EQ(army->GetUnits().size(), 2u);
  m_Lua.Run("u:delete()");
  ASSERT_EQ(army->GetUnits().size(), 1u);
  // SetUp leaves the visibility distance at 0; a huge one lets Update and Render reach the
  // figures, where a stale pointer to the deleted one would show.
  EnemyArmy::SetVisibilityDistanceSq(1e9f);
  army->Update(100.0f);  // would step the deleted figure
  army->Render();
  // A figure moved to another army leaves the first one.
  EnemyArmy* other = NewArmy("b", 0.0f, 0.0f, 30.0f);
  m_Lua.Run("b:AddUnit(v)");
  EXPECT_TRUE(army->GetUnits().empty());
  EXPECT_EQ(other->GetUnits().size(), 1u);
  // Deleting the armies deletes each figure once (the sanitizer checks).
}

TEST_F(WorldUnitTest, HostileArgumentsRaiseErrorsNamingTheMethod) {
  NewUnit("u");
  NewUnit("dead");
  NewArmy("a", 0.0f, 0.0f, 30.0f);
  // The global stays set after delete(), so the cases can pass a script value whose figure is
  // gone.
  m_Lua.Run("dead:delete() nan = 0/0 inf = 1/0");
  const struct {
    const char* code;
    // An empty part matches whatever text was raised; such a case only asks that there is an
    // error.
    const char* message;  // a part of the error
  } cases[] = {
      {"u:Distance(nil)", "Distance"},
      {"u:Distance('x')", "Distance"},
      {"u:Distance(a)", ""},                         // an army is not a 3D object
      {"u:Distance(dead)", "0-ой указатель"},       // a deleted figure reads as null
      {"u:Distance(nan, 0)", "WorldUnit:Distance"},
      {"u:MoveToObject(nil)", "MoveToObject"},
      {"u:MoveToObject(dead)", "MoveToObject"},
      {"u:MoveToObject(a)", ""},
      {"u:GetAngleBetween({})", ""},
      {"u:SetPos(nan, 1)", "WorldUnit:SetPos"},
      {"u:SetPos(1, inf)", "WorldUnit:SetPos"},
      {"u:MoveToPoint(1, 2, nan)", "WorldUnit:MoveToPoint"},
      {"u:MoveToEndPoint(-inf, 2)", "WorldUnit:MoveToEndPoint"},
      {"u:SetRotY(nan)", "WorldUnit:SetRotY"},
      {"u:AddSmoothRotY(inf, 3)", "WorldUnit:AddSmoothRotY"},
      {"a:AddUnit(nil)", "EnemyArmy:AddUnit"},
      {"a:AddUnit(a)", ""},
      {"a:AddUnit(dead)", "EnemyArmy:AddUnit"},
      {"a:DelUnit(5)", "EnemyArmy:DelUnit"},
      {"a:SetPos(nan, 0)", "EnemyArmy:SetPos"},
      {"a:SetRadius(inf)", "EnemyArmy:SetRadius"},
      {"EnemyArmy:new(0, nan, 10, 'x')", "EnemyArmy:new"},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOf(c.code);
    EXPECT_NE(error, "") << c.code;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << ": " << error;
  }
  // Refused calls must not store part of their arguments: had SetPos(1, inf) kept its x, the
  // squared distance would be 1.
  EXPECT_EQ(m_Lua.Eval("u:Distance(0, 0)"), "0") << "the figure is unharmed";
}

TEST_F(WorldUnitTest, ACollideObjectTheManagerClearedIsNeitherResolvedNorDeletedAgain) {
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::Instance();
  manager->Init(1000.0f, -1000.0f, 2000.0f, 2000.0f, 200, 200, 0);
  const int before = NCollisionDetection::CollideObject::LiveCount();
  CWorldUnit* unit = NewUnit("u");
  unit->FindAnimSet("MoveWorld")->AddAnimation(WorldUnitPlainClip("walk", 20), 1);
  m_Lua.Run("u:SetPos(10, 10) u:PlayAnim('MoveWorld')");
  EXPECT_EQ(NCollisionDetection::CollideObject::LiveCount(), before + 1) << "made at the first play";
  unit->FixedUpdate();
  // Clear takes away the collide object the figure was using. The next step must not reach for it,
  // and delete() must not free it a second time.
  manager->Clear();
  unit->FixedUpdate();
  m_Lua.Run("u:delete()");
  // TearDown does not remove this singleton, so the test does it to keep the manager from reaching
  // later tests.
  KillSingleton<NCollisionDetection::CollisionManager>();
}
