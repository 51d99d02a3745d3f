// The grass presence map: IsGrassAt at the edges of the map, the mask index of every
// neighbour pattern, the water line at 1.5, and maps built from masks compared with the
// presence mask block by block, saved beside the executable and read back, and built again
// when the saved map is cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/Config.h"
#include "platform/CRuntime.h"
#include "tests/terrain/GrassTestEnv.h"

namespace {

class GrassMapTest : public ::testing::Test {
 protected:
  // A 200 x 200 square from (-100, -100), flat at `height`: a 10 x 10 presence mask.
  void Flat(float height) {
    m_Env.LoadHeights(-100, -100, 200, [height](float, float) { return height; });
  }
  // Every edge mask: the pattern number's low bits in the first row, so each mask differs.
  void AllCrossMasks(int variants = 1) {
    m_Env.WriteCrossMasks([](int k, int x, int y) { return y == 0 && ((k >> (x % 5)) & 1) != 0; }, variants);
  }
  std::uint16_t IndexOfCentre(const CBitSetArray& mask) {
    CGrassMap* map = m_Env.Map();
    map->LoadDetailedMasks();
    return map->GetCellMaskIndex(mask, 2, 2);
  }

  CGrassTestEnv m_Env;
};

CBitSetArray GrassMapFiveByFive(bool centre, bool n, bool w, bool e, bool s) {
  CBitSetArray mask;
  mask.Resize(5, 5);
  mask.Set(2, 2, centre);
  mask.Set(2, 1, n);
  mask.Set(1, 2, w);
  mask.Set(3, 2, e);
  mask.Set(2, 3, s);
  return mask;
}

}  // namespace

TEST_F(GrassMapTest, IsGrassAtTruncatesAndStaysInsideTheMap) {
  Flat(5.0f);
  CGrassMap* map = m_Env.Map();
  map->GetMap().Resize(200, 200);
  map->GetMap().Set(0, 0, true);      // x in [-100, -99), z in (99, 100]
  map->GetMap().Set(199, 199, true);  // x in [99, 100), z in (-100, -99]
  EXPECT_TRUE(map->IsGrassAt(-100.0f, 100.0f));
  EXPECT_TRUE(map->IsGrassAt(-99.01f, 99.01f));
  EXPECT_TRUE(map->IsGrassAt(-100.5f, 100.5f));  // truncation toward zero keeps bit 0
  EXPECT_FALSE(map->IsGrassAt(-99.0f, 100.0f));
  EXPECT_TRUE(map->IsGrassAt(99.5f, -99.5f));
  EXPECT_FALSE(map->IsGrassAt(100.0f, -99.5f));  // one past the last bit
  EXPECT_FALSE(map->IsGrassAt(99.5f, -100.0f));
  EXPECT_FALSE(map->IsGrassAt(-101.0f, 100.0f));  // a whole unit before the first bit
  EXPECT_FALSE(map->IsGrassAt(-100.0f, 101.0f));
  EXPECT_FALSE(map->IsGrassAt(-1e30f, 1e30f));
}

TEST_F(GrassMapTest, EveryNeighbourPatternNamesItsEdgeMask) {
  AllCrossMasks();
  // With one variant each, pattern k is edge mask k - 2, that is index k.
  const struct {
    int pattern;
    bool n, w, e, s;
  } patterns[] = {{2, 1, 0, 0, 0},  {3, 0, 0, 1, 0},  {4, 0, 0, 0, 1},  {5, 0, 1, 0, 0},  {6, 1, 0, 1, 0},
                  {7, 0, 0, 1, 1},  {8, 0, 1, 0, 1},  {9, 1, 1, 0, 0},  {10, 1, 1, 1, 0}, {11, 1, 0, 1, 1},
                  {12, 0, 1, 1, 1}, {13, 1, 1, 0, 1}, {14, 1, 0, 0, 1}, {15, 0, 1, 1, 0}, {16, 0, 0, 0, 0}};
  for (const auto& p : patterns)
    EXPECT_EQ(IndexOfCentre(GrassMapFiveByFive(true, p.n, p.w, p.e, p.s)), p.pattern) << "pattern " << p.pattern;
  EXPECT_EQ(IndexOfCentre(GrassMapFiveByFive(true, true, true, true, true)), 1);
  EXPECT_EQ(IndexOfCentre(GrassMapFiveByFive(false, true, true, true, true)), 0);

  // Border cells copy their own bit whatever their neighbours.
  CBitSetArray mask = GrassMapFiveByFive(true, true, true, true, true);
  mask.Set(0, 2, true);
  mask.Set(4, 4, true);
  CGrassMap* map = m_Env.Map();
  EXPECT_EQ(map->GetCellMaskIndex(mask, 0, 2), 1);
  EXPECT_EQ(map->GetCellMaskIndex(mask, 4, 4), 1);
  EXPECT_EQ(map->GetCellMaskIndex(mask, 2, 0), 0);
  EXPECT_EQ(map->GetCellMaskIndex(mask, 4, 2), 0);
}

TEST_F(GrassMapTest, VariantsAndMissingEdgeMasks) {
  // No edge mask at all: an edge cell grows full grass rather than a hole.
  EXPECT_EQ(IndexOfCentre(GrassMapFiveByFive(true, true, false, false, false)), 1);
  // Two variants each: pattern 2 takes edge mask 0 or 1, pattern 3 mask 2 or 3.
  AllCrossMasks(2);
  CrtSrand(7);
  CGrassMap* map = m_Env.Map();
  map->LoadDetailedMasks();
  const CBitSetArray eastOnly = GrassMapFiveByFive(true, false, false, true, false);
  bool seen[2] = {false, false};
  for (int i = 0; i < 64; ++i) {
    const int index = map->GetCellMaskIndex(eastOnly, 2, 2);
    ASSERT_TRUE(index == 4 || index == 5) << index;
    seen[index - 4] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(GrassMapTest, GroundAtTheWaterLineHasNoGrass) {
  AllCrossMasks();
  const std::string mask = m_Env.WriteMask("Presence.bmp", 10, 10, [](int, int) { return true; });
  for (const float height : {1.5f, 1.6f}) {
    SCOPED_TRACE(height);
    Flat(height);
    CGrassMap* map = m_Env.Map();
    map->BuildFromMasks(mask);
    ASSERT_EQ(map->GetMap().GetBitCount(), 200u);
    EXPECT_EQ(map->IsGrassAt(0.0f, 0.0f), height > 1.5f);
    KillSingleton<CGrassMap>();
  }
}

TEST_F(GrassMapTest, BuiltMapEqualsThePresenceMaskBlockByBlock) {
  AllCrossMasks();
  std::mt19937 random(11);
  bool presence[10][10];
  for (auto& row : presence)
    for (bool& bit : row) bit = random() % 3 != 0;
  const std::string mask = m_Env.WriteMask("Presence.bmp", 10, 10, [&](int x, int y) { return presence[y][x]; });
  Flat(5.0f);
  CGrassMap* map = m_Env.Map();
  map->BuildFromMasks(mask);
  const CBitSetArray& bits = map->GetMap();
  ASSERT_EQ(bits.GetBitCount(), 200u);
  ASSERT_EQ(bits.GetCount(), 200u);
  int full = 0, bare = 0;
  for (int i = 1; i < 9; ++i)
    for (int j = 1; j < 9; ++j) {
      const bool inner = presence[i][j] && presence[i - 1][j] && presence[i + 1][j] && presence[i][j - 1] && presence[i][j + 1];
      if (!inner && presence[i][j]) continue;  // an edge cell: its edge mask decides
      (inner ? full : bare)++;
      for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x)
          ASSERT_EQ(bits.Test(j * 20 + x, i * 20 + y), inner) << "cell " << j << ", " << i;
    }
  EXPECT_GT(full, 0);
  EXPECT_GT(bare, 0);
}

TEST_F(GrassMapTest, BuildSavesBesideTheExecutableAndReadsTheSavedMap) {
  AllCrossMasks();
  Flat(5.0f);
  const std::string mask = m_Env.WriteMask("Presence.bmp", 10, 10, [](int x, int y) { return (x + y) % 3 != 0; });
  CConfig* config = CSingleton<CConfig>::Instance();
  config->m_sExeDir = m_Env.Dir() + "exe/";
  CrtSrand(1);
  m_Env.Map()->Build("Saved.dat", mask);
  const std::string saved = config->m_sExeDir + "Resource/Grass/Saved.dat";
  ASSERT_TRUE(std::filesystem::exists(saved));
  CBitSetArray read;
  ASSERT_TRUE(read.Load(saved));
  const CBitSetArray& built = m_Env.Map()->GetMap();
  ASSERT_EQ(read.GetCount(), built.GetCount());
  for (std::uint32_t r = 0; r < built.GetCount(); ++r)
    ASSERT_EQ(0, std::memcmp(read.GetRow(r).GetBytes(), built.GetRow(r).GetBytes(), built.GetRow(r).GetByteCount()));

  // An existing map is read, not built: no presence mask is needed then.
  KillSingleton<CGrassMap>();
  m_Env.Map()->Build(saved, m_Env.Dir() + "NoSuchMask.bmp");
  EXPECT_EQ(m_Env.Map()->GetMap().GetCount(), 200u);

  // A map cut short (a crash or a full disk while it was saved) is built again.
  std::filesystem::resize_file(saved, std::filesystem::file_size(saved) / 2);
  KillSingleton<CGrassMap>();
  EXPECT_NO_THROW(m_Env.Map()->Build(saved, mask));
  ASSERT_EQ(m_Env.Map()->GetMap().GetCount(), 200u);
  const CBitSet& again = m_Env.Map()->GetMap().GetRow(199);
  EXPECT_EQ(0, std::memcmp(again.GetBytes(), read.GetRow(199).GetBytes(), again.GetByteCount()));

  // A save that cannot be made is ignored; a missing presence mask gives no grass and no file.
  KillSingleton<CGrassMap>();
  config->m_sExeDir = m_Env.Files().WriteFile("exe-is-a-file", "x") + "/";
  EXPECT_NO_THROW(m_Env.Map()->Build("Other.dat", mask));
  EXPECT_EQ(m_Env.Map()->GetMap().GetCount(), 200u);
  KillSingleton<CGrassMap>();
  config->m_sExeDir = m_Env.Dir() + "exe2/";
  m_Env.Map()->Build("Bare.dat", m_Env.Dir() + "NoSuchMask.bmp");
  EXPECT_EQ(m_Env.Map()->GetMap().GetCount(), 0u);
  EXPECT_FALSE(m_Env.Map()->IsGrassAt(0.0f, 0.0f));
  EXPECT_FALSE(std::filesystem::exists(config->m_sExeDir + "Resource/Grass/Bare.dat"));
  KillSingleton<CConfig>();
}
