// The moving troop over the real field, Lua rules and creatures: which attacker strikes
// whom and from where, kill counts the scripts answer (hostile answers included), pass B
// stopping on a packed field, shots, the caches, whole-troop moves that never put two
// walkers in one cell at a step, and the waiting in IsFinished.
#include "tactic/MovingTroop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "mesh/LoopAnimation.h"
#include "platform/CRuntime.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"
#include "tests/tactic/CreatureTestEnv.h"

namespace {

// A walk: a loop 0 / 5..9 / 12 stepping one unit a frame.
StackAnim* WalkSet(CTacticCreature* creature) {
  ST_NAME_INT4 record;
  record.m_sName = "walk";
  record.m_nValues[0] = 0;
  record.m_nValues[1] = 5;
  record.m_nValues[2] = 9;
  record.m_nValues[3] = 12;
  auto* set = new StackAnim(creature->GetAnimationSlot());
  set->AddAnimation(new CLoopAnimation(record, new CTrackMesh(CTrackMesh::Walk(13)), true), 1);
  return set;
}

class MovingTroopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CrtSrand(1234);
    m_pField = CGexField::m_instance;
    m_pMoving = CSingleton<CMovingTroop>::Instance();
    m_pMoving->InitPlanning();
  }
  void TearDown() override {
    KillSingleton<CMovingTroop>();
    KillSingleton<CTimeLine>();
  }

  // The cell reached from cell by the steps in the given directions.
  static int Walk(int cell, std::initializer_list<int> directions) {
    for (int d : directions) cell = CAroundGex::Neighbour(cell, d);
    return cell;
  }
  int Centre() const { return m_pField->GetCentreIndex(); }

  // A troop of creatures with every clip set (a walking one) standing on the cells.
  CTacticTroop* Troop(int side, const std::vector<int>& cells, const std::string& overrides = "{}") {
    CTacticTroop* troop = m_Env.Troop(side, static_cast<int>(cells.size()), overrides);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      CTacticCreature* creature = troop->m_live[i];
      CCreatureTestEnv::GiveSets(creature);
      creature->SetAnimSet(CTacticCreature::AS_MOVE, WalkSet(creature));
      creature->SetCell(cells[i]);
    }
    return troop;
  }
  void KillCountAnswer(const std::string& expression) {
    m_Env.m_Lua.Run(("function TacticAI.AttackCalculation:CalcQnUnitToDead(a, t, kind) "
                     "lastKind = kind return " + expression + " end")
                        .c_str());
  }
  std::size_t Strikers(CTacticCreature* target) const {
    const auto it = m_pMoving->GetResult().find(target);
    return it == m_pMoving->GetResult().end() ? 0 : it->second.size();
  }
  // Every creature of the troops stepped until none is busy; whenever a step leaves two busy
  // creatures on one cell the test fails. Returns the steps.
  int StepUntilIdle(const std::vector<CTacticTroop*>& troops, int limit = 2000) {
    int step = 0;
    for (; step < limit; ++step) {
      bool busy = false;
      std::set<int> cells;
      for (CTacticTroop* troop : troops) {
        for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
          CTacticCreature* creature = troop->m_live[i];
          if (!creature->IsBusy()) continue;
          busy = true;
          const int cell = m_pField->GetCellIndex(creature->m_vPosition.x, creature->m_vPosition.z);
          if (creature->GetState() == CS_WALK || creature->GetState() == CS_WALK_DELAY) {
            EXPECT_TRUE(cells.insert(cell).second) << "two walkers in cell " << cell << " at step " << step;
          }
        }
      }
      if (!busy) break;
      for (CTacticTroop* troop : troops)
        for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) troop->m_live[i]->FixedUpdate();
    }
    return step;
  }

  CCreatureTestEnv m_Env;
  CGexField* m_pField = nullptr;
  CMovingTroop* m_pMoving = nullptr;
};

}  // namespace

TEST_F(MovingTroopTest, AnAttackerBesideItsTargetStrikesFromItsOwnCellAndNobodyWalks) {
  const int beside = Walk(Centre(), {0});
  CTacticTroop* enemies = Troop(1, {Centre()});
  CTacticTroop* attackers = Troop(0, {beside});
  CTacticCreature* target = enemies->m_live[0];
  CTacticCreature* attacker = attackers->m_live[0];

  m_pMoving->StartMelee(attackers, target);
  EXPECT_EQ(m_pMoving->GetMode(), CMovingTroop::MM_MELEE_APPROACH);
  EXPECT_TRUE(m_pMoving->GetMovers().IsEmpty());
  EXPECT_TRUE(m_pMoving->GetOrderedCells().IsEmpty());
  ASSERT_EQ(Strikers(target), 1u);
  EXPECT_EQ(m_pMoving->GetResult().at(target).front(), attacker);
  EXPECT_EQ(attacker->GetCell(), beside);
  EXPECT_EQ(m_pField->GetCell(beside).pOccupant, attacker);
  EXPECT_FALSE(m_pField->GetCell(beside).bFree);
  EXPECT_EQ(attacker->GetState(), CS_IDLE);

  // The approach is over at once: the blows start, then everybody comes to rest.
  EXPECT_FALSE(m_pMoving->IsFinished());
  EXPECT_EQ(m_pMoving->GetMode(), CMovingTroop::MM_MELEE_BLOWS);
  EXPECT_TRUE(attacker->IsBusy());
  EXPECT_GT(target->GetPendingDamage(), 0) << "the damage is decided before the blow lands";
  EXPECT_FALSE(m_pMoving->IsFinished());
  StepUntilIdle({attackers, enemies});
  EXPECT_TRUE(m_pMoving->IsFinished());
  EXPECT_TRUE(m_pMoving->GetResult().empty());
}

TEST_F(MovingTroopTest, KillCountsHandAttackersToTargetsInOrderAndHostileAnswersAreBounded) {
  struct Case {
    const char* answer;
    // Strikers of the aimed creature, of the other two (troop order) afterwards.
    std::size_t aimed, second, third;
  };
  const Case cases[] = {
      {"1", 1, 1, 1},         // one each: the aimed first, then the others in troop order
      {"2", 2, 1, 0},         //
      {"3", 3, 0, 0},         //
      {"2.9", 2, 1, 0},       // truncated toward zero
      {"1e30", 3, 0, 0},      // more than there are: all of them
      {"-4", 3, 0, 0},        // a negative count limits nothing: all of them, as room allows
      {"-1/0", 3, 0, 0},      //
      {"-0.5", 0, 3, 0},      // truncated toward zero it is 0, not negative
      {"0/0", 0, 3, 0},       // NaN counts as 0
      {"0", 0, 3, 0},
      // Read as Lua reads a number: a numeric string counts, any other answer counts 0.
      {"'3'", 3, 0, 0},
      {"' 2.5 '", 2, 1, 0},
      {"nil", 0, 3, 0},
      {"'many'", 0, 3, 0},
      {"{}", 0, 3, 0},
      {"true", 0, 3, 0},
      {"print", 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    KillCountAnswer(c.answer);
    // Three enemies far apart (troop order: first, aimed, third); three attackers far away.
    CTacticTroop* enemies = Troop(1, {Walk(Centre(), {0, 0, 0}), Centre(), Walk(Centre(), {3, 3, 3})});
    CTacticTroop* attackers = Troop(0, {Walk(Centre(), {1, 1, 1, 1}), Walk(Centre(), {1, 1, 1, 1, 0}),
                                        Walk(Centre(), {1, 1, 1, 1, 3})});
    CTacticCreature* aimed = enemies->m_live[1];
    m_pMoving->PlanMelee(attackers, aimed);
    EXPECT_EQ(m_Env.m_Lua.Eval("lastKind"), "attack");
    EXPECT_EQ(Strikers(aimed), c.aimed);
    EXPECT_EQ(Strikers(enemies->m_live[0]), c.second);
    EXPECT_EQ(Strikers(enemies->m_live[2]), c.third);
    // Everybody walks to a different free cell beside its target.
    std::set<unsigned> cells;
    for (std::size_t s = 0; s < m_pMoving->GetOrderedCells().GetCount(); ++s) cells.insert(m_pMoving->GetOrderedCells()[s]);
    EXPECT_EQ(cells.size(), 3u);
    // The plan moved nobody and is cached for the preview.
    for (std::size_t i = 0; i < 3; ++i) {
      CTacticCreature* attacker = attackers->m_live[i];
      EXPECT_EQ(m_pField->GetCell(attacker->GetCell()).pOccupant, attacker);
      EXPECT_EQ(attacker->GetState(), CS_IDLE);
    }
    EXPECT_EQ(m_pMoving->GetMeleePlan(attackers, aimed), m_pMoving->GetResult());
    for (CTacticTroop* troop : {enemies, attackers})
      for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) troop->m_live[i]->FreeCell();
  }
}

TEST_F(MovingTroopTest, AKillCountRuleThatIsNotAFunctionIsAScriptErrorNamingIt) {
  CTacticTroop* enemies = Troop(1, {Centre()});
  CTacticTroop* attackers = Troop(0, {Walk(Centre(), {0, 0, 0})});
  m_Env.m_Lua.Run("TacticAI.AttackCalculation.CalcQnUnitToDead = 5");
  try {
    m_pMoving->CalcShotKills(attackers, enemies->m_live[0]);
    ADD_FAILURE() << "no error";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e.what()).find("CalcQnUnitToDead"), std::string::npos) << e.what();
  }
}

TEST_F(MovingTroopTest, SurplusAttackersStandBesideTheirComradesAndStrikeNobody) {
  KillCountAnswer("10");
  // The target has one free neighbour (above it); the rest around it is closed.
  const int target = Centre();
  const int open = Walk(target, {3});
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d)
    if (CAroundGex::Neighbour(target, d) != open) m_pField->GetCell(CAroundGex::Neighbour(target, d)).bFree = false;
  CTacticTroop* enemies = Troop(1, {target});
  CTacticTroop* attackers = Troop(0, {Walk(open, {3, 3, 3}), Walk(open, {3, 3, 3, 4}), Walk(open, {3, 3, 3, 2})});
  m_pMoving->PlanMelee(attackers, enemies->m_live[0]);
  EXPECT_EQ(Strikers(enemies->m_live[0]), 1u);
  EXPECT_EQ(m_pMoving->GetMovers().GetCount(), 3u);
  const CSimpleStack<unsigned>& claimed = m_pMoving->GetClaimedCells();
  ASSERT_EQ(claimed.GetCount(), 3u);
  EXPECT_EQ(claimed[0], static_cast<unsigned>(open));
  for (std::size_t k = 1; k < 3; ++k) {
    bool besideOpen = false;
    for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) besideOpen |= CAroundGex::Neighbour(open, d) == static_cast<int>(claimed[k]);
    EXPECT_TRUE(besideOpen) << claimed[k];
  }
}

TEST_F(MovingTroopTest, WithNoRoomLeftThePlanStopsAndTheRestKeepTheirCells) {
  KillCountAnswer("10");
  // A pocket: the target's only free neighbour has no other free neighbour.
  const int target = Centre();
  const int open = Walk(target, {3});
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) {
    const int n = CAroundGex::Neighbour(target, d);
    if (n != open) m_pField->GetCell(n).bFree = false;
    const int m = CAroundGex::Neighbour(open, d);
    if (m != target) m_pField->GetCell(m).bFree = false;
  }
  CTacticTroop* enemies = Troop(1, {target});
  const std::vector<int> cells = {Walk(target, {0, 0, 0}), Walk(target, {0, 0, 0, 1}), Walk(target, {0, 0, 0, 5})};
  CTacticTroop* attackers = Troop(0, cells);
  m_pMoving->PlanMelee(attackers, enemies->m_live[0]);
  EXPECT_EQ(Strikers(enemies->m_live[0]), 1u);
  ASSERT_EQ(m_pMoving->GetMovers().GetCount(), 1u);
  EXPECT_EQ(m_pMoving->GetOrderedCells()[0], static_cast<unsigned>(open));
  for (std::size_t i = 0; i < 3; ++i) {
    CTacticCreature* attacker = attackers->m_live[i];
    EXPECT_EQ(m_pField->GetCell(attacker->GetCell()).pOccupant, attacker) << i;
    EXPECT_FALSE(m_pField->GetCell(attacker->GetCell()).bFree) << i;
  }
  // Started for real, the one walker goes and the others stay on their (occupied) cells.
  m_pMoving->StartMelee(attackers, enemies->m_live[0]);
  int walking = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    CTacticCreature* attacker = attackers->m_live[i];
    if (attacker->IsBusy()) {
      ++walking;
    } else {
      EXPECT_EQ(m_pField->GetCell(attacker->GetCell()).pOccupant, attacker) << i;
    }
  }
  EXPECT_EQ(walking, 1);
}

TEST_F(MovingTroopTest, AnAttackerWithNoRoomAroundItsTargetKeepsItsCellAndStrikesNobody) {
  const int target = Centre();
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) m_pField->GetCell(CAroundGex::Neighbour(target, d)).bFree = false;
  CTacticTroop* enemies = Troop(1, {target});
  const int own = Walk(target, {0, 0, 0});
  CTacticTroop* attackers = Troop(0, {own});
  CTacticCreature* attacker = attackers->m_live[0];
  attacker->FreeCell();
  m_pMoving->AssignAttacker(attacker, enemies->m_live[0], 3);
  EXPECT_TRUE(m_pMoving->GetMovers().IsEmpty());
  EXPECT_TRUE(m_pMoving->GetApproachCells().IsEmpty());
  EXPECT_TRUE(m_pMoving->GetResult().empty());
  EXPECT_EQ(m_pField->GetCell(own).pOccupant, attacker);
  ASSERT_EQ(m_pMoving->GetClaimedCells().GetCount(), 1u);
  EXPECT_EQ(m_pMoving->GetClaimedCells()[0], static_cast<unsigned>(own));
}

TEST_F(MovingTroopTest, FreeNeighboursFaceTheComerAndMayBeNone) {
  const int cell = Centre();
  // Coming from below (-z) the lower neighbour is preferred, from above the upper one.
  EXPECT_EQ(m_pMoving->FindFreeNeighbour(static_cast<unsigned>(cell), static_cast<unsigned>(Walk(cell, {0, 0}))),
            Walk(cell, {0}));
  EXPECT_EQ(m_pMoving->FindFreeNeighbour(static_cast<unsigned>(cell), static_cast<unsigned>(Walk(cell, {3, 3}))),
            Walk(cell, {3}));
  EXPECT_EQ(m_pMoving->CountFreeNeighbours(static_cast<unsigned>(cell)), 6u);
  // Taken by a creature or closed: the next in the preferred order; none at all: NO_CELL.
  m_pField->GetCell(Walk(cell, {0})).bFree = false;
  const int second = m_pMoving->FindFreeNeighbour(static_cast<unsigned>(cell), static_cast<unsigned>(Walk(cell, {0, 0})));
  EXPECT_TRUE(second == Walk(cell, {1}) || second == Walk(cell, {5})) << second;
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) m_pField->GetCell(CAroundGex::Neighbour(cell, d)).bFree = false;
  EXPECT_EQ(m_pMoving->CountFreeNeighbours(static_cast<unsigned>(cell)), 0u);
  EXPECT_EQ(m_pMoving->FindFreeNeighbour(static_cast<unsigned>(cell), static_cast<unsigned>(Walk(cell, {0, 0}))),
            CMovingTroop::NO_CELL);
  // Cells outside the field have no neighbours.
  const unsigned outside = static_cast<unsigned>(m_pField->GetCellCount()) + 5;
  EXPECT_EQ(m_pMoving->CountFreeNeighbours(outside), 0u);
  EXPECT_EQ(m_pMoving->FindFreeNeighbour(outside, 0), CMovingTroop::NO_CELL);
}

TEST_F(MovingTroopTest, ShotsGoToTheAimedThenTheWeakestAndSurplusShootersAtTheAimed) {
  struct Case {
    const char* answer;
    std::size_t aimed, weakest, strongest;
  };
  const Case cases[] = {
      {"1", 2, 1, 1},  // one each, the last shooter left over shoots the aimed creature
      {"2", 2, 2, 0},
      {"4", 4, 0, 0},
      {"-3", 4, 0, 0},  // a negative count hands out nobody: all shoot the aimed creature
      {"1e9", 4, 0, 0},
      {"'2'", 2, 2, 0},  // a numeric string counts as its number
      {"nil", 4, 0, 0},  // no number: nobody by the count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    KillCountAnswer(c.answer);
    m_pMoving->ClearShotResults();
    CTacticTroop* enemies = Troop(1, {Walk(Centre(), {0, 0}), Centre(), Walk(Centre(), {3, 3})});
    CTacticTroop* archers = Troop(0, {Walk(Centre(), {1, 1, 1}), Walk(Centre(), {1, 1, 1, 1}),
                                      Walk(Centre(), {1, 1, 1, 0}), Walk(Centre(), {1, 1, 1, 3})},
                                  "{ RangeAttackAbility = true }");
    CTacticCreature* aimed = enemies->m_live[1];
    enemies->m_live[0]->SetHealth(9);  // the strongest of the other two
    enemies->m_live[2]->SetHealth(4);
    m_pMoving->CalcShotKills(archers, aimed);
    EXPECT_EQ(m_Env.m_Lua.Eval("lastKind"), "shoot");
    EXPECT_EQ(Strikers(aimed), c.aimed);
    EXPECT_EQ(Strikers(enemies->m_live[2]), c.weakest);
    EXPECT_EQ(Strikers(enemies->m_live[0]), c.strongest);
    for (CTacticTroop* troop : {enemies, archers})
      for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) troop->m_live[i]->FreeCell();
  }
}

TEST_F(MovingTroopTest, ShotPlansAreReusedWithinATurnAndMeleePlansAreMadeAnew) {
  m_Env.m_Lua.Run("asked = 0");
  KillCountAnswer("(function() asked = asked + 1 return 1 end)()");
  CTacticTroop* enemies = Troop(1, {Centre()});
  CTacticTroop* archers = Troop(0, {Walk(Centre(), {1, 1, 1}), Walk(Centre(), {1, 1, 1, 1})});
  CTacticCreature* target = enemies->m_live[0];
  m_pMoving->CalcShotKills(archers, target);
  EXPECT_EQ(m_Env.m_Lua.Eval("asked"), "1");
  m_pMoving->CalcShotKills(archers, target);
  EXPECT_EQ(m_Env.m_Lua.Eval("asked"), "1") << "the cached plan is used";
  EXPECT_EQ(m_pMoving->GetShotPlan(archers, target).at(target).size(), 2u);
  m_pMoving->PlanMelee(archers, target);
  m_pMoving->PlanMelee(archers, target);
  EXPECT_EQ(m_Env.m_Lua.Eval("asked"), "3") << "melee plans are made every time";

  m_pMoving->ClearShotResults();
  EXPECT_TRUE(m_pMoving->GetShotCache().empty());
  EXPECT_FALSE(m_pMoving->GetMeleeCache().empty());
  m_pMoving->ClearResults();
  EXPECT_TRUE(m_pMoving->GetMeleeCache().empty());
  // A preview of a pair never planned is empty (and now present).
  EXPECT_TRUE(m_pMoving->GetMeleePlan(archers, target).empty());
  m_pMoving->CalcShotKills(archers, target);
  EXPECT_EQ(m_Env.m_Lua.Eval("asked"), "4");
}

TEST_F(MovingTroopTest, AShotEndsWhenTheArrowsHaveLandedAndMarksTheTargetTroop) {
  KillCountAnswer("1");
  CTacticTroop* enemies = Troop(1, {Centre(), Walk(Centre(), {3, 3})});
  CTacticTroop* archers = Troop(0, {Walk(Centre(), {1, 1, 1}), Walk(Centre(), {1, 1, 1, 1})}, "{ RangeAttackAbility = true }");
  enemies->m_bShot = false;
  m_pMoving->Shoot(archers, enemies->m_live[0]);
  EXPECT_EQ(m_pMoving->GetMode(), CMovingTroop::MM_SHOT);
  EXPECT_TRUE(archers->m_live[0]->IsBusy());
  EXPECT_FALSE(m_pMoving->IsFinished());
  StepUntilIdle({archers, enemies});
  EXPECT_TRUE(m_pMoving->IsFinished());
  EXPECT_TRUE(enemies->m_bShot);
  EXPECT_TRUE(m_pMoving->GetResult().empty());
}

TEST_F(MovingTroopTest, ATroopMoveGivesEveryCreatureItsOwnCellAndWalkersNeverShareACell) {
  for (unsigned seed : {1u, 2u, 3u, 77u, 4096u}) {
    SCOPED_TRACE(seed);
    CrtSrand(seed);
    const std::vector<int> from = {Walk(Centre(), {1, 1}), Walk(Centre(), {1, 1, 0}), Walk(Centre(), {1, 1, 3}),
                                   Walk(Centre(), {1, 1, 1}), Walk(Centre(), {1, 1, 2})};
    CTacticTroop* troop = Troop(0, from);
    const int goal = Walk(Centre(), {4, 4, 4});
    m_pMoving->MoveTroop(troop, static_cast<unsigned>(goal));
    EXPECT_EQ(m_pMoving->GetMode(), CMovingTroop::MM_TROOP_MOVE);
    const CSimpleStack<unsigned>& ordered = m_pMoving->GetOrderedCells();
    ASSERT_EQ(ordered.GetCount(), 5u);
    std::set<unsigned> distinct;
    D3DXVECTOR2 sum(0.0f, 0.0f);
    bool hasGoal = false;
    for (std::size_t s = 0; s < 5; ++s) {
      distinct.insert(ordered[s]);
      hasGoal |= ordered[s] == static_cast<unsigned>(goal);
      sum.x += m_pField->GetCell(static_cast<int>(ordered[s])).x;
      sum.y += m_pField->GetCell(static_cast<int>(ordered[s])).z;
    }
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_TRUE(hasGoal);
    const D3DXVECTOR3 mean = m_pMoving->GetMeanCellPosition();
    EXPECT_NEAR(mean.x, sum.x / 5.0f, 1e-3f);
    EXPECT_NEAR(mean.z, sum.y / 5.0f, 1e-3f);
    EXPECT_EQ(mean.y, 0.0f);
    const D3DXVECTOR3 hooked = GetMovingTroopCellPosition();
    EXPECT_EQ(hooked.x, mean.x);

    EXPECT_FALSE(m_pMoving->IsFinished());
    StepUntilIdle({troop});
    EXPECT_TRUE(m_pMoving->IsFinished());
    std::set<int> occupied;
    for (std::size_t i = 0; i < 5; ++i) {
      CTacticCreature* creature = troop->m_live[i];
      EXPECT_TRUE(distinct.count(static_cast<unsigned>(creature->GetCell())) == 1);
      EXPECT_EQ(m_pField->GetCell(creature->GetCell()).pOccupant, creature);
      occupied.insert(creature->GetCell());
    }
    EXPECT_EQ(occupied.size(), 5u);
    for (int cell : from)
      if (occupied.count(cell) == 0) {
        EXPECT_TRUE(m_pField->GetCell(cell).bFree) << "the old cell was left";
      }
    for (std::size_t i = 0; i < 5; ++i) troop->m_live[i]->FreeCell();
  }
}

TEST_F(MovingTroopTest, CreaturesBeyondTheListsRoomStayOnTheirCells) {
  KillCountAnswer("1");
  std::vector<int> cells;
  for (int k = 0; k < 18; ++k) cells.push_back(Centre() - 9 + k);
  CTacticTroop* big = Troop(0, cells);
  m_pMoving->MoveTroop(big, static_cast<unsigned>(Walk(Centre(), {4, 4, 4, 4, 4, 4})));
  EXPECT_EQ(m_pMoving->GetMovers().GetCount(), CMovingTroop::CAPACITY);
  for (std::size_t i = CMovingTroop::CAPACITY; i < 18; ++i) {
    EXPECT_EQ(m_pField->GetCell(cells[i]).pOccupant, big->m_live[i]) << i;
    EXPECT_FALSE(big->m_live[i]->IsBusy());
  }
  StepUntilIdle({big});
  EXPECT_TRUE(m_pMoving->IsFinished());
  for (std::size_t i = 0; i < 18; ++i) big->m_live[i]->FreeCell();
  // The same in a melee: the attackers past the room keep their cells.
  CTacticTroop* enemies = Troop(1, {Walk(Centre(), {1, 1, 1, 1, 1, 1})});
  for (std::size_t i = 0; i < 18; ++i) big->m_live[i]->SetCell(cells[i]);
  m_pMoving->StartMelee(big, enemies->m_live[0]);
  for (std::size_t i = CMovingTroop::CAPACITY; i < 18; ++i)
    EXPECT_EQ(m_pField->GetCell(cells[i]).pOccupant, big->m_live[i]) << i;
}

TEST_F(MovingTroopTest, MeleesFromRandomPlacesNeverPutTwoCreaturesInOneCell) {
  KillCountAnswer("math.random(-1, 3)");
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    CrtSrand(seed);
    m_Env.m_Lua.Run(("math.randomseed(" + std::to_string(seed) + ")").c_str());
    // Random distinct cells within a few rings of the centre for 4 defenders and 6 attackers.
    std::set<int> used;
    std::vector<int> cells;
    while (cells.size() < 10) {
      int cell = Centre();
      for (int k = 0; k < 4; ++k) cell = CAroundGex::Neighbour(cell, CrtRand() % 6);
      if (used.insert(cell).second) cells.push_back(cell);
    }
    CTacticTroop* enemies = Troop(1, std::vector<int>(cells.begin(), cells.begin() + 4));
    CTacticTroop* attackers = Troop(0, std::vector<int>(cells.begin() + 4, cells.end()));
    m_pMoving->StartMelee(attackers, enemies->m_live[CrtRand() % 4]);
    // Every creature strikes at most one target and every walker has its own cell.
    std::set<CTacticCreature*> striking;
    for (const auto& [target, list] : m_pMoving->GetResult())
      for (CTacticCreature* attacker : list) EXPECT_TRUE(striking.insert(attacker).second);
    int guard = 0;
    while (!m_pMoving->IsFinished() && guard++ < 3) StepUntilIdle({attackers, enemies});
    EXPECT_LT(guard, 3);
    std::set<int> occupied;
    for (CTacticTroop* troop : {enemies, attackers}) {
      for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
        CTacticCreature* creature = troop->m_live[i];
        EXPECT_TRUE(occupied.insert(creature->GetCell()).second) << "cell " << creature->GetCell();
        EXPECT_EQ(m_pField->GetCell(creature->GetCell()).pOccupant, creature);
      }
    }
    for (CTacticTroop* troop : {enemies, attackers}) {
      for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) troop->m_live[i]->FreeCell();
      for (CTacticCreature* dead : troop->m_dead) dead->FreeCell();
    }
  }
}

TEST_F(MovingTroopTest, TheMeanOfNoCellsIsTheFieldCentreAndBadOrdersAreRefused) {
  const D3DXVECTOR3 centre = m_pField->GetCentre();
  const D3DXVECTOR3 mean = m_pMoving->GetMeanCellPosition();
  EXPECT_EQ(mean.x, centre.x);
  EXPECT_EQ(mean.z, centre.z);
  EXPECT_EQ(mean.y, 0.0f);
  KillSingleton<CMovingTroop>();
  EXPECT_EQ(GetMovingTroopCellPosition().x, centre.x) << "no moving troop: the field centre";
  m_pMoving = CSingleton<CMovingTroop>::Instance();

  CTacticTroop* troop = Troop(0, {Centre()});
  EXPECT_THROW(m_pMoving->MoveTroop(troop, static_cast<unsigned>(m_pField->GetCellCount())), CGameException);
  EXPECT_THROW(m_pMoving->MoveTroop(nullptr, 0), CGameException);
  EXPECT_THROW(m_pMoving->PlanMelee(troop, nullptr), CGameException);
  EXPECT_THROW(m_pMoving->CalcShotKills(nullptr, troop->m_live[0]), CGameException);
  // Nothing started: the moving troop is at rest.
  EXPECT_TRUE(m_pMoving->IsFinished());
}
