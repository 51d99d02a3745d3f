#include "terrain/BuilderCell.h"

#include "core/GameException.h"

void CBuilderCell::AddNeighbour(std::int32_t cellX, std::int32_t cellZ) {
  if (cellX == m_nCellX && cellZ == m_nCellZ) return;
  for (ST_CELL_REF& slot : m_Neighbours) {
    if (slot.m_nCellX == cellX && slot.m_nCellZ == cellZ) return;
    if (slot.m_nCellX == -1) {
      slot.m_nCellX = cellX;
      slot.m_nCellZ = cellZ;
      return;
    }
  }
  THROW_GAME_EXCEPTION("Error in AddNeighbour");
}
