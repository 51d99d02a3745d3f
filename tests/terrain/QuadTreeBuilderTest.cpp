// The quadtree builder: the hashed welding gives the vertices and indices of the pairwise
// search, the file it writes reads back through the game's reader with the same bytes, every
// triangle lands in the leaf of its owner cell once, the other cells of its corners list
// that cell, and the boxes hold their triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "terrain/QuadTreeBuilder.h"
#include "terrain/QuadTreeData.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

// The welding loop as first written: every corner not yet assigned becomes a vertex, and
// every later corner equal to it in all 32 bytes takes its index.
void QuadTreeBuilderPairwiseWeld(const std::vector<ST_TERRAIN_VERTEX>& corners,
                                 std::vector<ST_TERRAIN_VERTEX>& vertices, std::vector<std::uint32_t>& indices) {
  const std::uint32_t unset = 0xFFFFFFFFu;
  indices.assign(corners.size(), unset);
  vertices.clear();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (indices[i] != unset) continue;
    indices[i] = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(corners[i]);
    for (std::size_t j = i + 1; j < corners.size(); ++j)
      if (std::memcmp(&corners[i], &corners[j], sizeof(ST_TERRAIN_VERTEX)) == 0) indices[j] = indices[i];
  }
}

std::vector<ST_TERRAIN_VERTEX> QuadTreeBuilderCorners(const STerrainTestMesh& mesh) {
  std::vector<ST_TERRAIN_VERTEX> corners;
  for (std::uint16_t index : mesh.m_Indices) corners.push_back(mesh.m_Vertices[index]);
  return corners;
}

TEST(QuadTreeBuilder, HashedWeldingMatchesThePairwiseSearch) {
  const STerrainTestMesh mesh(6, 10.0f, 7);
  std::vector<ST_TERRAIN_VERTEX> corners = QuadTreeBuilderCorners(mesh);
  // Equal positions that differ in a normal, a u, or only in the sign of a zero stay apart.
  ST_TERRAIN_VERTEX twin = corners[4];
  twin.m_vNormal[0] = 0.5f;
  corners.push_back(twin);
  twin = corners[4];
  twin.m_fU += 1.0f;
  corners.push_back(twin);
  ST_TERRAIN_VERTEX zero{};
  corners.push_back(zero);
  zero.m_vPos[1] = -0.0f;
  corners.push_back(zero);
  corners.push_back(corners.front());

  std::vector<ST_TERRAIN_VERTEX> fast, literal;
  std::vector<std::uint32_t> fastIndices, literalIndices;
  CQuadTreeBuilder::Weld(corners, fast, fastIndices);
  QuadTreeBuilderPairwiseWeld(corners, literal, literalIndices);
  EXPECT_EQ(fastIndices, literalIndices);
  ASSERT_EQ(fast.size(), literal.size());
  EXPECT_EQ(std::memcmp(fast.data(), literal.data(), fast.size() * sizeof(ST_TERRAIN_VERTEX)), 0);
  EXPECT_EQ(fast.size(), mesh.m_Vertices.size() + 4);
}

TEST(QuadTreeBuilder, WritesATreeTheReaderTakesBackByteForByte) {
  const STerrainTestMesh mesh(40, 6.0f, 11);
  CQuadTreeBuilder builder(mesh.m_Vertices, mesh.m_Indices, 4);
  const std::vector<unsigned char> bytes = builder.Build();
  CQuadTreeData tree;
  std::string error;
  ASSERT_TRUE(tree.Parse(bytes, 4, error)) << error;
  EXPECT_EQ(tree.Serialize(), bytes);
  EXPECT_EQ(tree.GetIndices().size(), mesh.m_Indices.size());
  EXPECT_EQ(tree.GetVertices().size(), mesh.m_Vertices.size()) << "shared corners weld into one vertex";

  // Each leaf holds exactly its cell's triangles, in face order, one after the other.
  const CBuilderGrid& grid = builder.GetGrid();
  std::map<int, int> leafOfFace;
  std::int32_t expectedStart = 0;
  tree.ForEachLeaf([&](ST_QUAD_NODE& leaf) {
    EXPECT_EQ(leaf.indexStart, expectedStart);
    expectedStart = leaf.indexEnd;
    const CBuilderCell& cell = builder.GetCell(leaf.cellX, leaf.cellZ);
    ASSERT_EQ(static_cast<std::size_t>(leaf.indexEnd - leaf.indexStart), cell.m_Triangles.size() * 3);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(leaf.neighbours[k].cellX, cell.m_Neighbours[k].m_nCellX);
      EXPECT_EQ(leaf.neighbours[k].cellZ, cell.m_Neighbours[k].m_nCellZ);
    }
    float top = -1e30f, bottom = 1e30f;
    for (std::int32_t i = leaf.indexStart; i < leaf.indexEnd; ++i) {
      const ST_TERRAIN_VERTEX& v = tree.GetVertices()[tree.GetIndices()[i]];
      const std::uint32_t face = cell.m_Triangles[(i - leaf.indexStart) / 3];
      EXPECT_EQ(std::memcmp(&v, &mesh.m_Vertices[mesh.m_Indices[face * 3 + (i - leaf.indexStart) % 3]], 32), 0);
      top = std::max(top, v.m_vPos[1]);
      bottom = std::min(bottom, v.m_vPos[1]);
    }
    if (leaf.indexEnd > leaf.indexStart) {
      EXPECT_EQ(leaf.box[0].y, top);
      EXPECT_EQ(leaf.box[4].y, bottom);
    }
    EXPECT_FLOAT_EQ(leaf.box[0].x, grid.m_fMinX + leaf.cellX * grid.GetCellWidth());
    EXPECT_FLOAT_EQ(leaf.box[0].z, grid.m_fMaxZ - leaf.cellZ * grid.GetCellDepth());
    EXPECT_FLOAT_EQ(leaf.box[2].x, grid.m_fMinX + (leaf.cellX + 1) * grid.GetCellWidth());
    EXPECT_FLOAT_EQ(leaf.box[2].z, grid.m_fMaxZ - (leaf.cellZ + 1) * grid.GetCellDepth());
    for (std::uint32_t face : cell.m_Triangles) leafOfFace[static_cast<int>(face)]++;
  });
  EXPECT_EQ(expectedStart, static_cast<std::int32_t>(mesh.m_Indices.size()));
  ASSERT_EQ(leafOfFace.size(), mesh.FaceCount());
  for (const auto& [face, count] : leafOfFace) EXPECT_EQ(count, 1) << face;

  // Every other corner's cell draws the owner with it.
  for (unsigned f = 0; f < mesh.FaceCount(); ++f) {
    const ST_TERRAIN_VERTEX* corners[3];
    for (int k = 0; k < 3; ++k) corners[k] = &mesh.m_Vertices[mesh.m_Indices[f * 3 + k]];
    const int owner = grid.OwnerCorner(corners);
    const auto own = grid.CellOf(corners[owner]->m_vPos[0], corners[owner]->m_vPos[2]);
    for (int k = 0; k < 3; ++k) {
      const auto cell = grid.CellOf(corners[k]->m_vPos[0], corners[k]->m_vPos[2]);
      if (cell == own) continue;
      const CBuilderCell& record = builder.GetCell(cell.m_nCellX, cell.m_nCellZ);
      bool listed = false;
      for (const auto& n : record.m_Neighbours) listed = listed || (n.m_nCellX == own.m_nCellX && n.m_nCellZ == own.m_nCellZ);
      EXPECT_TRUE(listed) << "face " << f << " corner " << k;
    }
  }

  // An inner node's box: corner k from child k, the highest top and the lowest bottom.
  const ST_QUAD_NODE& root = tree.GetRoot();
  float top = -1e30f, bottom = 1e30f;
  for (const ST_QUAD_NODE* child : root.children) {
    top = std::max(top, child->box[0].y);
    bottom = std::min(bottom, child->box[4].y);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(root.box[k].x, root.children[k]->box[k].x);
    EXPECT_EQ(root.box[k].z, root.children[k]->box[k].z);
    EXPECT_EQ(root.box[k].y, top);
    EXPECT_EQ(root.box[k + 4].y, bottom);
  }
}

TEST(QuadTreeBuilder, RefusesIndicesPastTheVerticesAndCrowdedCells) {
  const STerrainTestMesh mesh(4, 10.0f, 3);
  std::vector<std::uint16_t> indices = mesh.m_Indices;
  indices[5] = static_cast<std::uint16_t>(mesh.m_Vertices.size());
  EXPECT_THROW(CQuadTreeBuilder(mesh.m_Vertices, indices, 4), CGameException);

  // A fan from the far corner to every other vertex: the corner's cell would have to draw
  // the owners of all its slivers, more than four cells.
  const auto last = static_cast<std::uint16_t>(mesh.m_Vertices.size() - 1);
  std::vector<std::uint16_t> slivers;
  for (std::uint16_t v = 0; std::size_t(v) + 2 < mesh.m_Vertices.size(); ++v)
    slivers.insert(slivers.end(), {last, v, static_cast<std::uint16_t>(v + 1)});
  CQuadTreeBuilder crowded(mesh.m_Vertices, slivers, 4);
  try {
    crowded.Build();
    FAIL() << "a cell took a fifth neighbour";
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind("Error in AddNeighbour", 0), 0u) << e;
  }
}

}  // namespace
