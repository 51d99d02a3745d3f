#pragma once
// One cell of the quadtree builder's grid: the numbers of the triangles it owns, its place,
// and up to four cells that must be drawn whenever it is visible (free slots x = -1).
#include <cstdint>
#include <vector>

class CBuilderCell {
 public:
  struct ST_CELL_REF {
    std::int32_t m_nCellX = -1, m_nCellZ = -1;
  };
  static constexpr int MAX_NEIGHBOURS = 4;

  // Adding the cell itself or a cell already listed does nothing; a fifth cell throws
  // CGameException "Error in AddNeighbour".
  void AddNeighbour(std::int32_t cellX, std::int32_t cellZ);

  std::vector<std::uint32_t> m_Triangles;
  std::int32_t m_nCellX = -1, m_nCellZ = -1;
  ST_CELL_REF m_Neighbours[MAX_NEIGHBOURS];
};
