#pragma once
// The square cell grid of a terrain quadtree while its files are built: S = 2^depth cells per
// side over the extent, columns counted from minX, rows from maxZ downwards. Answers the cell
// of a point and the one cell that owns a triangle whose corners lie in several cells.
#include <cstdint>
#include <vector>

#include "terrain/TerrainVertex.h"

class CBuilderGrid {
 public:
  struct ST_GRID_CELL {
    std::int32_t m_nCellX = 0, m_nCellZ = 0;
    bool operator==(const ST_GRID_CELL&) const = default;
  };

  // Throws a CGameException when the depth is not 1..7 or the extent is empty or not finite.
  CBuilderGrid(unsigned depth, float minX, float maxX, float minZ, float maxZ);
  // The extent of the vertices' x/z.
  static CBuilderGrid FromVertices(unsigned depth, const std::vector<ST_TERRAIN_VERTEX>& vertices);

  // column = int((x - minX) / cell width), row = int((maxZ - z) / cell depth), kept inside
  // the grid (a corner on the far border belongs to the last cell, not to one past it).
  ST_GRID_CELL CellOf(float x, float z) const;
  // The corner (0..2) whose cell owns the triangle: corner 0 when all three share a cell;
  // else among the corners left of the right border of the lowest column (all of them in
  // the last column, whose border is the extent's), the lowest z
  // (ties to the later corner between two candidates, to corner 2 among three), corner 2
  // when none is left of it.
  int OwnerCorner(const ST_TERRAIN_VERTEX* const corners[3]) const;

  unsigned GetDepth() const { return m_nDepth; }
  int GetSide() const { return m_nSide; }
  float GetCellWidth() const { return m_fCellWidth; }
  float GetCellDepth() const { return m_fCellDepth; }
  float m_fMinX, m_fMaxX, m_fMinZ, m_fMaxZ;

 private:
  unsigned m_nDepth;
  int m_nSide;
  float m_fCellWidth, m_fCellDepth;
};
