#pragma once
// The six neighbours of every cell of the hex field and a preferred direction to visit them
// in. Directions: 0 down (-z), 1 lower left, 2 upper left, 3 up (+z), 4 upper right,
// 5 lower right. For a cell and a direction d the table's block lists the neighbours in the
// directions d, d - 1, d + 1, d - 2, d + 2, d + 3 (mod 6).
//
// Neighbours outside the field (those of the outermost ring) are the guard index: the
// field's cell count, a record that is always closed and empty, so no search follows them.
#include "core/GameObject.h"

// d = trunc(((angle + 30) brought into [0, 360)) / 60), angle in degrees; 0 for a
// non-finite angle.
int HexDirectionFromAngle(float angleDegrees);

class CAroundGex : public CGameObject {
 public:
  static constexpr int DIRECTIONS = 6;
  static constexpr int BLOCK = DIRECTIONS * DIRECTIONS;  // entries per cell

  CAroundGex() = default;

  void SetDirectionFromAngle(float angleDegrees) { m_nDirection = HexDirectionFromAngle(angleDegrees); }
  void SetDirection(int direction);
  int GetDirection() const { return m_nDirection; }

  // The six neighbours of the cell in the order of the current direction.
  const int* Around(int cell) const { return s_pTable + cell * BLOCK + m_nDirection * DIRECTIONS; }

  // Builds the table for the current field (CGexField::Init ran); frees any older one.
  static void BuildTable();
  static void FreeTable();
  static const int* GetTable() { return s_pTable; }
  // The neighbour of the cell in one direction (the guard index outside the field).
  static int Neighbour(int cell, int direction);

 private:
  int m_nDirection = 0;

  static inline int* s_pTable = nullptr;
};
