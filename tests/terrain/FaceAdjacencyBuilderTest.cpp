// The face adjacency builder: through shared vertices it gives the records of the pairwise
// rule (every pair i < j sharing exactly two of the nine index comparisons), with the cap of
// three neighbours and the rule that a triple already held is not taken twice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "terrain/FaceAdjacencyBuilder.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

std::vector<ST_FACE_NEIGHBOURS> FaceAdjacencyPairwise(const std::vector<ST_INDEX>& faces) {
  std::vector<ST_FACE_NEIGHBOURS> records(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (std::size_t j = i + 1; j < faces.size(); ++j) {
      int shared = 0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) shared += faces[i].m_nIndex[a] == faces[j].m_nIndex[b] ? 1 : 0;
      if (shared != 2) continue;
      CFaceAdjacencyBuilder::Add(records[i], static_cast<std::uint16_t>(j), faces);
      CFaceAdjacencyBuilder::Add(records[j], static_cast<std::uint16_t>(i), faces);
    }
  return records;
}

ST_INDEX FaceAdjacencyTriple(std::uint16_t a, std::uint16_t b, std::uint16_t c) { return ST_INDEX{{a, b, c}}; }

TEST(FaceAdjacencyBuilder, MatchesThePairwiseRuleByteForByte) {
  std::vector<ST_INDEX> faces = STerrainTestMesh(10, 5.0f, 5).Faces();
  // Odd faces: a duplicate triple, the same triple turned, a degenerate one sharing one
  // vertex twice, and a fan of four faces on one edge (a record fills up).
  faces.push_back(faces[7]);
  faces.push_back(FaceAdjacencyTriple(faces[7].m_nIndex[1], faces[7].m_nIndex[2], faces[7].m_nIndex[0]));
  faces.push_back(FaceAdjacencyTriple(faces[3].m_nIndex[0], faces[3].m_nIndex[0], 99));
  for (std::uint16_t far = 200; far < 204; ++far) faces.push_back(FaceAdjacencyTriple(0, 1, far));
  const std::vector<ST_FACE_NEIGHBOURS> fast = CFaceAdjacencyBuilder::Build(faces);
  EXPECT_EQ(CFaceAdjacencyBuilder::Serialize(fast), CFaceAdjacencyBuilder::Serialize(FaceAdjacencyPairwise(faces)));
  EXPECT_EQ(CFaceAdjacencyBuilder::Serialize(fast).size(), faces.size() * 12);
}

TEST(FaceAdjacencyBuilder, KeepsTheFirstOfIdenticalTriplesAndAtMostThree) {
  // Faces 0 and 1 are the same triple; all six faces share the edge (0, 1), so every record
  // fills up with its first three acceptable faces.
  const std::vector<ST_INDEX> faces = {FaceAdjacencyTriple(0, 1, 2), FaceAdjacencyTriple(0, 1, 2),
                                       FaceAdjacencyTriple(1, 0, 3), FaceAdjacencyTriple(0, 1, 4),
                                       FaceAdjacencyTriple(0, 1, 5), FaceAdjacencyTriple(0, 1, 6)};
  const std::vector<ST_FACE_NEIGHBOURS> records = CFaceAdjacencyBuilder::Build(faces);
  ASSERT_EQ(records.size(), faces.size());
  EXPECT_EQ(records[2].m_nCount, 3u);
  EXPECT_EQ(records[2].m_nFaces[0], 0u) << "face 1 repeats face 0's triple and is left out";
  EXPECT_EQ(records[2].m_nFaces[1], 3u);
  EXPECT_EQ(records[2].m_nFaces[2], 4u);
  EXPECT_EQ(records[0].m_nCount, 3u);
  EXPECT_EQ(records[0].m_nFaces[0], 2u) << "an identical triple shares three indices, not two";
  EXPECT_EQ(records[5].m_nCount, 3u);
  EXPECT_EQ(records[5].m_nFaces[0], 0u);
  EXPECT_EQ(records[5].m_nFaces[1], 2u);
  EXPECT_EQ(records[5].m_nFaces[2], 3u);
}

}  // namespace
