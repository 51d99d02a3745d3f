// The battle's set-up and end in content/TacticLevel.lua over the demo's tables: the two sides
// built from the hero's army and the attacking wolves, their placing on a field of the demo's
// radius, refused hostile tables that name what is wrong, and what a won or lost battle
// leaves behind for the world map.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexOffset.h"
#include "tactic/PlacingTroop.h"
#include "tests/tactic/TroopTestEnv.h"

namespace {

// The demo's tables in the order the game runs them, the forest pack attacking.
void RunDemoTables(const CScriptEnv& lua) {
  for (const char* file :
       {"Hero.lua", "armys.lua", "Units.lua", "quests.lua", "worldlevel.lua", "HeroArmy.lua", "TacticLevel.lua"})
    lua.Run(ContentFile(file).c_str());
  // The assignment needs both TacticLevel and WorldLevel.Armys to exist, so it follows the loop.
  // Lua hands over the table itself, not a copy, so a mark set through armyWhoAttack also shows in
  // WorldLevel.Armys.ForestWolves.
  lua.Run("TacticLevel.armyWhoAttack = WorldLevel.Armys.ForestWolves");
}

// The answer of a protected call of TacticLevel:<method>(): "ok" or the error's text.
std::string Call(const CScriptEnv& lua, const std::string& method) {
  // The method is fetched with a dot, which binds no self, so TacticLevel is passed by hand:
  // "Init" becomes pcall(TacticLevel.Init, TacticLevel). An unknown method name also comes back as
  // an error text, because pcall catches the call of nil. The method's own return values are
  // dropped.
  return lua.Eval("(function() local ok, e = pcall(TacticLevel." + method +
                  ", TacticLevel) if ok then return 'ok' end return tostring(e) end)()");
}

// A turn engine as the battle screen holds it: live creatures per troop (hero troops first).
void SetEngine(const CScriptEnv& lua, const std::string& liveCounts) {
  // The text is pasted in as a table constructor, and the two functions keep the local table alive
  // after the chunk has ended. An entry that is left out counts as 0: with "{ 1, 5, 6, 0, 0, 0 }"
  // troop 7, the shaman, has nobody alive. An existing GUIScene keeps its other fields; only the
  // engine is replaced.
  lua.Run(("local live = " + liveCounts +
           "\nGUIScene = GUIScene or {}\nGUIScene.TacticLevel = GUIScene.TacticLevel or {}\n"
           "GUIScene.TacticLevel.engine = {\n"
           "  LifeTroop = function(self, i) return (live[i] or 0) > 0 end,\n"
           "  QnLive = function(self, i) return live[i] or 0 end }")
              .c_str());
}

}  // namespace

// Init is run twice in one Lua state. The first run is checked against the demo's tables, the
// second after the hero's class and one swordsman have been changed, so Init has to build the
// troops afresh each time.
TEST(TacticLevelContent, InitBuildsTheHeroTroopFirstThenArchersSwordsmenAndTheWolves) {
  CScriptEnv lua;
  RunDemoTables(lua);
  ASSERT_EQ(Call(lua, "Init"), "ok");
  const struct {
    const char* expression;
    const char* answer;
  } cases[] = {
      {"#TacticLevel.HeroArmyTroops", "3"},
      {"TacticLevel.HeroArmyTroops[1].Unit", "Warrior"},
      {"#TacticLevel.HeroArmyTroops[1].Units", "1"},
      {"TacticLevel.HeroArmyTroops[1].Units[1].BattleParams.Health", "120"},
      {"TacticLevel.HeroArmyTroops[2].Unit", "Archer"},
      {"#TacticLevel.HeroArmyTroops[2].Units", "5"},
      {"tostring(TacticLevel.HeroArmyTroops[2].BattleParams.RangeAttackAbility)", "true"},
      {"TacticLevel.HeroArmyTroops[3].Unit", "Swordsman"},
      {"#TacticLevel.HeroArmyTroops[3].Units", "6"},
      {"#TacticLevel.EnemyArmyTroops", "4"},
      {"TacticLevel.EnemyArmyTroops[1].Unit", "Wolf"},
      {"#TacticLevel.EnemyArmyTroops[1].Units", "3"},
      {"#TacticLevel.EnemyArmyTroops[2].Units", "3"},
      {"#TacticLevel.EnemyArmyTroops[3].Units", "2"},
      // The pack's shaman: one caster naming the spell it casts.
      {"TacticLevel.EnemyArmyTroops[4].Unit", "Shaman"},
      {"#TacticLevel.EnemyArmyTroops[4].Units", "1"},
      {"TacticLevel.EnemyArmyTroops[4].Units[1].BattleParams.Spell", "spF01_FireStrike"},
      {"type(TacticLevel.CurrentTroop)", "table"},
      {"TacticLevel.Radius", "110"},
      // The battle's centre as the battle reads it.
      {"TacticLevel.armyWhoAttack.armyPos.x", "-440"},
      {"TacticLevel.armyWhoAttack.armyPos.z", "-40"},
      // Every creature has its own numbers: a wound of one touches neither the others nor the unit.
      {"tostring(TacticLevel.EnemyArmyTroops[1].Units[1].BattleParams ~= "
       "TacticLevel.EnemyArmyTroops[1].Units[2].BattleParams)",
       "true"},
      {"tostring(TacticLevel.HeroArmyTroops[2].Units[1].BattleParams ~= Unit.Archer.BattleParams)", "true"},
      {"tostring(TacticLevel.HeroArmyTroops[2].Units[1].BattleParams.Blood ~= Unit.Archer.BattleParams.Blood)", "true"},
  };
  // Numbers are compared as text, since Eval answers with a string. The rows only read, so their
  // order does not matter.
  for (const auto& c : cases) EXPECT_EQ(lua.Eval(c.expression), c.answer) << c.expression;

  // The hero's class gives his unit; a wounded survivor keeps his wounds.
  lua.Run("WorldLevel.heroClass = 'Valkyr' HeroArmy.Troops[3].Units[2] = { Health = 17 }");
  // Only creature 2 was given a Health of its own. It must come out with 17 while creature 1 of
  // the same troop still has 55, so one troop shows both the kept wound and the unit's full value.
  ASSERT_EQ(Call(lua, "Init"), "ok");
  EXPECT_EQ(lua.Eval("TacticLevel.HeroArmyTroops[1].Unit"), "Valkyr");
  EXPECT_EQ(lua.Eval("TacticLevel.HeroArmyTroops[3].Units[2].BattleParams.Health"), "17");
  EXPECT_EQ(lua.Eval("TacticLevel.HeroArmyTroops[3].Units[1].BattleParams.Health"), "55");
}

// The demo's barrier rocks close cells of every battle field: no slot may stand on one.
std::vector<ST_BARRIER_PAIR> DemoBarrier() {
  // The text is kept in a variable so that data() and size() describe the same buffer, which has
  // to live until ParseBarrier returns. The length goes along explicitly, so a zero byte in the
  // file does not end it early.
  const std::string text = ContentFile("barrier.bar");
  return ParseBarrier(text.data(), text.size());
}

// The field radius the demo's battles are fought on.
float ShippedRadius() {
  // The radius is read from the script instead of being repeated here, so the field tests follow a
  // change of TacticLevel.lua. The file runs alone in its own Lua state, so it must load without
  // the other tables.
  CScriptEnv lua;
  lua.Run(ContentFile("TacticLevel.lua").c_str());
  return std::stof(lua.Eval("TacticLevel.Radius"));
}

// The steps build on each other: the environment gets radius and barrier, Init builds the Lua
// troops, MakeSide makes creatures from them, and CPlacingTroop gives those creatures their cells.
TEST(TacticLevelContent, BothSidesStandOnOpenCellsOfAFieldOfTheDemoRadius) {
  const std::vector<ST_BARRIER_PAIR> barrier = DemoBarrier();
  ASSERT_FALSE(barrier.empty());
  CTroopTestEnv env(ShippedRadius(), barrier);
  RunDemoTables(env.m_Lua);
  // Init has to come before MakeSide, because the expressions collected below name tables that
  // Init creates.
  ASSERT_EQ(Call(env.m_Lua, "Init"), "ok");
  // The creatures are made without their figures: the models are not part of this test.
  env.m_Lua.Run("for _, unit in pairs(Unit) do unit.Animation = nil end");
  // These strings are Lua expressions, so they count from 1, while the arrays that MakeSide
  // returns count from 0: "TacticLevel.HeroArmyTroops[1]" becomes hero[0].
  std::vector<std::string> heroes, enemies;
  for (int i = 1; i <= 3; ++i) heroes.push_back("TacticLevel.HeroArmyTroops[" + std::to_string(i) + "]");
  // The pack's three wolf troops and its shaman.
  for (int i = 1; i <= 4; ++i) enemies.push_back("TacticLevel.EnemyArmyTroops[" + std::to_string(i) + "]");
  CTacticTroop* hero = env.MakeSide(0, heroes);
  CTacticTroop* enemy = env.MakeSide(1, enemies);
  // The constructor does all the placing. The object is gone at the end of the statement, and the
  // cells are read from the creatures afterwards. Each pair is a pointer and a count, so 3 and 4
  // must match the number of expressions given to MakeSide.
  ASSERT_NO_THROW(CPlacingTroop placing({hero, 3}, {enemy, 4}));

  // The set drops duplicates while the counter does not, so equal totals mean that no two
  // creatures share a cell.
  std::set<int> cells;
  int creatures = 0;
  const int count = CSingleton<CGexField>::Instance()->GetCellCount();
  for (CTacticTroop* side : {hero, enemy}) {
    // The pointer carries no length, so the side is recognised by its address to pick the right
    // troop count.
    for (int t = 0; t < (side == enemy ? 4 : 3); ++t) {
      for (CTacticCreature* creature : side[t].m_live) {
        EXPECT_GE(creature->GetCell(), 0);
        EXPECT_LT(creature->GetCell(), count);
        cells.insert(creature->GetCell());
        ++creatures;
      }
    }
  }
  // The hero, 5 archers and 6 swordsmen face wolves in troops of 3, 3 and 2 and one shaman, 21
  // creatures in all. Without this fixed total, sides with no creatures would pass the comparison
  // of the two counts.
  EXPECT_EQ(creatures, 1 + 5 + 6 + 3 + 3 + 2 + 1);
  EXPECT_EQ(cells.size(), static_cast<std::size_t>(creatures));
}

// Every army the scripts accept (a saved hero's army of 1 to 11 troops, an attacking army of 1
// to 10 troops, each troop of 1 to 10 creatures) stands on the field of the shipped radius,
// every creature on its own open cell of its slot's pattern.
TEST(TacticLevelContent, EveryAcceptedArmyStandsInItsSlotsOnTheShippedField) {
  // Barrier and radius are the same for all 110 combinations of troop count and size, so they are
  // read once. The environment is made anew inside the loops, so no troop or changed table of one
  // army reaches the next.
  const std::vector<ST_BARRIER_PAIR> barrier = DemoBarrier();
  const float radius = ShippedRadius();
  for (int troops = 1; troops <= 11; ++troops) {
    for (int size = 1; size <= 10; ++size) {
      SCOPED_TRACE(std::to_string(troops) + " troops of " + std::to_string(size));
      // The attacking army may hold one troop fewer than the hero's, so 11 hero troops meet 10
      // enemy troops.
      const int enemyTroops = troops < 10 ? troops : 10;
      CTroopTestEnv env(radius, barrier);
      RunDemoTables(env.m_Lua);
      const std::string n = std::to_string(size);
      // The hero's army goes through HeroArmy.Load rather than straight into HeroArmy.Troops, so
      // the loader's limits are tested along with the placing. The hero's own troop stays at one
      // creature whatever the size; the other troops get n each.
      env.m_Lua.Run(("local saved = { { Unit = 'Hero', Units = { 1 } } }\n"
                     "for i = 2, " + std::to_string(troops) + " do saved[i] = { Unit = 'Archer', Units = {} }\n"
                     "  for k = 1, " + n + " do saved[i].Units[k] = 1 end end\n"
                     "HeroArmy.Troops = nil HeroArmy.Load({ HeroArmy = { Troops = saved } })\n"
                     "Army.ForestWolves.troops = {}\n"
                     "for i = 1, " + std::to_string(enemyTroops) + " do Army.ForestWolves.troops[i] = { creature = 'Wolf', qn = " +
                     n + " } end\n"
                     "for _, unit in pairs(Unit) do unit.Animation = nil end")
                        .c_str());
      // HeroArmy.Troops was cleared before the load, so a refused save cannot hide behind the old
      // army. Otherwise the demo's own 3 troops would pass for a loaded army when troops is 3.
      ASSERT_EQ(env.m_Lua.Eval("#HeroArmy.Troops"), std::to_string(troops)) << "the save is refused";
      ASSERT_EQ(Call(env.m_Lua, "Init"), "ok");
      std::vector<std::string> heroes, enemies;
      for (int i = 1; i <= troops; ++i) heroes.push_back("TacticLevel.HeroArmyTroops[" + std::to_string(i) + "]");
      for (int i = 1; i <= enemyTroops; ++i) enemies.push_back("TacticLevel.EnemyArmyTroops[" + std::to_string(i) + "]");
      CTacticTroop* hero = env.MakeSide(0, heroes);
      CTacticTroop* enemy = env.MakeSide(1, enemies);
      const CGexField& field = *CSingleton<CGexField>::Instance();
      // The closed cells are noted before the placing, so the set holds only cells that the field
      // itself closes, whatever the placing does to bFree.
      std::set<int> closed;
      for (int cell = 0; cell < field.GetCellCount(); ++cell)
        if (!field.GetCell(cell).bFree) closed.insert(cell);
      ASSERT_NO_THROW(CPlacingTroop placing({hero, troops}, {enemy, enemyTroops}));

      std::set<int> cells;
      for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < (side == 0 ? troops : enemyTroops); ++t) {
          const CTacticTroop& troop = (side == 0 ? hero : enemy)[t];
          // The slot's head: the hero's from PlacingHeroTroop, the enemy's by its troop number.
          const std::string head =
              side == 0 ? "TacticLevel:PlacingHeroTroop()[" + std::to_string(t + 1) + "].headPos"
                        : "(function() for _, s in pairs(TacticLevel.PlaceTroop) do if s.uiTroop == " +
                              std::to_string(t + 1) + " then return s.headPos end end end)()";
          // A head position is a pair of column and row. Enemy slots are searched by uiTroop
          // because pairs gives no fixed order and the key need not be the troop's number.
          const int column = std::stoi(env.m_Lua.Eval(head + "[1]"));
          const int row = std::stoi(env.m_Lua.Eval(head + "[2]"));
          for (std::size_t k = 0; k < troop.m_live.GetCount(); ++k) {
            // Creature k stands at the head cell shifted by OffsUnit[k + 1]: the C++ index starts
            // at 0, the Lua table at 1.
            ST_GEX_OFFSET offset;
            offset.dcol = std::stoi(env.m_Lua.Eval("TacticLevel.OffsUnit[" + std::to_string(k + 1) + "][1]"));
            offset.drow = std::stoi(env.m_Lua.Eval("TacticLevel.OffsUnit[" + std::to_string(k + 1) + "][2]"));
            // One offset table serves both sides; the enemy's formation is its mirror image, so
            // the offset is turned before it is applied to the head.
            if (side == 1) offset = MirrorGexOffset(offset);
            const int cell = troop.m_live[k]->GetCell();
            EXPECT_EQ(cell, ApplyGexOffset(GexCellIndex(column, row), offset)) << "side " << side << " troop " << t + 1;
            // This check stops the test before the next one, since a cell outside the field is not
            // in the closed set and would pass there as open.
            ASSERT_TRUE(field.IsInside(cell));
            EXPECT_EQ(closed.count(cell), 0u) << "on closed cell " << cell;
            // insert reports false in second when the cell is already in the set. The set spans
            // both sides, so a hero's creature and an enemy's on one cell are caught as well.
            EXPECT_TRUE(cells.insert(cell).second) << "two creatures on cell " << cell;
          }
        }
      }
      // The hero counts once, all other troops of both sides count size each. With 2 troops of 3
      // that is 1 + (1 + 2) * 3 = 10, with 11 troops of 10 it is 1 + (10 + 10) * 10 = 201.
      EXPECT_EQ(cells.size(), static_cast<std::size_t>(1 + (troops - 1 + enemyTroops) * size));
      // EXPECT lets the loops go on, so without this return one wrong slot would be reported again
      // for each later army. The trace names the first army that failed.
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Each row spoils one value after the demo's tables have run, in a Lua state of its own, and then
// calls Init under pcall.
TEST(TacticLevelContent, HostileArmiesAreRefusedWithAnErrorNamingTheValueAndChangeNothing) {
  // Some rows reach past a plain range or type check. 0/0 is NaN, for which both qn < 1 and qn >
  // 10 are false, and '4' is a string that Lua arithmetic would accept as a number. Removing the
  // first troop moves the archers into place 1. Adding 11 units to the 6 swordsmen gives the 17
  // creatures in the message.
  const struct {
    const char* chunk;
    const char* error;
  } cases[] = {
      {"TacticLevel.armyWhoAttack = nil", "TacticLevel.armyWhoAttack is not a table"},
      {"TacticLevel.armyWhoAttack = { armyPos = { 1, 2, 3 } }", "TacticLevel.armyWhoAttack.Name is not a string"},
      {"TacticLevel.armyWhoAttack = { Name = 'ForestWolves' }", "armyPos of ForestWolves"},
      {"TacticLevel.armyWhoAttack = { Name = 'ForestWolves', armyPos = { 'x', 2 } }", "armyPos of ForestWolves"},
      {"TacticLevel.armyWhoAttack = { Name = 'Bears', armyPos = { 1, 2 } }", "Army.Bears.troops is not a table"},
      {"Army.ForestWolves.troops = {}", "Army.ForestWolves.troops is empty"},
      {"Army.ForestWolves.troops[2].qn = 0", "Army.ForestWolves.troops[2].qn is not a number from 1 to 10"},
      {"Army.ForestWolves.troops[2].qn = 0/0", "Army.ForestWolves.troops[2].qn is not a number from 1 to 10"},
      {"Army.ForestWolves.troops[2].qn = 11", "Army.ForestWolves.troops[2].qn is not a number from 1 to 10"},
      {"Army.ForestWolves.troops[2].qn = 1e300", "Army.ForestWolves.troops[2].qn is not a number from 1 to 10"},
      {"Army.ForestWolves.troops[3].qn = '4'", "Army.ForestWolves.troops[3].qn is not a number from 1 to 10"},
      {"Army.ForestWolves.troops[1].creature = 5", "Army.ForestWolves.troops[1].creature is not a string"},
      {"Army.ForestWolves.troops[1].creature = 'Bear'", "Army.ForestWolves.troops[1]: no unit Unit.Bear"},
      {"Army.ForestWolves.troops[1] = 'Wolf'", "Army.ForestWolves.troops[1].creature is not a string"},
      {"for i = 1, 11 do Army.ForestWolves.troops[i] = { creature = 'Wolf', qn = 1 } end",
       "Army.ForestWolves.troops holds 11 troops, at most 10"},
      {"HeroArmy = nil", "HeroArmy is not a table"},
      {"HeroArmy.Troops = nil", "HeroArmy.Troops is not a table"},
      {"table.remove(HeroArmy.Troops, 1)", "HeroArmy.Troops[1] is not the troop Hero"},
      {"HeroArmy.Troops[2].Units = 5", "HeroArmy.Troops[2].Units is not a table"},
      {"HeroArmy.Troops[3].Unit = 'Giant'", "HeroArmy.Troops[3]: no unit Unit.Giant"},
      {"for i = 1, 11 do table.insert(HeroArmy.Troops[3].Units, 1) end", "HeroArmy.Troops[3]: 17 creatures, at most 10"},
      {"for i = 4, 12 do HeroArmy.Troops[i] = { Unit = 'Archer', Units = { 1 } } end",
       "HeroArmy.Troops holds 12 troops, at most 11"},
      {"Unit.Wolf.BattleParams = nil", "no unit Unit.Wolf with BattleParams"},
  };
  for (const auto& c : cases) {
    CScriptEnv lua;
    RunDemoTables(lua);
    // These markers stand in for the troops of an earlier battle. They survive only if Init checks
    // both armies completely before it stores either one.
    lua.Run("TacticLevel.HeroArmyTroops = 'before' TacticLevel.EnemyArmyTroops = 'before'");
    lua.Run(c.chunk);
    const std::string answer = Call(lua, "Init");
    EXPECT_NE(answer.find(c.error), std::string::npos) << c.chunk << ": " << answer;
    // rfind with position 0 matches only at the very start. The message must therefore come
    // without the source position that Lua's error puts in front by default.
    EXPECT_EQ(answer.rfind("TacticLevel:Init: ", 0), 0u) << answer;
    EXPECT_EQ(lua.Eval("TacticLevel.HeroArmyTroops"), "before") << c.chunk;
    EXPECT_EQ(lua.Eval("TacticLevel.EnemyArmyTroops"), "before") << c.chunk;
  }
}

// Each row runs a battle's whole course: attacker chosen, Init, engine set, EndBattle, a repeated
// RecordVictory after a win, and DeInit.
TEST(TacticLevelContent, EndBattleRecordsAWonBattleForTheWorldMapAndKeepsTheSurvivors) {
  // Victory needs every enemy troop at 0, so one wolf left is a defeat even with the hero's army
  // whole. Losses reach HeroArmy.Troops only on a victory: a battle lost with all hero troops at 0
  // still leaves 5 archers and 6 swordsmen. WolfPack's row lists four counts and shows that
  // beating it leaves the quest of the forest pack alone.
  const struct {
    const char* what;
    const char* army;
    const char* live;  // per troop: hero 1..3, wolves 4..6
    const char* result;
    const char* packDefeated;
    const char* onMap;     // whether the pack's figures are back on the map when the battle has gone
    const char* heroArmy;  // units per troop of HeroArmy.Troops afterwards
  } cases[] = {
      {"won, losses", "ForestWolves", "{ 1, 3, 6, 0, 0, 0 }", "victory", "true", "false", "Hero1 Archer3 Swordsman6 "},
      {"won, a troop lost", "ForestWolves", "{ 1, 0, 2, 0, 0, 0 }", "victory", "true", "false", "Hero1 Swordsman2 "},
      {"won over the other pack", "WolfPack", "{ 1, 5, 6, 0 }", "victory", "false", "true", "Hero1 Archer5 Swordsman6 "},
      {"lost", "ForestWolves", "{ 0, 0, 0, 4, 0, 1 }", "defeat", "false", "true", "Hero1 Archer5 Swordsman6 "},
      {"wolves left", "ForestWolves", "{ 1, 5, 6, 0, 1, 0 }", "defeat", "false", "true", "Hero1 Archer5 Swordsman6 "},
      {"no engine", "ForestWolves", "nil", "nil", "false", "true", "Hero1 Archer5 Swordsman6 "},
  };
  for (const auto& c : cases) {
    CScriptEnv lua;
    RunDemoTables(lua);
    lua.Run((std::string("TacticLevel.armyWhoAttack = WorldLevel.Armys.") + c.army).c_str());
    lua.Run("WorldArmies = { ForestWolves = { on = true, Disable = function(self) self.on = false end,"
            " Enable = function(self) self.on = true end } }");
    ASSERT_EQ(Call(lua, "Init"), "ok") << c.what;
    EXPECT_EQ(lua.Eval("tostring(WorldArmies.ForestWolves.on)"), "false") << c.what << ": the pack shows in the battle";
    // The row without an engine skips this, and EndBattle must still succeed and leave the result
    // nil.
    if (std::string(c.live) != "nil") SetEngine(lua, c.live);
    ASSERT_EQ(Call(lua, "EndBattle"), "ok") << c.what;
    EXPECT_EQ(lua.Eval("TacticLevel.result"), c.result) << c.what;
    EXPECT_EQ(lua.Eval("tostring(Quest.WolvesOfTheForest.PackDefeated)"), c.packDefeated) << c.what;
    // The comparison with true turns an unset mark into false, so an army never marked and one
    // marked false read alike.
    EXPECT_EQ(lua.Eval("tostring(TacticLevel.armyWhoAttack.Defeated == true)"),
              std::string(c.result) == "victory" ? "true" : "false")
        << c.what;
    // Recording the victory again (the victory screen does) changes nothing more.
    if (std::string(c.result) == "victory") {
      // The call comes before DeInit, which forgets the battle's troops. The army is compared
      // further down, so losses taken off twice would show there: 3 archers must stay 3.
      ASSERT_EQ(Call(lua, "RecordVictory"), "ok");
    }
    ASSERT_EQ(Call(lua, "DeInit"), "ok") << c.what;
    EXPECT_EQ(lua.Eval("tostring(WorldArmies.ForestWolves.on)"), c.onMap) << c.what;
    // ipairs stops at the first nil, so a lost troop has to be removed without leaving a gap. With
    // a hole in place 2 the answer would be "Hero1 " instead of "Hero1 Swordsman2 ".
    EXPECT_EQ(lua.Eval("(function() local s = '' for _, t in ipairs(HeroArmy.Troops) do "
                       "s = s .. t.Unit .. #t.Units .. ' ' end return s end)()"),
              c.heroArmy)
        << c.what;
  }
}

// An army off the map when the battle begins (hidden by a script, as the world level's marks
// tell) is not the battle's to bring back: after the battle it is still off the map, and the
// armies the battle put to rest are on it again.
TEST(TacticLevelContent, AnArmyOffTheMapBeforeTheBattleStaysOffAfterIt) {
  const struct {
    const char* hidden;  // by a script before the battle
    const char* after;   // which armies are on the map after it
  } cases[] = {
      {"", "ForestWolves WolfPack "},
      {"WolfPack", "ForestWolves "},
      {"ForestWolves", "WolfPack "},
      {"WolfPack ForestWolves", ""},
  };
  for (const auto& c : cases) {
    CScriptEnv lua;
    RunDemoTables(lua);
    // WorldMapMarks lists only the armies that are switched on, which is how Init can learn what
    // was hidden before. OnMap walks a fixed list of names, because the order of pairs would make
    // its text unpredictable.
    lua.Run("WorldArmies = {} for _, name in ipairs({ 'ForestWolves', 'WolfPack' }) do WorldArmies[name] = { on = true, "
            "Disable = function(self) self.on = false end, Enable = function(self) self.on = true end } end "
            "WorldMapMarks = function() local a = {} for name, army in pairs(WorldArmies) do "
            "if army.on then a[#a + 1] = { name, 0, 0 } end end return { armies = a } end "
            "function OnMap() local s = '' for _, name in ipairs({ 'ForestWolves', 'WolfPack' }) do "
            "if WorldArmies[name].on then s = s .. name .. ' ' end end return s end");
    // The pattern picks out each run of letters, so "WolfPack ForestWolves" hides two armies and
    // an empty text hides none. It must happen before Init, which takes all armies off the map.
    lua.Run((std::string("for name in string.gmatch('") + c.hidden + "', '%a+') do WorldArmies[name]:Disable() end").c_str());
    ASSERT_EQ(Call(lua, "Init"), "ok") << c.hidden;
    EXPECT_EQ(lua.Eval("OnMap()"), "") << c.hidden << ": an army shows in the battle";
    SetEngine(lua, "{ 0, 0, 0, 4, 0, 1 }");  // lost: no army is beaten
    ASSERT_EQ(Call(lua, "EndBattle"), "ok");
    ASSERT_EQ(Call(lua, "DeInit"), "ok");
    EXPECT_EQ(lua.Eval("OnMap()"), c.after) << "hidden before the battle: " << c.hidden;
  }
}

// Here the engine table is empty, so EndBattle succeeds without a result, and RecordVictory has to
// take the losses from GetDeadTroops of TacticLevel.Scene.
TEST(TacticLevelContent, AVictoryTheBattleCouldNotTellIsRecordedByTheVictoryScreenFromTheLevelsDead) {
  // The value liter numbers the troops without the hero: 1 is the archers, 2 the swordsmen. Two
  // dead of 5 archers leave 3, and 6 dead of 6 swordsmen remove the troop. In the third row the
  // entries of wrong type or number are passed over, while 1e300 dead archers simply empty that
  // troop. With no Scene at all, nobody is lost.
  const struct {
    const char* level;
    const char* heroArmy;
  } cases[] = {
      {"{ GetDeadTroops = function() return { { liter = 1, name = 'Archer', qn = 2 }, "
       "{ liter = 2, name = 'Swordsman', qn = 6 } } end }",
       "Hero1 Archer3 "},
      {"{ GetDeadTroops = function() return {} end }", "Hero1 Archer5 Swordsman6 "},
      {"{ GetDeadTroops = function() return { 'x', { liter = 99, qn = 1 }, { liter = 'a' }, { liter = 1, qn = 1e300 } } end }",
       "Hero1 Swordsman6 "},
      {"nil", "Hero1 Archer5 Swordsman6 "},
  };
  for (const auto& c : cases) {
    CScriptEnv lua;
    RunDemoTables(lua);
    ASSERT_EQ(Call(lua, "Init"), "ok");
    // A turn engine without the methods that tell who won.
    lua.Run((std::string("GUIScene = { TacticLevel = { engine = {} } } TacticLevel.Scene = ") + c.level).c_str());
    ASSERT_EQ(Call(lua, "EndBattle"), "ok");
    EXPECT_EQ(lua.Eval("tostring(TacticLevel.result)"), "nil");
    EXPECT_EQ(lua.Eval("tostring(Quest.WolvesOfTheForest.PackDefeated)"), "false");
    ASSERT_EQ(Call(lua, "RecordVictory"), "ok");
    EXPECT_EQ(lua.Eval("TacticLevel.result"), "victory");
    EXPECT_EQ(lua.Eval("tostring(Quest.WolvesOfTheForest.PackDefeated)"), "true");
    EXPECT_EQ(lua.Eval("(function() local s = '' for _, t in ipairs(HeroArmy.Troops) do "
                       "s = s .. t.Unit .. #t.Units .. ' ' end return s end)()"),
              c.heroArmy)
        << c.level;
  }
}

TEST(TacticLevelContent, DeInitForgetsTheBattleButKeepsTheAttackerForTheWorldMap) {
  CScriptEnv lua;
  RunDemoTables(lua);
  ASSERT_EQ(Call(lua, "Init"), "ok");
  SetEngine(lua, "{ 1, 5, 6, 0, 0, 0 }");
  // EndBattle was not called, so DeInit also has to clear up a battle that was left without a
  // result.
  ASSERT_EQ(Call(lua, "DeInit"), "ok");
  EXPECT_EQ(lua.Eval("type(TacticLevel.HeroArmyTroops)"), "nil");
  EXPECT_EQ(lua.Eval("type(TacticLevel.EnemyArmyTroops)"), "nil");
  EXPECT_EQ(lua.Eval("type(GUIScene.TacticLevel.engine)"), "nil");
  EXPECT_EQ(lua.Eval("TacticLevel.armyWhoAttack.Name"), "ForestWolves");
  // A second battle sets up again.
  EXPECT_EQ(Call(lua, "Init"), "ok");
  // The attacker was not chosen again, so this Init works from the armyWhoAttack that DeInit kept.
  EXPECT_EQ(lua.Eval("#TacticLevel.EnemyArmyTroops"), "4");
}

TEST(TacticLevelContent, ASavedGameKeepsTheArmysSurvivorsAndTheBeatenArmiesButNotHostileValues) {
  CScriptEnv lua;
  // With this stub a script that calls DoFile loads nothing further, so the state holds just the
  // files run here. It has to be in place before those files run.
  lua.Run("DoFile = function() end");
  lua.Run(ContentFile("utils.lua").c_str());
  lua.Run(ContentFile("Serialize.lua").c_str());
  RunDemoTables(lua);
  lua.Run("HeroArmy.Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Archer', Units = { 1, { Health = 9 } } } }"
          "WorldLevel.Armys.ForestWolves.Defeated = true");
  // Saved as the game saves, as text, then loaded into a new game.
  const std::string text =
      lua.Eval("(function() Serialize = {} SerializeTables:Save(Serialize) return utils.GetTextTable(Serialize, '', true) end)()");
  // Running both files again gives the starting army and unbeaten packs, and the counter of
  // Disable calls begins at 0.
  const auto Restart = [&] {
    for (const char* file : {"worldlevel.lua", "HeroArmy.lua"}) lua.Run(ContentFile(file).c_str());
    lua.Run("disabled = 0 WorldArmies = { ForestWolves = { Disable = function(self) disabled = disabled + 1 end } }");
  };
  Restart();
  // The long bracket with two equals signs lets quotes, line breaks and ]] stand in the saved text
  // unescaped. loadstring returns nil and a message for text it cannot parse, which assert turns
  // into an error.
  lua.Run(("Serialize = assert(loadstring('return {' .. [==[" + text + "]==] .. '}'))() SerializeTables:Load(Serialize)").c_str());
  // A unit is either a plain number or a table with the Health of a wounded creature, so the
  // archers { 1, { Health = 9 } } print as "Archer:1,9, ".
  const auto Army = [&] {
    return lua.Eval("(function() local s = '' for _, t in ipairs(HeroArmy.Troops) do s = s .. t.Unit .. ':' "
                    "for _, c in ipairs(t.Units) do s = s .. (type(c) == 'table' and c.Health or c) .. ',' end "
                    "s = s .. ' ' end return s end)()");
  };
  EXPECT_EQ(Army(), "Hero:1, Archer:1,9, ");
  // The extra parentheses cut pcall's answers to the first, so tostring sees only the success
  // flag.
  EXPECT_EQ(lua.Eval("tostring((pcall(SerializeTables.Check, SerializeTables, Serialize)))"), "true");
  EXPECT_EQ(lua.Eval("tostring(WorldLevel.Armys.ForestWolves.Defeated)"), "true");
  EXPECT_EQ(lua.Eval("tostring(WorldLevel.Armys.WolfPack.Defeated)"), "nil");
  EXPECT_EQ(lua.Eval("disabled"), "1");

  // Saves that the battle could not take are refused by the check before loading, and
  // leave the new game's army as it is.
  const char* hostile[] = {
      "{ HeroArmy = 5 }",
      "{ HeroArmy = { Troops = {} } }",
      "{ HeroArmy = { Troops = { { Unit = 'Archer', Units = { 1 } } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Dragon', Units = { 1 } } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Archer', Units = {} } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Archer', Units = { 1,1,1,1,1,1,1,1,1,1,1 } } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Archer', Units = { { Health = 0/0 } } } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Archer', Units = { { Health = 1/0 } } } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = { 1 } }, { Unit = 'Archer', Units = { 'x' } } } } }",
      "{ HeroArmy = { Troops = { { Unit = 'Hero', Units = 3 } } } }",
      "{ DefeatedArmies = 'ForestWolves' }",
      "{ DefeatedArmies = { 5, 'NoSuchArmy', {} } }",
  };
  // Load is called even after Check has refused the save, so it must turn the values down by
  // itself. NaN and infinity both have the type number, so testing the type alone would not stop
  // them. Restart before each row keeps one save's effect out of the next.
  for (const char* save : hostile) {
    Restart();
    // The flag is false only if Check raises an error; merely returning false would still read as
    // true here.
    EXPECT_EQ(lua.Eval((std::string("tostring((pcall(SerializeTables.Check, SerializeTables, ") + save + ")))").c_str()),
              "false")
        << save;
    lua.Run((std::string("SerializeTables:Load(") + save + ")").c_str());
    EXPECT_EQ(Army(), "Hero:1, Archer:1,1,1,1,1, Swordsman:1,1,1,1,1,1, ") << save;
    EXPECT_EQ(lua.Eval("tostring(WorldLevel.Armys.ForestWolves.Defeated)"), "nil") << save;
    EXPECT_EQ(lua.Eval("disabled"), "0") << save;
  }
}

// Beating the forest pack writes one note into the journal, however often the victory is
// recorded; beating the other pack writes none.
TEST(TacticLevelContent, BeatingTheForestPackWritesANoteIntoTheJournalOnce) {
  const struct {
    const char* army;
    const char* notes;
    const char* first;  // the start of the first note
  } cases[] = {{"ForestWolves", "1", "I broke the wolf pack of the old forest."}, {"WolfPack", "0", "nil"}};
  for (const auto& c : cases) {
    CScriptEnv lua;
    RunDemoTables(lua);
    // RunDemoTables does not run the journal, so the tests above record their victories without
    // running Journal.lua.
    lua.Run(ContentFile("Journal.lua").c_str());
    lua.Run((std::string("TacticLevel.armyWhoAttack = WorldLevel.Armys.") + c.army).c_str());
    ASSERT_EQ(Call(lua, "Init"), "ok") << c.army;
    SetEngine(lua, "{ 1, 5, 6, 0, 0, 0 }");
    ASSERT_EQ(Call(lua, "EndBattle"), "ok") << c.army;
    // EndBattle has already recorded the victory through the engine's counts, so this is the
    // second recording and the note count must stay at 1.
    ASSERT_EQ(Call(lua, "RecordVictory"), "ok") << c.army;
    EXPECT_EQ(lua.Eval("#Journal.Entries"), c.notes) << c.army;
    // With no entry tostring gives "nil", which is what WolfPack's row expects; for the forest
    // pack only the note's beginning is compared.
    EXPECT_EQ(lua.Eval("tostring(Journal.Entries[1])").rfind(c.first, 0), 0u) << c.army;
  }
}
