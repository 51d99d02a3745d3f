// The troop over the real Lua VM and field: placement order by letter, distances asked from
// the scripts, removal and resurrection of creatures, the spells' drop-down and the tables
// the troop writes for the scripts.
#include <gtest/gtest.h>

#include <string>

#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/GexOffset.h"
#include "tactic/iSpell.h"
#include "tests/tactic/TroopTestEnv.h"

namespace {

// A spell lasting a number of turns that drop-down steps take off; it leaves its troop when
// none is left. With turns < 0 it does not support dropping.
class CTroopTestSpell : public nSpell::iSpell {
 public:
  // The spell lists itself with the troop as it is built, so a plain `new` is enough to enlist it.
  // The troop deletes whatever is still listed at its end, so a spell taken out of the list
  // belongs to the test again and must be deleted there.
  CTroopTestSpell(const std::string& name, CTacticTroop* troop, int turns)
      : iSpell(name, nScript::Table()), m_pTroop(troop), m_nTurns(turns) {
    troop->AddSpell(this);
  }
  void Cast() override {}
  void Finish(nEvent::NullInfo& /*info*/) override {}
  void OnSpellRemoved() override { ++m_nRemovedNotes; }
  int GetTurns() override { return m_nTurns; }
  // A fixed value that the spells table test finds again as the last digit of "spF05_Regen47".
  int GetCastValue() override { return 7; }
  // False covers two cases: a step was taken but turns remain, or the spell refuses to drop. True
  // means that the spell has left its troop. With 2 turns the first call gives false and the
  // second removes the spell and gives true. The object itself stays alive after RemoveSpell, so
  // the tests can still read its counters.
  bool DropTurn() override {
    ++m_nOffers;
    if (m_nTurns < 0) return false;
    if (--m_nTurns > 0) return false;
    m_pTroop->RemoveSpell(this);
    m_bLeft = true;
    return true;
  }

  CTacticTroop* m_pTroop;
  int m_nTurns;
  // Counts refused offers too, which is how the tests see how long the troop kept trying.
  int m_nOffers = 0;
  int m_nRemovedNotes = 0;
  bool m_bLeft = false;
};

class TacticTroopTest : public testing::Test {
 protected:
  // `overrides` is Lua source pasted in as the third argument of MakeTroop, so it must be a valid
  // expression: a table constructor, or "nil" for the defaults.
  CTacticTroop& Troop(int creatures, const char* overrides = "nil", int side = 0) {
    return m_Env.MakeSide(side, {"MakeTroop('Wolf', " + std::to_string(creatures) + ", " + overrides + ")"})[0];
  }

  CTroopTestEnv m_Env;
};

}  // namespace

TEST_F(TacticTroopTest, PlaceLettersGiveTheTurnOrderOfTheirSlot) {
  // Two groups of letters interleave: F to J and then A to E take the odd numbers 1 to 19, M to V
  // the even numbers 2 to 20. So F, M, G, N come as 1, 2, 3, 4. The letters at the end of the
  // table have no number and leave a new troop at 0.
  const struct {
    char letter;
    int order;
  } cases[] = {{'A', 11}, {'B', 13}, {'C', 15}, {'D', 17}, {'E', 19}, {'F', 1},  {'G', 3},  {'H', 5},
               {'I', 7},  {'J', 9},  {'M', 2},  {'N', 4},  {'O', 6},  {'P', 8},  {'Q', 10}, {'R', 12},
               {'S', 14}, {'T', 16}, {'U', 18}, {'V', 20}, {'K', 0},  {'L', 0},  {'W', 0},  {'a', 0}};
  for (const auto& c : cases) {
    // Each letter needs a new troop, because a letter without a number keeps the earlier order: on
    // a shared troop K would show the 20 left by V.
    CTacticTroop troop;
    troop.SetPlaceLetter(c.letter);
    EXPECT_EQ(troop.m_cPlaceLetter, c.letter);
    EXPECT_EQ(troop.m_nPlaceOrder, c.order) << c.letter;
  }
  // A letter without a number keeps the one set before.
  CTacticTroop troop;
  troop.SetPlaceLetter('F');
  troop.SetPlaceLetter('K');
  EXPECT_EQ(troop.m_nPlaceOrder, 1);
}

TEST_F(TacticTroopTest, InitMakesTheCreaturesAndAsksLuaForTheDistances) {
  CTacticTroop& walker = Troop(3, "{ Speed = 5.9 }");
  EXPECT_EQ(walker.m_strUnitName, "Wolf");
  ASSERT_EQ(walker.m_live.GetCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    // A creature's index is its position in m_live, and RemoveCreature is addressed by it.
    EXPECT_EQ(walker.m_live[i]->GetIndex(), i);
    EXPECT_TRUE(walker.Owns(walker.m_live[i]));
  }
  // The fraction is dropped, not rounded: a speed of 5.9 gives 5, where rounding would give 6.
  EXPECT_EQ(walker.m_nMoveDistance, 5);
  EXPECT_EQ(walker.m_nShotDistance, 0);
  EXPECT_FALSE(walker.m_bRanged);

  CTacticTroop& archers = Troop(2, "{ RangeAttackAbility = true }");
  EXPECT_TRUE(archers.m_bRanged);
  EXPECT_EQ(archers.m_nShotDistance, 1000);
  // Both troops are on side 0, so ownership goes by troop and not by side.
  EXPECT_FALSE(walker.Owns(archers.m_live[0]));
}

TEST_F(TacticTroopTest, SpeedZeroWalksOneCellWithoutAskingLua) {
  CTacticTroop& troop = Troop(1, "{ Speed = 0 }");
  // The stub replaces the script function, counts its calls and returns 6. As 6 is neither speed
  // used here, a distance of 6 can only have come from the script.
  m_Env.m_Lua.Run("asked = 0 "
                  "GetMoveDistanceInHex = function(p) asked = asked + 1 return 6 end");
  troop.GetMoveDistance();
  EXPECT_EQ(troop.m_nMoveDistance, 1);
  EXPECT_EQ(m_Env.m_Lua.Eval("asked"), "0");
  // The speed is changed in the script's table alone, so GetMoveDistance has to read it anew at
  // each call and not rely on a value kept from the troop's creation.
  m_Env.m_Lua.Run("TroopUnderTest.BattleParams.Speed = 3");
  troop.GetMoveDistance();
  EXPECT_EQ(troop.m_nMoveDistance, 6);
  EXPECT_EQ(m_Env.m_Lua.Eval("asked"), "1");
}

TEST_F(TacticTroopTest, RemovalKeepsTheListDenseAndIgnoresACreatureRemovedTwice) {
  CTacticTroop& troop = Troop(3);
  CTacticCreature* first = troop.m_live[0];
  CTacticCreature* last = troop.m_live[2];
  int wipedOut = 0;
  struct CWipeCounter {
    int* count;
    void On(nEvent::NullInfo&) { ++*count; }
  } counter{&wipedOut};
  troop.m_evWipedOut.Subscribe(&counter, &CWipeCounter::On);

  troop.RemoveCreature(first->GetIndex());
  ASSERT_EQ(troop.m_live.GetCount(), 2u);
  // The gap is filled by the last creature, which is renumbered; the others do not shift down.
  // From slots 0, 1, 2 the creature of slot 2 moves to slot 0 and slot 1 stays as it was, so the
  // order of the list is not kept.
  EXPECT_EQ(troop.m_live[0], last);
  EXPECT_EQ(last->GetIndex(), 0);
  ASSERT_EQ(troop.CountDead(), 1);
  EXPECT_EQ(troop.m_dead.back(), first);

  // Killed, then dying: the second removal of the same creature must not take another.
  troop.RemoveCreature(first->GetIndex());
  // RemoveCreature gets nothing but a number, so a removed creature must no longer report a live
  // slot. If `first` still answered 0, this call would have killed `last`, which now holds slot 0.
  EXPECT_EQ(troop.m_live.GetCount(), 2u);
  EXPECT_EQ(troop.CountDead(), 1);
  // 2 is the edge case here: it equals the count, one past the last valid index.
  for (int bad : {-1, 2, 1000}) troop.RemoveCreature(bad);
  EXPECT_EQ(troop.m_live.GetCount(), 2u);
  EXPECT_EQ(wipedOut, 0);

  // `last` stands in slot 0, so removing slot 1 and then slot 0 makes it the last to die. Its
  // position is set beforehand to let the checks below recognise it.
  last->m_vPosition = D3DXVECTOR3(5.0f, 0.0f, 7.0f);
  troop.RemoveCreature(1);
  troop.RemoveCreature(0);
  EXPECT_EQ(troop.m_live.GetCount(), 0u);
  // The event comes once, when the list becomes empty, and not at the earlier removals.
  EXPECT_EQ(wipedOut, 1);
  EXPECT_EQ(troop.m_fWeight, CTacticTroop::WIPED_OUT_WEIGHT);
  EXPECT_TRUE(troop.IsIdle());
  EXPECT_EQ(troop.m_dead.back(), last);
  // With no creature left, the troop still answers with the place where its last one stood.
  EXPECT_EQ(troop.GetPosition().x, 5.0f);
  EXPECT_EQ(troop.GetPosition().z, 7.0f);
  // The counter is a local variable, so it has to be taken off the event, with the same object and
  // method pair, before it goes out of scope.
  troop.m_evWipedOut.RemoveListener(&counter, &CWipeCounter::On);
}

TEST_F(TacticTroopTest, CentreAveragesCreaturesWithLiveHealthElseTheFirstCreature) {
  CTacticTroop& troop = Troop(3);
  const float xs[] = {0.0f, 3.0f, 9.0f};
  for (int i = 0; i < 3; ++i) troop.m_live[i]->m_vPosition = D3DXVECTOR3(xs[i], 0.0f, 1.0f);
  // (0 + 3 + 9) / 3 = 4.
  EXPECT_FLOAT_EQ(troop.GetCentre().x, 4.0f);
  EXPECT_EQ(troop.CountLive(), 3);
  // Pending damage of 10 uses up the creature's live health but leaves it in m_live. CountLive and
  // GetCentre skip it from here on, so the centre becomes (0 + 3) / 2 = 1.5.
  troop.m_live[2]->SetPendingDamage(10, false);
  EXPECT_EQ(troop.CountLive(), 2);
  EXPECT_FLOAT_EQ(troop.GetCentre().x, 1.5f);
  // Nobody with live health left: no division by zero, the first creature's position.
  for (int i = 0; i < 2; ++i) troop.m_live[i]->SetPendingDamage(10, false);
  EXPECT_EQ(troop.CountLive(), 0);
  const D3DXVECTOR3 centre = troop.GetCentre();
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.z, 1.0f);
  EXPECT_EQ(troop.GetPosition().x, 0.0f);
}

TEST_F(TacticTroopTest, ResurrectionSpendsTheAmountOnTheMostRecentlyKilledFirst) {
  const struct {
    int amount;
    // A creature of this troop takes 10 of the amount. With 15 the first one uses 10 and the
    // remaining 5 still raise a second; 1000 stops at the three dead; zero and negative amounts
    // raise nobody.
    int risen;
  } cases[] = {{0, 0}, {-5, 0}, {10, 1}, {15, 2}, {1000, 3}};
  for (const auto& c : cases) {
    CTacticTroop& troop = Troop(3);
    CTacticCreature* killed[3];
    for (int i = 0; i < 3; ++i) {
      // Slot 0 is refilled from the end after each removal, so the creatures made as 0, 1, 2 die
      // in the order 0, 2, 1. The array records that real order, which the creation index would
      // not give.
      killed[i] = troop.m_live[0];
      troop.RemoveCreature(0);
    }
    troop.ResurrectCreatures(c.amount, 0);
    ASSERT_EQ(static_cast<int>(troop.m_live.GetCount()), c.risen) << c.amount;
    EXPECT_EQ(troop.CountDead(), 3 - c.risen);
    for (int i = 0; i < c.risen; ++i) {
      // killed[2 - i] walks back from the latest death: the last one killed gets slot 0, the one
      // before it slot 1.
      EXPECT_EQ(troop.m_live[i], killed[2 - i]) << c.amount;
      EXPECT_EQ(troop.m_live[i]->GetIndex(), i);
    }
  }
}


TEST_F(TacticTroopTest, DropDownOffersStepsToTheFirstSpellAndEndsWhenNoneCanDrop) {
  CTacticTroop& troop = Troop(1);
  auto* first = new CTroopTestSpell("spW03_Short", &troop, 2);
  auto* second = new CTroopTestSpell("spW04_Long", &troop, 3);
  troop.DropDownSpell(2);  // three offers: two finish the first, one for the second
  // `first` goes from 2 to 1 to 0 and leaves; only then does `second` get an offer and go from 3
  // to 2.
  EXPECT_TRUE(first->m_bLeft);
  EXPECT_EQ(second->m_nTurns, 2);
  EXPECT_EQ(second->m_nRemovedNotes, 1);  // it followed the removed spell
  EXPECT_EQ(troop.FindSpell("spW04_Long"), second);
  EXPECT_EQ(troop.FindSpell("spW03_Short"), nullptr);
  // No longer listed, so the troop will not delete it.
  delete first;

  // A spell that cannot drop would take every one of a huge count of offers.
  auto* stuck = new CTroopTestSpell("spA03_Target", &troop, -1);
  // `second` stands ahead of `stuck` and would be offered the steps first. Once it is gone, the
  // single offer counted below shows that one refusal ends the whole drop-down.
  troop.RemoveSpell(second);
  delete second;
  troop.DropDownSpell(1000000);
  EXPECT_EQ(stuck->m_nOffers, 1);
  EXPECT_EQ(troop.FindSpell("spA03_Target"), stuck);
  // A negative count makes no offer at all, so the counter stays at 1.
  troop.DropDownSpell(-1);
  EXPECT_EQ(stuck->m_nOffers, 1);
  // The troop deletes the spells still listed.
}

TEST_F(TacticTroopTest, RemovingASpellNotListedChangesNothing) {
  CTacticTroop& troop = Troop(1);
  auto* listed = new CTroopTestSpell("spA01_Heal", &troop, 2);
  CTacticTroop other;
  CTroopTestSpell stranger("spA02_Other", &other, 2);
  // `stranger` lives on the stack and must leave `other` before that troop is destroyed, since a
  // troop deletes the spells it still lists. After this it is in no list, and the next call hands
  // it to a troop that never had it.
  other.RemoveSpell(&stranger);
  troop.RemoveSpell(&stranger);
  EXPECT_EQ(listed->m_nRemovedNotes, 0);
  EXPECT_EQ(troop.m_spells.size(), 1u);
}

TEST_F(TacticTroopTest, TheSpellsTableListsTheSpellsAndEndsAfterTheLast) {
  CTacticTroop& troop = Troop(1);
  auto* a = new CTroopTestSpell("spF05_Regen", &troop, 4);
  new CTroopTestSpell("spA04_Shot", &troop, 1);
  // The result is dropped, but the table is filled once already. Filling it again on the next line
  // must not append, or the length would be 4.
  troop.GetSpellsTable();
  nScript::Table("_G").SetTable("SpellsUnderTest", troop.GetSpellsTable());
  EXPECT_EQ(m_Env.m_Lua.Eval("#SpellsUnderTest"), "2");
  EXPECT_EQ(m_Env.m_Lua.Eval("SpellsUnderTest[1].name .. SpellsUnderTest[1].qnturn .. SpellsUnderTest[1].castValue"),
            "spF05_Regen47");
  EXPECT_EQ(m_Env.m_Lua.Eval("SpellsUnderTest[2].name"), "spA04_Shot");
  troop.RemoveSpell(a);
  delete a;
  // The global is not set again, so this works only if the troop refills the same Lua table. The
  // entry left over at [2] has to be cleared, otherwise scripts would still see a spell that has
  // been removed.
  troop.GetSpellsTable();
  EXPECT_EQ(m_Env.m_Lua.Eval("#SpellsUnderTest .. tostring(SpellsUnderTest[2])"), "1nil");
}

TEST_F(TacticTroopTest, InfoTablesDescribeTheTroopToTheScripts) {
  CTacticTroop* heroes = m_Env.MakeSide(0, {"MakeTroop('Wolf', 3)"});
  CTacticTroop* enemies = m_Env.MakeSide(1, {"MakeTroop('Wolf', 2)"});
  RegisterTacticCreatureClass();
  m_Env.m_Lua.Run("TacticLevel.CurrentTroop = {}");

  heroes->MakeInfoTable(heroes->m_live[1]);
  EXPECT_EQ(m_Env.m_Lua.Eval("TacticLevel.SpellTargetTroop.Type"), "Hero");
  EXPECT_EQ(m_Env.m_Lua.Eval("#TacticLevel.SpellTargetTroop.Unit"), "3");
  // The creature under the cursor takes Unit[1] and the other two follow it, which makes the
  // length 3.
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(TacticLevel.SpellTargetTroop.cursorUnit == TacticLevel.SpellTargetTroop.Unit[1])"),
            "true");
  EXPECT_EQ(m_Env.m_Lua.Eval("type(TacticLevel.SpellTargetTroop.StandardInfo.height)"), "number");

  // A creature of another troop: no cursor, the list starts at [2].
  heroes->MakeInfoTable(enemies->m_live[0]);
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(TacticLevel.SpellTargetTroop.cursorUnit)"), "nil");
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(TacticLevel.SpellTargetTroop.Unit[1])"), "nil");
  // All three creatures now fill [2] to [4]. The test asks for single entries because Lua's # is
  // not dependable on a list whose [1] is nil.
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(TacticLevel.SpellTargetTroop.Unit[4] ~= nil)"), "true");

  enemies->MakeCurrentInfoTable();
  EXPECT_EQ(m_Env.m_Lua.Eval("TacticLevel.CurrentTroop.Type"), "Enemy");
  EXPECT_EQ(m_Env.m_Lua.Eval("tostring(TacticLevel.CurrentTroop.Unit[1] ~= nil and TacticLevel.CurrentTroop.Unit[2] ~= nil)"),
            "true");
}

TEST_F(TacticTroopTest, ANewTurnClearsTheShotFlag) {
  CTacticTroop& troop = Troop(1);
  troop.m_bShot = true;
  nEvent::NullInfo info;
  // Nothing is called on the troop itself; the flag can fall only because the troop listens to
  // this global event.
  g_evNewTurn.Raise(info);
  EXPECT_FALSE(troop.m_bShot);
}

TEST_F(TacticTroopTest, TargetsAreTheEnemyTroopsInReach) {
  CTacticTroop* heroes = m_Env.MakeSide(
      0, {"MakeTroop('Wolf', 1, { Speed = 3 })", "MakeTroop('Archer', 1, { RangeAttackAbility = true, Speed = 1 })"});
  CTacticTroop* enemies = m_Env.MakeSide(1, {"MakeTroop('Wolf', 1)", "MakeTroop('Wolf', 1)"});
  // All four creatures stand in one line: the enemies are 3 and 6 steps from the first hero troop,
  // and 4 and 5 steps from the archer.
  heroes[0].m_live[0]->SetCell(GexCellIndex(0, 0));
  heroes[1].m_live[0]->SetCell(GexCellIndex(0, -1));
  enemies[0].m_live[0]->SetCell(GexCellIndex(0, 3));  // three steps: in reach of a walk of 3
  enemies[1].m_live[0]->SetCell(GexCellIndex(0, -6));

  heroes[0].UpdateTargets(true, false);
  EXPECT_TRUE(heroes[0].CanAttack(0, false));
  EXPECT_FALSE(heroes[0].CanAttack(1, false));
  EXPECT_TRUE(heroes[0].m_reachable[GexCellIndex(0, 2)]);
  EXPECT_FALSE(heroes[0].m_reachable[GexCellIndex(0, 5)]);
  // With the second flag set, the enemy 6 steps away counts as a target as well, although the walk
  // is only 3.
  heroes[0].UpdateTargets(true, true);
  EXPECT_TRUE(heroes[0].CanAttack(1, false));

  // The archer shoots across the field; its walk of 1 reaches neither enemy.
  heroes[1].UpdateTargets(true, false);
  EXPECT_TRUE(heroes[1].CanAttack(0, true));
  EXPECT_TRUE(heroes[1].CanAttack(1, true));
  EXPECT_FALSE(heroes[1].CanAttack(0, false));
  // MAX_TROOPS is the first index past the end; such indexes answer false instead of reading
  // outside the table.
  for (int bad : {-1, CTacticTroop::MAX_TROOPS}) EXPECT_FALSE(heroes[1].CanAttack(bad, true));

  // Reachable cells leave out the cells creatures stand on.
  heroes[0].ComputeReachable(2);
  EXPECT_FALSE(heroes[0].m_reachable[GexCellIndex(0, -1)]);
  EXPECT_TRUE(heroes[0].m_reachable[GexCellIndex(0, 1)]);
  // The troop's own starting cell is left out too, as its creature stands on it.
  EXPECT_FALSE(heroes[0].m_reachable[GexCellIndex(0, 0)]);
}
