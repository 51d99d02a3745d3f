// DDS headers built byte by byte: format choice, level sizes, mip dropping by the texture
// quality, and files whose header or length do not fit.
#include "render/DdsHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "tests/render/DdsFixture.h"

namespace {

CDdsHeader Parse(const std::vector<unsigned char>& b, std::uint64_t fileSize = 1u << 30) {
  CDdsHeader h;
  h.Parse(b.data(), b.size(), fileSize, "test.dds");
  return h;
}

std::string ErrorOf(const std::vector<unsigned char>& b, std::uint64_t fileSize = 1u << 30) {
  try {
    Parse(b, fileSize);
  } catch (const CGameException& e) {
    return e;
  }
  return "no error";
}

}  // namespace

TEST(DdsHeaderTest, FormatTable) {
  struct Case {
    PixelFormat pf;
    D3DFORMAT format;
    float bytesPerPixel;
    bool compressed;
  };
  const Case cases[] = {
      {FourCC("DXT1"), D3DFMT_DXT1, 0.5f, true},
      {FourCC("DXT2"), D3DFMT_DXT2, 1, true},
      {FourCC("DXT3"), D3DFMT_DXT3, 1, true},
      {FourCC("DXT4"), D3DFMT_DXT4, 1, true},
      {FourCC("DXT5"), D3DFMT_DXT5, 1, true},
      {Rgb(8, 0x1C, 0), D3DFMT_R3G3B2, 1, false},
      {Rgb(16, 0x00E0, 0xFF00), D3DFMT_A8R3G3B2, 2, false},
      {Rgb(16, 0x07E0, 0), D3DFMT_R5G6B5, 2, false},
      {Rgb(16, 0x03E0, 0x8000), D3DFMT_A1R5G5B5, 2, false},
      {Rgb(16, 0x03E0, 0), D3DFMT_X1R5G5B5, 2, false},
      {Rgb(16, 0x00F0, 0xF000), D3DFMT_A4R4G4B4, 2, false},
      {Rgb(16, 0x00F0, 0), D3DFMT_A4R4G4B4, 2, false},  // opaque 4-4-4-4, not a bump map
      {Rgb(16, 0xFF00, 0), D3DFMT_V8U8, 2, false},      // signed du/dv pairs of bump maps
      {Rgb(16, 0x0000, 0), D3DFMT_V8U8, 2, false},      // any other mask without alpha
      {Rgb(24, 0xFF00, 0), D3DFMT_X8R8G8B8, 4, false},
      {Rgb(32, 0xFF00, 0xFF000000u), D3DFMT_A8R8G8B8, 4, false},
      {Rgb(32, 0xFFC00, 0xC0000000u), D3DFMT_A2B10G10R10, 4, false},
      {Rgb(32, 0xFF00, 0), D3DFMT_X8R8G8B8, 4, false},
  };
  for (const Case& c : cases) {
    const CDdsHeader h = Parse(Header(8, 8, 1, c.pf));
    EXPECT_EQ(h.m_Format, c.format) << c.pf.bits << " " << c.pf.fourCC;
    EXPECT_EQ(h.m_fBytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(h.m_bCompressed, c.compressed);
  }
  EXPECT_TRUE(Parse(Header(8, 8, 1, Rgb(16, 0x00F0, 0))).m_bForceOpaque4444);
  EXPECT_FALSE(Parse(Header(8, 8, 1, Rgb(16, 0x00F0, 0xF000))).m_bForceOpaque4444);
  EXPECT_FALSE(Parse(Header(8, 8, 1, Rgb(16, 0xFF00, 0))).m_bForceOpaque4444);  // bump data stays as it is
  EXPECT_EQ(Parse(Header(8, 8, 1, Rgb(16, 0xFF00, 0))).m_nFileBytesPerPixel, 2u);
  EXPECT_EQ(Parse(Header(8, 8, 1, Rgb(24, 0xFF00, 0))).m_nFileBytesPerPixel, 3u);

  // Unknown formats keep the engine's message.
  for (const PixelFormat& pf : {FourCC("ATI1"), FourCC("BC5U"), Rgb(48, 0, 0), Rgb(0, 0, 0)}) {
    EXPECT_EQ(ErrorOf(Header(8, 8, 1, pf)).rfind("Неизвестный формат файла - 'test.dds'", 0), 0u);
  }
}

TEST(DdsHeaderTest, LevelSizesAndQualityDrop) {
  // 512 x 256 DXT1 with 10 levels: the largest level is 64 x 128 blocks of 8 bytes.
  const CDdsHeader h = Parse(Header(512, 256, 10, FourCC("DXT1")));
  EXPECT_EQ(h.FileLevelBytes(512, 256), 65536u);
  EXPECT_EQ(h.FileLevelBytes(2, 1), 8u);  // a partial block counts whole

  CDdsHeader::ST_PLAN p = h.Plan(1, false);
  EXPECT_EQ(p.m_nSkippedLevels, 1u);
  EXPECT_EQ(p.m_nLevels, 9u);
  EXPECT_EQ(p.m_nWidth, 256u);
  EXPECT_EQ(p.m_nHeight, 128u);
  EXPECT_EQ(p.m_nSkipBytes, 65536u);

  p = h.Plan(1, true);  // keep full size
  EXPECT_EQ(p.m_nLevels, 10u);
  EXPECT_EQ(p.m_nWidth, 512u);
  EXPECT_EQ(p.m_nSkipBytes, 0u);

  p = h.Plan(3, false);
  EXPECT_EQ(p.m_nLevels, 7u);
  EXPECT_EQ(p.m_nWidth, 64u);
  EXPECT_EQ(p.m_nHeight, 32u);
  EXPECT_EQ(p.m_nSkipBytes, 65536u + 16384u + 4096u);

  // One level (count 0 or 1) is read whole at any quality.
  for (std::uint32_t mips : {0u, 1u}) {
    const CDdsHeader one = Parse(Header(64, 64, mips, Rgb(32, 0xFF00, 0xFF000000u)));
    EXPECT_EQ(one.m_nMipCount, 1u);
    p = one.Plan(1, false);
    EXPECT_EQ(p.m_nLevels, 1u);
    EXPECT_EQ(p.m_nWidth, 64u);
    EXPECT_EQ(p.m_nKeptBytes, 64u * 64u * 4u);
  }

  // 24-bit data: 3 bytes per pixel in the file.
  const CDdsHeader rgb = Parse(Header(4, 2, 3, Rgb(24, 0xFF00, 0)));
  EXPECT_EQ(rgb.FileLevelBytes(4, 2), 24u);
  // Levels of a non-square chain never reach a zero side: 4x2, 2x1, 1x1.
  EXPECT_EQ(rgb.Plan(0, false).m_nKeptBytes, 24u + 6u + 3u);
}

TEST(DdsHeaderTest, HeadersThatDoNotFitAreClearErrors) {
  std::vector<unsigned char> b = Header(16, 16, 1, FourCC("DXT5"));
  EXPECT_NE(ErrorOf(std::vector<unsigned char>(b.begin(), b.begin() + 100)).find("shorter than its header"),
            std::string::npos);
  std::vector<unsigned char> bad = b;
  bad[0] = 'X';
  EXPECT_NE(ErrorOf(bad).find("signature"), std::string::npos);
  bad = b;
  Put(bad, 4, 120);
  EXPECT_NE(ErrorOf(bad).find("header size"), std::string::npos);
  for (std::uint32_t w : {0u, 16385u, 0xFFFFFFFFu}) {
    EXPECT_NE(ErrorOf(Header(w, 16, 1, FourCC("DXT5"))).find("out of range"), std::string::npos) << w;
    EXPECT_NE(ErrorOf(Header(16, w, 1, FourCC("DXT5"))).find("out of range"), std::string::npos) << w;
  }
  // More levels than a 16 x 16 image has: cut to the full chain of 5.
  EXPECT_EQ(Parse(Header(16, 16, 40, FourCC("DXT5"))).m_nMipCount, 5u);

  // A file that ends inside its levels: 16 x 16 DXT5 needs 256 bytes of level data.
  const CDdsHeader h = Parse(b, 128 + 255);
  try {
    h.CheckFits(h.Plan(0, false), "short.dds");
    ADD_FAILURE() << "short file accepted";
  } catch (const CGameException& e) {
    EXPECT_NE(e.find("short.dds"), std::string::npos);
  }
  EXPECT_NO_THROW(Parse(b, 128 + 256).CheckFits(h.Plan(0, false), "exact.dds"));
}

// The header the content tools write their textures with reads back as written: size,
// levels, format, and the level layout the reader takes from it. Sizes, counts and formats
// it cannot stand for are refused rather than written.
TEST(DdsHeaderTest, WrittenHeadersReadBack) {
  const struct {
    unsigned w, h, levels;
    D3DFORMAT format;
    std::uint64_t largestLevelBytes;
  } cases[] = {
      {256, 256, 9, D3DFMT_DXT1, 64 * 64 * 8},
      {13, 7, 4, D3DFMT_DXT1, 4 * 2 * 8},
      {16, 4, 1, D3DFMT_DXT5, 4 * 1 * 16},
      {32, 64, 7, D3DFMT_A8R8G8B8, 32 * 64 * 4},
      {7, 5, 3, D3DFMT_A8R8G8B8, 7 * 5 * 4},
      {1, 1, 1, D3DFMT_A8R8G8B8, 4},
      {CDdsHeader::MAX_DIMENSION, 1, 15, D3DFMT_A8R8G8B8, std::uint64_t{CDdsHeader::MAX_DIMENSION} * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::string bytes = CDdsHeader::FileHeader(c.w, c.h, c.levels, c.format);
    ASSERT_EQ(bytes.size(), CDdsHeader::FILE_HEADER_BYTES);
    CDdsHeader h;
    h.Parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), bytes.size(), "written.dds");
    EXPECT_EQ(h.m_nWidth, c.w);
    EXPECT_EQ(h.m_nHeight, c.h);
    EXPECT_EQ(h.m_nMipCount, c.levels);
    EXPECT_EQ(h.m_Format, c.format);
    EXPECT_EQ(h.FileLevelBytes(c.w, c.h), c.largestLevelBytes);
  }
  const struct {
    unsigned w, h, levels;
    D3DFORMAT format;
  } refused[] = {
      {0, 4, 1, D3DFMT_A8R8G8B8},
      {4, 0, 1, D3DFMT_DXT1},
      {CDdsHeader::MAX_DIMENSION + 1, 4, 1, D3DFMT_A8R8G8B8},
      {4, 4, 0, D3DFMT_A8R8G8B8},
      {4, 4, 4, D3DFMT_A8R8G8B8},  // 4 x 4 has 3 levels
      {5, 3, 4, D3DFMT_DXT1},      // 5 x 3 has 3 levels
      {4, 4, 1, D3DFMT_R5G6B5},
      {4, 4, 1, D3DFMT_UNKNOWN},
  };
  for (const auto& c : refused)
    EXPECT_THROW(CDdsHeader::FileHeader(c.w, c.h, c.levels, c.format), std::invalid_argument)
        << c.w << " x " << c.h << ", " << c.levels << " levels, format " << c.format;
}
