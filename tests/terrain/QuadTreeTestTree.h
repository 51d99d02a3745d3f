#pragma once
// Generated terrain quadtrees for the tests: a tree of the given depth over the square of
// S x S cells of the given size (x from 0, z from S * size down to 0), a flat grid of
// (S + 1)^2 vertices at height 0 and two triangles per cell; the leaves' ranges follow the
// file's leaf order, six indices each. The first index of a cell's six is the cell's own
// vertex z * (S + 1) + x, so a filled buffer tells which cells it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/QuadTreeData.h"

class CQuadTreeTestTree {
 public:
  static void Make(CQuadTreeData& tree, unsigned depth, float cellSize) {
    tree.Create(depth);
    const int side = 1 << depth;
    int leaf = 0;
    Place(tree.GetRoot(), 0, depth, 0, 0, side, cellSize, side, leaf);
    std::vector<ST_TERRAIN_VERTEX>& vertices = tree.GetVertices();
    for (int z = 0; z <= side; ++z)
      for (int x = 0; x <= side; ++x)
        vertices.push_back({{x * cellSize, 0.0f, (side - z) * cellSize},
                            {0.0f, 1.0f, 0.0f},
                            static_cast<float>(x) / side,
                            static_cast<float>(z) / side});
    // The triangles in leaf order: the ranges given above.
    std::vector<std::uint16_t>& indices = tree.GetIndices();
    indices.resize(static_cast<std::size_t>(side * side * 6));
    tree.ForEachLeaf([&](ST_QUAD_NODE& node) {
      const auto v = [side](int x, int z) { return static_cast<std::uint16_t>(z * (side + 1) + x); };
      const int x = node.cellX, z = node.cellZ;
      const std::uint16_t six[6] = {v(x, z), v(x + 1, z), v(x + 1, z + 1), v(x, z), v(x + 1, z + 1), v(x, z + 1)};
      for (int i = 0; i < 6; ++i) indices[static_cast<std::size_t>(node.indexStart + i)] = six[i];
    });
  }

  static std::string Bytes(const CQuadTreeData& tree) {
    const std::vector<unsigned char> bytes = tree.Serialize();
    return std::string(bytes.begin(), bytes.end());
  }

  // The cell (x + z * S) of a six-index block of a filled buffer.
  static int CellOfBlock(const std::uint16_t* six, unsigned depth) {
    const int side = 1 << depth;
    return six[0] / (side + 1) * side + six[0] % (side + 1);
  }

 private:
  // The node over cells [x, x + size) x [z, z + size) (rows z counted from maxZ down).
  static void Place(ST_QUAD_NODE& node, unsigned level, unsigned depth, int x, int z, int size, float cell, int side,
                    int& leaf) {
    const float minX = x * cell, maxX = (x + size) * cell;
    const float maxZ = (side - z) * cell, minZ = (side - z - size) * cell;
    const float corners[4][2] = {{minX, maxZ}, {maxX, maxZ}, {maxX, minZ}, {minX, minZ}};
    for (int k = 0; k < 8; ++k) node.box[k] = D3DXVECTOR3(corners[k % 4][0], k < 4 ? 10.0f : -10.0f, corners[k % 4][1]);
    if (level == depth) {
      node.cellX = x;
      node.cellZ = z;
      node.indexStart = leaf * 6;
      node.indexEnd = leaf * 6 + 6;
      ++leaf;
      return;
    }
    const int half = size / 2;
    const int at[4][2] = {{x, z}, {x + half, z}, {x + half, z + half}, {x, z + half}};
    for (int k = 0; k < 4; ++k) Place(*node.children[k], level + 1, depth, at[k][0], at[k][1], half, cell, side, leaf);
  }
};
