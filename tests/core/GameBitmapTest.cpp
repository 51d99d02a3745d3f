// CGameBitmap: layouts and fetches of each supported format, from files made by hand and
// by ImageMagick, and damaged files.
#include "core/GameBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/BitmapFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

// Loads bytes written beside the archives, by absolute path.
class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Env.WriteArchive(0, CArchiveFixture().Build());
    m_Env.Mount();
  }

  std::string Put(const std::string& bytes, const std::string& name = "picture.bmp") {
    return m_Env.WriteFile(name, bytes);
  }

  CFileSystemEnv m_Env;
};

CBitmapFixture Indexed(std::uint16_t bits, std::int32_t width, std::int32_t height, std::size_t paletteEntries) {
  CBitmapFixture bmp;
  bmp.m_nBits = bits;
  bmp.m_nWidth = width;
  bmp.m_nHeight = height;
  for (std::size_t i = 0; i < paletteEntries; ++i) bmp.m_Palette.push_back(0x00102030u + static_cast<std::uint32_t>(i) * 0x010101u);
  bmp.ClearPixels();
  return bmp;
}

}  // namespace

TEST_F(BitmapTest, TwentyFourBitRowsArePaddedAndTheBottomRowComesFirst) {
  CBitmapFixture bmp;
  bmp.m_nWidth = 3;
  bmp.m_nHeight = 2;
  bmp.ClearPixels();
  ASSERT_EQ(bmp.m_sPixels.size(), 24u);  // 9 bytes per row, padded to 12
  bmp.SetPixel(0, 1, 0x112233);  // stored row 1 is the top row
  bmp.SetPixel(2, 1, 0x445566);
  bmp.SetPixel(0, 0, 0x778899);
  bmp.SetPixel(2, 0, 0xAABBCC);
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Put(bmp.Build())));
  EXPECT_EQ(bitmap.m_nStride, 12u);
  EXPECT_EQ(bitmap.m_nImageSize, 24u);
  EXPECT_EQ(bitmap.m_pfnGetPixel, &CGameBitmap::GetPixel24);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(bitmap.GetPixel(2, 0), 0xFF445566u);
  EXPECT_EQ(bitmap.GetPixel(0, 1), 0xFF778899u);
  EXPECT_EQ(bitmap.GetPixel(2, 1), 0xFFAABBCCu);
  // Outside the picture the nearest edge pixel is returned.
  EXPECT_EQ(bitmap.GetPixel(-5, -5), 0xFF112233u);
  EXPECT_EQ(bitmap.GetPixel(99, 99), 0xFFAABBCCu);
}

TEST_F(BitmapTest, OneBitPixelsRunFromTheHighBit) {
  CBitmapFixture bmp = Indexed(1, 9, 1, 2);
  bmp.m_Palette = {0xFF000000u, 0xFFFFFFFFu};
  bmp.m_sPixels = std::string("\x81\x80\x00\x00", 4);  // pixels 0, 7 and 8 set
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Put(bmp.Build())));
  EXPECT_EQ(bitmap.m_nStride, 32u);  // in bits for palette formats
  EXPECT_EQ(bitmap.m_nIndexMask, 1);
  const std::uint32_t expected[9] = {1, 0, 0, 0, 0, 0, 0, 1, 1};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(bitmap.GetPixel(x, 0), expected[x] ? 0xFFFFFFFFu : 0xFF000000u) << x;
}

TEST_F(BitmapTest, PaletteSizesAndIndicesBeyondThePalette) {
  // 8 bits, colours used 0: a 256-entry palette.
  CBitmapFixture full = Indexed(8, 2, 1, 256);
  full.SetPixel(1, 0, 255);
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Put(full.Build())));
  EXPECT_EQ(bitmap.m_nPaletteCount, 256);
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0x00102030u + 255u * 0x010101u);

  // Colours used 16: exactly 16 entries are read and the rows follow them.
  CBitmapFixture sixteen = Indexed(8, 3, 1, 16);
  sixteen.m_nColoursUsed = 16;
  sixteen.SetPixel(0, 0, 15);
  sixteen.SetPixel(1, 0, 200);  // beyond the stored palette: entry left 0
  ASSERT_TRUE(bitmap.Load(Put(sixteen.Build())));
  EXPECT_EQ(bitmap.m_nPaletteCount, 16);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0x00102030u + 15u * 0x010101u);
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0u);

  // 4 bits with two colours: index 5 has no entry.
  CBitmapFixture two = Indexed(4, 2, 1, 2);
  two.m_nColoursUsed = 2;
  two.SetPixel(0, 0, 1);
  two.SetPixel(1, 0, 5);
  ASSERT_TRUE(bitmap.Load(Put(two.Build())));
  EXPECT_EQ(bitmap.m_nIndexMask, 15);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0x00112131u);
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0u);
}

TEST_F(BitmapTest, SixteenAndThirtyTwoBits) {
  CBitmapFixture bmp;
  bmp.m_nBits = 16;
  bmp.m_nWidth = 2;
  bmp.ClearPixels();
  bmp.SetPixel(0, 0, 0xF800);  // red
  bmp.SetPixel(1, 0, 0x07FF);  // green + blue
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Put(bmp.Build())));
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0xFF00FFFFu);

  bmp.m_nBits = 32;
  bmp.ClearPixels();
  bmp.SetPixel(1, 0, 0x80123456u);
  ASSERT_TRUE(bitmap.Load(Put(bmp.Build())));
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0x80123456u);  // as stored, alpha included
}

TEST_F(BitmapTest, LongerHeadersAndTopDownRows) {
  CBitmapFixture bmp;
  bmp.m_nInfoSize = 108;
  bmp.m_nWidth = 1;
  bmp.m_nHeight = -2;  // top-down
  bmp.ClearPixels();
  bmp.SetPixel(0, 0, 0x0000FF);
  bmp.SetPixel(0, 1, 0x00FF00);
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Put(bmp.Build())));
  EXPECT_EQ(bitmap.GetHeight(), 2);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(bitmap.GetPixel(0, 1), 0xFF00FF00u);

  // A fetch of the wrong format stays inside the rows: a 1-bit row of 4 bytes holds no
  // 32-bit pixel 8.
  CBitmapFixture one = Indexed(1, 9, 1, 2);
  ASSERT_TRUE(bitmap.Load(Put(one.Build())));
  EXPECT_EQ(bitmap.GetPixel32(8, 0), 0u);
}

// Only the bit counts that have a pixel fetch load; any other would read as black.
TEST_F(BitmapTest, BitCountsWithoutAFetchAreRefused) {
  const struct {
    std::uint16_t bits;
    bool loads;
  } cases[] = {{1, true},   {2, false},  {3, false},  {4, true},   {5, false},  {7, false},
               {8, true},   {12, false}, {15, false}, {16, true},  {24, true},  {31, false},
               {32, true},  {33, false}, {48, false}, {64, false}, {255, false}, {65535, false}};
  for (const auto& c : cases) {
    CBitmapFixture bmp = c.bits <= 8 ? Indexed(c.bits, 3, 2, 2) : CBitmapFixture();
    bmp.m_nColoursUsed = static_cast<std::uint32_t>(bmp.m_Palette.size());
    bmp.m_nBits = c.bits;
    bmp.m_nWidth = 3;
    bmp.m_nHeight = 2;
    bmp.ClearPixels();
    const std::string path = Put(bmp.Build(), "bits" + std::to_string(c.bits) + ".bmp");
    CGameBitmap bitmap;
    if (c.loads) {
      EXPECT_TRUE(bitmap.Load(path)) << c.bits;
      EXPECT_NE(bitmap.m_pfnGetPixel, nullptr) << c.bits;
      continue;
    }
    const std::string text = GameExceptionText([&] { bitmap.Load(path); });
    EXPECT_EQ(text.rfind(path + " - повреждён BMP файл: неподдерживаемое число бит на пиксель " +
                             std::to_string(c.bits), 0), 0u) << text;
    EXPECT_EQ(bitmap.m_pfnGetPixel, nullptr) << c.bits;
  }
}

TEST_F(BitmapTest, BadFilesAreNamedInTheError) {
  CBitmapFixture good;
  good.m_nWidth = 2;
  good.m_nHeight = 2;
  good.ClearPixels();
  const std::string goodBytes = good.Build();
  auto with = [&](auto change) {
    CBitmapFixture bmp = good;
    change(bmp);
    return bmp.Build();
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"not BM", "PNG....", " - не BMP файл"},
      {"one byte", "B", " - не BMP файл"},
      {"file header cut", goodBytes.substr(0, 10), "заголовок обрезан"},
      {"info header cut", goodBytes.substr(0, 30), "заголовок обрезан"},
      {"bit count 0", with([](CBitmapFixture& b) { b.m_nBits = 0; }), "Неподдерживаемый тип битмэпа - m_bBitCount == 0"},
      {"core header", with([](CBitmapFixture& b) { b.m_nInfoSize = 12; }), "неподдерживаемый заголовок (12 байт)"},
      {"header past end", with([](CBitmapFixture& b) { b.m_nInfoSize = 0x7FFFFFF0; }), "заголовок обрезан"},
      {"RLE8", with([](CBitmapFixture& b) { b.m_nCompression = 1; }), "неподдерживаемое сжатие 1"},
      {"odd masks", with([](CBitmapFixture& b) { b.m_nBits = 32; b.m_nCompression = 3; b.m_sExtra = std::string(12, '\x0F'); }),
       "неподдерживаемые битовые маски"},
      {"zero width", with([](CBitmapFixture& b) { b.m_nWidth = 0; }), "недопустимый размер 0x2"},
      {"negative width", with([](CBitmapFixture& b) { b.m_nWidth = -2; }), "недопустимый размер -2x2"},
      {"zero height", with([](CBitmapFixture& b) { b.m_nHeight = 0; }), "недопустимый размер 2x0"},
      {"huge height", with([](CBitmapFixture& b) { b.m_nHeight = -2147483647 - 1; }), "недопустимый размер"},
      {"rows past the end", goodBytes.substr(0, goodBytes.size() - 1), "строки выходят за конец файла"},
      {"large but within limits", with([](CBitmapFixture& b) { b.m_nWidth = 60000; b.m_nHeight = 60000; }),
       "строки выходят за конец файла"},
      {"data offset in header", with([](CBitmapFixture& b) { b.m_nDataOffset = 20; }), "смещение данных внутри заголовка"},
      {"data offset past end", with([](CBitmapFixture& b) { b.m_nDataOffset = 0xFFFFFFF0; }), "строки выходят за конец файла"},
      {"palette cut", Indexed(8, 2, 2, 256).Build().substr(0, 300), "палитра обрезана"},
  };
  for (const Case& c : cases) {
    const std::string path = Put(c.bytes, std::string("bad-") + c.what + ".bmp");
    CGameBitmap bitmap;
    const std::string text = GameExceptionText([&] { bitmap.Load(path); });
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
    if (std::string(c.expected).rfind("Неподдерживаемый тип", 0) != 0) {
      EXPECT_EQ(text.rfind(path, 0), 0u) << c.what << ": " << text;
    }
  }
}

TEST_F(BitmapTest, FailedReloadKeepsThePreviousPicture) {
  CBitmapFixture bmp;
  bmp.ClearPixels();
  bmp.SetPixel(0, 0, 0x123456);
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Put(bmp.Build(), "good.bmp")));
  EXPECT_THROW(bitmap.Load(Put("BMbroken", "bad.bmp")), CGameException);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF123456u);
}

TEST_F(BitmapTest, MissingFileRaisesThenThrows) {
  std::string text;
  const std::vector<std::string> raised = RecordMissingFiles([&] {
    CGameBitmap bitmap;
    text = GameExceptionText([&] { bitmap.Load("maps/colour.bmp"); });
  });
  EXPECT_EQ(raised, std::vector<std::string>{"maps/colour.bmp"});
  EXPECT_EQ(text, "File not found: maps/colour.bmp\n---in file - 'GameBitmap'\n---line = 31");
}

TEST(GameBitmap, LoadsFromAScrambledArchive) {
  CBitmapFixture bmp;
  bmp.m_nWidth = 2;
  bmp.ClearPixels();
  bmp.SetPixel(1, 0, 0xABCDEF);
  // A scrambled archive: the reader must see the header unscrambled.
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture(200).Add("maps/colour.bmp", bmp.Build()).Build());
  env.Mount();
  CGameBitmap bitmap;
  ASSERT_TRUE(bitmap.Load("Maps/Colour.bmp"));
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0xFFABCDEFu);
}

namespace {

struct Rgb {
  unsigned char r, g, b;
};

// Pictures of width x height pixels whose colours come from a function, as binary PPM,
// the input ImageMagick converts from.
template <class F>
std::vector<Rgb> WritePpm(const std::filesystem::path& path, int width, int height, F colour) {
  std::vector<Rgb> pixels;
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      pixels.push_back(c);
      bytes += static_cast<char>(c.r);
      bytes += static_cast<char>(c.g);
      bytes += static_cast<char>(c.b);
    }
  }
  CArchiveFixture::Write(path, bytes);
  return pixels;
}

}  // namespace

// ImageMagick writes the files, an independent writer; every pixel must come back.
TEST(GameBitmap, FilesWrittenByImageMagick) {
  const char* convert = "/usr/bin/convert";
  if (!std::filesystem::exists(convert)) GTEST_SKIP() << "ImageMagick is not installed";
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Build());
  env.Mount();
  const int width = 7, height = 4;
  const auto blackWhite = [](int x, int y) { return (x + y) % 3 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; };
  const auto sixColours = [](int x, int y) {
    static const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 0, 0}, {255, 255, 255}};
    return colours[(x + 2 * y) % 6];
  };
  const auto distinct = [](int x, int y) {
    return Rgb{static_cast<unsigned char>(x * 36), static_cast<unsigned char>(y * 80 + 5), static_cast<unsigned char>(200 - x * 20 - y)};
  };
  struct Case {
    const char* what;
    std::function<Rgb(int, int)> colour;
    const char* options;
    int bits;
    bool alpha;
  };
  const Case cases[] = {
      {"1 bit", blackWhite, "-type Bilevel BMP3:", 1, false},
      {"1 bit, 108-byte header", blackWhite, "-type Bilevel BMP:", 1, false},
      {"4 bits", sixColours, "-type Palette -compress none BMP3:", 4, false},
      {"8 bits", distinct, "-type Palette -compress none BMP3:", 8, false},
      {"24 bits", distinct, "-type TrueColor BMP3:", 24, false},
      {"32 bits", distinct, "-alpha on -channel A -fx 0.5 +channel -define bmp3:alpha=true BMP3:", 32, true},
      {"32 bits, bit fields", distinct, "-alpha on -channel A -fx 0.5 +channel BMP:", 32, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::filesystem::path ppm = std::filesystem::path(env.Dir()) / ("in" + std::to_string(index) + ".ppm");
    const std::string bmp = env.Dir() + "out" + std::to_string(index) + ".bmp";
    ++index;
    const std::vector<Rgb> pixels = WritePpm(ppm, width, height, c.colour);
    const std::string command = std::string(convert) + " '" + ppm.string() + "' " + c.options + "'" + bmp + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CGameBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(bmp)) << c.what;
    EXPECT_EQ(bitmap.m_nBitCount, c.bits) << c.what;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb& p = pixels[static_cast<std::size_t>(y * width + x)];
        const std::uint32_t got = bitmap.GetPixel(x, y);
        const std::uint32_t rgb = static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b;
        EXPECT_EQ(got & 0x00FFFFFFu, rgb) << c.what << " at " << x << "," << y;
        if (c.alpha) {
          EXPECT_NEAR(static_cast<int>(got >> 24), 128, 1) << c.what;
        } else if (c.bits == 24) {
          EXPECT_EQ(got >> 24, 0xFFu) << c.what;
        }
      }
    }
  }
}
