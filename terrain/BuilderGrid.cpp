#include "terrain/BuilderGrid.h"

#include <algorithm>
#include <cmath>

#include "core/GameException.h"

CBuilderGrid::CBuilderGrid(unsigned depth, float minX, float maxX, float minZ, float maxZ)
    : m_fMinX(minX), m_fMaxX(maxX), m_fMinZ(minZ), m_fMaxZ(maxZ), m_nDepth(depth) {
  if (depth < 1 || depth > 7) THROW_GAME_EXCEPTION("Quadtree depth " + std::to_string(depth) + " is not 1..7");
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ) ||
      !(maxX > minX) || !(maxZ > minZ))
    THROW_GAME_EXCEPTION("The mesh has no extent in x and z");
  m_nSide = 1 << depth;
  m_fCellWidth = (maxX - minX) / static_cast<float>(m_nSide);
  m_fCellDepth = (maxZ - minZ) / static_cast<float>(m_nSide);
}

CBuilderGrid CBuilderGrid::FromVertices(unsigned depth, const std::vector<ST_TERRAIN_VERTEX>& vertices) {
  if (vertices.empty()) THROW_GAME_EXCEPTION("The mesh has no vertices");
  float minX = vertices[0].m_vPos[0], maxX = minX;
  float minZ = vertices[0].m_vPos[2], maxZ = minZ;
  for (const ST_TERRAIN_VERTEX& v : vertices) {
    minX = std::min(minX, v.m_vPos[0]);
    maxX = std::max(maxX, v.m_vPos[0]);
    minZ = std::min(minZ, v.m_vPos[2]);
    maxZ = std::max(maxZ, v.m_vPos[2]);
  }
  return CBuilderGrid(depth, minX, maxX, minZ, maxZ);
}

CBuilderGrid::ST_GRID_CELL CBuilderGrid::CellOf(float x, float z) const {
  const float column = (x - m_fMinX) / m_fCellWidth;
  const float row = (m_fMaxZ - z) / m_fCellDepth;
  // Clamped in float first: a point far outside (or NaN) must not overflow the conversion.
  const auto clamp = [this](float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(m_nSide)) return m_nSide - 1;
    return static_cast<int>(value);
  };
  return {clamp(column), clamp(row)};
}

int CBuilderGrid::OwnerCorner(const ST_TERRAIN_VERTEX* const corners[3]) const {
  ST_GRID_CELL cells[3];
  for (int k = 0; k < 3; ++k) cells[k] = CellOf(corners[k]->m_vPos[0], corners[k]->m_vPos[2]);
  if (cells[0] == cells[1] && cells[1] == cells[2]) return 0;
  const int lowest = std::min({cells[0].m_nCellX, cells[1].m_nCellX, cells[2].m_nCellX});
  const float border = m_fMinX + static_cast<float>(lowest + 1) * m_fCellWidth;
  // The last column also holds the corners on the far border (x = maxX), which are not left
  // of it: there every corner is a candidate.
  const bool lastColumn = lowest == m_nSide - 1;
  int candidates[3];
  int count = 0;
  for (int k = 0; k < 3; ++k)
    if (lastColumn || corners[k]->m_vPos[0] < border) candidates[count++] = k;
  const auto z = [corners](int k) { return corners[k]->m_vPos[2]; };
  switch (count) {
    case 1:
      return candidates[0];
    case 2:
      return z(candidates[0]) < z(candidates[1]) ? candidates[0] : candidates[1];
    case 3:
      if (z(0) < z(1) && z(0) < z(2)) return 0;
      if (z(1) < z(0) && z(1) < z(2)) return 1;
      return 2;
    default:
      return 2;
  }
}
