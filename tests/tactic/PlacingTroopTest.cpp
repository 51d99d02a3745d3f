// Placing both armies over the demo's placing tables and hostile ones: the pattern around the
// head cell and its mirror for the enemy, letters, turns and sizes; a creature without its
// cell (outside the field, closed or taken) on the nearest free one; refused tables name what
// is wrong (missing or mistyped keys, NaN, huge numbers, too many creatures or troops, a full
// field).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "platform/CRuntime.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tactic/PlacingTroop.h"
#include "tests/tactic/TroopTestEnv.h"

namespace {

constexpr float kPlacingRadius = 120.0f;

class PlacingTroopTest : public testing::Test {
 protected:
  // A new battle with the hero's troops of 3 and 10 creatures, the enemy's of 2 and 1.
  void MakeArmies(const std::vector<std::string>& heroes = {"MakeTroop('Wolf', 3)", "MakeTroop('Wolf', 10)"},
                  const std::vector<std::string>& enemies = {"MakeTroop('Wolf', 2)", "MakeTroop('Wolf', 1)"}) {
    m_pEnv.reset();
    m_pEnv = std::make_unique<CTroopTestEnv>(kPlacingRadius);
    m_pHeroes = m_pEnv->MakeSide(0, heroes);
    m_Heroes = {m_pHeroes, static_cast<int>(heroes.size())};
    m_pEnemies = m_pEnv->MakeSide(1, enemies);
    m_Enemies = {m_pEnemies, static_cast<int>(enemies.size())};
  }
  // The message of the placing's refusal, empty when it placed.
  std::string PlacingError() {
    try {
      CPlacingTroop placing(m_Heroes, m_Enemies);
    } catch (const CGameException& e) {
      return e.what();
    }
    return std::string();
  }
  // The cells of the field that are closed.
  static std::set<int> ClosedCells() {
    std::set<int> closed;
    for (int cell = 0; cell < CGexField::m_instance->GetCellCount(); ++cell)
      if (!CGexField::m_instance->GetCell(cell).bFree) closed.insert(cell);
    return closed;
  }
  // Where creature k of a troop stands when its head is at (column, row).
  static int Expected(int column, int row, int dcol, int drow, bool mirrored) {
    ST_GEX_OFFSET offset;
    offset.dcol = dcol;
    offset.drow = drow;
    return ApplyGexOffset(GexCellIndex(column, row), mirrored ? MirrorGexOffset(offset) : offset);
  }

  std::unique_ptr<CTroopTestEnv> m_pEnv;
  CTacticTroop* m_pHeroes = nullptr;
  CTacticTroop* m_pEnemies = nullptr;
  CPlacingTroop::STroops m_Heroes;
  CPlacingTroop::STroops m_Enemies;
};

}  // namespace

TEST(PlacingTroopMirror, OddColumnsMirrorOneRowFurther) {
  const struct {
    int dcol, drow, mirroredCol, mirroredRow;
  } cases[] = {{1, 2, -1, -3}, {2, 1, -2, -1}, {0, 0, 0, 0}, {-1, 0, 1, -1}, {3, -2, -3, 1}};
  for (const auto& c : cases) {
    int dcol = c.dcol, drow = c.drow;
    CPlacingTroop::MirrorOffset(dcol, drow);
    EXPECT_EQ(dcol, c.mirroredCol) << c.dcol << "," << c.drow;
    EXPECT_EQ(drow, c.mirroredRow) << c.dcol << "," << c.drow;
  }
}

TEST_F(PlacingTroopTest, TheDemoTablesPlaceBothArmiesInTheirPatterns) {
  MakeArmies();
  CrtSrand(7);
  ASSERT_EQ(PlacingError(), "");
  // Hero's troops: slots M at (0, -9) behind the line and F at (0, -3); enemy's: A at (0, 3),
  // B at (-4, 3).
  const struct {
    CTacticTroop* troop;
    int column, row;
    char letter;
    bool mirrored;
  } troops[] = {{&m_pHeroes[0], 0, -9, 'M', false},
                {&m_pHeroes[1], 0, -3, 'F', false},
                {&m_pEnemies[0], 0, 3, 'A', true},
                {&m_pEnemies[1], -4, 3, 'B', true}};
  const int offsets[][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {-1, -1}, {1, -1}, {0, -2}, {-1, -2}, {1, -2}, {2, 0}};
  std::set<int> cells;
  for (const auto& t : troops) {
    EXPECT_EQ(t.troop->m_cPlaceLetter, t.letter);
    for (std::size_t k = 0; k < t.troop->m_live.GetCount(); ++k) {
      CTacticCreature* creature = t.troop->m_live[k];
      EXPECT_EQ(creature->GetCell(), Expected(t.column, t.row, offsets[k][0], offsets[k][1], t.mirrored)) << t.letter << k;
      cells.insert(creature->GetCell());
      if (creature == m_pHeroes[0].m_live[0]) continue;
      EXPECT_GE(creature->m_vScale.x, 1.95f);
      EXPECT_LE(creature->m_vScale.x, 2.05f);
      EXPECT_GE(creature->m_vScale.z, 1.95f);
      EXPECT_LE(creature->m_vScale.z, 2.05f);
      EXPECT_GE(creature->m_vScale.y, 1.9f);
      EXPECT_LE(creature->m_vScale.y, 2.15f);
    }
  }
  EXPECT_EQ(cells.size(), 16u);
  const D3DXVECTOR3 heroScale = m_pHeroes[0].m_live[0]->m_vScale;
  EXPECT_TRUE(heroScale.x == 2.0f && heroScale.y == 2.0f && heroScale.z == 2.0f);
  // The hero's side faces the enemy (yaw 180) and turns at most 20 degrees off it.
  EXPECT_FLOAT_EQ(m_pHeroes[0].m_live[0]->m_vRotation.y, 180.0f);
}

TEST_F(PlacingTroopTest, EmptySlotsAndTroopsWithoutCreaturesPlaceNothing) {
  MakeArmies({"MakeTroop('Wolf', 0)", "MakeTroop('Wolf', 1)"}, {"MakeTroop('Wolf', 1)", "MakeTroop('Wolf', 1)"});
  m_pEnv->m_Lua.Run("TacticLevel.PlaceTroop.A.uiTroop = 900 TacticLevel.PlaceTroop.B.uiTroop = 1e30 "
                  "TacticLevel.PlaceTroop.C.uiTroop = 2");
  ASSERT_EQ(PlacingError(), "");
  EXPECT_EQ(m_pHeroes[0].m_cPlaceLetter, 0);
  // The second hero troop takes the second entry of the result.
  EXPECT_EQ(m_pHeroes[1].m_cPlaceLetter, 'F');
  EXPECT_EQ(m_pHeroes[1].m_live[0]->GetCell(), GexCellIndex(0, -3));
  // Slots A and B are empty; D names troop 4, which the enemy lacks.
  EXPECT_EQ(m_pEnemies[0].m_cPlaceLetter, 0);
  EXPECT_EQ(m_pEnemies[1].m_cPlaceLetter, 'C');
}

TEST_F(PlacingTroopTest, HostileTablesAreRefusedWithTheirName) {
  const struct {
    const char* lua;
    const char* named;
  } cases[] = {
      {"TacticLevel.OffsUnit = nil", "OffsUnit"},
      {"TacticLevel.OffsUnit[2] = { 0/0, 0 }", "OffsUnit[2]"},
      {"TacticLevel.OffsUnit[3] = { 'x', 0 }", "OffsUnit[3]"},
      {"TacticLevel.OffsUnit[2] = 7", "OffsUnit[2]"},
      {"TacticLevel.PlaceTroop.A.uiTroop = 0/0", "PlaceTroop.A.uiTroop"},
      {"TacticLevel.PlaceTroop.A.uiTroop = '1'", "PlaceTroop.A.uiTroop"},
      {"TacticLevel.PlaceTroop.A.uiTroop = -3", "PlaceTroop.A.uiTroop"},
      {"TacticLevel.PlaceTroop.A.headPos = nil", "PlaceTroop.A.headPos"},
      {"TacticLevel.PlaceTroop.A.headPos = { -1e30, 1/0 }", "PlaceTroop.A.headPos"},
      {"TacticLevel.OrderPlace[11] = 5", "OrderPlace[11]"},
      {"TacticLevel.OrderPlace[12] = 'Z'", "PlaceTroop"},
      {"TacticLevel.PlaceTroop = 'A'", "PlaceTroop"},
      {"function TacticLevel:PlacingHeroTroop() return {} end", "PlacingHeroTroop()[1]"},
      {"function TacticLevel:PlacingHeroTroop() return { { liter = 5, headPos = { 0, 0 } } } end", "liter"},
      {"function TacticLevel:PlacingHeroTroop() return { { liter = '', headPos = { 0, 0 } } } end", "liter"},
      {"TacticLevel.PlacingHeroTroop = nil", "PlacingHeroTroop"},
  };
  for (const auto& c : cases) {
    MakeArmies({"MakeTroop('Wolf', 3)"}, {"MakeTroop('Wolf', 3)", "MakeTroop('Wolf', 1)"});
    m_pEnv->m_Lua.Run(("FieldH = " + std::to_string(CGexField::m_instance->GetH())).c_str());
    m_pEnv->m_Lua.Run(c.lua);
    const std::string error = PlacingError();
    EXPECT_NE(error.find(c.named), std::string::npos) << c.lua << "\n" << error;
  }
}

// A creature whose cell lies outside the field, is closed or is taken stands on the free cell
// nearest to it (the upper neighbour first of six equally near), and the battle goes on.
TEST_F(PlacingTroopTest, ACreatureWithoutItsCellStandsOnTheNearestFreeCell) {
  const struct {
    const char* lua;
    int closeColumn, closeRow;  // a cell closed before the placing (column 99: none)
    bool hero;
    int troop, creature;  // whose cell is checked; creature -1: none
    int column, row;      // where it stands
  } cases[] = {
      // The hero's troop stands at (0, -9).
      {"TacticLevel.OffsUnit[2] = { 0, 0 }", 99, 0, true, 0, 1, 0, -8},   // the head's cell is taken
      {"TacticLevel.OffsUnit[2] = { 0, 0 }", 99, 0, false, 0, 1, 0, 4},   // the same, mirrored
      {"TacticLevel.PlaceTroop.B.headPos = { 0, 3 }", 99, 0, false, 1, 0, 0, 4},
      {"TacticLevel.PlaceTroop.B.headPos = { 0, -9 }", 99, 0, false, 1, 0, 0, -8},
      {"", 0, -9, true, 0, 0, 0, -8},  // the hero's own cell is closed
      {"TacticLevel.OffsUnit[2] = { 1e30, 0 }", 99, 0, true, 0, -1, 0, 0},
      {"TacticLevel.PlaceTroop.A.headPos = { 1e9, 0 }", 99, 0, false, 0, -1, 0, 0},
      {"TacticLevel.PlaceTroop.A.headPos = { FieldH + 1, 0 }", 99, 0, false, 0, -1, 0, 0},
      {"TacticLevel.PlaceTroop.A.headPos = { FieldH, 0 }", 99, 0, false, 0, -1, 0, 0},  // on the closed rim
      {"TacticLevel.PlaceTroop.A.headPos = { -FieldH, -FieldH }", 99, 0, false, 0, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lua) + " closed " + std::to_string(c.closeColumn) + "," + std::to_string(c.closeRow));
    MakeArmies({"MakeTroop('Wolf', 3)"}, {"MakeTroop('Wolf', 3)", "MakeTroop('Wolf', 1)"});
    m_pEnv->m_Lua.Run(("FieldH = " + std::to_string(CGexField::m_instance->GetH())).c_str());
    m_pEnv->m_Lua.Run(c.lua);
    if (c.closeColumn != 99) {
      ASSERT_TRUE(CGexField::m_instance->CloseCell(c.closeColumn, c.closeRow));
    }
    const std::set<int> closed = ClosedCells();
    ASSERT_EQ(PlacingError(), "");
    std::set<int> cells;
    for (const CPlacingTroop::STroops& side : {m_Heroes, m_Enemies}) {
      for (int t = 0; t < side.nCount; ++t) {
        for (CTacticCreature* creature : side.pTroops[t].m_live) {
          ASSERT_TRUE(CGexField::m_instance->IsInside(creature->GetCell()));
          EXPECT_EQ(closed.count(creature->GetCell()), 0u) << "on closed cell " << creature->GetCell();
          EXPECT_TRUE(cells.insert(creature->GetCell()).second) << "two creatures on " << creature->GetCell();
        }
      }
    }
    EXPECT_EQ(cells.size(), 7u);
    if (c.creature < 0) continue;
    const CTacticTroop& troop = (c.hero ? m_pHeroes : m_pEnemies)[c.troop];
    EXPECT_EQ(troop.m_live[static_cast<std::size_t>(c.creature)]->GetCell(), GexCellIndex(c.column, c.row));
  }
}

TEST_F(PlacingTroopTest, AFullFieldTooManyCreaturesAndTooManyTroopsAreRefused) {
  MakeArmies();
  const int h = CGexField::m_instance->GetH();
  const int v = CGexField::m_instance->GetV();
  for (int column = -h; column <= h; ++column)
    for (int row = -v; row <= v; ++row) CGexField::m_instance->CloseCell(column, row);
  EXPECT_NE(PlacingError().find("нет свободной клетки"), std::string::npos);
  const struct {
    int heroTroops, heroCreatures, enemyTroops, enemyCreatures;
    const char* named;
  } cases[] = {
      {1, 11, 1, 1, "Юнитов в отряде больше 10"},
      {1, 1, 1, 11, "Юнитов в отряде больше 10"},
      {12, 1, 1, 1, "больше 11"},
      {1, 1, 12, 1, "больше 11"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> heroes(static_cast<std::size_t>(c.heroTroops),
                                          "MakeTroop('Wolf', " + std::to_string(c.heroCreatures) + ")");
    const std::vector<std::string> enemies(static_cast<std::size_t>(c.enemyTroops),
                                           "MakeTroop('Wolf', " + std::to_string(c.enemyCreatures) + ")");
    MakeArmies(heroes, enemies);
    EXPECT_NE(PlacingError().find(c.named), std::string::npos) << c.heroTroops << " " << c.enemyCreatures;
  }
}
