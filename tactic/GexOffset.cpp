/*
 * Does index arithmetic on the published field: one row up subtracts W, one column right adds 1.
 * Results are not checked against the field's bounds.
 */
#include "tactic/GexOffset.h"

int g_nGexH = 0;
int g_nGexV = 0;
int g_nGexW = 0;
ST_GEX_CELL* g_pGexCells = nullptr;

int GexCellIndex(int column, int row) { return (g_nGexV - row) * g_nGexW + g_nGexH + column; }

namespace {
// Whether the cell index lies in an odd column of the published field.
bool GexOddColumnAt(int index) {
  if (g_nGexW <= 0) return false;
  int column = index % g_nGexW - g_nGexH;
  // With H = 2 and W = 5, index -1 gives -3, corrected to column 2.
  if (column < -g_nGexH) column += g_nGexW;  // negative indices
  return column % 2 != 0;
}
}  // namespace

int ApplyGexOffset(int index, const ST_GEX_OFFSET& offset) {
  const bool extraRow = GexOddColumnAt(index) && offset.dcol % 2 != 0;
  return index + offset.dcol - (offset.drow + (extraRow ? 1 : 0)) * g_nGexW;
}

int ApplyGexOffsetInPlace(int index, const ST_GEX_OFFSET& offset) {
  const bool extraRow = GexOddColumnAt(index);
  return index + offset.dcol - (offset.drow + (extraRow ? 1 : 0)) * g_nGexW;
}

// From an even column (1, 0) mirrors to (-1, -1); applied from the odd column reached, the extra
// row cancels the -1 and leads back to the start.
ST_GEX_OFFSET MirrorGexOffset(const ST_GEX_OFFSET& offset) {
  ST_GEX_OFFSET mirrored;
  mirrored.dcol = -offset.dcol;
  mirrored.drow = offset.dcol % 2 != 0 ? -offset.drow - 1 : -offset.drow;
  return mirrored;
}
