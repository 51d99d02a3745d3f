#pragma once
// The parts of a terrain quadtree file that the horizon builder needs: the boxes of the
// tree and the mesh's vertices. The file (little-endian, no header): the node tree from the
// root, an inner node as its four children then its 96-byte box (eight corners of three
// floats), a leaf at the tree's depth as int32 start and end index, its box, 32 bytes of
// neighbour cells and int32 cell x and z; then int32 vertex count and the 32-byte vertices;
// then int32 index count and the uint16 indices. Every count is checked against the file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

struct ST_QUAD_BOX {
  D3DXVECTOR3 box[8];
  const ST_QUAD_BOX* children[4] = {nullptr, nullptr, nullptr, nullptr};
};

class CQuadTreeFile {
 public:
  // Parses the bytes of a tree of the given depth; false with the reason in error when they
  // are not one.
  bool Parse(const std::vector<unsigned char>& bytes, unsigned depth, std::string& error);

  const ST_QUAD_BOX& GetRoot() const { return m_Nodes.back(); }
  const void* GetVertices() const { return m_Vertices.data(); }
  unsigned GetVertexCount() const { return static_cast<unsigned>(m_Vertices.size() / 32); }

 private:
  // Reads the node at depth and its subtree; returns it, or null when the bytes end.
  const ST_QUAD_BOX* ReadNode(unsigned depth);
  bool Take(void* out, std::size_t count);

  const std::vector<unsigned char>* m_pBytes = nullptr;
  std::size_t m_nAt = 0;
  unsigned m_nDepth = 0;
  // Children before parents, the root last; reserved whole so that pointers stay valid.
  std::vector<ST_QUAD_BOX> m_Nodes;
  std::vector<unsigned char> m_Vertices;
};
