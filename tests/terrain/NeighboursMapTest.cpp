// The refinement's edge table: built from a face list, written and read back, grown while a
// refinement adds edges and reset to what was loaded; malformed files are refused.
#include "terrain/NeighboursMap.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestBytes.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

// Runs CNeighboursMap through its life: edges built from faces or loaded from a file, midpoints
// and edges added, then Reset. The table has one list per vertex, and each edge sits once, in the
// list of its smaller vertex, with the other vertex and a midpoint. Write puts hand-made bytes on
// disk under the suffix the map expects and returns the bare name that Load takes, so tests can
// feed it both good and broken tables.
class NeighboursMapTest : public ::testing::Test {
 protected:
  // Writes bytes as the edge table of a continent and returns the continent's name.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = m_Files.WriteFile(name + "_TesselationNeighboursMap.dat", bytes);
    return path.substr(0, path.size() - std::string("_TesselationNeighboursMap.dat").size());
  }

  CFileSystemEnv m_Files;
  CNeighboursMap m_Map;
};

TEST_F(NeighboursMapTest, BuildsEveryEdgeOnceAndReadsBackWhatItWrites) {
  const STerrainTestMesh mesh(4, 1.0f, 3);
  m_Map.Build(mesh.Faces());
  ASSERT_EQ(m_Map.GetListCount(), mesh.m_Vertices.size());
  // A 4 x 4 grid of split squares has 5 * 4 * 2 axis edges and 16 diagonals.
  std::size_t edges = 0;
  for (std::size_t v = 0; v < m_Map.GetListCount(); ++v) {
    for (const ST_EDGE_ENTRY& entry : m_Map.GetList(v)) {
      // Holds because an edge is filed under its smaller vertex; the last vertex therefore has an
      // empty list, yet still counts as one.
      EXPECT_GT(entry.m_nOther, v);
      EXPECT_EQ(entry.m_nMidpoint, CNeighboursMap::NO_MIDPOINT);
    }
    edges += m_Map.GetList(v).size();
  }
  EXPECT_EQ(edges, 56u);

  // FindMidpoint returns a reference into the table, so this assignment changes the stored edge.
  m_Map.FindMidpoint(1, 0) = 77;  // written without midpoints all the same
  const std::string path = m_Files.Dir() + "Built_TesselationNeighboursMap.dat";
  m_Map.Save(path);
  // A second map, so that what is compared can only have come from the file.
  CNeighboursMap loaded;
  loaded.Load(m_Files.Dir() + "Built");
  ASSERT_EQ(loaded.GetListCount(), m_Map.GetListCount());
  for (std::size_t v = 0; v < m_Map.GetListCount(); ++v) {
    ASSERT_EQ(loaded.GetList(v).size(), m_Map.GetList(v).size()) << v;
    for (std::size_t k = 0; k < loaded.GetList(v).size(); ++k) {
      EXPECT_EQ(loaded.GetList(v)[k].m_nOther, m_Map.GetList(v)[k].m_nOther);
      EXPECT_EQ(loaded.GetList(v)[k].m_nMidpoint, CNeighboursMap::NO_MIDPOINT);
    }
  }
  EXPECT_EQ(GameExceptionText([&] { m_Map.Build({}); }).rfind("Number of indices is zero", 0), 0u);
}

TEST_F(NeighboursMapTest, GrowsWithAddedEdgesAndResetsToTheLoadedLists) {
  // Two lists: vertex 0 has one entry, to vertex 1 with midpoint 0xFFFF, and vertex 1 has none.
  m_Map.Load(Write("Small", CTerrainTestBytes().U32(2).U32(1).U16(1).U16(0xFFFF).U32(0).Str()));
  // Filed under 3, the smaller end, so the table grows from two lists to four, 0 to 3.
  m_Map.AddEdge(7, 3);
  ASSERT_EQ(m_Map.GetListCount(), 4u);
  ASSERT_EQ(m_Map.GetList(3).size(), 1u);
  EXPECT_EQ(m_Map.GetList(3)[0].m_nOther, 7);
  EXPECT_EQ(m_Map.GetList(3)[0].m_nMidpoint, CNeighboursMap::NO_MIDPOINT);
  m_Map.AddEdge(4, 9);  // a vertex equal to the number of lists adds one list
  EXPECT_EQ(m_Map.GetListCount(), 5u);

  // Vertex indices above 32767 are edges like any other.
  std::uint16_t& high = m_Map.FindMidpoint(50000, 40000);
  EXPECT_EQ(high, CNeighboursMap::NO_MIDPOINT);
  high = 60000;
  // The order of the two vertices does not matter: both calls reach the same entry.
  EXPECT_EQ(m_Map.FindMidpoint(40000, 50000), 60000);
  EXPECT_EQ(m_Map.GetList(40000).size(), 1u);

  // Imitates a split of the loaded edge 0-1 at vertex 5, with its two halves added as new edges.
  m_Map.FindMidpoint(0, 1) = 5;
  m_Map.AddEdge(0, 5);
  m_Map.AddEdge(1, 5);
  m_Map.Reset();
  // Reset empties the added lists but keeps their number, so the count does not return to 2.
  EXPECT_EQ(m_Map.GetListCount(), 40001u);
  ASSERT_EQ(m_Map.GetList(0).size(), 1u);
  EXPECT_EQ(m_Map.GetList(0)[0].m_nMidpoint, CNeighboursMap::NO_MIDPOINT);
  EXPECT_EQ(m_Map.GetList(1).size(), 0u);
  for (std::size_t v = 2; v < m_Map.GetListCount(); ++v) ASSERT_TRUE(m_Map.GetList(v).empty()) << v;
}

TEST_F(NeighboursMapTest, RefusesMalformedFiles) {
  const std::string good = CTerrainTestBytes().U32(2).U32(1).U16(1).U16(0xFFFF).U32(0).Str();
  // Several cases have counts that mislead a size check: 0x40000000 entries of 4 bytes make 2^32,
  // which is 0 in 32 bits. 0x10001 lists come with all their counts, so the length is right, but
  // 16-bit indices reach only 65536 vertices.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Empty", ""},
      {"Truncated", good.substr(0, good.size() - 1)},
      {"Extended", good + "x"},
      {"HugeListCount", CTerrainTestBytes().U32(0xFFFFFFFFu).U32(0).Str()},
      {"HugeEntryCount", CTerrainTestBytes().U32(1).U32(0x40000000u).U16(1).U16(0).Str()},
      {"EntryCutShort", CTerrainTestBytes().U32(1).U32(2).U16(1).U16(0).U16(2).Str()},
      {"MoreListsThanVertices", std::string(CTerrainTestBytes().U32(0x10001).Str()) + std::string(4 * 0x10001, '\0')},
  };
  for (const auto& c : cases) {
    const std::string name = Write(c.name, c.bytes);
    const std::string error = GameExceptionText([&] { m_Map.Load(name); });
    EXPECT_NE(error.find(name + "_TesselationNeighboursMap.dat - "), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  RecordMissingFiles([&] { error = GameExceptionText([&] { m_Map.Load(m_Files.Dir() + "Missing"); }); });
  // For a file that cannot be opened the message quotes the name given to Load, without the
  // suffix.
  EXPECT_EQ(error.rfind("Невозможно открыть файл - '" + m_Files.Dir() + "Missing'", 0), 0u) << error;
}

}  // namespace
