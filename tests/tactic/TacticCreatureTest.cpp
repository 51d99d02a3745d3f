// The battle creature: health and pending damage, cells, the state machine's starts from
// every state, the timing of blows and reactions, rising again and teleporting.
#include "tactic/TacticCreature.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "mesh/LoopAnimation.h"
#include "mesh/SimpleAnimation.h"
#include "platform/CRuntime.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"
#include "tactic/TrajectoryMove.h"
#include "tactic/WidthFind.h"
#include "tests/tactic/CreatureTestEnv.h"

namespace {

class TacticCreatureTest : public ::testing::Test {
 protected:
  void SetUp() override { CrtSrand(4242); }

  CTacticCreature* First(CTacticTroop* troop) { return troop->m_live[0]; }

  CCreatureTestEnv m_Env;
};

TEST_F(TacticCreatureTest, HealthIsClampedAndPendingDamageNeverExceedsIt) {
  struct Case {
    int health;
    int expectedHealth;
    float expectedRatio;
    int damage;
    int expectedPending;
  };
  const Case cases[] = {
      {7, 7, 0.7f, 3, 3},       {15, 10, 1.0f, 12, 10},  {-5, 0, 0.0f, 4, 0},
      {10, 10, 1.0f, -3, -3},   {4, 4, 0.4f, INT_MAX, 4}, {1, 1, 0.1f, INT_MIN, INT_MIN},
  };
  CTacticCreature* wolf = First(m_Env.Troop(0, 1));
  for (const Case& c : cases) {
    wolf->SetPendingDamage(2, true);
    wolf->SetHealth(c.health);
    EXPECT_EQ(wolf->GetHealth(), c.expectedHealth) << c.health;
    EXPECT_FLOAT_EQ(wolf->GetHealthRatio(), c.expectedRatio) << c.health;
    EXPECT_EQ(wolf->GetPendingDamage(), 0) << "SetHealth clears the pending damage";
    EXPECT_FALSE(wolf->IsCritical());
    // The troop table's entry follows the health.
    EXPECT_EQ(m_Env.m_Lua.Eval("TroopUnderTest.Units[1].BattleParams.Health"), std::to_string(c.expectedHealth));
    wolf->SetPendingDamage(c.damage, false);
    EXPECT_EQ(wolf->GetPendingDamage(), c.expectedPending) << c.damage;
    EXPECT_LE(wolf->GetPendingDamage(), wolf->GetHealth());
    wolf->UpdateAliveFlag();
    EXPECT_EQ(wolf->IsHealthBarShown(), wolf->GetLiveHealth() > 0);
  }
}

TEST_F(TacticCreatureTest, NoMaximumHealthGivesRatioZero) {
  CTacticCreature* wolf = First(m_Env.Troop(0, 1, "{Health = -8}"));
  EXPECT_EQ(wolf->GetMaxHealth(), 0);
  wolf->SetHealth(5);
  EXPECT_EQ(wolf->GetHealth(), 0);
  EXPECT_FLOAT_EQ(wolf->GetHealthRatio(), 0.0f);
}

TEST_F(TacticCreatureTest, KillFreesTheCellAndALaterDeathLeavesTheTroopAlone) {
  CTacticTroop* troop = m_Env.Troop(0, 3);
  CTacticCreature* victim = troop->m_live[1];
  victim->SetCell(40);
  CGexField* field = CGexField::m_instance;
  EXPECT_EQ(field->GetCell(40).pOccupant, victim);
  EXPECT_FALSE(field->GetCell(40).bFree);

  victim->Kill();
  EXPECT_EQ(victim->GetHealth(), 0);
  EXPECT_TRUE(field->GetCell(40).bFree);
  EXPECT_EQ(field->GetCell(40).pOccupant, nullptr);
  ASSERT_EQ(troop->m_live.GetCount(), 2u);
  ASSERT_EQ(troop->m_dead.size(), 1u);
  EXPECT_EQ(victim->GetState(), CS_IDLE) << "Kill leaves the state";

  // Dying after the kill must not take another creature out of the live list.
  victim->Die();
  EXPECT_EQ(victim->GetState(), CS_DEAD);
  EXPECT_EQ(troop->m_live.GetCount(), 2u);
  EXPECT_EQ(troop->m_dead.size(), 1u);
}

TEST_F(TacticCreatureTest, PlaceNearTakesTheCellOrTheNearestFreeOneAndGivesUpWhenNoneIsFree) {
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* first = troop->m_live[0];
  CTacticCreature* second = troop->m_live[1];
  CGexField* field = CGexField::m_instance;
  const int centre = field->GetCentreIndex();
  first->PlaceNear(centre);
  EXPECT_EQ(first->GetCell(), centre);
  EXPECT_FLOAT_EQ(first->m_vPosition.x, field->GetCell(centre).x);

  second->PlaceNear(centre);
  ASSERT_NE(second->GetCell(), centre);
  bool neighbour = false;
  for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) neighbour |= CAroundGex::Neighbour(centre, d) == second->GetCell();
  EXPECT_TRUE(neighbour);

  // A field without a free cell: the search ends and the creature stays where it was.
  const int before = second->GetCell();
  for (int i = 0; i < field->GetCellCount(); ++i) field->GetCell(i).bFree = false;
  second->PlaceNear(centre);
  EXPECT_EQ(second->GetCell(), before);
}

TEST_F(TacticCreatureTest, SidesAreHostileWhenExactlyOneIsTheEnemy) {
  CTacticCreature* ours = First(m_Env.Troop(0, 1));
  CTacticCreature* theirs = First(m_Env.Troop(1, 1));
  EXPECT_FALSE(ours->IsHostileTo(0));
  EXPECT_TRUE(ours->IsHostileTo(1));
  EXPECT_TRUE(theirs->IsHostileTo(0));
  EXPECT_FALSE(theirs->IsHostileTo(1));
}

// Puts the creature into a state by the starts that lead there.
void CreatureEnterState(CTacticCreature* creature, CTacticCreature* other, int state) {
  switch (state) {
    case CS_ATTACK_DELAY: creature->StartAttack(other, 3); break;
    case CS_ATTACK: creature->StartAttack(other, 0); break;
    case CS_DEFENSE_DELAY: creature->StartDefenseFrom(other, 4); break;
    case CS_DEFENSE: creature->StartDefenseFrom(other, 0); break;
    case CS_SHOT_DELAY: creature->StartShot(other, 2); break;
    case CS_SHOT: creature->StartShot(other, 0); break;
    case CS_DEAD: creature->Die(); break;
    case CS_VICTORY: creature->PlayVictory(); break;
    case CS_RESURRECT: creature->Resurrect(5, 3); break;
    case CS_TELEPORT: creature->Teleport(creature->GetCell(), 3); break;
    default: break;
  }
}

TEST_F(TacticCreatureTest, EachStartFromEachState) {
  const int states[] = {CS_IDLE,  CS_ATTACK_DELAY, CS_ATTACK, CS_DEFENSE_DELAY, CS_DEFENSE, CS_SHOT_DELAY,
                        CS_SHOT,  CS_DEAD,         CS_VICTORY, CS_RESURRECT,    CS_TELEPORT};
  struct Start {
    const char* name;
    void (*start)(CTacticCreature* creature, CTacticCreature* other);
    int fromIdle;   // the state reached from idle
    bool onlyIdle;  // refused outside the idle state
  };
  const Start starts[] = {
      {"attack", [](CTacticCreature* c, CTacticCreature* o) { c->StartAttack(o, 0); }, CS_ATTACK, false},
      {"delayed attack", [](CTacticCreature* c, CTacticCreature* o) { c->StartAttack(o, 2); }, CS_ATTACK_DELAY, false},
      {"shot", [](CTacticCreature* c, CTacticCreature* o) { c->StartShot(o, 0); }, CS_SHOT, false},
      {"delayed shot", [](CTacticCreature* c, CTacticCreature* o) { c->StartShot(o, 5); }, CS_SHOT_DELAY, false},
      {"cast", [](CTacticCreature* c, CTacticCreature*) { c->StartCast(D3DXVECTOR3(5.0f, 0.0f, 5.0f)); }, CS_ATTACK,
       false},
      {"defence", [](CTacticCreature* c, CTacticCreature* o) { c->StartDefenseFrom(o, 0); }, CS_DEFENSE, true},
      {"delayed defence", [](CTacticCreature* c, CTacticCreature* o) { c->StartDefenseFrom(o, 3); },
       CS_DEFENSE_DELAY, true},
      {"scripted defence", [](CTacticCreature* c, CTacticCreature*) { c->StartDefense(1.0f, 1.0f, 0); }, CS_DEFENSE,
       false},
      {"scripted late defence", [](CTacticCreature* c, CTacticCreature*) { c->StartDefense(1.0f, 1.0f, 9); },
       CS_DEFENSE_DELAY, false},
      {"victory", [](CTacticCreature* c, CTacticCreature*) { c->PlayVictory(); }, CS_VICTORY, false},
      {"resurrection", [](CTacticCreature* c, CTacticCreature*) { c->Resurrect(4, 0); }, CS_RESURRECT, false},
      {"teleport", [](CTacticCreature* c, CTacticCreature*) { c->Teleport(c->GetCell(), 0); }, CS_TELEPORT, false},
      {"idle", [](CTacticCreature* c, CTacticCreature*) { c->SetIdle(); }, CS_IDLE, false},
  };
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* creature = troop->m_live[0];
  CTacticCreature* other = troop->m_live[1];
  creature->SetCell(20);
  other->SetCell(60);
  CCreatureTestEnv::GiveSets(creature);
  for (const Start& start : starts) {
    for (int state : states) {
      creature->SetIdle();
      creature->SetHealth(creature->GetMaxHealth());
      CreatureEnterState(creature, other, state);
      ASSERT_EQ(creature->GetState(), state) << start.name;
      start.start(creature, other);
      const int expected = start.onlyIdle && state != CS_IDLE ? state : start.fromIdle;
      EXPECT_EQ(creature->GetState(), expected) << start.name << " from state " << state;
    }
  }
}

TEST_F(TacticCreatureTest, StartsThatEndPlayOutBackToIdle) {
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* creature = troop->m_live[0];
  CTacticCreature* other = troop->m_live[1];
  creature->SetCell(20);
  other->SetCell(60);
  CCreatureTestEnv::GiveSets(creature);
  CCreatureTestEnv::GiveSets(other);
  int attacks = 0;
  struct CountAttacks {
    int* count;
    void On(nEvent::NullInfo&) { ++*count; }
  } counter{&attacks};
  creature->m_AttackEvent.Subscribe(&counter, &CountAttacks::On);

  creature->StartAttack(other, 3);
  EXPECT_EQ(CCreatureTestEnv::StepWhile(creature, CS_ATTACK_DELAY), 3);
  CCreatureTestEnv::StepWhile(creature, CS_ATTACK);
  EXPECT_EQ(creature->GetState(), CS_IDLE);
  EXPECT_EQ(attacks, 1) << "the attack event at the key frame, once";

  // A shot without an arrow (the troop shoots nothing): the target reacts at once.
  creature->StartShot(other, 0);
  CCreatureTestEnv::StepWhile(creature, CS_SHOT);
  EXPECT_EQ(creature->GetState(), CS_ARROW_FLIGHT);
  creature->FixedUpdate();
  EXPECT_EQ(other->GetState(), CS_DEFENSE);
  CCreatureTestEnv::StepWhile(creature, CS_ARROW_FLIGHT);
  EXPECT_EQ(creature->GetState(), CS_IDLE);
  creature->m_AttackEvent.RemoveListener(&counter, &CountAttacks::On);
}

// A walk: a loop 0 / 5..9 / 12 stepping one unit a frame.
StackAnim* CreatureWalkSet(CTacticCreature* creature) {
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

TEST_F(TacticCreatureTest, WalkersEndOnTheirCellAndWaitWhileTheirWayIsTaken) {
  CGexField* field = CGexField::m_instance;
  CSingleton<CTimeLine>::m_instance = new CTimeLine(field);
  CWidthFind finder(field);
  CTrajectoryMove firstWay;
  CTrajectoryMove secondWay;
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* first = troop->m_live[0];
  CTacticCreature* second = troop->m_live[1];
  const int centre = field->GetCentreIndex();
  // Both ways cross the centre cell at the same steps when they start together.
  const int from[] = {CAroundGex::Neighbour(centre, 1), CAroundGex::Neighbour(centre, 3)};
  const int to[] = {CAroundGex::Neighbour(centre, 4), CAroundGex::Neighbour(centre, 0)};
  CTacticCreature* walkers[] = {first, second};
  for (int i = 0; i < 2; ++i) {
    CCreatureTestEnv::GiveSets(walkers[i]);
    walkers[i]->SetAnimSet(CTacticCreature::AS_MOVE, CreatureWalkSet(walkers[i]));
    walkers[i]->SetCell(from[i]);
  }
  first->MoveTo(first->GetCell(), &firstWay, &finder, 0);
  EXPECT_EQ(first->GetState(), CS_IDLE) << "a walk to its own cell";

  first->MoveTo(to[0], &firstWay, &finder, 0);
  EXPECT_EQ(first->GetState(), CS_WALK);
  ASSERT_GT(firstWay.GetFrameCount(), 2u);
  second->MoveTo(to[1], &secondWay, &finder, 0);
  EXPECT_EQ(second->GetState(), CS_WALK_DELAY) << "asked to go at once, it waits for the taken centre";

  for (int step = 0; step < 400 && (first->IsBusy() || second->IsBusy()); ++step) {
    first->FixedUpdate();
    second->FixedUpdate();
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(walkers[i]->GetState(), CS_IDLE);
    EXPECT_NEAR(walkers[i]->m_vPosition.x, field->GetCell(to[i]).x, 1e-3f) << i;
    EXPECT_NEAR(walkers[i]->m_vPosition.z, field->GetCell(to[i]).z, 1e-3f) << i;
  }
  KillSingleton<CTimeLine>();
}

TEST_F(TacticCreatureTest, HitOffsetIsTheAttackKeyLessTheReactionKey) {
  struct Case {
    ST_CREATURE_CLIP attack;
    ST_CREATURE_CLIP defence;
    ST_CREATURE_CLIP death;
    int pending;  // damage decided for the target (10 kills it)
    int offset;
  };
  const Case cases[] = {
      {{0, 6, 9}, {0, 2, 5}, {0, 4, 9}, 3, 4},
      {{0, 1, 9}, {0, 5, 8}, {0, 4, 9}, 3, -4},
      {{0, 6, 9}, {0, 2, 5}, {0, 8, 9}, 10, -2},
      {{10, 16, 19}, {20, 22, 25}, {0, 4, 9}, 0, 4},  // keys counted from each clip's start
  };
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* attacker = troop->m_live[0];
  CTacticCreature* target = troop->m_live[1];
  for (const Case& c : cases) {
    attacker->SetAnimSet(CTacticCreature::AS_ATTACK, CCreatureTestEnv::Set(attacker, c.attack));
    target->SetAnimSet(CTacticCreature::AS_DEFENSE, CCreatureTestEnv::Set(target, c.defence));
    target->SetAnimSet(CTacticCreature::AS_DEATH, CCreatureTestEnv::Set(target, c.death));
    target->SetHealth(10);
    target->SetPendingDamage(c.pending, false);
    EXPECT_EQ(attacker->GetHitOffset(target), c.offset) << c.attack.key << "/" << c.pending;
  }
}

TEST_F(TacticCreatureTest, ScriptedDefenceLandsItsKeyFrameAfterTheDelay) {
  // The defence key is 2 steps into its clip: delays below it start the clip later in.
  struct Case {
    int delay;
    int waitState;     // the state right after the start
    int stepsToBlow;   // fixed steps until the damage is applied
  };
  const Case cases[] = {{0, CS_DEFENSE, 0}, {1, CS_DEFENSE, 1}, {2, CS_DEFENSE, 2},
                        {5, CS_DEFENSE_DELAY, 5}, {-4, CS_DEFENSE, 0}};
  CTacticCreature* creature = First(m_Env.Troop(0, 1));
  creature->SetCell(30);
  CCreatureTestEnv::GiveSets(creature);
  for (const Case& c : cases) {
    creature->SetIdle();
    creature->SetHealth(10);
    creature->SetPendingDamage(3, false);
    creature->StartDefense(-100000.0f, 0.0f, c.delay);
    EXPECT_EQ(creature->GetState(), c.waitState) << c.delay;
    int steps = 0;
    while (creature->GetHealth() == 10 && steps < 50) {
      creature->FixedUpdate();
      ++steps;
    }
    EXPECT_EQ(steps - 1, c.stepsToBlow) << c.delay;
    EXPECT_EQ(creature->GetHealth(), 7);
  }
}

TEST_F(TacticCreatureTest, ScriptedDefenceFacesThePointUnlessToldToKeepItsFacing) {
  struct Case {
    float x;
    float z;
    float yaw;
  };
  // The creature stands at (0, 0) looking along yaw 33; it faces a point with its back
  // half-turned away (yaw = the point's bearing + 180).
  const Case cases[] = {{-100000.0f, 0.0f, 33.0f}, {0.0f, 10.0f, 180.0f}, {10.0f, 0.0f, 270.0f},
                        {0.0f, -10.0f, 0.0f}, {-10.0f, 0.0f, 90.0f}};
  CTacticCreature* creature = First(m_Env.Troop(0, 1));
  CCreatureTestEnv::GiveSets(creature);
  for (const Case& c : cases) {
    creature->SetIdle();
    creature->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    creature->m_vRotation.y = 33.0f;
    creature->StartDefense(c.x, c.z, 0);
    EXPECT_NEAR(creature->GetTargetYaw(), c.yaw, 1e-3f) << c.x << "," << c.z;
  }
}

TEST_F(TacticCreatureTest, AFatalBlowPlaysTheDeathAndTiltsTheBody) {
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* creature = troop->m_live[0];
  CTacticCreature* attacker = troop->m_live[1];
  creature->SetCell(30);
  attacker->SetCell(31);
  CCreatureTestEnv::GiveSets(creature);
  std::vector<CTacticCreature*> hits;
  struct Listener {
    std::vector<CTacticCreature*>* hits;
    void On(evCreatureInfo& info) { hits->push_back(info.m_pCreature); }
  } listener{&hits};
  creature->m_DefenseEvent.Subscribe(&listener, &Listener::On);

  creature->SetPendingDamage(creature->GetHealth(), false);
  creature->StartDefenseFrom(attacker, 0);
  EXPECT_EQ(creature->GetCurrentSet(), creature->GetDeathSet());
  EXPECT_EQ(creature->GetTiltSteps(), 9) << "the death clip's frames";
  CCreatureTestEnv::StepWhile(creature, CS_DEFENSE);
  EXPECT_EQ(creature->GetState(), CS_DEAD);
  EXPECT_EQ(creature->GetHealth(), 0);
  EXPECT_EQ(hits, std::vector<CTacticCreature*>{creature});
  EXPECT_TRUE(CGexField::m_instance->GetCell(30).bFree);
  EXPECT_EQ(troop->m_dead.size(), 1u);
  creature->m_DefenseEvent.RemoveListener(&listener, &Listener::On);
}

TEST_F(TacticCreatureTest, AReactionClipWithoutItsKeyFrameLandsTheBlowAtItsEnd) {
  CTacticCreature* creature = First(m_Env.Troop(0, 1));
  creature->SetCell(30);
  CCreatureTestEnv::GiveSets(creature);
  creature->SetAnimSet(CTacticCreature::AS_DEFENSE, CCreatureTestEnv::Set(creature, {0, 99, 5}));
  creature->SetPendingDamage(4, false);
  creature->StartDefenseFrom(nullptr, 0);
  CCreatureTestEnv::StepWhile(creature, CS_DEFENSE);
  EXPECT_EQ(creature->GetState(), CS_IDLE);
  EXPECT_EQ(creature->GetHealth(), 6);
  EXPECT_EQ(creature->GetPendingDamage(), 0);
}

TEST_F(TacticCreatureTest, AClipOfNoFramesTiltsNothing) {
  CTacticCreature* creature = First(m_Env.Troop(0, 1));
  creature->SetCell(30);
  // No clip at all, then a clip whose range is empty.
  creature->AlignDeathPose(45.0f);
  EXPECT_EQ(creature->GetTiltSteps(), 0);
  creature->SetAnimSet(CTacticCreature::AS_DEATH, CCreatureTestEnv::Set(creature, {5, 5, 4}));
  creature->SetPendingDamage(creature->GetHealth(), false);
  creature->StartDefenseFrom(nullptr, 0);
  EXPECT_EQ(creature->GetTiltSteps(), 0);
  creature->FixedUpdate();
  EXPECT_FLOAT_EQ(creature->m_vRotation.x, 0.0f);
  EXPECT_FLOAT_EQ(creature->m_vRotation.z, 0.0f);
}

TEST_F(TacticCreatureTest, DamageTextShowsHealingCriticalAndPlainNumbers) {
  CTacticCreature* creature = First(m_Env.Troop(0, 1));
  struct Case {
    int damage;
    bool critical;
    const char* text;
  };
  const Case cases[] = {{4, false, "4"}, {-6, false, "+6"}, {7, true, "Critical! 7"}, {0, false, "0"},
                        {INT_MIN, false, "+2147483648"}};
  for (const Case& c : cases) {
    creature->SetHealth(10);
    creature->SetPendingDamage(c.damage, c.critical);
    EXPECT_EQ(creature->DamageText(), c.text);
  }
}

TEST_F(TacticCreatureTest, ResurrectionAndTeleportPlaceTheCreatureAfterTheirDelays) {
  struct Case {
    bool teleport;
    int delay;
    int steps;  // until idle
  };
  const Case cases[] = {{false, 0, 15}, {false, -7, 15}, {false, 4, 19}, {true, 0, 16}, {true, 3, 19}};
  CTacticTroop* troop = m_Env.Troop(0, 2);
  CTacticCreature* creature = troop->m_live[0];
  CTacticCreature* blocker = troop->m_live[1];
  CGexField* field = CGexField::m_instance;
  CCreatureTestEnv::GiveSets(creature);
  for (const Case& c : cases) {
    creature->SetIdle();
    creature->SetCell(50);
    creature->FreeCell();
    blocker->SetCell(c.teleport ? 70 : 50);  // the wanted cell is taken
    if (c.teleport)
      creature->Teleport(70, c.delay);
    else
      creature->Resurrect(6, c.delay);
    const int state = creature->GetState();
    EXPECT_EQ(CCreatureTestEnv::StepWhile(creature, state), c.steps) << c.teleport << " " << c.delay;
    EXPECT_EQ(creature->GetState(), CS_IDLE);
    const int target = c.teleport ? 70 : 50;
    EXPECT_NE(creature->GetCell(), target);
    bool neighbour = false;
    for (int d = 0; d < CAroundGex::DIRECTIONS; ++d) neighbour |= CAroundGex::Neighbour(target, d) == creature->GetCell();
    EXPECT_TRUE(neighbour) << "placed beside the taken cell";
    EXPECT_EQ(field->GetCell(creature->GetCell()).pOccupant, creature);
    creature->FreeCell();
    blocker->FreeCell();
  }
}

}  // namespace
