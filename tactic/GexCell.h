#pragma once
// One cell of the battle's hex field: its centre on the ground, whether its column number
// is even, whether it can be entered, and the creature standing on it.
class CTacticCreature;

struct ST_GEX_CELL {
  float x = 0.0f;
  float z = 0.0f;
  bool bEvenColumn = true;
  // False for closed cells and for cells a creature stands on.
  bool bFree = true;
  CTacticCreature* pOccupant = nullptr;
};
