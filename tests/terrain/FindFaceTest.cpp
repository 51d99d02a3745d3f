// The face finder over generated grid meshes: the walk reaches the face under any point from
// any start, the neighbour records built when the ".arr" file is missing and read back from
// one, malformed files, and the edge cases of points on edges and outside the mesh.
#include "terrain/FindFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "render/Camera.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestBytes.h"
#include "tests/terrain/TerrainTestMesh.h"

namespace {

class FindFaceTest : public ::testing::Test {
 protected:
  // Feeds the finder with the mesh and loads the adjacency of name (built when missing).
  void Feed(CFindFace& finder, const STerrainTestMesh& mesh, const std::string& name) {
    finder.SetFaces(mesh.m_Indices.data(), static_cast<unsigned>(mesh.m_Indices.size()));
    finder.SetVertices(mesh.m_Vertices.data(), static_cast<unsigned>(mesh.m_Vertices.size()));
    RecordMissingFiles([&] { finder.LoadAdjacency(name); });
  }
  std::string Missing() const { return m_Files.Dir() + "NoSuchMesh"; }

  static std::string Records(const CFindFace& finder) {
    CTerrainTestBytes out;
    for (std::uint16_t f = 0; f < finder.GetFaceCount(); ++f) {
      const ST_FACE_NEIGHBOURS& record = finder.GetNeighbours(f);
      out.U32(record.m_nCount).U16(record.m_nFaces[0]).U16(record.m_nFaces[1]).U16(record.m_nFaces[2]).U16(0);
    }
    return out.Str();
  }

  CFileSystemEnv m_Files;
  STerrainTestMesh m_Mesh{12, 10.0f, 7};
  std::unique_ptr<CFindFace> m_pFinder = std::make_unique<CFindFace>();
};

TEST_F(FindFaceTest, ReachesTheFaceUnderAnyPointFromAnyStart) {
  Feed(*m_pFinder, m_Mesh, Missing());
  ASSERT_TRUE(m_pFinder->IsReady());
  std::mt19937 random(11);
  const float extent = m_Mesh.m_nCells * m_Mesh.m_fStep;
  std::uniform_real_distribution<float> coordinate(0.0f, extent);
  std::uniform_int_distribution<int> face(0, static_cast<int>(m_Mesh.FaceCount()) - 1);
  for (int i = 0; i < 500; ++i) {
    const D3DXVECTOR3 p(coordinate(random), 0.0f, coordinate(random));
    m_pFinder->m_nCurrentFace = static_cast<std::uint16_t>(face(random));
    m_pFinder->Locate(p);
    ASSERT_TRUE(m_pFinder->IsInside(m_pFinder->m_nCurrentFace, p)) << p.x << ", " << p.z;
  }
}

TEST_F(FindFaceTest, BuildsEdgeNeighboursAndReadsThemBack) {
  Feed(*m_pFinder, m_Mesh, Missing());
  // An inner face touches three faces, a corner face of the grid one.
  EXPECT_EQ(m_pFinder->GetNeighbours(static_cast<std::uint16_t>(2 * (5 * 12 + 5))).m_nCount, 3u);
  EXPECT_EQ(m_pFinder->GetNeighbours(0).m_nCount, 1u);
  const std::string records = Records(*m_pFinder);
  const std::string path = m_Files.WriteFile("Grid.dat.arr", records);
  CFindFace loaded;
  Feed(loaded, m_Mesh, path.substr(0, path.size() - 4));
  EXPECT_EQ(Records(loaded), records);
}

TEST_F(FindFaceTest, RefusesMalformedAdjacencyFiles) {
  Feed(*m_pFinder, m_Mesh, Missing());
  const std::string good = Records(*m_pFinder);
  const std::uint32_t faces = m_Mesh.FaceCount();
  auto withRecord = [&](std::uint32_t count, std::uint32_t neighbour) {
    std::string bytes = good;
    std::string record = CTerrainTestBytes().U32(count).U16(neighbour).U16(0).U16(0).U16(0).Str();
    bytes.replace(12 * 5, 12, record);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 1)},
      {"one record short", good.substr(0, good.size() - 12)},
      {"extended", good + std::string(12, '\0')},
      {"four neighbours", withRecord(4, 1)},
      {"huge count", withRecord(0xFFFFFFFFu, 1)},
      {"neighbour past the faces", withRecord(1, faces)},
  };
  for (const auto& c : cases) {
    const std::string path = m_Files.WriteFile(std::string(c.name) + ".arr", c.bytes);
    CFindFace finder;
    finder.SetFaces(m_Mesh.m_Indices.data(), static_cast<unsigned>(m_Mesh.m_Indices.size()));
    finder.SetVertices(m_Mesh.m_Vertices.data(), static_cast<unsigned>(m_Mesh.m_Vertices.size()));
    const std::string error = GameExceptionText([&] { finder.LoadAdjacency(path.substr(0, path.size() - 4)); });
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    EXPECT_FALSE(finder.IsReady()) << c.name;
  }
}

TEST_F(FindFaceTest, EdgesAndPointsOutsideTheMesh) {
  Feed(*m_pFinder, m_Mesh, Missing());
  // Faces 0 and 1 share the diagonal of the first cell; its midpoint belongs to the
  // current face, whichever of the two it is.
  const auto& v = m_Mesh.m_Vertices;
  const D3DXVECTOR3 onEdge((v[m_Mesh.Vertex(0, 1)].m_vPos[0] + v[m_Mesh.Vertex(1, 0)].m_vPos[0]) / 2, 0,
                           (v[m_Mesh.Vertex(0, 1)].m_vPos[2] + v[m_Mesh.Vertex(1, 0)].m_vPos[2]) / 2);
  for (std::uint16_t current : {0, 1}) {
    m_pFinder->m_nCurrentFace = current;
    m_pFinder->Locate(onEdge);
    EXPECT_EQ(m_pFinder->m_nCurrentFace, current);
  }
  m_pFinder->m_nCurrentFace = 37;
  m_pFinder->Locate(D3DXVECTOR3(-50, 0, 60));
  EXPECT_EQ(m_pFinder->m_nCurrentFace, 37);

  // A square holding no vertex gives the face under its centre alone.
  unsigned count = 0;
  const D3DXVECTOR3 centre(v[m_Mesh.Vertex(4, 4)].m_vPos[0] + 2.0f, 0, v[m_Mesh.Vertex(4, 4)].m_vPos[2] + 2.0f);
  const ST_INDEX* near = m_pFinder->FindFacesNear(centre, 0.01f, count);
  ASSERT_EQ(count, 1u);
  EXPECT_TRUE(m_pFinder->IsInside(m_pFinder->m_nCurrentFace, centre));
  EXPECT_EQ(near[0].m_nIndex[0], m_Mesh.m_Indices[m_pFinder->m_nCurrentFace * 3u]);
  // A square round a grid vertex holds the six faces around it and nothing further.
  const ST_TERRAIN_VERTEX& corner = v[m_Mesh.Vertex(6, 6)];
  near = m_pFinder->FindFacesNear(D3DXVECTOR3(corner.m_vPos[0], 0, corner.m_vPos[2]), 0.5f, count);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(count, 6u);  // the six faces that share the vertex, the one under it first
  EXPECT_TRUE(m_pFinder->IsInside(m_pFinder->m_nCurrentFace, D3DXVECTOR3(corner.m_vPos[0], 0, corner.m_vPos[2])));
}

TEST_F(FindFaceTest, FacesAroundAFace) {
  Feed(*m_pFinder, m_Mesh, Missing());
  const std::uint16_t faces = static_cast<std::uint16_t>(m_Mesh.FaceCount());
  const ST_INDEX* all = m_pFinder->GetFacesAround(100, faces);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::memcmp(all[0].m_nIndex, &m_Mesh.m_Indices[300], 6), 0);
  EXPECT_EQ(m_pFinder->GetFacesAround(100, faces + 1), nullptr);
  EXPECT_EQ(m_pFinder->GetFacesAround(faces, 1), nullptr);
}

TEST_F(FindFaceTest, IdenticalFacesAreRecordedOnce) {
  // Faces 0 and 1 are the same triangle; face 2 shares an edge with both.
  const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 1, 2, 2, 1, 3};
  STerrainTestMesh mesh(1, 1.0f, 1);
  mesh.m_Indices = indices;
  Feed(*m_pFinder, mesh, Missing());
  const ST_FACE_NEIGHBOURS& third = m_pFinder->GetNeighbours(2);
  ASSERT_EQ(third.m_nCount, 1u);
  EXPECT_EQ(third.m_nFaces[0], 0);
  EXPECT_EQ(m_pFinder->GetNeighbours(0).m_nCount, 1u);
  EXPECT_EQ(m_pFinder->GetNeighbours(1).m_nCount, 1u);
}

TEST_F(FindFaceTest, TheCameraLocatesItsEyeThroughTheInstance) {
  CFindFace* finder = CSingleton<CFindFace>::Instance();
  Feed(*finder, m_Mesh, Missing());
  const ST_TERRAIN_VERTEX& corner = m_Mesh.m_Vertices[m_Mesh.Vertex(9, 3)];
  const D3DXVECTOR3 eye(corner.m_vPos[0] + 1.0f, 50, corner.m_vPos[2] + 1.0f);
  CFindFace::LocateEye(eye);
  EXPECT_TRUE(finder->IsInside(finder->m_nCurrentFace, eye));
  EXPECT_NE(finder->m_nCurrentFace, 0);
  KillSingleton<CFindFace>();
  CFindFace::LocateEye(eye);  // without an instance: nothing to locate in
}

}  // namespace
