// The content tools' textures with their mip levels: each file is read back with the game's
// DDS header reader (every level of the full chain, in the reader's layout, to the file's last
// byte) and its levels decoded; DXT1 stays near the picture, the smaller levels keep the
// picture's average colour, and alpha-cut blades keep their coverage and colour far away.
#include "tools/image/MipChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/PixelConvert.h"
#include "render/DdsHeader.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

std::uint32_t Hash(unsigned x, unsigned y, unsigned seed) {
  std::uint32_t h = x * 73856093u ^ y * 19349663u ^ seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Speckles between two greens in blobs of 4 x 4 texels, as the ground layers are.
Pixels Speckled(unsigned w, unsigned h) {
  Pixels p(std::size_t{w} * h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const unsigned t = (Hash(x / 4, y / 4, 1) & 0xFF) / 2 + (Hash(x, y, 2) & 0x3F);
      p[std::size_t{y} * w + x] = 0xFF000000u | (0x2F + t * 0x3F / 160) << 16 | (0x5A + t * 0x40 / 160) << 8 | 0x1E;
    }
  return p;
}

// Thin upright blades on transparent black, as the node grass's texture: four strands from a
// tip 1 texel wide down to a root 3 texels wide.
constexpr std::uint32_t kBlade = 0xFF6E9A3Au;
Pixels Blades(unsigned w, unsigned h) {
  Pixels p(std::size_t{w} * h, 0);
  for (const float centre : {4.5f, 12.3f, 19.7f, 27.1f})
    for (unsigned y = h / 8; y < h; ++y) {
      const float half = 0.5f + 1.0f * static_cast<float>(y - h / 8) / static_cast<float>(h - h / 8);
      for (unsigned x = 0; x < w; ++x)
        if (std::fabs(static_cast<float>(x) + 0.5f - centre) < half) p[std::size_t{y} * w + x] = kBlade;
    }
  return p;
}

struct ST_DECODED {
  unsigned m_nWidth, m_nHeight;
  Pixels m_Pixels;
};

// Every level of the file as the game's reader lays them out, decoded to ARGB.
std::vector<ST_DECODED> ReadBack(const std::string& file, const CDdsHeader& header) {
  std::vector<ST_DECODED> levels;
  std::size_t at = CDdsHeader::FILE_HEADER_BYTES;
  unsigned w = header.m_nWidth, h = header.m_nHeight;
  for (unsigned i = 0; i < header.m_nMipCount; ++i) {
    ST_DECODED level{w, h, Pixels(std::size_t{w} * h)};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data() + at);
    if (header.m_Format == D3DFMT_DXT1) {
      EXPECT_TRUE(DecodeDxtToArgb(D3DFMT_DXT1, bytes, w, h, level.m_Pixels.data()));
    } else {
      for (std::size_t t = 0; t < level.m_Pixels.size(); ++t) level.m_Pixels[t] = ReadLE32(bytes + 4 * t);
    }
    at += header.FileLevelBytes(w, h);
    levels.push_back(std::move(level));
    w = CDdsHeader::Half(w);
    h = CDdsHeader::Half(h);
  }
  return levels;
}

double MeanChannel(const Pixels& pixels, int shift) {
  double sum = 0;
  for (std::uint32_t p : pixels) sum += Channel(p, shift);
  return sum / static_cast<double>(pixels.size());
}

}  // namespace

TEST(MipChain, FilesReadBackWithTheGamesReaderLevelByLevel) {
  struct ST_CASE {
    const char* m_pName;
    unsigned m_nWidth, m_nHeight;
    std::function<Pixels(unsigned, unsigned)> m_Picture;
    CMipChain::E_DDS_FORMAT m_Format;
    unsigned m_nLevels;
    // Of DXT1's levels against the written ones: the mean error over the channels and the
    // largest error of one channel (the speckles differ from texel to texel by up to 50,
    // more than the demo's smooth ground layers).
    double m_fMeanError;
    int m_nMaxError;
  };
  const auto solid = [](unsigned w, unsigned h) { return Pixels(std::size_t{w} * h, 0xFF4E8A2Cu); };
  const ST_CASE cases[] = {
      {"ground layer", 256, 256, Speckled, CMipChain::DF_DXT1, 9, 3.5, 16},
      {"tree bark", 64, 64, Speckled, CMipChain::DF_DXT1, 7, 3.5, 16},
      {"non-square DXT1 with blocks under 4 x 4", 16, 4, Speckled, CMipChain::DF_DXT1, 5, 3.5, 16},
      {"blades", 32, 64, Blades, CMipChain::DF_A8R8G8B8, 7, 0, 0},
      {"tuft swatch", 4, 4, solid, CMipChain::DF_A8R8G8B8, 3, 0, 0},
      {"one row", 8, 1, Speckled, CMipChain::DF_A8R8G8B8, 4, 0, 0},
      {"odd sides", 7, 5, Speckled, CMipChain::DF_A8R8G8B8, 3, 0, 0},
      {"odd sides in DXT1", 13, 7, Speckled, CMipChain::DF_DXT1, 4, 3.5, 16},
  };
  for (const ST_CASE& c : cases) {
    SCOPED_TRACE(c.m_pName);
    const CMipChain chain(c.m_nWidth, c.m_nHeight, c.m_Picture(c.m_nWidth, c.m_nHeight));
    const std::string file = chain.Dds(c.m_Format);
    CDdsHeader header;
    header.Parse(reinterpret_cast<const unsigned char*>(file.data()), file.size(), file.size(), c.m_pName);
    EXPECT_EQ(header.m_nWidth, c.m_nWidth);
    EXPECT_EQ(header.m_nHeight, c.m_nHeight);
    EXPECT_EQ(header.m_Format, c.m_Format == CMipChain::DF_DXT1 ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8);
    ASSERT_EQ(header.m_nMipCount, c.m_nLevels) << "the full chain down to 1 x 1";
    ASSERT_EQ(chain.GetLevels().size(), c.m_nLevels);
    // The reader's layout ends at the file's last byte.
    const CDdsHeader::ST_PLAN plan = header.Plan(0, false);
    EXPECT_EQ(CDdsHeader::FILE_HEADER_BYTES + plan.m_nKeptBytes, file.size());
    EXPECT_NO_THROW(header.CheckFits(plan, c.m_pName));

    const std::vector<ST_DECODED> levels = ReadBack(file, header);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const CMipChain::ST_LEVEL& written = chain.GetLevels()[i];
      ASSERT_EQ(levels[i].m_nWidth, written.m_nWidth) << "level " << i;
      ASSERT_EQ(levels[i].m_nHeight, written.m_nHeight) << "level " << i;
      if (c.m_Format == CMipChain::DF_A8R8G8B8) {
        EXPECT_EQ(levels[i].m_Pixels, written.m_Pixels) << "level " << i;
        continue;
      }
      double sum = 0;
      int largest = 0;
      for (std::size_t t = 0; t < written.m_Pixels.size(); ++t)
        for (int shift : {0, 8, 16}) {
          const int error = std::abs(Channel(levels[i].m_Pixels[t], shift) - Channel(written.m_Pixels[t], shift));
          sum += error;
          largest = std::max(largest, error);
        }
      EXPECT_LE(sum / (3.0 * static_cast<double>(written.m_Pixels.size())), c.m_fMeanError) << "level " << i;
      EXPECT_LE(largest, c.m_nMaxError) << "level " << i;
      for (std::uint32_t p : levels[i].m_Pixels) ASSERT_EQ(Channel(p, 24), 0xFF) << "DXT1 stays opaque";
    }
    // Every level of an opaque picture keeps its average colour (the blades' levels keep the
    // blades' colour instead: see below).
    const Pixels& top = chain.GetLevels()[0].m_Pixels;
    if (std::any_of(top.begin(), top.end(), [](std::uint32_t p) { return Channel(p, 24) != 0xFF; })) continue;
    for (std::size_t i = 1; i < chain.GetLevels().size(); ++i)
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(MeanChannel(chain.GetLevels()[i].m_Pixels, shift), MeanChannel(chain.GetLevels()[0].m_Pixels, shift),
                    2.0)
            << "level " << i << ", channel at bit " << shift;
  }
}

TEST(MipChain, AlphaCutBladesKeepTheirCoverageAndColourInTheFarLevels) {
  constexpr float kCutOff = 0.35f;
  CMipChain plain(32, 64, Blades(32, 64));
  CMipChain kept(32, 64, Blades(32, 64));
  kept.KeepAlphaCoverage(kCutOff);
  const double nearCoverage = CMipChain::AlphaCoverage(kept.GetLevels()[0], kCutOff);
  ASSERT_GT(nearCoverage, 0.1);
  // Averaged alone, blades of 1 to 3 texels in 8 fade under the cut level by level: at 2 x 4
  // most of the far grass would vanish, at 1 x 2 all of it.
  EXPECT_LT(CMipChain::AlphaCoverage(plain.GetLevels()[4], kCutOff), 0.5 * nearCoverage);
  EXPECT_EQ(CMipChain::AlphaCoverage(plain.GetLevels()[5], kCutOff), 0.0);
  for (std::size_t i = 1; i < kept.GetLevels().size(); ++i) {
    const CMipChain::ST_LEVEL& level = kept.GetLevels()[i];
    // Levels of at least 2 texels, where a share can come near the picture's.
    if (level.m_Pixels.size() >= 2)
      EXPECT_NEAR(CMipChain::AlphaCoverage(level, kCutOff), nearCoverage, 0.05) << "level " << i;
    // What the cut leaves is the blades' green, not darkened by the transparent black.
    for (std::uint32_t p : level.m_Pixels)
      if (Channel(p, 24) >= 90) {
        ASSERT_EQ(p & 0xFFFFFFu, kBlade & 0xFFFFFFu) << "level " << i;
      }
  }
}

TEST(MipChain, APictureDoubledForTheDroppedLevelIsItsOwnNextLevel) {
  // Each texel of the blades filling 2 x 2 texels of the largest level: the next level is the
  // blades themselves, unscaled, and the smaller ones keep their coverage.
  constexpr float kCutOff = 0.35f;
  const Pixels blades = Blades(32, 64);
  Pixels doubled(64 * 128);
  for (unsigned y = 0; y < 128; ++y)
    for (unsigned x = 0; x < 64; ++x) doubled[y * 64 + x] = blades[(y / 2) * 32 + x / 2];
  CMipChain chain(64, 128, doubled);
  chain.KeepAlphaCoverage(kCutOff, 1);
  ASSERT_EQ(chain.GetLevels().size(), 8u);
  EXPECT_EQ(chain.GetLevels()[0].m_Pixels, doubled);
  EXPECT_EQ(chain.GetLevels()[1].m_Pixels, blades);
  const double coverage = CMipChain::AlphaCoverage(chain.GetLevels()[1], kCutOff);
  for (std::size_t i = 2; i + 1 < chain.GetLevels().size(); ++i)
    EXPECT_NEAR(CMipChain::AlphaCoverage(chain.GetLevels()[i], kCutOff), coverage, 0.05) << "level " << i;
}

// A level of an odd side is half of it rounded down, as the reader lays levels out, and
// still averages all of it: the last row and column count as much as any other, so every
// level keeps the picture's average colour and a line along the far edges shows in it.
TEST(MipChain, OddSidesKeepTheirLastRowAndColumn) {
  const struct {
    unsigned w, h;
  } sizes[] = {{5, 5}, {7, 3}, {3, 7}, {1, 5}, {9, 1}, {13, 11}, {3, 2}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    // Grey, with the last column red and the last row blue.
    Pixels picture(std::size_t{size.w} * size.h, 0xFF404040u);
    for (unsigned y = 0; y < size.h; ++y)
      for (unsigned x = 0; x < size.w; ++x) {
        if (x + 1 == size.w && size.w > 1) picture[std::size_t{y} * size.w + x] = 0xFFFF0000u;
        if (y + 1 == size.h && size.h > 1) picture[std::size_t{y} * size.w + x] = 0xFF0000FFu;
      }
    const CMipChain chain(size.w, size.h, picture);
    for (std::size_t i = 1; i < chain.GetLevels().size(); ++i) {
      const CMipChain::ST_LEVEL& level = chain.GetLevels()[i];
      const CMipChain::ST_LEVEL& before = chain.GetLevels()[i - 1];
      EXPECT_EQ(level.m_nWidth, CDdsHeader::Half(before.m_nWidth)) << "level " << i;
      EXPECT_EQ(level.m_nHeight, CDdsHeader::Half(before.m_nHeight)) << "level " << i;
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(MeanChannel(level.m_Pixels, shift), MeanChannel(picture, shift), 1.0)
            << "level " << i << ", channel at bit " << shift;
    }
  }
}

TEST(MipChain, RefusesPicturesThatDoNotFillTheirSize) {
  const struct {
    unsigned w, h;
    std::size_t pixels;
  } cases[] = {{0, 4, 0}, {4, 0, 0}, {4, 4, 15}, {4, 4, 17}, {2, 2, 0}};
  for (const auto& c : cases)
    EXPECT_THROW(CMipChain(c.w, c.h, Pixels(c.pixels)), std::invalid_argument) << c.w << " x " << c.h << ", " << c.pixels;
}
