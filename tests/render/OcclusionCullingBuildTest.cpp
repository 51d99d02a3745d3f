// The offline horizon builder: a small tree over a handful of vertices, its file read back
// by the loader and compared with values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Config.h"
#include "render/OcclusionCulling.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

struct ST_NODE {
  D3DXVECTOR3 box[8];
  const ST_NODE* children[4] = {nullptr, nullptr, nullptr, nullptr};
};

// All eight corners at one point.
ST_NODE Node(D3DXVECTOR3 at) {
  ST_NODE node;
  for (D3DXVECTOR3& corner : node.box) corner = at;
  return node;
}

struct ST_VERTEXInOcclusionCullingBuild {
  float x, y, z, normal[3], u, v;
};

class OcclusionBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSingleton<CConfig>::Instance()->m_sExeDir = m_Files.Dir();
    std::filesystem::create_directories(m_Files.Dir() + "Resource/Continent");
  }
  void TearDown() override { KillSingleton<CConfig>(); }

  std::string Output(const std::string& name) const { return m_Files.Dir() + "Resource/Continent/" + name; }

  CFileSystemEnv m_Files;
  // 4 sectors of 90 degrees, each of 2 sub-sectors, trees of depth 1 (5 boxes).
  std::unique_ptr<COcclusionCulling> m_pCulling = std::make_unique<COcclusionCulling>(4, 2, 1);
};

// Seen from the origin: sector 0 has (10, 5, 0) as the highest of its first half over
// (10, 2, 5), and (5, 4, 20) alone in its second half; sector 1 has one vertex in its first
// half and none in its second; sectors 2 and 3 are empty.
const ST_VERTEXInOcclusionCullingBuild kVertices[] = {
    {10, 5, 0, {}, 0, 0}, {10, 2, 5, {}, 0, 0}, {5, 4, 20, {}, 0, 0}, {-5, 10, 10, {}, 0, 0}};

}  // namespace

TEST_F(OcclusionBuildTest, WritesTheTreeInPreOrderAndReadsBack) {
  const ST_NODE low = Node({0, -10, 0});
  const ST_NODE other = Node({0, 0, 0});
  ST_NODE root = Node({0, 0, 0});
  root.children[0] = &other;
  root.children[1] = &other;
  root.children[2] = &low;
  root.children[3] = &other;
  ASSERT_TRUE(m_pCulling->BuildFile("Test_Horizone.dat", root, kVertices, 4));
  EXPECT_EQ(std::filesystem::file_size(Output("Test_Horizone.dat")), 5u * 4 * 8 * 16);
  ASSERT_TRUE(m_pCulling->Load(Output("Test_Horizone.dat")));

  // Sector 0: the smallest b of its halves, 4 / 425, and the farthest point (5, 20), whose
  // distance along the sector's middle direction (45 degrees) is 25 / sqrt(2).
  const float t = 25.0f / std::sqrt(2.0f);
  for (unsigned box = 0; box < 5; ++box) {
    // Box 3 is the third child, 10 lower: b of (5, 4, 20) becomes 14 / 425.
    const float b = box == 3 ? 14.0f / 425 : 4.0f / 425;
    for (unsigned corner = 0; corner < 8; ++corner) {
      const ST_HORIZON_RECORD& r = m_pCulling->GetRecord(box, 0, corner);
      EXPECT_NEAR(r.r0, b / t, 1e-7f) << box << " " << corner;
      EXPECT_EQ(r.r1, -1.0f);
      EXPECT_EQ(r.r2, 0.0f);
      EXPECT_NEAR(r.r3, t, 1e-4f);
      // Sector 1: its empty half keeps the reset values and decides both the height,
      // b = -3.4e38, and the point (3.4e38, 3.4e38), far out of the mesh.
      const ST_HORIZON_RECORD& empty = m_pCulling->GetRecord(box, 1, corner);
      EXPECT_GT(std::fabs(empty.r3), 1e30f);
      EXPECT_NEAR(empty.r0 * empty.r3 / -3.4e38f, 1.0f, 1e-3f);
    }
  }
}

TEST_F(OcclusionBuildTest, RefusesAnUnwritableFileAndAShallowTree) {
  const ST_NODE root = Node({0, 0, 0});
  EXPECT_FALSE(m_pCulling->BuildFile("no/such/folder.dat", root, kVertices, 4));
  EXPECT_THROW(m_pCulling->BuildFile("Shallow_Horizone.dat", root, kVertices, 4), CGameException);
}
