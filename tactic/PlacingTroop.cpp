/*
 * Sets both armies on the field at the start of a battle and gives their creatures slightly varied
 * turns and sizes. The CPlacingTroop constructor runs it all: it checks the troop counts, reads
 * the creature offsets from the scripts, places the hero's troops, then the enemy's, and
 * randomises the creatures last. Both placements share one CPlacingCells, so no cell is handed out
 * twice and the hero's side chooses first. Script values pass through small readers that throw
 * with the entry's name when a type is wrong, whereas a position that cannot be used is logged and
 * replaced by the nearest free cell.
 */
#include "tactic/PlacingTroop.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/ErrorLog.h"
#include "core/GameException.h"
#include "core/UtilityFunctions.h"
#include "platform/CRuntime.h"
#include "script/Function.h"
#include "script/TableGet.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

namespace {

// Ranges of the creatures' random sizes, in hundredths.
constexpr float kScaleSteps = 100.0f;
constexpr int kMaxTurnOffset = 20;

[[noreturn]] void PlacingError(const std::string& what) { THROW_GAME_EXCEPTION("Расстановка отрядов: " + what); }

// The finite number at the key; a missing, mistyped or non-finite value is refused.
float PlacingNumber(const nScript::Table& table, int key, const std::string& name) {
  // The type is tested strictly: a numeric string, which Lua would convert, is refused too.
  if (table.GetType(key) != LUA_TNUMBER) PlacingError(name + "[" + std::to_string(key) + "] - не число");
  const float value = table.GetNumber(key);
  // Callers turn the result into an int, and that conversion is undefined for NaN and infinity.
  if (!std::isfinite(value)) PlacingError(name + "[" + std::to_string(key) + "] - не конечное число");
  return value;
}

float PlacingNumber(const nScript::Table& table, const char* key, const std::string& name) {
  if (table.GetType(key) != LUA_TNUMBER) PlacingError(name + "." + key + " - не число");
  const float value = table.GetNumber(key);
  if (!std::isfinite(value)) PlacingError(name + "." + key + " - не конечное число");
  return value;
}

nScript::Table PlacingTable(const nScript::Table& table, int key, const std::string& name) {
  if (table.GetType(key) != LUA_TTABLE) PlacingError(name + "[" + std::to_string(key) + "] - не таблица");
  return table.GetTable(key);
}

nScript::Table PlacingTable(const nScript::Table& table, const char* key, const std::string& name) {
  if (table.GetType(key) != LUA_TTABLE) PlacingError(name + "." + key + " - не таблица");
  return table.GetTable(key);
}

// The first character of a non-empty string at the key.
char PlacingLetter(const nScript::Table& table, const char* key, const std::string& name) {
  if (table.GetType(key) != LUA_TSTRING) PlacingError(name + "." + key + " - не строка");
  const std::string text = table.GetString(key);
  // Without this check text[0] would yield a zero character as the letter.
  if (text.empty()) PlacingError(name + "." + key + " - пустая строка");
  return text[0];
}

char PlacingLetter(const nScript::Table& table, int key, const std::string& name) {
  if (table.GetType(key) != LUA_TSTRING) PlacingError(name + "[" + std::to_string(key) + "] - не строка");
  const std::string text = table.GetString(key);
  if (text.empty()) PlacingError(name + "[" + std::to_string(key) + "] - пустая строка");
  return text[0];
}

// An integer coordinate: finite numbers beyond any field are kept out of int's range.
int PlacingCoordinate(float value) {
  // Clamping to a million either way also keeps the later sums of column and offset far from
  // overflow. Fractions are cut toward zero: 2.9 gives 2, -2.9 gives -2, and 3e9 gives 1000000.
  // NaN must have been refused before.
  constexpr float kBeyondAnyField = 1.0e6f;
  if (value > kBeyondAnyField) return static_cast<int>(kBeyondAnyField);
  if (value < -kBeyondAnyField) return -static_cast<int>(kBeyondAnyField);
  return static_cast<int>(value);
}

int CreatureCount(const CTacticTroop& troop) { return static_cast<int>(troop.m_live.GetCount()); }

// Runs before any creature is placed. The troop count is checked first because the loop below
// indexes pTroops by it; a side without troops passes.
void CheckSide(const CPlacingTroop::STroops& troops, const char* side) {
  if (troops.nCount < 0 || troops.nCount > CTacticTroop::MAX_TROOPS)
    PlacingError(std::string("отрядов у ") + side + " больше " + std::to_string(CTacticTroop::MAX_TROOPS) + ": " +
                 std::to_string(troops.nCount));
  for (int i = 0; i < troops.nCount; ++i)
    if (CreatureCount(troops.pTroops[i]) > CTacticTroop::MAX_CREATURES)
      THROW_GAME_EXCEPTION(std::string("Юнитов в отряде больше 10: ") + side + ", отряд " + std::to_string(i + 1));
}

}  // namespace

// The field's cells taken so far. A creature whose cell lies outside the field, is closed or
// is taken already stands on the nearest free cell instead: every army the scripts accept
// gets onto the field.
class CPlacingTroop::CPlacingCells {
 public:
  // The field must be built before a CPlacingTroop is created. m_taken starts with one cleared
  // flag per cell.
  CPlacingCells() : m_pField(CGexField::m_instance) {
    if (m_pField == nullptr) PlacingError("поле не построено");
    m_taken.assign(static_cast<std::size_t>(m_pField->GetCellCount()), false);
  }

  // Takes the cell (column, row) moved by the offset, or the free cell nearest to it; returns
  // the cell taken. Refused only when the field has no free cell left.
  int Take(int column, int row, const ST_GEX_OFFSET& offset, const std::string& name) {
    // The offset as the field applies it: odd columns sit half a cell higher.
    const int targetColumn = column + offset.dcol;
    // From an odd column, an odd column step lands in an even column, which sits half a cell
    // lower, so the row goes up by one to keep the shape. Column 3, row 0 with offset (1, 0) gives
    // column 4, row 1; from column 2 the same offset gives column 3, row 0. Testing for != 0 also
    // catches negative odd numbers, whose remainder is -1.
    const int targetRow = row + offset.drow + (column % 2 != 0 && offset.dcol % 2 != 0 ? 1 : 0);
    const int wanted = IndexOf(targetColumn, targetRow);
    if (wanted >= 0 && IsFree(wanted)) return Mark(wanted);
    const int nearest = NearestFree(targetColumn, targetRow);
    if (nearest < 0) PlacingError("нет свободной клетки для " + name);
    // Falling back is not an error for the battle, but the log names the creature so that the
    // script's position can be corrected.
    WriteErrorLog("Расстановка отрядов: клетка (" + std::to_string(targetColumn) + ", " + std::to_string(targetRow) + ") " +
                  name + " вне поля, закрыта или занята; существо стоит на клетке " + std::to_string(nearest) + "\n");
    return Mark(nearest);
  }

 private:
  // The cell index of (column, row); -1 outside the field.
  int IndexOf(int column, int row) const {
    const int h = m_pField->GetH();
    const int v = m_pField->GetV();
    if (column < -h || column > h || row < -v || row > v) return -1;
    // Columns run from -h to h and rows from v down to -v, so index 0 is the leftmost cell of the
    // highest row. With h = 2, v = 1 and a width of 5, (0, 0) gives 1 * 5 + 2 + 0 = 7.
    return (v - row) * m_pField->GetW() + h + column;
  }

  bool IsFree(int cell) const {
    const ST_GEX_CELL& record = m_pField->GetCell(cell);
    // The index must lie on the field. m_taken covers cells handed out during this placement,
    // independently of what the field records as occupant.
    return record.bFree && record.pOccupant == nullptr && !m_taken[static_cast<std::size_t>(cell)];
  }

  int Mark(int cell) {
    m_taken[static_cast<std::size_t>(cell)] = true;
    return cell;
  }

  // Centre of (column, row) relative to the field's centre.
  static double CentreX(int column) { return static_cast<double>(CGexField::COLUMN_PITCH) * column; }
  static double CentreZ(int column, int row) {
    return static_cast<double>(CGexField::ROW_PITCH) * row + (column % 2 != 0 ? CGexField::A : 0.0);
  }

  // The free cell whose centre lies nearest to the centre of (column, row), which may lie
  // outside the field; the lower index among equally near ones (the six neighbours of a cell
  // differ only by rounding). -1 when no cell is free.
  int NearestFree(int column, int row) const {
    constexpr double kTie = 1.0e-3;  // squared world units
    const double x = CentreX(column);
    const double z = CentreZ(column, row);
    const int w = m_pField->GetW();
    int best = -1;
    double bestDistance = 0.0;
    for (int cell = 0; cell < m_pField->GetCellCount(); ++cell) {
      if (!IsFree(cell)) continue;
      // The reverse of IndexOf: with h = 2, v = 1 and width 5, cell 7 gives column 7 % 5 - 2 = 0
      // and row 1 - 7 / 5 = 0.
      const int c = cell % w - m_pField->GetH();
      const int r = m_pField->GetV() - cell / w;
      const double dx = CentreX(c) - x;
      const double dz = CentreZ(c, r) - z;
      const double distance = dx * dx + dz * dz;
      // Cells are scanned by rising index and a later one must be nearer by more than kTie, so
      // rounding cannot decide. Against a best of 3.0, a distance of 2.9995 loses and 2.99 wins.
      if (best < 0 || distance < bestDistance - kTie) {
        best = cell;
        bestDistance = distance;
      }
    }
    return best;
  }

  CGexField* m_pField;
  std::vector<bool> m_taken;
};

// The order matters: m_offsUnit must be read before either side is placed, and the random turns
// come last because they are added to the rotation that placing leaves. The cell record lives just
// as long as the constructor runs.
CPlacingTroop::CPlacingTroop(STroops heroTroops, STroops enemyTroops) : m_heroTroops(heroTroops), m_enemyTroops(enemyTroops) {
  CheckSide(m_heroTroops, "героя");
  CheckSide(m_enemyTroops, "противника");
  const nScript::Table level("TacticLevel");
  m_offsUnit = PlacingTable(level, "OffsUnit", "TacticLevel");
  CPlacingCells cells;
  PlaceHeroTroops(cells);
  PlaceEnemyTroops(cells);
  RandomiseCreatures();
}

// Mirrors in place: both arguments are input and output.
void CPlacingTroop::MirrorOffset(int& dcol, int& drow) {
  ST_GEX_OFFSET offset;
  offset.dcol = dcol;
  offset.drow = drow;
  const ST_GEX_OFFSET mirrored = MirrorGexOffset(offset);
  dcol = mirrored.dcol;
  drow = mirrored.drow;
}

// Creature k stands at headPos moved by entry k + 1 of OffsUnit, so that table needs as many
// entries as the largest troop has creatures. Earlier creatures get their cells first when two
// want the same one.
void CPlacingTroop::PlaceTroop(CTacticTroop& troop, const nScript::Table& headPos, bool mirrored, const std::string& name,
                               CPlacingCells& cells) {
  const int column = PlacingCoordinate(PlacingNumber(headPos, 1, name + ".headPos"));
  const int row = PlacingCoordinate(PlacingNumber(headPos, 2, name + ".headPos"));
  for (int k = 0; k < CreatureCount(troop); ++k) {
    const nScript::Table offsetTable = PlacingTable(m_offsUnit, k + 1, "TacticLevel.OffsUnit");
    const std::string offsetName = "TacticLevel.OffsUnit[" + std::to_string(k + 1) + "]";
    ST_GEX_OFFSET offset;
    offset.dcol = PlacingCoordinate(PlacingNumber(offsetTable, 1, offsetName));
    offset.drow = PlacingCoordinate(PlacingNumber(offsetTable, 2, offsetName));
    // Mirroring applies to the offset within the troop; headPos is used as the script gives it.
    if (mirrored) offset = MirrorGexOffset(offset);
    const int cell = cells.Take(column, row, offset, name + ", существо " + std::to_string(k + 1));
    CTacticCreature* creature = troop.m_live[static_cast<std::size_t>(k)];
    creature->SetCell(cell);
    // The hero's creatures are turned to 180 degrees here, while mirrored troops keep the rotation
    // they came with.
    if (!mirrored) creature->RotateTo(180.0f, 0);
  }
}

// The script function is called once and returns the places of all troops, entry i + 1 belonging
// to troop i.
void CPlacingTroop::PlaceHeroTroops(CPlacingCells& cells) {
  const nScript::Table level("TacticLevel");
  if (!level.IsFunction("PlacingHeroTroop")) PlacingError("TacticLevel.PlacingHeroTroop - не функция");
  const nScript::TableGet answer = level.GetFunction("PlacingHeroTroop").Call(1);
  const nScript::Table places = answer.GetTable(1);
  for (int i = 0; i < m_heroTroops.nCount; ++i) {
    CTacticTroop& troop = m_heroTroops.pTroops[i];
    // Skipped before its entry is read, so the script may leave out the place of an empty troop.
    if (CreatureCount(troop) == 0) continue;
    const std::string name = "PlacingHeroTroop()[" + std::to_string(i + 1) + "]";
    const nScript::Table place = PlacingTable(places, i + 1, "PlacingHeroTroop()");
    troop.SetPlaceLetter(PlacingLetter(place, "liter", name));
    PlaceTroop(troop, PlacingTable(place, "headPos", name), false, name, cells);
  }
}

// Walks the slots rather than the troops: OrderPlace gives a slot's name, PlaceTroop the slot
// under that name, and its uiTroop the troop, counted from 1. A slot named "B" with uiTroop 2
// places pTroops[1] and gives it the letter B. An empty troop named by a slot still needs a valid
// headPos.
void CPlacingTroop::PlaceEnemyTroops(CPlacingCells& cells) {
  const nScript::Table level("TacticLevel");
  const nScript::Table order = PlacingTable(level, "OrderPlace", "TacticLevel");
  const nScript::Table slots = PlacingTable(level, "PlaceTroop", "TacticLevel");
  for (int i = FIRST_ENEMY_SLOT; i <= LAST_ENEMY_SLOT; ++i) {
    const char letter = PlacingLetter(order, i, "TacticLevel.OrderPlace");
    const std::string name = "TacticLevel.PlaceTroop." + order.GetString(i);
    const nScript::Table slot = PlacingTable(slots, order.GetString(i).c_str(), "TacticLevel.PlaceTroop");
    const float number = PlacingNumber(slot, "uiTroop", name);
    // Compared as a float before the conversion, so a number too large for an int counts as an
    // empty slot.
    if (number >= static_cast<float>(EMPTY_SLOT)) continue;
    const int u = static_cast<int>(number);
    if (u < 1) PlacingError(name + ".uiTroop меньше 1: " + std::to_string(u));
    // A slot for a troop the enemy does not have stays empty.
    if (u > m_enemyTroops.nCount) continue;
    CTacticTroop& troop = m_enemyTroops.pTroops[u - 1];
    troop.SetPlaceLetter(letter);
    PlaceTroop(troop, PlacingTable(slot, "headPos", name), true, name, cells);
  }
}

void CPlacingTroop::RandomiseCreatures() {
  for (const STroops* side : {&m_heroTroops, &m_enemyTroops}) {
    for (int i = 0; i < side->nCount; ++i) {
      CTacticTroop& troop = side->pTroops[i];
      for (CTacticCreature* creature : troop.m_live) {
        // The remainder runs from 0 to 39, so the turn lies between -20 and 19 degrees.
        const int turn = static_cast<int>(CrtRand() % (2 * kMaxTurnOffset)) - kMaxTurnOffset;
        creature->RotateTo(creature->m_vRotation.y + static_cast<float>(turn), 1);
        // Width and depth are drawn separately, and the height from a wider range.
        creature->m_vScale.x = RandomFloat(1.95f, 2.05f, kScaleSteps);
        creature->m_vScale.z = RandomFloat(1.95f, 2.05f, kScaleSteps);
        creature->m_vScale.y = RandomFloat(1.9f, 2.15f, kScaleSteps);
        creature->m_bScaleDirty = true;
      }
    }
  }
  // The first creature of the hero's first troop gets a fixed size in place of the random one
  // drawn above, but keeps its random turn. Both counts are checked since either may be zero.
  if (m_heroTroops.nCount > 0 && CreatureCount(m_heroTroops.pTroops[0]) > 0) {
    CTacticCreature* theHero = m_heroTroops.pTroops[0].m_live[0];
    theHero->m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
    theHero->m_bScaleDirty = true;
  }
}
