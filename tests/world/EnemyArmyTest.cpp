// Enemy armies: the visibility distance, the attack inside the circle, the stop band of 50
// units around it, disabled and passive armies, and figures taken out of an army.
#include "world/EnemyArmy.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/world/WorldUnitsTestEnv.h"

namespace {

class EnemyArmyTest : public CWorldUnitsTest {
 protected:
  // An aggressive army of radius 100 at (1000, 0) with two figures, the eye at its centre.
  void MakeArmy(bool aggressive) {
    m_pArmy = NewArmy("ForestWolves", 1000.0f, 0.0f, 100.0f);
    m_pFirst = NewUnit("u1");
    m_pSecond = NewUnit("u2");
    m_Lua.Run("u1:SetPos(1000, 0) u2:SetPos(1010, 0) ForestWolves:AddUnit(u1) ForestWolves:AddUnit(u2)");
    m_pArmy->SetAggressive(aggressive);
    m_Lua.Run("WorldLevel = { Armys = { ForestWolves = { Name = 'ForestWolves' } } }");
    PlaceEye(1000.0f, 0.0f);
  }

  EnemyArmy* m_pArmy = nullptr;
  CWorldUnit* m_pFirst = nullptr;
  CWorldUnit* m_pSecond = nullptr;
};

}  // namespace

TEST_F(EnemyArmyTest, TheHerosDistanceDecidesBetweenAttackStopAndWander) {
  const struct {
    const char* what;
    float visibilitySq;  // the army visibility distance squared (the eye 10 units away)
    std::vector<float> heroX;  // the hero's x at each update (z 0): the centre is at 1000
    int requests;
    bool stopped;  // the army's mark after the last update
  } cases[] = {
      {"no standard yet: nothing works", 0.0f, {1000.0f}, 0, false},
      {"eye at the distance", 100.0f, {1000.0f}, 0, false},
      {"eye just inside the distance", 100.5f, {1000.0f}, 1, false},
      {"exactly on the circle", 1e8f, {1100.0f}, 1, false},
      {"inside the circle", 1e8f, {1050.0f}, 1, false},
      {"in the band", 1e8f, {1120.0f}, 0, true},
      {"on the band's edge", 1e8f, {1150.0f}, 0, true},
      {"beyond the band", 1e8f, {1151.0f}, 0, false},
      {"into the band and out again", 1e8f, {1120.0f, 1200.0f}, 0, false},
  };
  for (const auto& c : cases) {
    MakeArmy(true);
    EnemyArmy::SetVisibilityDistanceSq(c.visibilitySq);
    PlaceEye(1000.0f, 10.0f);
    Requests() = 0;
    for (float x : c.heroX) {
      PlaceHero(x, 0.0f);
      m_pArmy->Update(10.0f);
    }
    EXPECT_EQ(Requests(), c.requests) << c.what;
    EXPECT_EQ(m_pArmy->AreUnitsStopped(), c.stopped) << c.what;
    EXPECT_EQ(m_pFirst->IsStopped(), c.stopped) << c.what;
    if (c.requests > 0) {
      EXPECT_TRUE(LastConfirm()) << c.what;
      EXPECT_EQ(m_Lua.Eval("TacticLevel.armyWhoAttack.Name"), "ForestWolves") << c.what;
    }
    m_Lua.Run("ForestWolves:delete() TacticLevel = nil");
  }
}

TEST_F(EnemyArmyTest, TheBandStopsTheFiguresOnceAndReleasesThemOnce) {
  MakeArmy(true);
  EnemyArmy::SetVisibilityDistanceSq(1e8f);
  PlaceHero(1120.0f, 0.0f);
  m_pArmy->Update(10.0f);
  ASSERT_TRUE(m_pFirst->IsStopped());
  // A figure told to wander meanwhile is not stopped again while the hero stays in the band.
  m_pFirst->Wander();
  PlaceHero(1130.0f, 0.0f);
  m_pArmy->Update(10.0f);
  EXPECT_FALSE(m_pFirst->IsStopped());
  EXPECT_TRUE(m_pSecond->IsStopped());
  PlaceHero(1300.0f, 0.0f);
  m_pArmy->Update(10.0f);
  EXPECT_FALSE(m_pSecond->IsStopped());
  EXPECT_FALSE(m_pArmy->AreUnitsStopped());
}

TEST_F(EnemyArmyTest, APassiveArmyNeverStopsOrAttacks) {
  MakeArmy(false);
  EnemyArmy::SetVisibilityDistanceSq(1e8f);
  for (float x : {1000.0f, 1100.0f, 1120.0f, 1400.0f}) {
    PlaceHero(x, 0.0f);
    m_pArmy->Update(10.0f);
    EXPECT_FALSE(m_pArmy->AreUnitsStopped()) << x;
  }
  EXPECT_EQ(Requests(), 0);
}

TEST_F(EnemyArmyTest, OnlyAnArmyOnScreenStepsItsFigures) {
  MakeArmy(false);
  EnemyArmy::SetVisibilityDistanceSq(1e8f);
  // A target within the stop distance makes a stepped figure pick a new one.
  m_Lua.Run("u1:MoveToPoint(1000, 0, 8)");
  SeeEverything(false);
  m_pArmy->Update(100.0f);
  EXPECT_FALSE(m_pArmy->IsArmyVisible());
  EXPECT_EQ(m_pFirst->GetTargetPoint(), D3DXVECTOR2(1000.0f, 0.0f));
  SeeEverything(true);
  m_pArmy->Update(100.0f);
  EXPECT_TRUE(m_pArmy->IsArmyVisible());
  EXPECT_NE(m_pFirst->GetTargetPoint(), D3DXVECTOR2(1000.0f, 0.0f));
}

TEST_F(EnemyArmyTest, ADisabledArmyKeepsItsFiguresFrozenAndNeverAttacks) {
  MakeArmy(true);
  EnemyArmy::SetVisibilityDistanceSq(1e8f);
  m_Lua.Run("u1:MoveToPoint(1000, 0, 8) ForestWolves:Disable()");
  PlaceHero(1000.0f, 0.0f);
  m_pArmy->Update(100.0f);
  EXPECT_EQ(Requests(), 0);
  EXPECT_EQ(m_pFirst->GetTargetPoint(), D3DXVECTOR2(1000.0f, 0.0f));
  EXPECT_TRUE(m_pArmy->IsArmyVisible()) << "the flag keeps its last value";
  m_Lua.Run("ForestWolves:Enable()");
  m_pArmy->Update(100.0f);
  EXPECT_EQ(Requests(), 1);
}

TEST_F(EnemyArmyTest, DelUnitLeavesTheFigureAliveAndPointingAtTheArmy) {
  MakeArmy(false);
  m_Lua.Run("ForestWolves:DelUnit(u1)");
  EXPECT_EQ(m_pArmy->GetUnits().size(), 1u);
  EXPECT_EQ(m_pFirst->GetArmy(), m_pArmy);
  EXPECT_EQ(m_Lua.Eval("u1:Distance(1000, 0)"), "0");
  // The figure is the script's again: deleting it later touches no army list.
  m_Lua.Run("ForestWolves:delete() u1:delete()");
}

TEST_F(EnemyArmyTest, AddUnitTakesTheFiguresStandardDistance) {
  EnemyArmy::SetVisibilityDistanceSq(5.0f);
  MakeArmy(false);
  EXPECT_EQ(EnemyArmy::GetVisibilityDistanceSq(), CWorldUnit::GetStandardVisibilityDistanceSq());
  EXPECT_EQ(EnemyArmy::GetVisibilityDistanceSq(), 0.0f);
}

TEST_F(EnemyArmyTest, FiguresTakenOutOutliveTheirArmyOrMoveToAnother) {
  MakeArmy(false);
  EnemyArmy* other = NewArmy("b", 0.0f, 0.0f, 10.0f);
  m_Lua.Run("ForestWolves:DelUnit(u1) ForestWolves:DelUnit(u2) b:AddUnit(u2)");
  EXPECT_EQ(m_pSecond->GetArmy(), other);
  m_Lua.Run("b:delete()");  // deletes u2, which ForestWolves still remembered
  m_Lua.Run("ForestWolves:delete()");
  EXPECT_EQ(m_pFirst->GetArmy(), nullptr) << "the army told the figure it outlives";
  m_Lua.Run("u1:delete()");
}
