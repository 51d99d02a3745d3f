// The builders' files read back by the game's loaders: the quadtree through its reader, the
// face adjacency through the face finder (equal to the records it builds itself), and the
// face cells, level map, radii, factors and edge table through the run-time refinement,
// whose result holds every face its row leaves alone in the cell the face cells name, and
// as many faces as the row's levels split into.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terrain/FaceAdjacencyBuilder.h"
#include "terrain/FaceCellsBuilder.h"
#include "terrain/FindFace.h"
#include "terrain/LevelMapBuilder.h"
#include "terrain/NeighboursMap.h"
#include "terrain/QuadTreeBuilder.h"
#include "terrain/QuadTreeData.h"
#include "terrain/Tesselation.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

using NTesselation::CFaceCellsBuilder;
using NTesselation::CLevelMapBuilder;
using NTesselation::ST_FACE_CELL;
using NTesselation::ST_LEVEL_ENTRY;

// Builds the terrain files from one test mesh, writes them to a temporary folder and loads them
// with the classes that use them at run time. The fixture prepares the welded mesh, its adjacency
// and its face cells once for each test. One test compares loaded adjacency with adjacency the
// finder works out alone, and the other refines chosen rows and counts the resulting faces. This
// depth must be the same for building the tree, parsing it and sizing the refinement's grid, which
// has 1 << 2 = 4 cells a side.
constexpr unsigned kRoundTripDepth = 2;

class BuilderRoundTripTest : public ::testing::Test {
 protected:
  // The tree is built first because everything later uses its welded vertices and indices, not the
  // raw mesh. Face numbers in the adjacency, the cells and the level rows all refer to the order
  // of m_Faces.
  void SetUp() override {
    CQuadTreeBuilder tree(m_Mesh.m_Vertices, m_Mesh.m_Indices, kRoundTripDepth);
    m_TreeBytes = tree.Build();
    m_Vertices = tree.GetWeldedVertices();
    m_Indices = tree.GetWeldedIndices();
    for (std::size_t f = 0; f < m_Indices.size() / 3; ++f)
      m_Faces.push_back(ST_INDEX{{m_Indices[f * 3], m_Indices[f * 3 + 1], m_Indices[f * 3 + 2]}});
    m_Adjacency = CFaceAdjacencyBuilder::Build(m_Faces);
    m_Cells = CFaceCellsBuilder::Build(tree.GetGrid(), m_Faces, m_Vertices);
    m_sBase = m_Files.Dir() + "Ground";
  }

  STerrainTestMesh m_Mesh{12, 5.0f, 9};
  CFileSystemEnv m_Files;
  std::vector<unsigned char> m_TreeBytes;
  std::vector<ST_TERRAIN_VERTEX> m_Vertices;
  std::vector<std::uint16_t> m_Indices;
  std::vector<ST_INDEX> m_Faces;
  std::vector<ST_FACE_NEIGHBOURS> m_Adjacency;
  std::vector<ST_FACE_CELL> m_Cells;
  std::string m_sBase;
};

TEST_F(BuilderRoundTripTest, TheFaceFinderReadsTheAdjacencyItWouldBuild) {
  CQuadTreeData tree;
  std::string error;
  ASSERT_TRUE(tree.Parse(m_TreeBytes, kRoundTripDepth, error)) << error;
  EXPECT_EQ(tree.GetIndices(), m_Indices);

  // The finder is given the name without ".arr" and adds it itself, so the file has to be saved
  // under the longer name.
  CFaceAdjacencyBuilder::Save(m_sBase + "_QuadTree.dat.arr", m_Adjacency);
  CFindFace finder;
  finder.SetFaces(m_Indices.data(), static_cast<unsigned>(m_Indices.size()));
  finder.SetVertices(m_Vertices.data(), static_cast<unsigned>(m_Vertices.size()));
  finder.LoadAdjacency(m_sBase + "_QuadTree.dat");
  CFindFace built;  // no ".arr" under this name: the finder builds the records itself
  built.SetFaces(m_Indices.data(), static_cast<unsigned>(m_Indices.size()));
  built.SetVertices(m_Vertices.data(), static_cast<unsigned>(m_Vertices.size()));
  RecordMissingFiles([&] { built.LoadAdjacency(m_sBase + "_Missing"); });
  ASSERT_EQ(finder.GetFaceCount(), m_Faces.size());
  // The counter has 16 bits like the face numbers, so the mesh must stay below 65536 faces for
  // this loop to end.
  for (std::uint16_t f = 0; f < finder.GetFaceCount(); ++f) {
    const ST_FACE_NEIGHBOURS& read = finder.GetNeighbours(f);
    const ST_FACE_NEIGHBOURS& own = built.GetNeighbours(f);
    ASSERT_EQ(read.m_nCount, own.m_nCount) << f;
    for (std::uint32_t k = 0; k < read.m_nCount; ++k) EXPECT_EQ(read.m_nFaces[k], own.m_nFaces[k]) << f;
  }
}

TEST_F(BuilderRoundTripTest, TheRefinementLoadsTheFilesAndSplitsEachRowAsItsLevelsSay) {
  // The same radii are written as text to the radius file below; the two must agree, as the level
  // rows are built from this vector.
  const std::vector<float> radii = {4.0f, 9.0f};
  CLevelMapBuilder levels(m_Faces, m_Vertices, m_Adjacency, radii);
  levels.Save(m_sBase + "_TesselationLevels.dat");
  CFaceCellsBuilder::Save(m_sBase + "_TesselationFacesByBoxes.dat", m_Cells);
  m_Files.WriteFile("Ground_TesselationRadiuses.dat", "4 9");
  m_Files.WriteFile("Ground_TesselationKoeff.dat", "0.5 0.25");
  CNeighboursMap edges;
  edges.Build(m_Faces);
  edges.Save(m_sBase + "_TesselationNeighboursMap.dat");

  // The refinement receives pointers to these lists, so it gets copies and m_Faces stays the
  // untouched reference for the counts and the search below.
  std::vector<ST_INDEX> faces = m_Faces;
  std::vector<ST_TERRAIN_VERTEX> vertices = m_Vertices;
  NTesselation::CTesselation refinement(&faces, &vertices, 1 << kRoundTripDepth);
  // Init looks for its files under this base name, so all of them are written before it.
  refinement.Init(m_sBase);
  std::vector<ST_LEVEL_ENTRY> row;
  for (std::uint16_t current : {std::uint16_t{0}, std::uint16_t{77}, static_cast<std::uint16_t>(m_Faces.size() - 1)}) {
    levels.BuildRow(current, row);
    refinement.RefineRow(current);
    // The count starts from the unrefined mesh for each row, so a refinement that kept faces split
    // for an earlier row would fail here.
    std::size_t expected = m_Faces.size();
    std::vector<bool> listed(m_Faces.size(), false);
    for (const ST_LEVEL_ENTRY& entry : row) {
      // Two levels split a face into four, and an odd level adds 2^k more. Level 1 gives 1 + 1 = 2
      // faces, level 2 gives 4 and level 3 gives 4 + 2 = 6. One is taken off because the face
      // itself is already in the total; level 0 adds nothing.
      const int k = entry.m_nLevel / 2;
      expected += (std::size_t{1} << (2 * k)) + (entry.m_nLevel % 2 == 1 ? (std::size_t{1} << k) : 0) - 1;
      // The low 14 bits of an entry hold the face number; the bits above them must be masked off
      // before it is used as an index.
      listed[entry.m_nEntry & 0x3FFF] = true;
    }
    std::size_t total = 0;
    const auto& cells = refinement.GetCellFaces();
    for (const auto& column : cells)
      for (const auto& cell : column) total += cell.size();
    EXPECT_EQ(total, expected) << "current face " << current;
    for (std::size_t f = 0; f < m_Faces.size(); ++f) {
      if (listed[f]) continue;
      const auto& cell = cells[m_Cells[f].m_nCellX][m_Cells[f].m_nCellZ];
      // The corners have to match in the same order, so a face that came back rotated would count
      // as not found.
      const bool found = std::any_of(cell.begin(), cell.end(), [&](const ST_INDEX& face) {
        return std::equal(face.m_nIndex, face.m_nIndex + 3, m_Faces[f].m_nIndex);
      });
      EXPECT_TRUE(found) << "face " << f << " of row " << current;
    }
  }
}

}  // namespace
