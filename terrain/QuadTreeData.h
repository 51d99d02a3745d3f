#pragma once
// The terrain quadtree file, read and written: the node tree from the root (an inner node as
// its four children then its 96-byte box; a leaf at the tree's depth as int32 start and end
// index, its box, four neighbour cells {int32 x, int32 z} (free slots x = -1), int32 cell x
// and z), then int32 vertex count and the 32-byte vertices, then int32 index count and the
// uint16 indices. Little-endian, no header. Every count, range, cell and index is checked
// against the data; the game's tree and corvanex-horizon both read it here.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "terrain/TerrainVertex.h"

struct ST_QUAD_NODE {
  D3DXVECTOR3 box[8];
  ST_QUAD_NODE* children[4] = {nullptr, nullptr, nullptr, nullptr};
  std::int32_t indexStart = 0, indexEnd = 0;
  struct {
    std::int32_t cellX, cellZ;
  } neighbours[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  std::int32_t cellX = 0, cellZ = 0;
  std::uint16_t visitNumber = 0;
  bool drawn = false;
};

class CQuadTreeData {
 public:
  // Parses a tree of the given depth; false with the reason in error when the bytes are not
  // one (counts, leaf ranges, cells, neighbours and indices checked).
  bool Parse(const std::vector<unsigned char>& bytes, unsigned depth, std::string& error);
  // The same bytes the builder writes for this tree.
  std::vector<unsigned char> Serialize() const;

  ST_QUAD_NODE& GetRoot() { return m_Nodes.back(); }
  const ST_QUAD_NODE& GetRoot() const { return m_Nodes.back(); }
  unsigned GetDepth() const { return m_nDepth; }
  std::vector<ST_TERRAIN_VERTEX>& GetVertices() { return m_Vertices; }
  const std::vector<ST_TERRAIN_VERTEX>& GetVertices() const { return m_Vertices; }
  const std::vector<std::uint16_t>& GetIndices() const { return m_Indices; }

 private:
  unsigned m_nDepth = 0;
  // Children before parents, the root last; reserved whole so that pointers stay valid.
  std::vector<ST_QUAD_NODE> m_Nodes;
  std::vector<ST_TERRAIN_VERTEX> m_Vertices;
  std::vector<std::uint16_t> m_Indices;
};
