// The demo continent's terrain data as the build made it, read by the game's loaders: both
// quadtrees of depth 4 over the same 2 x 2 km, a ground mesh within the refinement's 16,384
// faces, a height map that puts the sea and the lake below the water and the hills above it
// and agrees with the mesh, the face adjacency, and a refinement of the densest rows that
// stays within 16-bit vertex indices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "terrain/FindFace.h"
#include "terrain/MapHeight.h"
#include "terrain/QuadTreeData.h"
#include "terrain/Tesselation.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

const std::string kDemoContinentBase = CORVANEX_BINARY_DIR "/terrain-content/Continent1";

std::vector<unsigned char> DemoContinentBytes(const std::string& suffix) {
  std::ifstream in(kDemoContinentBase + suffix, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoContinentDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Ground.Parse(DemoContinentBytes("_QuadTree.dat"), 4, error)) << error;
    const std::vector<std::uint16_t>& indices = m_Ground.GetIndices();
    for (std::size_t f = 0; f + 2 < indices.size(); f += 3)
      m_Faces.push_back(ST_INDEX{{indices[f], indices[f + 1], indices[f + 2]}});
  }

  CFileSystemEnv m_Files;
  CQuadTreeData m_Ground;
  std::vector<ST_INDEX> m_Faces;
};

TEST_F(DemoContinentDataTest, BothTreesCoverTheContinentWithinTheRefinementsLimits) {
  CQuadTreeData reflection;
  std::string error;
  ASSERT_TRUE(reflection.Parse(DemoContinentBytes("Reflection_QuadTree.dat"), 4, error)) << error;
  EXPECT_LE(m_Faces.size(), 16384u);
  EXPECT_LT(reflection.GetIndices().size(), m_Ground.GetIndices().size()) << "the reflection is coarser";
  for (const CQuadTreeData* tree : {&m_Ground, &reflection}) {
    const ST_QUAD_NODE& root = tree->GetRoot();
    EXPECT_EQ(root.box[0].x, -1000.0f);
    EXPECT_EQ(root.box[0].z, 1000.0f);
    EXPECT_EQ(root.box[2].x, 1000.0f);
    EXPECT_EQ(root.box[2].z, -1000.0f);
    EXPECT_LT(root.box[4].y, -20.0f) << "the sea floor";
    EXPECT_GT(root.box[0].y, 60.0f) << "the hills";
  }
  for (const ST_TERRAIN_VERTEX& v : m_Ground.GetVertices())
    ASSERT_NEAR(std::hypot(v.m_vNormal[0], v.m_vNormal[1], v.m_vNormal[2]), 1.0f, 1e-4f);
}

TEST_F(DemoContinentDataTest, TheHeightMapHoldsSeaLakeAndHillsAndMatchesTheMesh) {
  CMapHeight map;
  map.Load(kDemoContinentBase + "_HeightMap");
  EXPECT_EQ(map.m_fMinX, -1000.0f);
  EXPECT_EQ(map.m_fMaxZ, 1000.0f);
  // The figures wade the sea and the lake at most 1.5 deep (content/Continent1Terrain.txt
  // "floor"); the drawn sea bed, hidden by the water, falls deeper.
  constexpr float kFloor = 1.5f;
  EXPECT_LT(map.GetHeight(-950.0f, 0.0f), -1.0f) << "the sea";
  EXPECT_LT(map.GetHeight(60.0f, 330.0f), -1.0f) << "the lake";
  EXPECT_GT(map.GetHeight(420.0f, 520.0f), 60.0f) << "a hill";
  EXPECT_GT(map.GetHeight(300.0f, -700.0f), 2.0f) << "the meadow";
  int under = 0;
  for (const ST_TERRAIN_VERTEX& v : m_Ground.GetVertices()) {
    if (v.m_vPos[0] >= 999.0f || v.m_vPos[2] >= 999.0f) continue;  // outside the last sample cell
    const float walked = map.GetHeight(v.m_vPos[0], v.m_vPos[2]);
    if (v.m_vPos[1] < -kFloor) {
      // Under the water's floor: the water there as deep as the floor at most.
      ++under;
      ASSERT_GE(walked, -kFloor - 0.01f) << v.m_vPos[0] << ", " << v.m_vPos[2];
      ASSERT_LT(walked, 0.0f) << v.m_vPos[0] << ", " << v.m_vPos[2];
      continue;
    }
    ASSERT_NEAR(walked, v.m_vPos[1], 0.6f) << v.m_vPos[0] << ", " << v.m_vPos[2];
  }
  EXPECT_GT(under, 100) << "the drawn sea bed";
}

TEST_F(DemoContinentDataTest, TheFinderAndTheRefinementLoadTheirFiles) {
  CFindFace finder;
  finder.SetFaces(m_Ground.GetIndices().data(), static_cast<unsigned>(m_Ground.GetIndices().size()));
  finder.SetVertices(m_Ground.GetVertices().data(), static_cast<unsigned>(m_Ground.GetVertices().size()));
  finder.LoadAdjacency(kDemoContinentBase + "_QuadTree.dat");
  finder.Locate(D3DXVECTOR3(60.0f, 0.0f, 330.0f));
  EXPECT_TRUE(finder.IsInside(finder.m_nCurrentFace, D3DXVECTOR3(60.0f, 0.0f, 330.0f)));

  std::vector<ST_INDEX> faces = m_Faces;
  std::vector<ST_TERRAIN_VERTEX> vertices = m_Ground.GetVertices();
  NTesselation::CTesselation refinement(&faces, &vertices, 16);
  refinement.Init(kDemoContinentBase);
  for (std::uint16_t face : {std::uint16_t{0}, finder.m_nCurrentFace, static_cast<std::uint16_t>(m_Faces.size() / 2)}) {
    refinement.RefineRow(face);
    EXPECT_GT(vertices.size(), m_Ground.GetVertices().size()) << face;
    EXPECT_LT(vertices.size(), 65535u) << face;
  }
}

}  // namespace
