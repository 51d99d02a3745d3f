// The run-time refinement over a generated grid mesh whose data files are written here:
// split counts per level, shared midpoints, the slicing of a refinement over calls, the
// reset between refinements, a refined surface without cracks, the 16-bit vertex limit,
// missing factors, and malformed factors, radii, level maps and face cells.
#include "terrain/Tesselation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "terrain/FindFace.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestBytes.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

using NTesselation::CTesselation;
using TLevelRow = std::vector<std::vector<std::uint16_t>>;  // [level] entries

// Cells along each side of the grid, so valid cell indices are 0 and 1 on both axes.
constexpr int kSide = 2;

// Writes the five data files of a continent over mesh: every face in cell (f % 2, f / 2 % 2),
// rows of `levels` levels, the given factors, and the edge table built from the faces.
class TesselationTest : public ::testing::Test {
 protected:
  // Returns the base path that Init extends with each file's suffix. A later call with the same
  // name overwrites the five files.
  std::string Write(const std::string& name, const std::vector<TLevelRow>& rows, std::uint32_t levels,
                    const std::string& koeff = "1 0.5 0.25") {
    const std::string base = m_Files.Dir() + name;
    m_Files.WriteFile(name + "_TesselationRadiuses.dat", "10 20");
    m_Files.WriteFile(name + "_TesselationKoeff.dat", koeff);
    CTerrainTestBytes cells;
    cells.U32(m_Mesh.FaceCount());
    for (unsigned f = 0; f < m_Mesh.FaceCount(); ++f) cells.I32(f % kSide).I32(f / kSide % kSide);
    m_Files.WriteFile(name + "_TesselationFacesByBoxes.dat", cells.Str());
    m_Files.WriteFile(name + "_TesselationLevels.dat", Levels(rows, levels));
    CNeighboursMap edges;
    edges.Build(m_Faces);
    edges.Save(base + "_TesselationNeighboursMap.dat");
    return base;
  }
  // Layout: row count, level count, then for each row and each level from 1 up a 32-bit entry
  // count followed by 16-bit entries. Level 0 has no place in the file, so whatever a row holds at
  // index 0 is dropped.
  static std::string Levels(const std::vector<TLevelRow>& rows, std::uint32_t levels) {
    CTerrainTestBytes out;
    out.U32(static_cast<std::uint32_t>(rows.size())).U32(levels);
    for (const TLevelRow& row : rows) {
      for (std::uint32_t level = 1; level < levels; ++level) {
        // Rows shorter than `levels` are padded with empty lists. The conditional yields a
        // temporary copy, which the reference keeps alive for the iteration.
        const auto& entries = level < row.size() ? row[level] : std::vector<std::uint16_t>();
        out.U32(static_cast<std::uint32_t>(entries.size()));
        for (std::uint16_t entry : entries) out.U16(entry);
      }
    }
    return out.Str();
  }
  // One row per face, each empty but row `current`.
  std::vector<TLevelRow> OneRow(std::uint16_t current, const TLevelRow& row) const {
    std::vector<TLevelRow> rows(m_Mesh.FaceCount());
    rows[current] = row;
    return rows;
  }
  // The refinement works on the fixture's own vectors through pointers and appends its midpoints
  // to m_Vertices, so tests read the new vertices there and must reset that vector before making
  // another refinement.
  std::unique_ptr<CTesselation> Make(const std::string& name) {
    auto refinement = std::make_unique<CTesselation>(&m_Faces, &m_Vertices, kSide);
    refinement->Init(name);
    return refinement;
  }
  // Faces come out grouped by cell, not in mesh order, so callers compare counts or search for a
  // face instead of indexing.
  static std::vector<ST_INDEX> Result(const CTesselation& refinement) {
    std::vector<ST_INDEX> faces;
    for (const auto& column : refinement.GetCellFaces())
      for (const auto& cell : column) faces.insert(faces.end(), cell.begin(), cell.end());
    return faces;
  }
  // Calls Update until it finishes; returns the number of calls.
  static int RunToEnd(CTesselation& refinement) {
    // Update returns 0 while work remains, 1 on the call that finishes and 2 when there is nothing
    // to do. The bound keeps a refinement that never finishes from hanging the test.
    for (int calls = 1; calls < 10000; ++calls) {
      if (refinement.Update() == 1) return calls;
    }
    return -1;
  }
  // The face sharing the edge (a, b) with face f, or -1.
  int Across(unsigned f, std::uint16_t a, std::uint16_t b) const {
    // Two distinct faces share an edge when two corners of one are a and b. An edge on the mesh's
    // border has no such partner and gives -1.
    for (unsigned g = 0; g < m_Faces.size(); ++g) {
      if (g == f) continue;
      int shared = 0;
      for (std::uint16_t v : m_Faces[g].m_nIndex) shared += (v == a || v == b) ? 1 : 0;
      if (shared == 2) return static_cast<int>(g);
    }
    return -1;
  }

  CFileSystemEnv m_Files;
  // 6 x 6 squares give 49 vertices and 72 faces. Must be declared before the two vectors below,
  // which are initialised from it.
  STerrainTestMesh m_Mesh{6, 10.0f, 5};
  std::vector<ST_INDEX> m_Faces = m_Mesh.Faces();
  std::vector<ST_TERRAIN_VERTEX> m_Vertices = m_Mesh.m_Vertices;
};

// Expected numbers are for one refined face among 72. Level 4, for example, replaces face 30 by 16
// faces and adds 12 vertices, giving 72 - 1 + 16 = 87 faces and 49 + 12 = 61 vertices.
TEST_F(TesselationTest, SplitsAFacePerLevel) {
  const std::uint16_t face = 30;
  const struct {
    int level;
    std::uint16_t bits;
    std::size_t faces, vertices;
  } cases[] = {
      {1, 0, 2, 1}, {1, 1, 2, 1}, {1, 2, 2, 1}, {2, 0, 4, 3}, {3, 0, 6, 5}, {3, 2, 6, 5}, {4, 0, 16, 12},
  };
  for (const auto& c : cases) {
    // Drops the midpoints of the previous case, so that the counts start from the mesh's 49
    // vertices again.
    m_Vertices = m_Mesh.m_Vertices;
    TLevelRow row(5);
    // An entry keeps the face number in its low 14 bits and the orientation, 0 to 2, in the top
    // two: face 30 with orientation 2 is 30 + 0x8000 = 0x801E.
    row[c.level] = {static_cast<std::uint16_t>(face | c.bits << 14)};
    auto refinement = Make(Write("Split", OneRow(7, row), 5));
    refinement->SetTrackedFace(7);
    RunToEnd(*refinement);
    EXPECT_EQ(Result(*refinement).size(), m_Faces.size() - 1 + c.faces) << c.level << "/" << c.bits;
    EXPECT_EQ(m_Vertices.size(), m_Mesh.m_Vertices.size() + c.vertices) << c.level << "/" << c.bits;
    if (c.level == 1) {
      // Two faces halved along the oriented B-C edge: (A, B, M) and (A, M, C).
      const std::uint16_t* v = m_Faces[face].m_nIndex;
      // The orientation names the corner that acts as A, and the others follow cyclically: with 2,
      // A is v[2], B is v[0] and C is v[1].
      const std::uint16_t a = v[c.bits % 3], b = v[(c.bits + 1) % 3], cc = v[(c.bits + 2) % 3];
      // The only midpoint of a level 1 split takes the first free index, 49.
      const std::uint16_t m = static_cast<std::uint16_t>(m_Mesh.m_Vertices.size());
      std::vector<std::vector<std::uint16_t>> halves;
      // Write put face 30 in cell (30 % 2, 15 % 2) = (0, 1), and its halves must stay in that
      // cell.
      for (const ST_INDEX& f : refinement->GetCellFaces()[face % kSide][face / kSide % kSide])
        if (std::count(f.m_nIndex, f.m_nIndex + 3, m) != 0) halves.emplace_back(f.m_nIndex, f.m_nIndex + 3);
      EXPECT_EQ(halves, (std::vector<std::vector<std::uint16_t>>{{a, b, m}, {a, m, cc}})) << c.bits;
    }
  }
}

TEST_F(TesselationTest, NeighboursShareTheMidpointsOfTheirEdge) {
  // Faces 0 and 1 share the diagonal of the first square.
  auto refinement = Make(Write("Shared", OneRow(3, {{}, {}, {0, 1}}), 3));
  refinement->SetTrackedFace(3);
  RunToEnd(*refinement);
  // Two level 2 splits make three midpoints each, but the one on the diagonal is made once: 3 + 3
  // - 1 = 5. A sixth vertex would mean the neighbour did not find it through the edge table.
  EXPECT_EQ(m_Vertices.size(), m_Mesh.m_Vertices.size() + 5);
  EXPECT_EQ(Result(*refinement).size(), m_Faces.size() - 2 + 8);
}

TEST_F(TesselationTest, SpreadsARefinementOverTwentyCallsAndResetsBetweenThem) {
  TLevelRow row(3);
  // Nineteen entries, faces 0, 3, up to 54, one fewer than the number of calls expected below.
  for (std::uint16_t f = 0; f < 19; ++f) row[2].push_back(static_cast<std::uint16_t>(f * 3));
  auto refinement = Make(Write("Quota", OneRow(5, row), 3));
  // Nothing happens until the current face changes from 0.
  EXPECT_EQ(refinement->Update(), 2);
  EXPECT_TRUE(Result(*refinement).empty());
  refinement->SetTrackedFace(5);
  // At a quota of 1 the 19 entries take 19 calls that return 0, and the twentieth reports the end.
  for (int call = 1; call < 20; ++call) ASSERT_EQ(refinement->Update(), 0) << call;
  EXPECT_EQ(refinement->Update(), 1);
  EXPECT_EQ(refinement->GetQuota(), 1);
  EXPECT_EQ(refinement->Update(), 2);
  // Each level 2 split turns one face into four, a gain of three: 72 + 57 = 129.
  EXPECT_EQ(Result(*refinement).size(), m_Faces.size() + 19 * 3);

  // A face without entries gives back the plain mesh and the edge table as it was loaded.
  refinement->SetTrackedFace(6);
  // An empty row has nothing to spread, so the first call both resets the mesh and finishes.
  EXPECT_EQ(refinement->Update(), 1);
  EXPECT_EQ(m_Vertices.size(), m_Mesh.m_Vertices.size());
  EXPECT_EQ(Result(*refinement).size(), m_Faces.size());
  CNeighboursMap loaded;
  // Load takes the base name and finds the suffix itself, while Save in Write is given the whole
  // path.
  loaded.Load(m_Files.Dir() + "Quota");
  CNeighboursMap& edges = refinement->GetEdgeMap();
  for (std::size_t v = 0; v < edges.GetListCount(); ++v) {
    // The refined table may have more lists than the file, because midpoints had edges too; those
    // extra lists must be empty after the reset.
    const std::size_t length = v < loaded.GetListCount() ? loaded.GetList(v).size() : 0;
    ASSERT_EQ(edges.GetList(v).size(), length) << v;
    for (const ST_EDGE_ENTRY& entry : edges.GetList(v)) EXPECT_EQ(entry.m_nMidpoint, CNeighboursMap::NO_MIDPOINT);
  }
  // A current face beyond the rows refines nothing either.
  refinement->SetTrackedFace(1000);
  EXPECT_EQ(refinement->Update(), 1);
  EXPECT_EQ(Result(*refinement).size(), m_Faces.size());
}

// The levels meet because of how they cut edges: level 4 cuts every edge into four, level 3 cuts
// only B-C into four and the others into two, and level 2 cuts all into two.
TEST_F(TesselationTest, LeavesNoCrackAroundADeeperFace) {
  // Per current face c with three neighbours: c at level 4, its neighbours at level 3 with
  // their shared edge turned to B-C, every other face at level 2.
  std::vector<TLevelRow> rows(m_Faces.size(), TLevelRow(5));
  for (unsigned c = 0; c < m_Faces.size(); ++c) {
    std::set<unsigned> around;
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t* v = m_Faces[c].m_nIndex;
      const int n = Across(c, v[k], v[(k + 1) % 3]);
      if (n < 0) continue;
      around.insert(static_cast<unsigned>(n));
      // The corner of n that c lacks goes first.
      std::uint16_t bits = 0;
      // The corner off the shared edge becomes A, which leaves that edge as B-C. For faces 0 (0,
      // 1, 7) and 1 (7, 1, 8) the shared edge is 1-7, corner 8 is at position 2 of face 1, and the
      // entry is 1 + 0x8000 = 0x8001.
      for (std::uint16_t p = 0; p < 3; ++p)
        if (m_Faces[n].m_nIndex[p] != v[k] && m_Faces[n].m_nIndex[p] != v[(k + 1) % 3]) bits = p;
      rows[c][3].push_back(static_cast<std::uint16_t>(n | bits << 14));
    }
    // A face on the border keeps the level 3 entries already added but gets no level 4 entry, and
    // the loop below uses that empty list to pass over its row.
    if (around.size() < 3) continue;
    rows[c][4].push_back(static_cast<std::uint16_t>(c));
    for (unsigned f = 0; f < m_Faces.size(); ++f)
      if (f != c && around.count(f) == 0) rows[c][2].push_back(static_cast<std::uint16_t>(f));
  }
  auto refinement = Make(Write("Cracks", rows, 5));
  const float extent = m_Mesh.m_nCells * m_Mesh.m_fStep;
  // An edge of the mesh's border runs along one side of the square.
  const auto alongBorder = [&](std::uint16_t a, std::uint16_t b) {
    // Exact comparison works because border vertices are not jittered and midpoints are displaced
    // straight up, so x and z stay exactly 0 or 60 along a side. Vertices are looked up at call
    // time, midpoints included.
    for (int axis : {0, 2})
      for (float side : {0.0f, extent})
        if (m_Vertices[a].m_vPos[axis] == side && m_Vertices[b].m_vPos[axis] == side) return true;
    return false;
  };
  int refined = 0;
  for (std::uint16_t c = 0; c < m_Faces.size(); ++c) {
    if (rows[c][4].empty()) continue;
    ++refined;
    // Refines the row at once, without a tracked face or Update. The same object is reused for
    // each row, so this also relies on every refinement starting from the plain mesh.
    refinement->RefineRow(c);
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> edges;
    for (const ST_INDEX& face : Result(*refinement)) {
      for (int k = 0; k < 3; ++k) {
        const std::uint16_t a = face.m_nIndex[k], b = face.m_nIndex[(k + 1) % 3];
        ASSERT_LT(std::max(a, b), m_Vertices.size());
        // Edges are keyed with the smaller index first, since the two faces on an edge run through
        // it in opposite directions.
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    }
    for (const auto& [edge, count] : edges) {
      // A midpoint known to one side only would leave the long edge a-b counted once, and a-m and
      // m-b once each, instead of two everywhere inside the mesh.
      ASSERT_EQ(count, alongBorder(edge.first, edge.second) ? 1 : 2) << "face " << c << " edge " << edge.first << "-" << edge.second;
    }
  }
  // 22 of the 72 faces have an edge on the border, which leaves 50 to refine; the bound catches a
  // setup that skips nearly all of them.
  EXPECT_GT(refined, 20);
}

TEST_F(TesselationTest, FollowsTheFaceFinderWhileOneExists) {
  auto refinement = Make(Write("Finder", OneRow(9, {{}, {}, {4}}), 3));
  refinement->SetTrackedFace(9);
  CSingleton<CFindFace>::Instance()->m_nCurrentFace = 0;
  // The finder says 0 although the tracked face is 9, so the finder wins and no refinement starts.
  EXPECT_EQ(refinement->Update(), 2);
  CSingleton<CFindFace>::m_instance->m_nCurrentFace = 9;
  EXPECT_EQ(refinement->Update(), 0);
  EXPECT_EQ(refinement->Update(), 1);
  EXPECT_EQ(refinement->GetCurrentFace(), 9);
  // Other tests steer Update through SetTrackedFace, which a finder left alive would override.
  KillSingleton<CFindFace>();
  EXPECT_EQ(refinement->Update(), 2);  // the tracked face is 9 as well
}

TEST_F(TesselationTest, StopsSplittingBeforeTheVertexLimit) {
  // Base vertices close to the limit: level-2 splits of every face run out of room.
  m_Vertices.resize(CTesselation::MAX_VERTICES - 40, m_Mesh.m_Vertices[0]);
  TLevelRow row(3);
  for (std::uint16_t f = 0; f < m_Faces.size(); ++f) row[2].push_back(f);
  auto refinement = Make(Write("Limit", OneRow(2, row), 3));
  refinement->SetTrackedFace(2);
  RunToEnd(*refinement);
  EXPECT_LE(m_Vertices.size(), CTesselation::MAX_VERTICES);
  const auto result = Result(*refinement);
  // Counts faces that came through unsplit. A child of a split has a midpoint among its corners,
  // so it can't equal an original face.
  std::size_t whole = 0;
  for (const ST_INDEX& face : result) {
    for (std::uint16_t v : face.m_nIndex) ASSERT_LT(v, m_Vertices.size());
    for (const ST_INDEX& original : m_Faces)
      if (std::equal(face.m_nIndex, face.m_nIndex + 3, original.m_nIndex)) ++whole;
  }
  // Some faces must be split before the room runs out, and the others must be kept whole rather
  // than lost.
  EXPECT_GT(whole, 0u);
  EXPECT_LT(whole, m_Faces.size());

  // A level too deep for any 16-bit mesh keeps its face whole.
  m_Vertices = m_Mesh.m_Vertices;
  TLevelRow deep(201);
  deep[200] = {4};
  auto deeper = Make(Write("Deep", OneRow(2, deep), 201));
  deeper->SetTrackedFace(2);
  RunToEnd(*deeper);
  EXPECT_EQ(m_Vertices.size(), m_Mesh.m_Vertices.size());
  EXPECT_EQ(Result(*deeper).size(), m_Faces.size());
}

TEST_F(TesselationTest, DisplacesMidpointsByTheFactorOfTheirDepth) {
  // Face 30 at level 4 makes midpoints at depths 0 and 1; normals point up.
  const struct {
    const char* koeff;
    float depth0, depth1;
  } cases[] = {{"2 3", 2, 3}, {"2", 2, 0}, {"", 0, 0}, {"2 x 3", 2, 0}};
  // Factors that are absent count as 0, and reading stops at the first word that is not a number,
  // so "2 x 3" yields just the 2.
  for (const auto& c : cases) {
    m_Vertices = m_Mesh.m_Vertices;
    auto refinement = Make(Write("Koeff", OneRow(1, {{}, {}, {}, {}, {30}}), 5, c.koeff));
    refinement->SetTrackedFace(1);
    RunToEnd(*refinement);
    const std::uint16_t* v = m_Faces[30].m_nIndex;
    // Taken after the run, because a vector that grows can move its elements and leave the
    // reference dangling.
    const ST_TERRAIN_VERTEX& ab = m_Vertices[m_Mesh.m_Vertices.size()];  // the first midpoint, of (A, B)
    // The normal has length 1, so the factor is added directly to the mean height: corners at 4
    // and 6 with a factor of 2 give 7.
    EXPECT_FLOAT_EQ(ab.m_vPos[1], (m_Vertices[v[0]].m_vPos[1] + m_Vertices[v[1]].m_vPos[1]) / 2 + c.depth0) << c.koeff;
    // The next is made inside the first child (A, AB, CA): the midpoint of (A, AB).
    const ST_TERRAIN_VERTEX& inner = m_Vertices[m_Mesh.m_Vertices.size() + 3];
    // Starts from the already displaced AB: with A at 4, AB at 7 and a factor of 3 the height is
    // 5.5 + 3 = 8.5.
    EXPECT_FLOAT_EQ(inner.m_vPos[1], (m_Vertices[v[0]].m_vPos[1] + ab.m_vPos[1]) / 2 + c.depth1) << c.koeff;
  }
}

// 1e39 and 1e40 are valid doubles but exceed the largest float, about 3.4e38. Numbers are counted
// from 1, and a line break separates them as a space does.
TEST_F(TesselationTest, RefusesFactorsAndRadiiThatAreNotFiniteFloats) {
  const struct {
    const char* file;
    const char* text;
    int number;
  } cases[] = {{"Koeff", "1 1e39 0.5", 2}, {"Koeff", "-1e39", 1},    {"Koeff", "0.5 0.25 inf", 3},
               {"Koeff", "NaN 1", 1},       {"Koeff", "1\n-nan", 2}, {"Radiuses", "10 -Infinity", 2},
               {"Radiuses", "1e40 20", 1}};
  for (const auto& c : cases) {
    // Writes a full set of good files for each case, so only the file replaced on the next line is
    // damaged.
    const std::string base = Write("Damaged", OneRow(1, {{}, {0}}), 2);
    m_Files.WriteFile(std::string("Damaged_Tesselation") + c.file + ".dat", c.text);
    const std::string error = GameExceptionText([&] { Make(base); });
    const std::string expected =
        base + "_Tesselation" + c.file + ".dat - number " + std::to_string(c.number) + " is not a finite float";
    // Checks the start of the message only; more text may follow.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << c.text << ": " << error;
  }
}

TEST_F(TesselationTest, RefusesMalformedFaceCellsAndLevelMaps) {
  const std::string good = Levels(OneRow(1, {{}, {0}, {1, 2}}), 3);
  CTerrainTestBytes cells;
  cells.U32(m_Mesh.FaceCount());
  for (unsigned f = 0; f < m_Mesh.FaceCount(); ++f) cells.I32(0).I32(1);
  const std::string goodCells = cells.Str();
  auto withCell = [&](std::int32_t x, std::int32_t z) {
    std::string bytes = goodCells;
    // The pair of face 9 starts after the 4-byte count and nine 8-byte pairs, at byte 76. The
    // length is unchanged, so only the value can be refused.
    bytes.replace(4 + 8 * 9, 8, CTerrainTestBytes().I32(x).I32(z).Str());
    return bytes;
  };
  // Replaces the second level 2 entry. A value of 72 is the first face number past the mesh, and
  // 0x7FFF is orientation 1 with the largest 14-bit face, 16383.
  auto withEntry = [&](std::uint16_t entry) {
    return Levels(OneRow(1, {{}, {0}, {1, entry}}), 3);
  };
  const struct {
    const char* name;
    std::string cells, levels;
    // The file that the message must name; the other one is good in each case.
    const char* file;
  } cases[] = {
      {"CellsTruncated", goodCells.substr(0, goodCells.size() - 1), good, "FacesByBoxes"},
      {"CellsExtended", goodCells + "xx", good, "FacesByBoxes"},
      {"CellsFewerThanFaces", CTerrainTestBytes().U32(1).I32(0).I32(0).Str(), good, "FacesByBoxes"},
      {"CellsHugeCount", CTerrainTestBytes().U32(0xFFFFFFFFu).I32(0).I32(0).Str(), good, "FacesByBoxes"},
      {"CellBeyondTheGrid", withCell(kSide, 0), good, "FacesByBoxes"},
      {"CellBelowTheGrid", withCell(0, -1), good, "FacesByBoxes"},
      {"LevelsEmpty", goodCells, "", "Levels"},
      {"LevelsTruncated", goodCells, good.substr(0, good.size() - 1), "Levels"},
      {"LevelsExtended", goodCells, good + "x", "Levels"},
      {"LevelsHugeRows", goodCells, CTerrainTestBytes().U32(0xFFFFFFFFu).U32(3).Str(), "Levels"},
      {"LevelsHugeLevels", goodCells, CTerrainTestBytes().U32(1).U32(0xFFFFFFFFu).Str(), "Levels"},
      {"LevelsHugeCount", goodCells, CTerrainTestBytes().U32(1).U32(2).U32(0x7FFFFFFFu).U16(0).Str(), "Levels"},
      {"EntryBeyondTheFaces", goodCells, withEntry(static_cast<std::uint16_t>(m_Faces.size())), "Levels"},
      {"EntryBeyondTheFacesWithBits", goodCells, withEntry(static_cast<std::uint16_t>(0x4000 | 0x3FFF)), "Levels"},
  };
  for (const auto& c : cases) {
    m_Files.WriteFile(std::string(c.name) + "_TesselationFacesByBoxes.dat", c.cells);
    m_Files.WriteFile(std::string(c.name) + "_TesselationLevels.dat", c.levels);
    CTesselation refinement(&m_Faces, &m_Vertices, kSide);
    const std::string file = m_Files.Dir() + c.name + "_Tesselation" + c.file + ".dat - ";
    const std::string error = GameExceptionText([&] { refinement.StaticInit(m_Files.Dir() + c.name); });
    EXPECT_NE(error.find(file), std::string::npos) << c.name << ": " << error;
    // After a failed load the object must refuse to refine instead of working on partly read
    // tables.
    EXPECT_THROW(refinement.RefineRow(1), CGameException) << c.name;
  }
  std::string error;
  CTesselation refinement(&m_Faces, &m_Vertices, kSide);
  RecordMissingFiles([&] { error = GameExceptionText([&] { refinement.StaticInit(m_Files.Dir() + "Missing"); }); });
  // The message quotes the base name as it was passed, without a file suffix.
  EXPECT_EQ(error.rfind("Невозможно открыть файл - '" + m_Files.Dir() + "Missing'", 0), 0u) << error;
}

TEST_F(TesselationTest, RefusesTooManyFacesAndUniformSplitsPastTheIndexRange) {
  // One more face than the 14 bits of an entry can number, 2^14 = 16384.
  std::vector<ST_INDEX> many(16385, ST_INDEX{{0, 1, 2}});
  EXPECT_THROW(CTesselation(&many, &m_Vertices, kSide), CGameException);
  CTesselation refinement(&m_Faces, &m_Vertices, kSide);
  std::vector<std::uint16_t> indices;
  std::vector<ST_TERRAIN_VERTEX> vertices;
  for (int depth : {0, 1, 3}) {
    refinement.TesselateUniform(depth, indices, vertices);
    // Vertices are not shared between small faces: each of the 72 becomes 4^depth triangles of
    // three, so depth 3 gives 216 * 64 = 13824.
    ASSERT_EQ(vertices.size(), m_Faces.size() * 3u << (2 * depth));
    EXPECT_EQ(indices.back(), vertices.size() - 1);
  }
  // Depth 6 would need 216 * 4096 = 884736 vertices, far more than the 65536 a 16-bit index can
  // address.
  EXPECT_THROW(refinement.TesselateUniform(6, indices, vertices), CGameException);
}

}  // namespace
