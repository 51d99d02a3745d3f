#pragma once
// Cell indices and cell offsets of the hex field. Cells are numbered row by row from the
// top row (row V) down, and inside a row from column -H to H; with W = 2H + 1 the cell
// (column, row) has index (V - row) * W + H + column. An offset (dcol, drow) is a
// displacement in cells given for a start cell in an even column; odd columns sit half a
// cell higher, which the operations below account for.
#include "tactic/GexCell.h"

struct ST_GEX_OFFSET {
  // The absence of an offset.
  static constexpr int NONE = 1000;

  int dcol = NONE;
  int drow = 0;

  bool IsNone() const { return dcol == NONE; }
};

// The published shape and table of the current field (set by CGexField::Init, cleared
// when the field goes away).
extern int g_nGexH;
extern int g_nGexV;
extern int g_nGexW;
extern ST_GEX_CELL* g_pGexCells;

// (V - row) * W + H + column over the published field.
int GexCellIndex(int column, int row);
// The index reached from cell index by the offset: i + dcol - drow * W from an even column;
// from an odd column a further row up when dcol is odd.
int ApplyGexOffset(int index, const ST_GEX_OFFSET& offset);
// The in-place form: a further row up from every odd column, whatever dcol.
int ApplyGexOffsetInPlace(int index, const ST_GEX_OFFSET& offset);
// The offset pointing the other way: (-dcol, -drow), one row further down for odd dcol.
ST_GEX_OFFSET MirrorGexOffset(const ST_GEX_OFFSET& offset);
