/*
 * Assigns each face of a mesh to a grid cell and writes the list to a file. Build lets the grid
 * choose one owner corner per face and takes the cell at that corner's x and z; entry i belongs to
 * face i, an order Serialize keeps.
 */
#include "terrain/FaceCellsBuilder.h"

#include "core/GameException.h"
#include "terrain/BuilderFile.h"

namespace NTesselation {

std::vector<ST_FACE_CELL> CFaceCellsBuilder::Build(const CBuilderGrid& grid, const std::vector<ST_INDEX>& faces,
                                                   const std::vector<ST_TERRAIN_VERTEX>& vertices) {
  std::vector<ST_FACE_CELL> cells;
  cells.reserve(faces.size());
  for (const ST_INDEX& face : faces) {
    const ST_TERRAIN_VERTEX* corners[3];
    for (int k = 0; k < 3; ++k) {
      // The check comes before the address is taken, so corners only holds pointers into vertices.
      if (face.m_nIndex[k] >= vertices.size())
        THROW_GAME_EXCEPTION("Face index " + std::to_string(face.m_nIndex[k]) + " is past the vertices");
      corners[k] = &vertices[face.m_nIndex[k]];
    }
    const ST_TERRAIN_VERTEX& owner = *corners[grid.OwnerCorner(corners)];
    const CBuilderGrid::ST_GRID_CELL cell = grid.CellOf(owner.m_vPos[0], owner.m_vPos[2]);
    cells.push_back({cell.m_nCellX, cell.m_nCellZ});
  }
  return cells;
}

std::vector<unsigned char> CFaceCellsBuilder::Serialize(const std::vector<ST_FACE_CELL>& cells) {
  CBuilderFile out;
  // The count goes first, since the pairs after it carry no end mark.
  out.PutI32(static_cast<std::int32_t>(cells.size()));
  for (const ST_FACE_CELL& cell : cells) {
    out.PutI32(cell.m_nCellX);
    out.PutI32(cell.m_nCellZ);
  }
  return std::move(out.GetBytes());
}

void CFaceCellsBuilder::Save(const std::string& fileName, const std::vector<ST_FACE_CELL>& cells) {
  CBuilderFile::Save(fileName, Serialize(cells), "Tesselation", 336);
}

}  // namespace NTesselation
