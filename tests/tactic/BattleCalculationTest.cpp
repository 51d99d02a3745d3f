// The battle calculation: how Lua's damage answers become predictions and pending damage
// (negative answers, fractions, NaN and numbers beyond int), and the call itself: each
// target asked once with all of its attackers, the kind of blow and the hero-alone flag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>

#include "core/Singleton.h"
#include "tactic/BattleCalculation.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"
#include "tests/tactic/TroopTestEnv.h"

namespace {

// The top of the range a truncated answer is held to. The bottom is -kIntMax and not the lowest
// int, because negating that one would overflow.
constexpr int kIntMax = std::numeric_limits<int>::max();

// Answers by the target's Id; every call is recorded.
const char* const kCalculationProbe = R"(
answers, calls = {}, {}
function TacticAI.AttackCalculation:CalcAndRetAttack(attackers, target, kind, heroAlone)
  calls[#calls + 1] = { self = self, n = #attackers, first = attackers[1].Id, target = target.Id, kind = kind,
                        hero = heroAlone }
  return answers[target.Id]
end
)";

// A running battle whose turn engine has this hero creature (the level not cleared); the
// level goes with it.
class CHeroBattle {
 public:
  // Needs a live hero, as only the pointer is stored. The level in turn points at m_AI, a member
  // of this object, so the object has to stay in scope for as long as the battle is used.
  explicit CHeroBattle(CTacticCreature* hero) {
    m_pLevel = CSingleton<CTacticLevel>::Instance();
    m_AI.m_pHeroCreature = hero;
    m_pLevel->m_pTacticAI = &m_AI;
    m_pLevel->m_bCleared = false;
  }
  // The level lets go of m_AI before it is destroyed, and m_AI itself goes only after this body
  // has run, so neither is left with a pointer to something already gone.
  ~CHeroBattle() {
    m_pLevel->m_pTacticAI = nullptr;
    m_pLevel->m_bCleared = true;
    KillSingleton<CTacticLevel>();
  }
  // A copy would tear the one shared level down twice.
  CHeroBattle(const CHeroBattle&) = delete;
  CHeroBattle& operator=(const CHeroBattle&) = delete;

 private:
  CTacticAI m_AI;
  CTacticLevel* m_pLevel = nullptr;
};

// Runs the calculation against a Lua rule that hands back prepared numbers. A test fills `answers`
// by target Id, passes a plan (target to its attackers) to AddPending or ApplyPending, and then
// reads `calls` or the creatures.
class BattleCalculationTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Env.m_Lua.Run(kCalculationProbe);
    m_pCalc = CSingleton<CBattleCalculation>::Instance();
    // Bind comes after the probe is installed, since it looks up the rule and throws when there is
    // none.
    m_pCalc->Bind();
  }
  // Runs before the members are destroyed, so the calculation goes while the Lua state of m_Env
  // still exists.
  void TearDown() override { KillSingleton<CBattleCalculation>(); }

  CTroopTestEnv m_Env;
  CBattleCalculation* m_pCalc = nullptr;
};

}  // namespace

TEST(BattleCalculationAnswers, AnswersBecomePredictionsAndPendingDamageSafely) {
  const float nan = std::nanf("");
  const struct {
    float answer;
    // Cut toward zero, so -0.5 gives 0, and held within kIntMax either way. NaN gives 0.
    int truncated;
    // A negative answer is predicted as half its size, rounded down: -5 gives 5 / 2 = 2, and -1
    // gives 0.
    int predicted;
    // The full size of the answer whatever its sign, capped by the health: -5 takes 5, and 50
    // takes 10.
    int applied;  // on a creature of health 10
  } cases[] = {
      {-1.0f, -1, 0, 1},          {-5.0f, -5, 2, 5},           {7.9f, 7, 7, 7},
      {-0.5f, 0, 0, 0},           {0.0f, 0, 0, 0},             {50.0f, 50, 50, 10},
      {nan, 0, 0, 0},             {1e30f, kIntMax, kIntMax, 10}, {-1e30f, -kIntMax, kIntMax / 2, 10},
      {INFINITY, kIntMax, kIntMax, 10}, {-INFINITY, -kIntMax, kIntMax / 2, 10}, {2147483648.0f, kIntMax, kIntMax, 10},
  };
  // The row with 2147483648.0f is the edge case: it is 2^31, one more than kIntMax, and a float
  // cannot hold kIntMax itself.
  for (const auto& c : cases) {
    const int truncated = CBattleCalculation::TruncateAnswer(c.answer);
    EXPECT_EQ(truncated, c.truncated) << c.answer;
    EXPECT_EQ(CBattleCalculation::PredictedDamage(truncated), c.predicted) << c.answer;
    EXPECT_EQ(CBattleCalculation::AppliedDamage(truncated, 10), c.applied) << c.answer;
  }
  // No health, no damage; a negative health never makes negative damage.
  EXPECT_EQ(CBattleCalculation::AppliedDamage(5, 0), 0);
  // Taking only the smaller of damage and health would give -3 here, so the result is also held at
  // 0 from below.
  EXPECT_EQ(CBattleCalculation::AppliedDamage(-5, -3), 0);
}

TEST_F(BattleCalculationTest, EachTargetIsAskedOnceWithAllItsAttackersAndTheKindOfBlow) {
  CTacticTroop* heroes = m_Env.MakeSide(0, {"MakeTroop('Wolf', 1, { Id = 1 })", "MakeTroop('Wolf', 2, { Id = 2 })"});
  CTacticTroop* enemies = m_Env.MakeSide(1, {"MakeTroop('Wolf', 1, { Id = 10 })", "MakeTroop('Wolf', 1, { Id = 20 })"});
  CTacticCreature* hero = heroes[0].m_live[0];
  // Has to be a named object: it keeps the level and its hero in place until the test ends, and
  // the hero-alone flag depends on them.
  const CHeroBattle battle(hero);
  m_Env.m_Lua.Run("answers[10], answers[20] = -5, 7.9");

  CBattleCalculation::Plan plan;
  plan[enemies[0].m_live[0]] = {hero};
  // Two attackers on one target still make one call, with n = 2.
  plan[enemies[1].m_live[0]] = {heroes[1].m_live[0], heroes[1].m_live[1]};
  const CBattleCalculation::Prediction prediction = m_pCalc->AddPending(plan, true);
  EXPECT_EQ(prediction.at(enemies[0].m_live[0]), 2);
  EXPECT_EQ(prediction.at(enemies[1].m_live[0]), 7);
  EXPECT_EQ(m_Env.m_Lua.Eval("#calls"), "2");
  // The calls are sorted by target first, so the checks don't depend on the order in which the
  // plan is walked.
  m_Env.m_Lua.Run(R"(
    byTarget = {}
    for _, c in ipairs(calls) do
      byTarget[c.target] = c.n .. c.kind .. tostring(c.hero) .. tostring(c.self == TacticAI.AttackCalculation)
    end)");
  // Reads as one attacker, kind "attack", hero alone, and called as a method of the rule's own
  // table.
  EXPECT_EQ(m_Env.m_Lua.Eval("byTarget[10]"), "1attacktruetrue");
  EXPECT_EQ(m_Env.m_Lua.Eval("byTarget[20]"), "2attackfalsetrue");

  // The hero together with another attacker is not the hero alone.
  m_Env.m_Lua.Run("calls = {}");
  CBattleCalculation::Plan together;
  together[enemies[0].m_live[0]] = {hero, heroes[1].m_live[0]};
  // The second argument picks the kind of blow: true asks for "attack", false for "shoot".
  m_pCalc->AddPending(together, false);
  EXPECT_EQ(m_Env.m_Lua.Eval("calls[1].kind .. tostring(calls[1].hero) .. calls[1].first"), "shootfalse1");
}

TEST_F(BattleCalculationTest, PendingDamageNeverExceedsHealthAndMarksNegativeAnswers) {
  CTacticTroop* enemies = m_Env.MakeSide(1, {"MakeTroop('Wolf', 1, { Id = 10 })", "MakeTroop('Wolf', 1, { Id = 20 })",
                                             "MakeTroop('Wolf', 1, { Id = 30 })"});
  CTacticTroop* heroes = m_Env.MakeSide(0, {"MakeTroop('Wolf', 1, { Id = 1 })"});
  // One answer of each awkward sort: negative, far above the health of 10, and 0/0, which is NaN
  // in Lua.
  m_Env.m_Lua.Run("answers[10], answers[20], answers[30] = -1, 1e30, 0/0");
  CBattleCalculation::Plan plan;
  for (int i = 0; i < 3; ++i) plan[enemies[i].m_live[0]] = {heroes[0].m_live[0]};
  const CBattleCalculation::Prediction prediction = m_pCalc->AddPending(plan, true);
  // The same answer of -1 is predicted as 0 (1 / 2 rounded down) but leaves 1 pending below.
  EXPECT_EQ(prediction.at(enemies[0].m_live[0]), 0);
  m_pCalc->ApplyPending(plan, true);
  const struct {
    int pending;
    bool negative;
  } expected[] = {{1, true}, {10, false}, {0, false}};
  // Only the answer of -1 marks its creature critical. NaN compares as neither negative nor
  // positive, so it leaves no damage and no mark.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(enemies[i].m_live[0]->GetPendingDamage(), expected[i].pending) << i;
    EXPECT_EQ(enemies[i].m_live[0]->IsCritical(), expected[i].negative) << i;
    EXPECT_LE(enemies[i].m_live[0]->GetPendingDamage(), enemies[i].m_live[0]->GetHealth());
  }
}

// The function is removed first and its table second, as the first step needs the table. SetUp has
// already bound once, so this also shows that Bind looks the rule up anew each time.
TEST_F(BattleCalculationTest, BindWithoutTheRuleFails) {
  m_Env.m_Lua.Run("TacticAI.AttackCalculation.CalcAndRetAttack = nil");
  EXPECT_THROW(m_pCalc->Bind(), CGameException);
  m_Env.m_Lua.Run("TacticAI.AttackCalculation = nil");
  EXPECT_THROW(m_pCalc->Bind(), CGameException);
}

TEST_F(BattleCalculationTest, TheTotalCountsTheHealthTakenFromTheEnemyOnly) {
  CTacticTroop* enemies = m_Env.MakeSide(1, {"MakeTroop('Wolf', 1, { Id = 10 })", "MakeTroop('Wolf', 1, { Id = 20 })",
                                             "MakeTroop('Wolf', 1, { Id = 30 })"});
  CTacticTroop* heroes = m_Env.MakeSide(0, {"MakeTroop('Wolf', 1, { Id = 1 })"});
  m_Env.m_Lua.Run("answers[10], answers[20], answers[30], answers[1] = 4, 1e30, -3, 6");
  CBattleCalculation::Plan plan;
  for (int i = 0; i < 3; ++i) plan[enemies[i].m_live[0]] = {heroes[0].m_live[0]};
  // The hero's side is a target too, with an answer of 6, which would make the total 23 if it
  // counted.
  plan[heroes[0].m_live[0]] = {enemies[0].m_live[0]};
  m_pCalc->AddPending(plan, true);
  EXPECT_EQ(m_pCalc->m_nScore, 0);  // a prediction takes nothing
  m_pCalc->ApplyPending(plan, true);
  // 4, the whole health of 10 and 3; the hero's loss is not counted.
  EXPECT_EQ(m_pCalc->m_nScore, 17);
  // Binding again starts the total from 0.
  m_pCalc->Bind();
  EXPECT_EQ(m_pCalc->m_nScore, 0);

  const struct {
    int score, damage, total;
  } cases[] = {{0, 5, 5}, {5, 0, 5}, {5, -3, 5}, {kIntMax - 2, 5, kIntMax}, {kIntMax, kIntMax, kIntMax}};
  // Negative damage adds nothing, and a sum beyond int stays at the top: kIntMax - 2 plus 5 gives
  // kIntMax.
  for (const auto& c : cases) EXPECT_EQ(CBattleCalculation::AddToScore(c.score, c.damage), c.total);
}
