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
  // The nodes point at each other: a copy would point into the original, a move keeps them.
  CQuadTreeData() = default;
  CQuadTreeData(const CQuadTreeData&) = delete;
  CQuadTreeData& operator=(const CQuadTreeData&) = delete;
  CQuadTreeData(CQuadTreeData&&) = default;
  CQuadTreeData& operator=(CQuadTreeData&&) = default;

  // Parses a tree of the given depth; false with the reason in error when the bytes are not
  // one (counts, leaf ranges, cells, neighbours, indices and boxes checked).
  bool Parse(const std::vector<unsigned char>& bytes, unsigned depth, std::string& error);
  // The same bytes the builder writes for this tree.
  std::vector<unsigned char> Serialize() const;
  // Replaces the tree by one of the given depth with every node in place and zeroed (leaf
  // neighbours free), no vertices and no indices: a builder fills it and serialises it.
  void Create(unsigned depth);
  // Calls visit(leaf) for every leaf in file order.
  template <class TVisit>
  void ForEachLeaf(TVisit&& visit) {
    for (ST_QUAD_NODE& node : m_Nodes)
      if (node.children[0] == nullptr) visit(node);
  }

  ST_QUAD_NODE& GetRoot() { return m_Nodes.back(); }
  const ST_QUAD_NODE& GetRoot() const { return m_Nodes.back(); }
  unsigned GetDepth() const { return m_nDepth; }
  std::vector<ST_TERRAIN_VERTEX>& GetVertices() { return m_Vertices; }
  const std::vector<ST_TERRAIN_VERTEX>& GetVertices() const { return m_Vertices; }
  std::vector<std::uint16_t>& GetIndices() { return m_Indices; }
  const std::vector<std::uint16_t>& GetIndices() const { return m_Indices; }

  // The deepest tree a file may hold: its pre-order numbers fit in 16 bits.
  static constexpr unsigned MAX_DEPTH = 7;

 private:
  // Reads the node at depth and its subtree, children before the node; null when the bytes
  // end or a leaf's cells are wrong (error says which).
  ST_QUAD_NODE* ReadNode(unsigned depth, std::vector<bool>& taken, std::string& error);
  bool CheckLeafCells(const ST_QUAD_NODE& leaf, std::vector<bool>& taken, std::string& error) const;
  bool CheckRanges(std::string& error) const;
  // Every box and vertex position finite, and the root's box the one the builder gives the
  // triangles (their x/z extent, not empty, with their heights between its top and bottom).
  bool CheckBoxes(std::string& error) const;
  bool Take(void* out, std::size_t count);
  ST_QUAD_NODE* AddNode(unsigned depth);
  void WriteNode(const ST_QUAD_NODE& node, unsigned depth, std::vector<unsigned char>& out) const;

  const std::vector<unsigned char>* m_pBytes = nullptr;
  std::size_t m_nAt = 0;
  unsigned m_nDepth = 0;
  // Children before parents, the root last; reserved whole so that pointers stay valid.
  std::vector<ST_QUAD_NODE> m_Nodes;
  std::vector<ST_TERRAIN_VERTEX> m_Vertices;
  std::vector<std::uint16_t> m_Indices;
};
