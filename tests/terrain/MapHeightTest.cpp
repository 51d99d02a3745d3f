// The height map over ".nmph" files written here: the edges of the sampled area, the
// extrapolation just before the first column and sample, maps without a cell, a bilinear
// reference in double precision on seeded data, and malformed files.
#include "terrain/MapHeight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TerrainTestBytes.h"

namespace {

// Writes small height maps to disk, loads them through CMapHeight and compares the heights it
// returns with values worked out here. SHeightGrid supplies both sides: Bytes lays out the file
// and Reference computes the expected blend from the same samples. The fixture's Load joins them
// by writing the bytes and passing on the path without its extension. Loading also has a global
// effect, which the tests follow: a map with at least one cell becomes the iHeightMap instance,
// and Clear takes it away again.
constexpr float kOutside = iHeightMap::OUTSIDE;

struct SHeightGrid {
  // nx counts columns along x and nz the samples in each column along z. Neighbouring samples lie
  // 5 units apart, starting at (x0, z0).
  std::uint32_t nx, nz;
  std::int32_t x0, z0;
  std::vector<std::uint16_t> samples;  // column after column
  // A height is the sample divided by scale, plus offset: 1100 with scale 2 and offset -7 is 543.
  float scale, offset;

  // With nz = 3, column 1 sample 1 is element 4. Widening i first keeps the product from being
  // computed in 32 bits where size_t is wider.
  std::uint16_t At(std::uint32_t i, std::uint32_t j) const { return samples[std::size_t{i} * nz + j]; }
  std::string Bytes() const {
    CTerrainTestBytes out;
    // The order is the file format: 16 bytes of header, two bytes per sample, then scale and
    // offset in the last 8 bytes.
    out.U32(nx).U32(nz).I32(x0).I32(z0);
    for (std::uint16_t sample : samples) out.U16(sample);
    out.F32(scale).F32(offset);
    return out.Str();
  }
  // The blend in double precision, extrapolated outside the cell it is given.
  double Reference(double x, double z, std::uint32_t i, std::uint32_t j) const {
    // Fractions of the given cell, not clamped to 0..1. At x = -102.5 with x0 = -100 and i = 0, fx
    // is -0.5, so column 0 weighs 1.5 and column 1 weighs -0.5.
    const double fx = (x - x0) / 5.0 - i, fz = (z - z0) / 5.0 - j;
    const double a = (1 - fx) * At(i, j + 1) + fx * At(i + 1, j + 1);
    const double b = (1 - fx) * At(i, j) + fx * At(i + 1, j);
    return (fz * a + (1 - fz) * b) / scale + offset;
  }
};

class MapHeightTest : public ::testing::Test {
 protected:
  // Loads grid (written as "<name>.nmph") into m_Map.
  void Load(const std::string& name, const std::string& bytes) {
    const std::string path = m_Files.WriteFile(name + ".nmph", bytes);
    // Drops the five characters of ".nmph", since Load takes the path without it.
    m_pMap->Load(path.substr(0, path.size() - 5));
  }

  // Declared before the map, so it is destroyed after it.
  CFileSystemEnv m_Files;
  std::unique_ptr<CMapHeight> m_pMap = std::make_unique<CMapHeight>();
};

TEST_F(MapHeightTest, EdgesOfTheSampledArea) {
  const SHeightGrid grid{4, 3, -100, 50, {10, 20, 30, 1000, 1100, 65535, 2000, 2100, 2200, 3000, 3100, 3200}, 2.0f, -7.0f};
  Load("Edges", grid.Bytes());
  // The area is open at both ends in an uneven way. The last column and last sample are outside
  // because no cell starts there, while points less than 5 units before the origin still use cell
  // 0 and extrapolate: (-102.5, 52.5) gives -258.25.
  const struct {
    const char* what;
    float x, z;
    double expected;
  } cases[] = {
      {"origin", -100, 50, 10 / 2.0 - 7},
      {"on a sample", -95, 55, 1100 / 2.0 - 7},
      {"last column", -85, 55, kOutside},
      {"last sample of a column", -95, 60, kOutside},
      {"just before the last column", -85.001f, 52.5f, grid.Reference(-85.001, 52.5, 2, 0)},
      {"before the first column", -102.5f, 52.5f, grid.Reference(-102.5, 52.5, 0, 0)},
      {"before the first sample", -97.5f, 47.5f, grid.Reference(-97.5, 47.5, 0, 0)},
      {"a column's width before", -105, 52.5f, kOutside},
      {"a sample's width before", -97.5f, 45, kOutside},
      {"far away", 1e30f, 52.5f, kOutside},
      {"not a number", std::nanf(""), 52.5f, kOutside},
  };
  for (const auto& c : cases) EXPECT_NEAR(m_pMap->GetHeight(c.x, c.z), c.expected, 1e-3) << c.what;
  // The 65535 sample blends as an unsigned value.
  EXPECT_NEAR(m_pMap->GetHeight(-95, 57.5f), grid.Reference(-95, 57.5, 1, 1), 1e-3);
  // Close to the 65535 sample the height is about 32696; read as a signed value, the sample would
  // be -1 and pull it below zero.
  EXPECT_GT(m_pMap->GetHeight(-95, 59.99f), 30000.0f);
  // The vector overload takes x and z only, so the huge y has no effect.
  EXPECT_EQ(m_pMap->GetHeight(D3DXVECTOR3(-95, 1e9f, 55)), 1100 / 2.0f - 7);
  EXPECT_EQ(iHeightMap::GetInstance(), m_pMap.get());
  float minX, maxX, minZ, maxZ;
  ASSERT_TRUE(m_pMap->GetExtent(minX, maxX, minZ, maxZ));
  // The maxima are the last samples: -100 + 3 * 5 = -85 and 50 + 2 * 5 = 60.
  EXPECT_EQ(std::vector<float>({minX, maxX, minZ, maxZ}), std::vector<float>({-100, -85, 50, 60}));

  m_pMap->Clear();
  EXPECT_EQ(m_pMap->GetHeight(-95, 55), kOutside);
  EXPECT_EQ(iHeightMap::GetInstance(), nullptr);
}

TEST_F(MapHeightTest, MapsWithoutACellAreOutsideEverywhere) {
  EXPECT_EQ(m_pMap->GetHeight(0, 0), kOutside);  // nothing loaded yet
  // A cell needs two columns and two samples per column. These files are well formed and load
  // without an error, yet have nothing to blend.
  const SHeightGrid grids[] = {
      {1, 3, 0, 0, {1, 2, 3}, 1, 0},
      {3, 1, 0, 0, {1, 2, 3}, 1, 0},
      {0, 0, 0, 0, {}, 1, 0},
      {0, 7, 0, 0, {}, 1, 0},
  };
  for (const SHeightGrid& grid : grids) {
    Load("NoCell", grid.Bytes());
    // -2.5 is included because a map with a cell would extrapolate there.
    for (float x : {-2.5f, 0.0f, 2.5f, 5.0f})
      for (float z : {-2.5f, 0.0f, 2.5f, 5.0f}) EXPECT_EQ(m_pMap->GetHeight(x, z), kOutside) << grid.nx << "x" << grid.nz;
    float minX, maxX, minZ, maxZ;
    EXPECT_FALSE(m_pMap->GetExtent(minX, maxX, minZ, maxZ));
    EXPECT_EQ(iHeightMap::GetInstance(), nullptr);
  }
}

TEST_F(MapHeightTest, BlendsLikeADoublePrecisionBilinearLookup) {
  std::mt19937 random(2024);
  SHeightGrid grid{40, 30, -1234, 567, {}, 8.0f, -300.0f};
  std::uniform_int_distribution<int> sample(0, 65535);
  for (std::uint32_t k = 0; k < grid.nx * grid.nz; ++k) grid.samples.push_back(static_cast<std::uint16_t>(sample(random)));
  Load("Random", grid.Bytes());
  // Exact equality is possible here: a 16-bit sample divided by 8, less 300, fits a float without
  // rounding. The last column and sample are left out because they count as outside.
  for (std::uint32_t i = 0; i + 1 < grid.nx; ++i)
    for (std::uint32_t j = 0; j + 1 < grid.nz; ++j)
      ASSERT_EQ(m_pMap->GetHeight(grid.x0 + 5.0f * i, grid.z0 + 5.0f * j), grid.At(i, j) / 8.0f - 300.0f) << i << "," << j;
  std::uniform_real_distribution<double> fx(0.0, 1.0);
  for (int n = 0; n < 5000; ++n) {
    const auto i = static_cast<std::uint32_t>(random() % (grid.nx - 1)), j = static_cast<std::uint32_t>(random() % (grid.nz - 1));
    const float x = static_cast<float>(grid.x0 + 5.0 * (i + fx(random)));
    const float z = static_cast<float>(grid.z0 + 5.0 * (j + fx(random)));
    // Recomputed from the float point: rounding may move it into the next cell.
    const auto ci = static_cast<std::uint32_t>((x - grid.x0) / 5.0), cj = static_cast<std::uint32_t>((z - grid.z0) / 5.0);
    // Rounding to float can put the point on the last column or sample, where no cell starts and
    // no blend can be expected.
    if (ci + 1 >= grid.nx || cj + 1 >= grid.nz) continue;
    const double expected = grid.Reference(x, z, ci, cj);
    // The relative part allows for float rounding at large heights; near the top value of about
    // 7892 the tolerance is roughly 0.009.
    ASSERT_NEAR(m_pMap->GetHeight(x, z), expected, 1e-3 + 1e-6 * std::fabs(expected)) << x << ", " << z;
  }
}

TEST_F(MapHeightTest, RefusesMalformedFilesAndKeepsTheMapItHad) {
  const SHeightGrid grid{3, 2, 0, 0, {1, 2, 3, 4, 5, 6}, 1.0f, 0.0f};
  const std::string good = grid.Bytes();
  const auto header = [](std::uint32_t nx, std::uint32_t nz) { return CTerrainTestBytes().U32(nx).U32(nz).I32(0).I32(0).Str(); };
  // A scale of 1e-40 is finite and not zero, but 6 / 1e-40 is 6e40, beyond the float range, so a
  // check of the scale alone would let it through.
  const auto scaled = [&grid](float scale, float offset) {
    SHeightGrid changed = grid;
    changed.scale = scale;
    changed.offset = offset;
    return changed.Bytes();
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Empty", ""},
      {"HeaderCutShort", good.substr(0, 10)},
      {"Truncated", good.substr(0, good.size() - 1)},
      {"NoOffset", good.substr(0, good.size() - 4)},
      {"Extended", good + "x"},
      {"HugeCounts", header(0xFFFFFFFFu, 0xFFFFFFFFu) + std::string(8, '\0')},
      // nx * nz = 2^63 + 32768: twice that wraps to 65536, the length of the samples given.
      {"WrappingCounts", header(4294901761u, 2147516416u) + std::string(65536 + 8, '\0')},
      {"ZeroScale", scaled(0.0f, 0.0f)},
      {"ScaleNotANumber", scaled(std::nanf(""), 0.0f)},
      {"OffsetNotANumber", scaled(1.0f, std::nanf(""))},
      {"InfiniteOffset", scaled(1.0f, -INFINITY)},
      {"ScaleSoSmallTheHeightsOverflow", scaled(1e-40f, 0.0f)},
  };
  Load("Good", good);
  for (const auto& c : cases) {
    const std::string path = m_Files.WriteFile(std::string(c.name) + ".nmph", c.bytes);
    const std::string error = GameExceptionText([&] { m_pMap->Load(path.substr(0, path.size() - 5)); });
    // rfind with position 0 tests for a prefix: the message has to open with the full file path,
    // extension included.
    EXPECT_EQ(error.rfind(path + " - ", 0), 0u) << c.name << ": " << error;
    // The point lies on column 1, sample 0 of the good map, whose value is 3, so each failed load
    // must have left the earlier data in place.
    EXPECT_EQ(m_pMap->GetHeight(5, 0), 3.0f) << c.name;
  }
}

}  // namespace
