// The horizon test over a horizon file written here: sectors, the record layout, the
// visible and hidden cases, and files that are missing, short or long.
#include "render/OcclusionCulling.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/LittleEndian.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

constexpr ST_HORIZON_RECORD kPlain = {0.5f, -1.0f, 0.0f, 100.0f};

// A horizon file of boxes blocks of sectors * 8 records, all kPlain but one.
std::string HorizonFile(unsigned boxes, unsigned sectors, unsigned box, unsigned sector, unsigned corner,
                        ST_HORIZON_RECORD special) {
  std::string bytes;
  for (unsigned b = 0; b < boxes; ++b)
    for (unsigned s = 0; s < sectors; ++s)
      for (unsigned c = 0; c < 8; ++c) {
        const ST_HORIZON_RECORD& r = (b == box && s == sector && c == corner) ? special : kPlain;
        for (float v : {r.r0, r.r1, r.r2, r.r3}) {
          char le[4];
          WriteLE32(le, std::bit_cast<std::uint32_t>(v));
          bytes.append(le, 4);
        }
      }
  return bytes;
}

// A box of side 2 round the origin on the ground.
void SmallBox(D3DXVECTOR3 out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = D3DXVECTOR3(i & 1 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f, i & 2 ? 1.0f : -1.0f);
}

class OcclusionCullingTest : public ::testing::Test {
 protected:
  CFileSystemEnv m_Files;
  // Held by pointer: its destructor may throw, which a fixture's must not.
  std::unique_ptr<COcclusionCulling> m_pCulling = std::make_unique<COcclusionCulling>(64, 4, 4);
  COcclusionCulling& m_Culling = *m_pCulling;
};

}  // namespace

TEST(OcclusionCulling, BoxCountsAndParameters) {
  const std::pair<unsigned, std::uint32_t> counts[] = {{0, 1}, {1, 5}, {2, 21}, {4, 341}, {15, 1431655765}};
  for (const auto& [depth, boxes] : counts) EXPECT_EQ(COcclusionCulling::CountBoxes(depth), boxes) << depth;
  EXPECT_THROW(COcclusionCulling(0, 4, 4), CGameException);
  EXPECT_THROW(COcclusionCulling(64, 0, 4), CGameException);
  EXPECT_THROW(COcclusionCulling(64, 4, 16), CGameException);
}

TEST(OcclusionCulling, SectorsStayInsideTheCircle) {
  const COcclusionCulling culling(64, 4, 4);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float dx, dz;
    unsigned sector;
  } cases[] = {
      {1, 0.01f, 0},          {0, 1, 16},    {-1, 0, 32},  {-1, -0.0f, 32},  // -0 is the same direction as +0
      {0, -1, 48},            {1, -0.01f, 63},
      {1, -1e-30f, 63},  // rounds up to the full circle: kept in the last sector
      {nan, 1, 0},            {1, nan, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(culling.GetSector(c.dx, c.dz), c.sector) << c.dx << " " << c.dz;
  // The distance along a sector's middle direction.
  EXPECT_NEAR(culling.GetSectorDistance(16, 0, 10), 10.0f * std::cos(3.1415927f / 64), 1e-4f);
  EXPECT_NEAR(culling.GetSectorDistance(0, 10, 0), 10.0f * std::cos(3.1415927f / 64), 1e-4f);
}

TEST_F(OcclusionCullingTest, HidesOnlyWhenEveryCornerIsBehindTheHorizon) {
  // Box 3, corner 5 (x 1, z -1) in sector 16 (the eye due +z) sees 1000 units far.
  const std::string path = m_Files.WriteFile("Test_Horizone.dat", HorizonFile(341, 64, 3, 16, 5, {0.5f, -1, 0, 1000}));
  ASSERT_TRUE(m_Culling.Load(path));
  D3DXVECTOR3 box[8];
  SmallBox(box);
  const struct {
    const char* what;
    D3DXVECTOR3 eye;
    unsigned short boxIndex;
    bool visible;
  } cases[] = {
      {"far and low", {0, 10, 500}, 2, false},
      {"nearer than r3", {0, 10, 90}, 2, true},
      {"high enough: h >= r0 * e", {0, 260, 500}, 2, true},
      {"one corner's record sees farther", {0, 10, 500}, 3, true},
      {"that record is another sector's", {500, 10, 0}, 3, false},
      {"a box the file does not hold", {0, 10, 500}, 341, true},
  };
  for (const auto& c : cases) {
    m_Culling.Update(c.eye);
    EXPECT_EQ(m_Culling.IsVisible(box, c.boxIndex), c.visible) << c.what;
  }
}

TEST_F(OcclusionCullingTest, HostileFilesAreRefusedAndLeaveNoData) {
  const std::string good = HorizonFile(341, 64, 0, 0, 0, kPlain);
  ASSERT_EQ(good.size(), 341u * 8192u);
  D3DXVECTOR3 box[8];
  SmallBox(box);
  m_Culling.Update({0, 10, 500});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Empty_Horizone.dat", ""},
      {"Short_Horizone.dat", good.substr(0, good.size() - 1)},
      {"Long_Horizone.dat", good + '\0'},
      {"Depth3_Horizone.dat", good.substr(0, 85u * 8192u)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m_Culling.Load(m_Files.WriteFile("Good_Horizone.dat", good)));
    EXPECT_FALSE(m_Culling.IsVisible(box, 0));
    const std::string path = m_Files.WriteFile(c.name, c.bytes);
    const std::string error = GameExceptionText([&] { m_Culling.Load(path); });
    EXPECT_NE(error.find(path + " - повреждён файл горизонта"), std::string::npos) << error;
    EXPECT_FALSE(m_Culling.IsLoaded()) << c.name;
    EXPECT_TRUE(m_Culling.IsVisible(box, 0)) << c.name;
  }
}

TEST_F(OcclusionCullingTest, AMissingFileIsReportedAndEverythingIsVisible) {
  m_Files.WriteArchive(0, CArchiveFixture().Add("other.dat", "x").Build());
  m_Files.Mount();
  bool loaded = true;
  EXPECT_EQ(RecordMissingFiles([&] { loaded = m_Culling.Load("Absent_Horizone.dat"); }),
            std::vector<std::string>{"Absent_Horizone.dat"});
  EXPECT_FALSE(loaded);
  D3DXVECTOR3 box[8];
  SmallBox(box);
  m_Culling.Update({0, 10, 500});
  EXPECT_TRUE(m_Culling.IsVisible(box, 0));
}
