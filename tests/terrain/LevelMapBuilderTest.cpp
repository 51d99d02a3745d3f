// The level map builder: rating only the faces within the largest radius (through its grid
// of centroids) gives the bytes of the loops that rate every face against every current
// face; normalisation raises crowded transition faces on a small mesh; orientation bits put
// the edge shared with a finer neighbour at B-C; bad input is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/GameException.h"
#include "platform/LittleEndian.h"
#include "terrain/BuilderFile.h"
#include "terrain/FaceAdjacencyBuilder.h"
#include "terrain/LevelMapBuilder.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

using NTesselation::CLevelMapBuilder;
using NTesselation::ST_LEVEL_ENTRY;

// Recomputes the level map with plain loops and holds the builder to the result. Row rates every
// face against one current face, lowers those beside a lower-rated neighbour, then settles and
// orients the odd levels; File runs Row for each face in turn and packs the rows in the builder's
// output layout. The tests give both sides the same faces, vertices and adjacency, with the radii
// squared beforehand for the struct. They compare whole files first, then single rows, and last
// check which inputs make the builder throw.
struct SLevelMapLiteral {
  // The three meshes' parts are held by reference and must outlive the struct; the squared radii
  // are held by value because the tests pass a temporary.
  const std::vector<ST_INDEX>& m_Faces;
  const std::vector<ST_TERRAIN_VERTEX>& m_Vertices;
  const std::vector<ST_FACE_NEIGHBOURS>& m_Adjacency;
  std::vector<float> m_RadiiSquared;
  // When false, Row returns right after the lowering step with all bits zero, which lets a test
  // see the levels before any raising.
  bool m_bNormalise = true;

  // The levels of one row, every face rated against the current one.
  void Row(std::size_t current, std::vector<std::uint8_t>& level, std::vector<std::uint16_t>& bits) const {
    const std::size_t count = m_Faces.size();
    std::vector<std::uint8_t> base(count);
    float px, pz;
    CLevelMapBuilder::Centroid(m_Faces, m_Vertices, current, px, pz);
    for (std::size_t f = 0; f < count; ++f) {
      float x, z;
      CLevelMapBuilder::Centroid(m_Faces, m_Vertices, f, x, z);
      const float dx = x - px, dz = z - pz;
      base[f] = CLevelMapBuilder::Rate(dx * dx + dz * dz, m_RadiiSquared);
    }
    level.assign(count, 0);
    bits.assign(count, 0);
    for (std::size_t f = 0; f < count; ++f) {
      bool lower = false;
      for (std::uint32_t j = 0; j < m_Adjacency[f].m_nCount; ++j) lower = lower || base[m_Adjacency[f].m_nFaces[j]] < base[f];
      // Reads base and writes level, so a face already lowered does not pull its neighbours down
      // and the face order has no effect. A face rated 2 beside one rated 0 becomes 1.
      level[f] = static_cast<std::uint8_t>(base[f] - (lower ? 1 : 0));
    }
    if (!m_bNormalise) return;
    // Levels change in place, so a raise already counts for later faces of the same sweep, and
    // only a whole sweep without a change ends the loop. No step here lowers a level. Visiting the
    // faces in another order could settle on other levels.
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t f = 0; f < count; ++f) {
        if (level[f] % 2 == 0) continue;
        int notBelow = 0, lower = -1;
        for (std::uint32_t j = 0; j < m_Adjacency[f].m_nCount; ++j) {
          const std::uint16_t n = m_Adjacency[f].m_nFaces[j];
          if (level[n] >= level[f]) ++notBelow;
          else lower = n;
        }
        // A triangle has three edges, so two or more neighbours at or above the face leave at most
        // one below it. A face at 1 with neighbours at 1, 2 and 0 becomes 2, and the neighbour at
        // 0 takes the former 1, which keeps a step between them.
        if (notBelow <= 1) continue;
        const std::uint8_t former = level[f]++;
        if (lower >= 0) level[static_cast<std::size_t>(lower)] = former;
        changed = true;
      }
    }
    for (std::size_t f = 0; f < count; ++f) {
      if (level[f] % 2 == 0) continue;
      int same = 0, higher = -1;
      bool lower = false;
      for (std::uint32_t j = 0; j < m_Adjacency[f].m_nCount; ++j) {
        const std::uint16_t n = m_Adjacency[f].m_nFaces[j];
        same += level[n] == level[f] ? 1 : 0;
        lower = lower || level[n] < level[f];
        // Once the sweeps have settled, an odd face has at most one neighbour at or above its own
        // level, so this can name only one face.
        if (level[n] > level[f]) higher = n;
      }
      if (same >= 2 && lower) --level[f];
      else if (higher >= 0) bits[f] = CLevelMapBuilder::Orientation(m_Faces[f], m_Faces[static_cast<std::size_t>(higher)]);
    }
  }

  std::vector<unsigned char> File() const {
    const int levels = static_cast<int>(2 * m_RadiiSquared.size() + 1);
    CBuilderFile out;
    out.PutI32(static_cast<std::int32_t>(m_Faces.size()));
    out.PutI32(levels);
    std::vector<std::uint8_t> level;
    std::vector<std::uint16_t> bits;
    for (std::size_t c = 0; c < m_Faces.size(); ++c) {
      Row(c, level, bits);
      // Level 0 is not written; a face missing from all lists of a row has that level. Three radii
      // give 7 levels and so six lists per row, each a count followed by its entries in ascending
      // face order. An empty list still writes its zero count.
      for (int j = 1; j < levels; ++j) {
        out.PutI32(static_cast<std::int32_t>(std::count(level.begin(), level.end(), j)));
        // The face takes the low 14 bits and the orientation the top two: face 5 with bits 2 is
        // stored as 32773.
        for (std::size_t f = 0; f < level.size(); ++f)
          if (level[f] == j) out.PutU16(static_cast<std::uint16_t>(f | (bits[f] << 14)));
      }
    }
    return std::move(out.GetBytes());
  }
};

// Row passes squared distances to Rate, so the radii must be squared too: {4, 9, 15} becomes {16,
// 81, 225}.
std::vector<float> LevelMapSquares(const std::vector<float>& radii) {
  std::vector<float> squares;
  for (float r : radii) squares.push_back(r * r);
  return squares;
}

TEST(LevelMapBuilder, RatingWithinTheLargestRadiusGivesTheBytesOfTheFullLoops) {
  const STerrainTestMesh mesh(12, 5.0f, 21);
  const std::vector<ST_INDEX> faces = mesh.Faces();
  const std::vector<ST_FACE_NEIGHBOURS> adjacency = CFaceAdjacencyBuilder::Build(faces);
  const std::vector<std::vector<float>> radiusSets = {{6.0f}, {4.0f, 9.0f, 15.0f}, {7.0f, 12.0f}, {3.0f, 5.0f, 8.0f, 200.0f}};
  for (const std::vector<float>& radii : radiusSets) {
    CLevelMapBuilder builder(faces, mesh.m_Vertices, adjacency, radii);
    const SLevelMapLiteral literal{faces, mesh.m_Vertices, adjacency, LevelMapSquares(radii)};
    const std::vector<unsigned char> bytes = builder.Build();
    EXPECT_EQ(bytes, literal.File()) << radii.size() << " radii up to " << radii.back();
    // Ends the test before the two header reads below if their 8 bytes are not there.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(ReadLE32(bytes.data()), faces.size());
    EXPECT_EQ(ReadLE32(bytes.data() + 4), 2 * radii.size() + 1);
  }
}

TEST(LevelMapBuilder, NormalisationRaisesCrowdedTransitionFacesAndOrientsTheRest) {
  const STerrainTestMesh mesh(5, 10.0f, 4);
  const std::vector<ST_INDEX> faces = mesh.Faces();
  const std::vector<ST_FACE_NEIGHBOURS> adjacency = CFaceAdjacencyBuilder::Build(faces);
  const std::vector<float> radii = {9.0f, 17.0f};
  CLevelMapBuilder builder(faces, mesh.m_Vertices, adjacency, radii);
  SLevelMapLiteral literal{faces, mesh.m_Vertices, adjacency, LevelMapSquares(radii)};
  int raisedRows = 0, orientedFaces = 0;
  std::vector<ST_LEVEL_ENTRY> row;
  for (std::uint16_t current = 0; current < faces.size(); ++current) {
    builder.BuildRow(current, row);
    std::vector<std::uint8_t> level, rated;
    std::vector<std::uint16_t> bits;
    // The same literal runs twice, first without and then with normalisation, so a difference
    // between the two rows comes from the sweeps alone.
    literal.m_bNormalise = false;
    literal.Row(current, rated, bits);
    literal.m_bNormalise = true;
    literal.Row(current, level, bits);
    raisedRows += level != rated ? 1 : 0;
    std::vector<ST_LEVEL_ENTRY> expected;
    // Two radii give levels 0 to 4. The comparison is order-sensitive: a row lists its entries by
    // level, then by face.
    for (std::uint8_t j = 1; j <= 4; ++j)
      for (std::size_t f = 0; f < level.size(); ++f)
        if (level[f] == j) expected.push_back({static_cast<std::uint16_t>(f | (bits[f] << 14)), j});
    ASSERT_EQ(row, expected) << "current face " << current;
    // A transition face with a finer neighbour meets it along B-C: the corner its bits name
    // is the one that neighbour lacks.
    for (const ST_LEVEL_ENTRY& entry : row) {
      if (entry.m_nLevel % 2 == 0) continue;
      const std::uint16_t f = entry.m_nEntry & 0x3FFF;
      const ST_FACE_NEIGHBOURS& record = adjacency[f];
      for (std::uint32_t j = 0; j < record.m_nCount; ++j) {
        const std::uint16_t n = record.m_nFaces[j];
        if (level[n] <= entry.m_nLevel) continue;
        const std::uint16_t apex = faces[f].m_nIndex[entry.m_nEntry >> 14];
        EXPECT_EQ(std::count(faces[n].m_nIndex, faces[n].m_nIndex + 3, apex), 0);
        ++orientedFaces;
        break;
      }
    }
  }
  // Guards against a hollow pass: if no row were raised, the comparison above would say nothing
  // about that rule.
  EXPECT_GT(raisedRows, 0) << "the mesh and radii should exercise the raising rule";
  EXPECT_GT(orientedFaces, 0);
}

TEST(LevelMapBuilder, RefusesInputItCannotMapSafely) {
  const STerrainTestMesh mesh(3, 5.0f, 2);
  const std::vector<ST_INDEX> faces = mesh.Faces();
  const std::vector<ST_FACE_NEIGHBOURS> adjacency = CFaceAdjacencyBuilder::Build(faces);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const std::vector<float>& radii : std::vector<std::vector<float>>{
           {}, {nan}, {-1.0f}, {0.0f}, {std::numeric_limits<float>::infinity()}, std::vector<float>(9, 5.0f)})
    EXPECT_THROW(CLevelMapBuilder(faces, mesh.m_Vertices, adjacency, radii), CGameException) << radii.size();

  std::vector<ST_FACE_NEIGHBOURS> shortAdjacency(adjacency.begin(), adjacency.end() - 1);
  EXPECT_THROW(CLevelMapBuilder(faces, mesh.m_Vertices, shortAdjacency, {5.0f}), CGameException);
  std::vector<ST_FACE_NEIGHBOURS> badNeighbour = adjacency;
  badNeighbour[0].m_nCount = 1;
  // The face count is the first index past the end, the smallest value a bounds check has to
  // reject.
  badNeighbour[0].m_nFaces[0] = static_cast<std::uint16_t>(faces.size());
  EXPECT_THROW(CLevelMapBuilder(faces, mesh.m_Vertices, badNeighbour, {5.0f}), CGameException);
  badNeighbour[0].m_nCount = 4;
  EXPECT_THROW(CLevelMapBuilder(faces, mesh.m_Vertices, badNeighbour, {5.0f}), CGameException);
  std::vector<ST_INDEX> badFaces = faces;
  badFaces[1].m_nIndex[2] = static_cast<std::uint16_t>(mesh.m_Vertices.size());
  EXPECT_THROW(CLevelMapBuilder(badFaces, mesh.m_Vertices, adjacency, {5.0f}), CGameException);
  // An entry has 14 bits for the face, so index 16384 would spill into the orientation bits. The
  // adjacency passed below is as long as this list, which rules out a length mismatch as the cause
  // of the throw.
  const std::vector<ST_INDEX> tooMany(CLevelMapBuilder::MAX_FACES + 1, faces[0]);
  EXPECT_THROW(CLevelMapBuilder(tooMany, mesh.m_Vertices, std::vector<ST_FACE_NEIGHBOURS>(tooMany.size()), {5.0f}),
               CGameException);
  CLevelMapBuilder builder(faces, mesh.m_Vertices, adjacency, {5.0f});
  std::vector<ST_LEVEL_ENTRY> row;
  // The constructor accepted this mesh, so the throw has to come from the check on the row number.
  EXPECT_THROW(builder.BuildRow(static_cast<std::uint16_t>(faces.size()), row), CGameException);
}

}  // namespace
