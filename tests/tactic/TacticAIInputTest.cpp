// The player's turn input over the real field, troops, moving troop and battle rules: what a
// hover over a cell or a creature makes the next click do, the damage it previews, the shot
// or melee choice (may shoot, Shift), the clicks, and the keys (skip, wait, Escape). The
// ground under the cursor is given by the test through the pick's ground hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "tactic/BattleCalculation.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tactic/MovingTroop.h"
#include "tactic/PlayerPick.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tests/tactic/TacticAITestEnv.h"

namespace {

// Where the fake ground says the cursor points; hit false: the ray misses the ground.
struct ST_INPUT_GROUND {
  bool hit = true;
  float x = 0.0f, z = 0.0f;
};
// Kept at file scope because the ground hook is a plain function pointer and cannot reach the
// fixture. It outlives a single test, so SetUp resets it to a hit at (0, 0).
ST_INPUT_GROUND g_inputGround;

// Ignores the ray and answers with the stored point. The coordinates are written even when hit is
// false, so the return value alone tells a miss from a point.
bool PickInputGround(CContinent*, const D3DXVECTOR3&, const D3DXVECTOR3&, float& x, float& z) {
  x = g_inputGround.x;
  z = g_inputGround.z;
  return g_inputGround.hit;
}

// Builds Lua source, not a troop: the overrides text is pasted in as the third argument, so (2, "{
// Speed = 3 }") gives MakeTroop('Wolf', 2, { Speed = 3 }).
std::string InputTestTroop(int creatures, const std::string& overrides = "nil") {
  return "MakeTroop('Wolf', " + std::to_string(creatures) + ", " + overrides + ")";
}

constexpr std::uint8_t kInputWaitKey = 0x11;  // W
constexpr std::uint8_t kInputSkipKey = 0x39;  // Space

class TacticAIInputTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pInput = CSingleton<CInput>::Instance();
    m_pCamera = CSingleton<CCamera>::Instance();
    // An instance that is already there is kept as it is; Bind runs here only for one that this
    // line creates.
    if (CSingleton<CBattleCalculation>::m_instance == nullptr) CSingleton<CBattleCalculation>::Instance()->Bind();
    CPlayerPick::s_testSeamPickGround = &PickInputGround;
    g_inputGround = ST_INPUT_GROUND{};
  }
  void TearDown() override {
    // The engine goes first, because Battle stored raw pointers to the input and the camera in it,
    // and both are destroyed below.
    m_Env.DropEngine();
    // The hook is static, so without this later tests in the same process would still pick the
    // fake ground.
    CPlayerPick::s_testSeamPickGround = &CPlayerPick::PickContinent;
    KillSingleton<CBattleCalculation>();
    KillSingleton<CInput>();
    KillSingleton<CCamera>();
    KillSingleton<CConfig>();
  }

  // The hero's troop (fastest, acts first) of the given parameters at (0, -3), a friend at
  // (4, -3), an enemy of two creatures at (0, 2) and (1, 2), a far enemy at (0, 6).
  CTacticAI& Battle(const std::string& heroParams = "{ Speed = 4 }") {
    // The speeds 4, 3, 2, 1 fix the turn order: hero troop 0, enemy troop 0, hero troop 1, enemy
    // troop 1. Parameters passed in heroParams must keep the hero's Speed above 3, or the check at
    // the end of this method fails.
    CTacticAI& ai = m_Env.Start({{InputTestTroop(1, heroParams), {{0, -3}}}, {InputTestTroop(1, "{ Speed = 2 }"), {{4, -3}}}},
                                {{InputTestTroop(2, "{ Speed = 3, Health = 40 }"), {{0, 2}, {1, 2}}},
                                 {InputTestTroop(1, "{ Speed = 1, Health = 40 }"), {{0, 6}}}});
    ai.m_pInput = m_pInput;
    ai.m_pCamera = m_pCamera;
    ai.m_pField = CSingleton<CGexField>::m_instance;
    // A negative fly time lets input through at once; NothingBeforeTheOpeningEnds sets a positive
    // one to see it held back.
    ai.m_fFlyTime = -1.0f;
    ai.m_nPhase = TP_PLAYER_TURN;
    ai.m_bWaitKey = kInputWaitKey;
    ai.m_bSkipKey = kInputSkipKey;
    EXPECT_EQ(ai.GetCurrentTroop(), &ai.HeroTroop(0));
    return ai;
  }

  // Needs a battle started before it, since it reads the cell's ground position from the live
  // field. Creatures are hovered this way too, by pointing at the cell they stand on.
  void PointAtCell(int column, int row) {
    const ST_GEX_CELL& cell = CSingleton<CGexField>::m_instance->GetCell(GexCellIndex(column, row));
    g_inputGround = {true, cell.x, cell.z};
  }
  // Runs one input pass with exactly the given key events and click, as the queues are emptied
  // first. It leaves m_KeyState alone, so a held Shift lasts over several frames until the test
  // releases it.
  void Frame(CTacticAI& ai, std::vector<NInput::ST_KEY_TYPE> keys = {}, bool click = false) {
    m_pInput->m_Keys.Clear();
    for (const auto& key : keys) m_pInput->m_Keys.Push(key);
    m_pInput->m_Buttons.Clear();
    if (click) m_pInput->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    ai.ProcessPlayerInput();
  }
  CTacticCreature* Enemy(CTacticAI& ai, int troop, int creature = 0) {
    return ai.EnemyTroop(troop).m_live[static_cast<std::size_t>(creature)];
  }

  CTacticAITestEnv m_Env;
  CInput* m_pInput = nullptr;
  CCamera* m_pCamera = nullptr;
};

}  // namespace

TEST_F(TacticAIInputTest, HoverSetsTheClickAction) {
  // Reach follows from Speed 4 at (0, -3). The enemy at (0, 2) is five rows away, so a walk of
  // four cells ends beside it; the one at (0, 6) is nine rows away. That far enemy is still
  // hovered, although a click on it does nothing.
  const struct {
    const char* name;
    int column, row;
    bool outside;
    int action;
    bool hovered;
  } cases[] = {
      {"reachable empty cell", 0, -1, false, CTacticAI::CA_MOVE, false},
      {"empty cell out of reach", -4, 5, false, CTacticAI::CA_NOTHING, false},
      {"outside the field", 0, 0, true, CTacticAI::CA_NOTHING, false},
      {"friend", 4, -3, false, CTacticAI::CA_FRIEND, true},
      {"enemy in reach", 0, 2, false, CTacticAI::CA_ATTACK, true},
      {"enemy out of reach", 0, 6, false, CTacticAI::CA_NOTHING, true},
  };
  CTacticAI& ai = Battle();
  for (const auto& c : cases) {
    // A mark set before the frame, so an action left by the previous case cannot pass for a fresh
    // answer.
    ai.m_nClickAction = -1;
    if (c.outside) {
      // Here the ray does hit, but at a point beyond the cells. The miss after the loop is the
      // other way to end up with no cell.
      g_inputGround = {true, 5000.0f, 5000.0f};
    } else {
      PointAtCell(c.column, c.row);
    }
    Frame(ai);
    EXPECT_EQ(ai.m_nClickAction, c.action) << c.name;
    EXPECT_EQ(ai.m_pHoveredCreature != nullptr, c.hovered) << c.name;
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN) << c.name;
  }
  g_inputGround.hit = false;
  Frame(ai);
  EXPECT_EQ(ai.m_nClickAction, CTacticAI::CA_NOTHING) << "the ray misses the ground";
}

TEST_F(TacticAIInputTest, MeleeHoverPreviewsTheMeleePlan) {
  CTacticAI& ai = Battle("{ Speed = 4, Damage = 5 }");
  PointAtCell(0, 2);
  Frame(ai);
  ASSERT_EQ(ai.m_nClickAction, CTacticAI::CA_ATTACK);
  CTacticCreature* target = Enemy(ai, 0);
  EXPECT_GT(target->GetDamagePreview(), 0);
  // Plans are cached under the attacking troop, not the target. An entry in the melee cache and
  // none in the shot cache shows which kind of attack the hover worked out.
  EXPECT_EQ(ai.m_pMovingTroop->GetMeleeCache().count(&ai.HeroTroop(0)), 1u);
  EXPECT_EQ(ai.m_pMovingTroop->GetShotCache().count(&ai.HeroTroop(0)), 0u);
  EXPECT_EQ(ai.m_pHoverTroop, &ai.EnemyTroop(0));

  // The next frame hides the last hover's bars and previews before it looks again.
  g_inputGround.hit = false;
  Frame(ai);
  EXPECT_EQ(target->GetDamagePreview(), 0);
  EXPECT_EQ(ai.m_pHoverTroop, nullptr);
}

TEST_F(TacticAIInputTest, ShooterShootsUnlessShiftOrAnEnemyBesideIt) {
  // The action is CA_ATTACK for a shot and for a blow alike, so the two plan columns tell them
  // apart. An enemy out of melee reach must leave both caches without a plan.
  const struct {
    const char* name;
    bool mayShoot;
    bool shift;
    int enemyColumn, enemyRow;  // the enemy hovered
    int action;
    bool shotPlan, meleePlan;
  } cases[] = {
      {"free to shoot", true, false, 0, 6, CTacticAI::CA_ATTACK, true, false},
      {"Shift: melee in reach", true, true, 0, 2, CTacticAI::CA_ATTACK, false, true},
      {"Shift: far enemy out of melee reach", true, true, 0, 6, CTacticAI::CA_NOTHING, false, false},
      {"enemy beside: melee in reach", false, false, 0, 2, CTacticAI::CA_ATTACK, false, true},
      {"enemy beside: far enemy", false, false, 0, 6, CTacticAI::CA_NOTHING, false, false},
  };
  for (const auto& c : cases) {
    CTacticAI& ai = Battle("{ Speed = 4, RangeAttackAbility = true }");
    // No enemy really stands beside the hero in this battle; the flag is written directly to play
    // that situation.
    ai.m_bMayShoot = c.mayShoot;
    // Entry 42 is one Shift key and 0x80 means held. The input object is shared by the cases, so
    // the key is released again at the end of the loop body.
    m_pInput->m_KeyState[42] = c.shift ? 0x80 : 0;
    PointAtCell(c.enemyColumn, c.enemyRow);
    Frame(ai);
    EXPECT_EQ(ai.m_nClickAction, c.action) << c.name;
    EXPECT_EQ(ai.m_pMovingTroop->GetShotCache().count(&ai.HeroTroop(0)), c.shotPlan ? 1u : 0u) << c.name;
    EXPECT_EQ(ai.m_pMovingTroop->GetMeleeCache().count(&ai.HeroTroop(0)), c.meleePlan ? 1u : 0u) << c.name;
    m_pInput->m_KeyState[42] = 0;
    // Keeps this case's plans out of the next case's cache counts.
    ai.m_pMovingTroop->ClearResults();
  }
}

// Each block starts its own battle, because a click that works changes the phase. The first frame
// is a plain hover and the second carries the click at the same place.
TEST_F(TacticAIInputTest, ClicksCarryOutTheHoverAction) {
  {
    CTacticAI& ai = Battle();
    PointAtCell(0, -1);
    Frame(ai);
    Frame(ai, {}, true);
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_MOVE) << "a click on a reachable cell moves";
    EXPECT_EQ(ai.m_pMovingTroop->GetMode(), CMovingTroop::MM_TROOP_MOVE);
    EXPECT_EQ(ai.m_pMovingTroop->GetMovers().GetCount(), 1u) << "the hero's creature walks";
  }
  {
    CTacticAI& ai = Battle();
    PointAtCell(-4, 5);
    Frame(ai);
    Frame(ai, {}, true);
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN) << "a click on an unreachable cell does nothing";
  }
  {
    CTacticAI& ai = Battle();
    PointAtCell(4, -3);
    Frame(ai);
    Frame(ai, {}, true);
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN) << "a click on a friend does nothing";
  }
  {
    CTacticAI& ai = Battle();
    PointAtCell(0, 2);
    Frame(ai);
    Frame(ai, {}, true);
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_ATTACK) << "a click on an enemy in reach attacks";
    EXPECT_EQ(ai.m_pHoveredCreature, nullptr);
    // The attack lets go of the hovered creature, yet the target keeps its damage preview.
    EXPECT_GT(Enemy(ai, 0)->GetDamagePreview(), 0);
  }
  {
    CTacticAI& ai = Battle();
    ai.m_nClickAction = CTacticAI::CA_MOVE;  // left over, with a target past the field
    // Acting on this stale cell would reach outside the field. The frame has to look under the
    // cursor again before it obeys the click, which turns the action into CA_NOTHING.
    ai.m_nTargetCell = 100000;
    g_inputGround.hit = false;  // the click is made over nothing
    EXPECT_NO_THROW(Frame(ai, {}, true));
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
    EXPECT_EQ(ai.m_nClickAction, CTacticAI::CA_NOTHING);
  }
  {
    CTacticAI& ai = Battle();
    ai.m_nClickAction = CTacticAI::CA_ATTACK;  // left over, with nobody under the cursor
    ai.m_pHoveredCreature = nullptr;
    g_inputGround.hit = false;
    Frame(ai, {}, true);
    EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
    EXPECT_EQ(ai.m_nClickAction, CTacticAI::CA_NOTHING);
  }
}

// The cursor reaches another place in the very frame of the click: the click acts on what lies
// there, not on what the last frame's hover found.
TEST_F(TacticAIInputTest, AClickActsWhereTheCursorIsAtTheClick) {
  struct ST_CASE {
    int restColumn, restRow;    // where the cursor rested
    int clickColumn, clickRow;  // where it is at the click
    E_TACTIC_PHASE phase;
    const char* what;
  };
  const ST_CASE cases[] = {
      {0, -1, -4, 5, TP_PLAYER_TURN, "from a reachable cell onto an unreachable one: nothing"},
      {0, -1, 4, -3, TP_PLAYER_TURN, "from a reachable cell onto a friend: nothing"},
      {-4, 5, 0, -1, TP_PLAYER_MOVE, "from an unreachable cell onto a reachable one: the walk"},
      {0, -1, 0, 2, TP_PLAYER_ATTACK, "from a reachable cell onto an enemy in reach: the attack"},
  };
  for (const ST_CASE& c : cases) {
    CTacticAI& ai = Battle();
    PointAtCell(c.restColumn, c.restRow);
    // This hover leaves an action behind that fits the resting place; the cursor then moves with
    // no frame in between, so the click frame must replace it itself.
    Frame(ai);
    PointAtCell(c.clickColumn, c.clickRow);
    Frame(ai, {}, true);
    EXPECT_EQ(ai.GetPhase(), c.phase) << c.what;
  }
}

TEST_F(TacticAIInputTest, ShiftPressedAfterTheHoverDoesNotStartAnImpossibleMelee) {
  CTacticAI& ai = Battle("{ Speed = 4, RangeAttackAbility = true }");
  ai.m_bMayShoot = true;
  PointAtCell(0, 6);
  Frame(ai);
  ASSERT_EQ(ai.m_nClickAction, CTacticAI::CA_ATTACK) << "the far enemy can be shot";
  // Entry 54 is the other Shift key. It goes down in the same frame as the click, so the shot
  // found by the hover becomes a melee. The enemy at (0, 6) is out of melee reach, hence no phase
  // change and no melee plan.
  m_pInput->m_KeyState[54] = 0x80;
  Frame(ai, {}, true);
  m_pInput->m_KeyState[54] = 0;
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN);
  EXPECT_EQ(ai.m_pMovingTroop->GetMeleeCache().count(&ai.HeroTroop(0)), 0u);
}

// The game menu itself opens through the level (TacticLevelScenesTest); here Escape drops
// the pending spell, and a key going up drops nothing.
TEST_F(TacticAIInputTest, EscapeCancelsASpell) {
  CTacticAI& ai = Battle();
  g_inputGround.hit = false;
  // A key event is a code and a direction: {1, 1} is Escape going down, {1, 0} is Escape going up.
  Frame(ai, {{1, 1}});
  EXPECT_EQ(ai.GetPhase(), TP_PLAYER_TURN) << "without a level Escape opens nothing and the turn goes on";
  ai.m_bSpellPending = true;
  Frame(ai, {{1, 0}});
  EXPECT_TRUE(ai.m_bSpellPending) << "a key going up is no command";
  Frame(ai, {{1, 1}});
  EXPECT_FALSE(ai.m_bSpellPending);
}

TEST_F(TacticAIInputTest, WaitWorksFromCycleTwoAndSkipEndsTheTurn) {
  g_inputGround.hit = false;
  {
    CTacticAI& ai = Battle();
    Frame(ai, {{kInputWaitKey, 1}});
    EXPECT_EQ(ai.GetCurrentTroop(), &ai.HeroTroop(0)) << "no waiting in cycle 1";
    // The same battle and the same key as before; the cycle number is the one thing changed, so it
    // alone decides whether the wait is accepted.
    ai.m_nCycle = 2;
    Frame(ai, {{kInputWaitKey, 1}});
    EXPECT_NE(ai.GetCurrentTroop(), &ai.HeroTroop(0));
    EXPECT_EQ(ai.GetCurrentEntry() != nullptr, true);
  }
  {
    CTacticAI& ai = Battle();
    Frame(ai, {{kInputSkipKey, 1}});
    // The enemy pair has Speed 3 and so comes before the friend with Speed 2.
    EXPECT_EQ(ai.GetCurrentTroop(), &ai.EnemyTroop(0)) << "the next by speed";
    EXPECT_EQ(ai.GetPhase(), TP_ENEMY_TURN);
  }
  {
    // Both in one frame, in list order: the skip ends the hero's turn, then the next troop
    // waits (cycle 2).
    CTacticAI& ai = Battle();
    ai.m_nCycle = 2;
    // Taken before the frame, so it counts the four troops of the battle, not what the two keys
    // leave behind.
    const int entries = static_cast<int>(ai.m_turnOrder.size());
    Frame(ai, {{kInputSkipKey, 1}, {kInputWaitKey, 1}});
    int waiting = 0;
    for (const auto& entry : ai.m_turnOrder) waiting += entry.state == CTacticAI::TS_WAITING ? 1 : 0;
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(entries, 4);
  }
}

TEST_F(TacticAIInputTest, NothingBeforeTheOpeningEnds) {
  CTacticAI& ai = Battle();
  ai.m_fFlyTime = 10.0f;
  PointAtCell(0, 2);
  // The cursor is over an enemy in reach, so a hover pass would overwrite this mark. Finding it
  // unchanged shows that the input stopped before the hover.
  ai.m_nClickAction = -1;
  Frame(ai, {{1, 1}});
  EXPECT_EQ(ai.m_nClickAction, -1);
}

TEST_F(TacticAIInputTest, UnitInfoTableDescribesTheCreature) {
  CTacticAI& ai = Battle();
  // The second creature of the pair is described, and qn is still 2, the size of its troop.
  CTacticCreature* enemy = Enemy(ai, 0, 1);
  ai.UpdateUnitInfo(enemy);
  EXPECT_EQ(ai.m_pInfoCreature, enemy);
  EXPECT_EQ(ai.m_infoTable.GetString("name"), "Wolf");
  EXPECT_EQ(ai.m_infoTable.GetNumber("qn"), 2.0f);
  EXPECT_EQ(ai.m_infoTable.GetTable("bp").GetNumber("Health"), 40.0f);
}

TEST_F(TacticAIInputTest, SortedPicksPutTheNearestFirst) {
  // The counts 38 and 39 lie on both sides of the switch between the two sorts; 0 and 1 check that
  // ShellSort copes with nothing to order.
  for (std::size_t count : {0u, 1u, 5u, 38u, 39u, 200u}) {
    CSimpleStack<ST_INFO_SORT<int, float>> picks(count);
    // Gives scattered keys: 0, 37, 74, 10, 47 and so on. As 101 is prime the first 101 keys
    // differ, and from i = 101 they repeat, so the run of 200 also sorts equal keys. That is why
    // neighbours are compared with LE.
    for (std::size_t i = 0; i < count; ++i) picks.Push({static_cast<int>(i), static_cast<float>((i * 37) % 101)});
    if (count < 39) {
      picks.ShellSort();
    } else {
      // The second argument is the last index, inclusive, not the count.
      picks.QuickSort(0, static_cast<int>(count) - 1);
    }
    for (std::size_t i = 1; i < count; ++i) EXPECT_LE(picks[i - 1].key, picks[i].key) << count;
  }
}
