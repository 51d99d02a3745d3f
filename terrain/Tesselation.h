#pragma once
// The run-time refinement of the continent mesh around the face finder's current face. A
// pre-built level map lists, for every possible current face, the faces to split per level;
// splits share edge midpoints through the edge table, so no cracks open; one refinement is
// spread over about twenty calls of Update.
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/NeighboursMap.h"
#include "terrain/TerrainVertex.h"

class CQuadTree;
class CFindFace;

namespace NTesselation {

struct ST_FACE_CELL {
  std::int32_t m_nCellX, m_nCellZ;
};

class CTesselation {
 public:
  // More than 16384 faces throws.
  CTesselation(std::vector<ST_INDEX>* faces, std::vector<ST_TERRAIN_VERTEX>* vertices, CQuadTree* tree);
  // The same over a grid of side x side cells without a tree (the tree gives only its side).
  CTesselation(std::vector<ST_INDEX>* faces, std::vector<ST_TERRAIN_VERTEX>* vertices, int side);
  ~CTesselation();

  // Reads the radii and factor files and the edge table, then StaticInit; sizes the cells.
  void Init(const std::string& name);
  // Loads the face cells and the level map.
  void StaticInit(const std::string& name);
  // 2: nothing to do; 0: refining, call again; 1: a refinement has just finished.
  int Update();
  void Clear();

  // Per cell [x][z] (S x S) the faces to draw after the last finished refinement.
  const std::vector<std::vector<std::vector<ST_INDEX>>>& GetCellFaces() const { return m_CellFaces; }

  void RefineRow(std::uint16_t face);
  void RefineLevel(std::uint16_t face, int level);
  void TesselateUniform(int depth, std::vector<std::uint16_t>& indices, std::vector<ST_TERRAIN_VERTEX>& vertices);

 private:
  // (members as the implementation needs)
  std::vector<ST_INDEX>* m_pFaces;
  std::vector<ST_TERRAIN_VERTEX>* m_pVertices;
  CQuadTree* m_pQuadTree;
  CFindFace* m_pFindFace;
  std::vector<std::vector<std::vector<ST_INDEX>>> m_CellFaces;
  CNeighboursMap m_EdgeMap;
};

}  // namespace NTesselation
