#pragma once
// Builds a terrain quadtree file from a mesh: every triangle goes to the one grid cell that
// owns it (the cells of its other corners list the owner as a neighbour), the tree is written
// from the root depth first with each node's box, and the triangle corners are welded into
// a vertex list by exact equality of all 32 bytes (hashed). The bytes are the file that
// CQuadTreeData reads.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "terrain/BuilderCell.h"
#include "terrain/BuilderFile.h"
#include "terrain/BuilderGrid.h"
#include "platform/D3DX9Math.h"
#include "terrain/TerrainVertex.h"

class CQuadTreeBuilder {
 public:
  // The mesh: 32-byte vertices and three indices per triangle (a trailing remainder is not a
  // triangle). An index past the vertices throws a CGameException.
  CQuadTreeBuilder(const std::vector<ST_TERRAIN_VERTEX>& vertices, const std::vector<std::uint16_t>& indices,
                   unsigned depth);

  // Progress lines go here when set (none by default).
  void SetProgress(std::ostream* out) { m_pProgress = out; }

  // The file's bytes; throws "Error in AddNeighbour" when a cell would need a fifth
  // neighbour, and a CGameException when the welded mesh needs more than 65,536 vertices.
  std::vector<unsigned char> Build();
  void Save(const std::string& fileName);

  const CBuilderGrid& GetGrid() const { return m_Grid; }
  // After Build: the cell records ([row][column]) and the welded mesh.
  const CBuilderCell& GetCell(int cellX, int cellZ) const { return m_Cells[cellZ][cellX]; }
  const std::vector<ST_TERRAIN_VERTEX>& GetWeldedVertices() const { return m_Welded; }
  const std::vector<std::uint16_t>& GetWeldedIndices() const { return m_WeldedIndices; }

  // Welds corners into a vertex list: a corner equal in all 32 bytes to an earlier one takes
  // its index, any other becomes the next vertex.
  static void Weld(const std::vector<ST_TERRAIN_VERTEX>& corners, std::vector<ST_TERRAIN_VERTEX>& vertices,
                   std::vector<std::uint32_t>& indices);

 private:
  struct ST_BOX_HEIGHTS {
    float m_fTop, m_fBottom;
  };
  void AssignTriangles();
  // Writes the node over the cells [x0, x0 + size) x [z0, z0 + size) and returns its box.
  void WriteNode(CBuilderFile& out, unsigned level, int x0, int z0, int size, D3DXVECTOR3 box[8]);
  void WriteLeaf(CBuilderFile& out, int cellX, int cellZ, D3DXVECTOR3 box[8]);
  static void PutBox(CBuilderFile& out, const D3DXVECTOR3 box[8]);

  const std::vector<ST_TERRAIN_VERTEX>& m_Vertices;
  const std::vector<std::uint16_t>& m_Indices;
  CBuilderGrid m_Grid;
  std::vector<std::vector<CBuilderCell>> m_Cells;
  std::vector<ST_TERRAIN_VERTEX> m_Triangles;  // three corners per triangle, face order
  std::vector<ST_TERRAIN_VERTEX> m_Output;  // the corners in leaf order
  std::vector<ST_TERRAIN_VERTEX> m_Welded;
  std::vector<std::uint16_t> m_WeldedIndices;
  std::ostream* m_pProgress = nullptr;
};
