/*
 * Computes hex neighbours from column and row offsets and stores them in one static table shared
 * by the CAroundGex objects. BuildTable must run before Around is used, and again when the field's
 * dimensions change.
 */
#include "tactic/AroundGex.h"

#include <cmath>

#include "tactic/GexField.h"
#include "tactic/GexOffset.h"

int HexDirectionFromAngle(float angleDegrees) {
  if (!std::isfinite(angleDegrees)) return 0;
  // For -100 the sum is -70, which wraps to 290 and gives direction 4; 350 gives 20 and direction
  // 0.
  double a = std::fmod(static_cast<double>(angleDegrees) + 30.0, 360.0);
  if (a < 0.0) a += 360.0;
  const int d = static_cast<int>(a / 60.0);
  return d < 0 || d > 5 ? 0 : d;
}

void CAroundGex::SetDirection(int direction) {
  m_nDirection = ((direction % DIRECTIONS) + DIRECTIONS) % DIRECTIONS;
}

int CAroundGex::Neighbour(int cell, int direction) {
  const int w = g_nGexW;
  const int h = g_nGexH;
  const int v = g_nGexV;
  const int guard = (2 * v + 1) * w;
  if (w <= 0 || cell < 0 || cell >= guard) return guard;
  // Cells run row by row from the top: cell 0 is column -h, row v.
  const int column = cell % w - h;
  const int row = v - cell / w;
  // Odd columns sit half a row higher: their lower neighbours share the row, even columns'
  // upper neighbours share it.
  const bool odd = column % 2 != 0;
  static constexpr int DCOL[DIRECTIONS] = {0, -1, -1, 0, 1, 1};
  static constexpr int DROW_EVEN[DIRECTIONS] = {-1, -1, 0, 1, 0, -1};
  static constexpr int DROW_ODD[DIRECTIONS] = {-1, 0, 1, 1, 1, 0};
  const int d = ((direction % DIRECTIONS) + DIRECTIONS) % DIRECTIONS;
  const int c = column + DCOL[d];
  const int r = row + (odd ? DROW_ODD[d] : DROW_EVEN[d]);
  if (c < -h || c > h || r < -v || r > v) return guard;
  return GexCellIndex(c, r);
}

void CAroundGex::BuildTable() {
  FreeTable();
  const int count = (2 * g_nGexV + 1) * g_nGexW;
  if (count <= 0) return;
  // The extra block belongs to the guard index, whose neighbours are all the guard itself.
  s_pTable = new int[static_cast<std::size_t>(count + 1) * BLOCK]();
  // The order of a block: d, d - 1, d + 1, d - 2, d + 2, d + 3.
  static constexpr int ORDER[DIRECTIONS] = {0, -1, 1, -2, 2, 3};
  for (int cell = 0; cell <= count; ++cell) {
    int* entry = s_pTable + static_cast<std::size_t>(cell) * BLOCK;
    // d + ORDER[k] may leave 0..5, and Neighbour wraps it: 0 - 2 becomes 4.
    for (int d = 0; d < DIRECTIONS; ++d)
      for (int k = 0; k < DIRECTIONS; ++k) *entry++ = Neighbour(cell, d + ORDER[k]);
  }
}

void CAroundGex::FreeTable() {
  delete[] s_pTable;
  s_pTable = nullptr;
}
