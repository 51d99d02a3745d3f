#pragma once
// A list of collision candidates: a grid cell's objects, or one of the near arrays that
// every collide object carries. `capacity` is the room of `items`, `used` the fill level;
// a grid cell counts as occupied when its capacity is not zero.
namespace NCollisionDetection {

class CollideObject;

struct Cell {
  CollideObject** items = nullptr;
  int capacity = 0;
  int used = 0;
};

// A grid cell's address.
struct CellCoord {
  int column = 0;
  int row = 0;
  bool operator==(const CellCoord& other) const { return column == other.column && row == other.row; }
};

}  // namespace NCollisionDetection
