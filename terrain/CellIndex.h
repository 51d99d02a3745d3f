#pragma once
// The grid cell a coordinate falls in: offset / size in float, truncated towards zero, the
// way the quadtree and its near leaves name cells. Quotients beyond int (and NaN) saturate
// instead of overflowing the conversion; they lie outside every grid either way.
#include <climits>

inline int TruncateToCell(float offset, float size) {
  const float cell = offset / size;
  if (!(cell > -2147483648.0f)) return INT_MIN;
  if (cell >= 2147483648.0f) return INT_MAX;
  return static_cast<int>(cell);
}
