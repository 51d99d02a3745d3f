// Image files to pictures without a device: the layer's BMP and TGA readers, PNG and JPEG
// through their libraries, and what each does with damaged and oversized files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ImageDecode.h"
#include "platform/JpegCodec.h"
#include "platform/LittleEndian.h"
#include "platform/PngCodec.h"
#include "tests/core/BitmapFixture.h"
#include "tests/platform/ImageFileFixture.h"

namespace {

using namespace image_fixture;
using Pixels = std::vector<std::uint32_t>;

// Decodes from a heap block of exactly the file's size, so a read past its end is caught.
HRESULT DecodeExact(const Bytes& file, DecodedImage* image, D3DXIMAGE_INFO* info,
                    std::uint64_t maxPixels = kMaxImagePixels) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[file.size() + 1]);
  if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
  return DecodeImageFile(file.empty() ? nullptr : copy.get(), file.size(), maxPixels, image, info);
}

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A picture whose every pixel differs, alpha included.
Pixels Pattern(UINT w, UINT h) {
  Pixels p(std::size_t{w} * h);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint32_t>(i * 0x9E3779B1u + 0x01020304u);
  return p;
}

// A smooth picture, which JPEG keeps close.
Pixels Gradient(UINT w, UINT h) {
  Pixels p(std::size_t{w} * h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      p[std::size_t{y} * w + x] = 0xFF000000u | ((x * 255 / (w - 1)) << 16) | ((y * 255 / (h - 1)) << 8) | 0x80;
  return p;
}

Bytes Png(const Pixels& argb, UINT w, UINT h) {
  Bytes file;
  EXPECT_TRUE(EncodePng(argb.data(), w, h, &file));
  return file;
}

Bytes Jpeg(const Pixels& argb, UINT w, UINT h) {
  Bytes file;
  EXPECT_TRUE(EncodeJpeg(argb.data(), w, h, 90, &file));
  return file;
}

int MaxChannelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

TEST(ImageDecodeTest, PngRoundTripsKeepEveryPixelAndJpegOnesStayClose) {
  for (const auto& [w, h] : {std::pair{1u, 1u}, std::pair{7u, 3u}, std::pair{64u, 2u}}) {
    const Pixels picture = Pattern(w, h);
    DecodedImage image;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(DecodeExact(Png(picture, w, h), &image, &info), D3D_OK) << w << "x" << h;
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.pixels, picture) << w << "x" << h;
  }
  for (const auto& [w, h] : {std::pair{16u, 16u}, std::pair{33u, 17u}}) {
    const Pixels picture = Gradient(w, h);
    const Bytes file = Jpeg(picture, w, h);
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0], 0xFF);  // a real JPEG file: start and end of image
    EXPECT_EQ(file[1], 0xD8);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    DecodedImage image;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(DecodeExact(file, &image, &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    ASSERT_EQ(image.pixels.size(), picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i)
      EXPECT_LE(MaxChannelDifference(image.pixels[i], picture[i]), 12) << w << "x" << h << " pixel " << i;
  }
}

struct DecodeCase {
  const char* name;
  Bytes file;
  D3DFORMAT format;
  Pixels expected;  // top row first
};

void ExpectDecodes(const DecodeCase& c, D3DXIMAGE_FILEFORMAT fileFormat, UINT w, UINT h) {
  DecodedImage image;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(DecodeExact(c.file, &image, &info), D3D_OK) << c.name;
  EXPECT_EQ(info.ImageFileFormat, fileFormat) << c.name;
  EXPECT_EQ(info.Format, c.format) << c.name;
  EXPECT_EQ(info.Width, w) << c.name;
  EXPECT_EQ(info.Height, h) << c.name;
  EXPECT_EQ(image.pixels, c.expected) << c.name;
}

TEST(ImageDecodeTest, PngColourTypesAndDepthsBecomeArgb) {
  const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  const DecodeCase cases[] = {
      {"grey 8", MakePng(2, 1, 8, 0, {0, 0x00, 0x80}), D3DFMT_L8, {0xFF000000, 0xFF808080}},
      {"grey 1", MakePng(3, 1, 1, 0, {0, 0xA0}), D3DFMT_L8, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey and alpha", MakePng(1, 1, 8, 4, {0, 0x40, 0x80}), D3DFMT_A8L8, {0x80404040}},
      {"grey with a transparent value", MakePng(2, 1, 8, 0, {0, 0x40, 0x41}, {{"tRNS", {0, 0x40}}}), D3DFMT_A8L8,
       {0x00404040, 0xFF414141}},
      {"16-bit colour keeps the high bytes", MakePng(1, 1, 16, 2, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
       D3DFMT_R8G8B8, {0xFF12569A}},
      {"2-bit palette with transparency", MakePng(3, 1, 2, 3, {0, 0x18}, {{"PLTE", palette}, {"tRNS", {0x00, 0x80}}}),
       D3DFMT_A8R8G8B8, {0x00FF0000, 0x8000FF00, 0xFF0000FF}},
      {"colour and alpha, Sub filter", MakePng(2, 1, 8, 6, {1, 10, 20, 30, 40, 5, 5, 5, 5}), D3DFMT_A8R8G8B8,
       {0x280A141E, 0x2D0F1923}},
  };
  for (const DecodeCase& c : cases) {
    const UINT w = static_cast<UINT>(c.expected.size());
    ExpectDecodes(c, D3DXIFF_PNG, w, 1);
  }
}

// A 2 x 2 BMP of the bit count; pixels given top row first as stored values.
CBitmapFixture Bmp(std::uint16_t bits, std::initializer_list<std::uint32_t> topFirst, bool topDown = false) {
  CBitmapFixture b;
  b.m_nBits = bits;
  b.m_nWidth = 2;
  b.m_nHeight = topDown ? -2 : 2;
  b.ClearPixels();
  const std::vector<std::uint32_t> v(topFirst);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) b.SetPixel(x, topDown ? y : 1 - y, v[static_cast<std::size_t>(y * 2 + x)]);
  return b;
}

TEST(ImageDecodeTest, BmpLayoutsBecomeArgb) {
  const Pixels colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  std::vector<DecodeCase> cases;
  {
    CBitmapFixture b = Bmp(1, {1, 0, 0, 1});
    b.m_Palette = {0x000000, 0xFFFFFF};
    cases.push_back({"1-bit", FromString(b.Build()), D3DFMT_R8G8B8, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}});
  }
  {
    // Three colours used; index 5 lies beyond them.
    CBitmapFixture b = Bmp(4, {0, 1, 2, 5});
    b.m_Palette = {0xFF0000, 0x00FF00, 0x0000FF};
    b.m_nColoursUsed = 3;
    cases.push_back({"4-bit, short palette", FromString(b.Build()), D3DFMT_R8G8B8,
                     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}});
  }
  {
    CBitmapFixture b = Bmp(8, {3, 2, 1, 0});
    b.m_Palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    cases.push_back({"8-bit", FromString(b.Build()), D3DFMT_R8G8B8, {0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}});
  }
  cases.push_back({"16-bit 5-5-5", FromString(Bmp(16, {0x7C00, 0x03E0, 0x001F, 0x7FFF}).Build()), D3DFMT_R8G8B8, colours});
  {
    CBitmapFixture b = Bmp(16, {0xF800, 0x07E0, 0x001F, 0xFFFF});
    b.m_nCompression = 3;
    for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) CBitmapFixture::PutU32(b.m_sExtra, mask);
    cases.push_back({"16-bit 5-6-5 fields", FromString(b.Build()), D3DFMT_R8G8B8, colours});
  }
  cases.push_back({"24-bit", FromString(Bmp(24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}).Build()), D3DFMT_R8G8B8, colours});
  cases.push_back({"32-bit, unused fourth byte", FromString(Bmp(32, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}).Build()),
                   D3DFMT_A8R8G8B8, colours});
  cases.push_back({"32-bit with alpha, top down",
                   FromString(Bmp(32, {0x80FF0000, 0x0000FF00, 0xFF0000FF, 0x40FFFFFF}, true).Build()), D3DFMT_A8R8G8B8,
                   {0x80FF0000, 0x0000FF00, 0xFF0000FF, 0x40FFFFFF}});
  {
    // A 108-byte header holds the masks itself, alpha in the low byte.
    CBitmapFixture b = Bmp(32, {0xFF0000FF, 0x00FF0080, 0x0000FF00, 0xFFFFFFFF});
    b.m_nCompression = 3;
    b.m_nInfoSize = 108;
    Bytes file = FromString(b.Build());
    const std::uint32_t masks[] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    for (int i = 0; i < 4; ++i) WriteLE32(&file[54 + 4 * i], masks[i]);
    cases.push_back({"32-bit fields in a v4 header", file, D3DFMT_A8R8G8B8,
                     {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF}});
  }
  {
    // The 12-byte core header: 16-bit sizes and 3-byte palette entries.
    Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0,
                  0, 0, 0, 0xFF, 0xFF, 0xFF};
    file.insert(file.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0});  // bottom row 01, top row 10
    cases.push_back({"core header", file, D3DFMT_R8G8B8, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}});
  }
  for (const DecodeCase& c : cases) ExpectDecodes(c, D3DXIFF_BMP, 2, 2);
}

TEST(ImageDecodeTest, TgaKindsBecomeArgb) {
  const Pixels colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const Bytes bgr = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  std::vector<DecodeCase> cases;
  Tga t;
  t.width = t.height = 2;
  t.data = bgr;
  cases.push_back({"24-bit, top row first", t.Build(), D3DFMT_R8G8B8, colours});
  t.descriptor = 0;
  cases.push_back({"24-bit, bottom row first", t.Build(), D3DFMT_R8G8B8, {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}});
  t.descriptor = 0x28;
  t.bits = 32;
  t.data = {0, 0, 255, 0x80, 0, 255, 0, 0xFF, 255, 0, 0, 0, 255, 255, 255, 0x40};
  cases.push_back({"32-bit", t.Build(), D3DFMT_A8R8G8B8, {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x40FFFFFF}});
  // A run of three crossing into the second row, then a raw packet of one.
  t.type = 10;
  t.data = {0x82, 0, 0, 255, 0xFF, 0x00, 255, 255, 255, 0x40};
  cases.push_back({"run-length 32-bit", t.Build(), D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0x40FFFFFF}});
  t.type = 2;
  t.bits = 16;
  t.descriptor = 0x20;
  t.data = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F};
  cases.push_back({"16-bit", t.Build(), D3DFMT_R8G8B8, colours});
  t.type = 3;
  t.bits = 8;
  t.data = {0x00, 0x40, 0x80, 0xFF};
  cases.push_back({"grey", t.Build(), D3DFMT_L8, {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF}});
  t.bits = 16;
  t.data = {0x00, 0x10, 0x40, 0x20, 0x80, 0x30, 0xFF, 0xFF};
  cases.push_back({"grey and alpha", t.Build(), D3DFMT_A8L8, {0x10000000, 0x20404040, 0x30808080, 0xFFFFFFFF}});
  // Indices from 2: index 4 lies beyond the three entries.
  t.type = 1;
  t.bits = 8;
  t.mapFirst = 2;
  t.mapBits = 24;
  t.map = {0, 0, 255, 0, 255, 0, 255, 0, 0};
  t.data = {2, 3, 5, 2};
  cases.push_back({"colour map", t.Build(), D3DFMT_R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF000000, 0xFFFF0000}});
  t.type = 9;
  t.data = {0x81, 4, 0x01, 3, 2};
  cases.push_back({"run-length colour map", t.Build(), D3DFMT_R8G8B8, {0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}});
  for (const DecodeCase& c : cases) ExpectDecodes(c, D3DXIFF_TGA, 2, 2);
}

TEST(ImageDecodeTest, EveryShortenedFileIsRefused) {
  Tga raw;
  raw.width = raw.height = 2;
  raw.data = Bytes(12, 0x55);
  Tga packed = raw;
  packed.type = 10;
  packed.bits = 32;
  packed.data = {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 9, 9, 9, 9};
  const std::pair<const char*, Bytes> files[] = {
      {"png", Png(Pattern(3, 2), 3, 2)},
      {"stored png", MakePng(2, 1, 8, 0, {0, 1, 2})},
      {"jpeg", Jpeg(Gradient(9, 9), 9, 9)},
      {"bmp", FromString(Bmp(24, {1, 2, 3, 4}).Build())},
      {"tga", raw.Build()},
      {"run-length tga", packed.Build()},
  };
  for (const auto& [name, file] : files) {
    DecodedImage image;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(DecodeExact(file, &image, &info), D3D_OK) << name;
    for (std::size_t length = 0; length < file.size(); ++length) {
      const Bytes shortened(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_TRUE(FAILED(DecodeExact(shortened, &image, &info))) << name << " cut to " << length << " bytes";
    }
  }
}

// Where the damage shows: in the header (D3DXGetImageInfoFromFileInMemory refuses the file
// already), only when the pixels are decoded, or either (up to the library).
enum class Shows { InHeader, InData, Either };

struct DamagedCase {
  const char* name;
  Bytes file;
  Shows shows;
};

TEST(ImageDecodeTest, DamagedAndOversizedFilesAreRefused) {
  const Bytes png = Png(Pattern(16, 16), 16, 16);
  const Bytes jpeg = Jpeg(Gradient(16, 16), 16, 16);
  std::vector<DamagedCase> cases;

  Bytes flipped = png;
  const std::size_t idat = FindChunk(png, "IDAT");
  flipped[idat + 8 + GetBE32(png, idat) / 2] ^= 0x5A;
  cases.push_back({"png data changed, its CRC left", flipped, Shows::InData});
  Bytes header = png;
  header[idat + 8] ^= 0x0F;  // the compression method of the zlib stream
  FixChunkCrc(header, idat);
  cases.push_back({"png with a bad zlib header, its CRC made right", header, Shows::InData});
  cases.push_back({"png claiming 100000 x 100000", PngClaiming(png, 100000, 100000), Shows::InHeader});
  cases.push_back({"png claiming 16385 x 16385", PngClaiming(png, 16385, 16385), Shows::InHeader});
  cases.push_back({"png claiming 16384 x 16384", PngClaiming(png, 16384, 16384), Shows::InData});
  cases.push_back({"png claiming 4096 x 4096 in a few hundred bytes", PngClaiming(png, 4096, 4096), Shows::InData});
  cases.push_back({"png of bit depth 3", MakePng(1, 1, 3, 0, {0, 0}), Shows::InHeader});
  cases.push_back({"palette png without a palette", MakePng(1, 1, 8, 3, {0, 0}), Shows::Either});
  cases.push_back({"png with one row of two", MakePng(1, 2, 8, 0, {0, 7}), Shows::InData});

  cases.push_back({"jpeg claiming 65000 x 65000", JpegClaiming(jpeg, 65000, 65000), Shows::InHeader});
  cases.push_back({"jpeg claiming 16385 x 16385", JpegClaiming(jpeg, 16385, 16385), Shows::InHeader});
  cases.push_back({"jpeg claiming 16000 x 16000", JpegClaiming(jpeg, 16000, 16000), Shows::InData});
  cases.push_back({"jpeg claiming 4096 x 4096", JpegClaiming(jpeg, 4096, 4096), Shows::InData});
  cases.push_back({"jpeg claiming 0 x 0", JpegClaiming(jpeg, 0, 0), Shows::InHeader});
  Bytes bogus = jpeg;
  const std::size_t dht = FindMarker(jpeg, 0xC4);
  for (int i = 0; i < 16; ++i) bogus[dht + 5 + i] = 0xFF;  // code counts beyond 256 codes
  cases.push_back({"jpeg with a bogus Huffman table", bogus, Shows::Either});
  Bytes stranger = jpeg;
  stranger[FindMarker(jpeg, 0xDA) + 5] = 9;  // a scan of component 9, which the frame lacks
  cases.push_back({"jpeg scanning a missing component", stranger, Shows::Either});
  Bytes precision = jpeg;
  precision[FindMarker(jpeg, 0xC0) + 4] = 12;
  cases.push_back({"12-bit jpeg", precision, Shows::Either});
  const std::size_t scan = FindMarker(jpeg, 0xDA);
  Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan + (jpeg.size() - scan) / 2));
  cut.insert(cut.end(), {0xFF, 0xD9});
  cases.push_back({"jpeg cut in its scan, end marker added", cut, Shows::InData});

  auto bmp = [](auto edit) {
    CBitmapFixture b = Bmp(24, {1, 2, 3, 4});
    edit(b);
    return FromString(b.Build());
  };
  cases.push_back({"run-length bmp", bmp([](CBitmapFixture& b) { b.m_nCompression = 1; }), Shows::InHeader});
  cases.push_back({"7-bit bmp", bmp([](CBitmapFixture& b) { b.m_nBits = 7; }), Shows::InHeader});
  cases.push_back({"bmp of width 0", bmp([](CBitmapFixture& b) { b.m_nWidth = 0; }), Shows::InHeader});
  cases.push_back({"bmp of height -2^31", bmp([](CBitmapFixture& b) { b.m_nHeight = INT32_MIN; }), Shows::InHeader});
  cases.push_back({"bmp pixels inside its header", bmp([](CBitmapFixture& b) { b.m_nDataOffset = 20; }), Shows::InHeader});
  cases.push_back({"bmp pixels past its end", bmp([](CBitmapFixture& b) { b.m_nDataOffset = 60; }), Shows::InHeader});
  cases.push_back({"bmp header of 64 bytes", bmp([](CBitmapFixture& b) { b.m_nInfoSize = 64; }), Shows::InHeader});
  cases.push_back({"24-bit bmp with bit fields", bmp([](CBitmapFixture& b) { b.m_nCompression = 3; }), Shows::InHeader});
  cases.push_back({"8-bit bmp without a palette", bmp([](CBitmapFixture& b) {
                     b.m_nBits = 8;
                     b.ClearPixels();
                   }),
                   Shows::InHeader});

  Tga t;
  t.width = t.height = 2;
  t.data = Bytes(12, 0);
  auto tga = [&t](auto edit) {
    Tga copy = t;
    edit(copy);
    return copy.Build();
  };
  cases.push_back({"colour-mapped tga without a map", tga([](Tga& c) { c.type = 1; c.bits = 8; }), Shows::InHeader});
  cases.push_back({"tga with 24-bit indices", tga([](Tga& c) {
                     c.type = 1;
                     c.mapBits = 24;
                     c.map = Bytes(3, 0);
                   }),
                   Shows::InHeader});
  cases.push_back({"tga of 7-bit pixels", tga([](Tga& c) { c.bits = 7; }), Shows::InHeader});
  cases.push_back({"tga of width 0", tga([](Tga& c) { c.width = 0; }), Shows::InHeader});
  cases.push_back({"tga of an unknown type", tga([](Tga& c) { c.type = 4; }), Shows::InHeader});
  cases.push_back({"tga run past its end", tga([](Tga& c) {
                     c.type = 10;
                     c.data = {0x7F, 1, 2, 3};
                   }),
                   Shows::InHeader});
  cases.push_back({"tga claiming 60000 x 60000", tga([](Tga& c) { c.width = c.height = 60000; }), Shows::InHeader});

  for (const DamagedCase& c : cases) {
    DecodedImage image;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(DecodeExact(c.file, &image, &info), D3DXERR_INVALIDDATA) << c.name;
    const HRESULT header = ReadImageFileInfo(c.file.data(), c.file.size(), &info);
    if (c.shows == Shows::InHeader) {
      EXPECT_EQ(header, D3DXERR_INVALIDDATA) << c.name;
    } else if (c.shows == Shows::InData) {
      EXPECT_EQ(header, D3D_OK) << c.name;
    }
  }
}

TEST(ImageDecodeTest, PicturesBeyondTheCallersLimitAreRefused) {
  Tga tga;
  tga.width = tga.height = 8;
  tga.data = Bytes(8 * 8 * 3, 0x33);
  const std::pair<const char*, Bytes> files[] = {
      {"png", Png(Pattern(8, 8), 8, 8)},
      {"jpeg", Jpeg(Gradient(8, 8), 8, 8)},
      {"bmp", [] {
         CBitmapFixture b;
         b.m_nWidth = b.m_nHeight = 8;
         b.ClearPixels();
         return FromString(b.Build());
       }()},
      {"tga", tga.Build()},
  };
  for (const auto& [name, file] : files) {
    DecodedImage image;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(DecodeExact(file, &image, &info, 63), D3DXERR_INVALIDDATA) << name;
    EXPECT_EQ(DecodeExact(file, &image, &info, 64), D3D_OK) << name;
    EXPECT_EQ(image.pixels.size(), 64u) << name;
  }
}

TEST(ImageDecodeTest, KindsAreToldByTheirFirstBytes) {
  struct Case {
    Bytes start;
    D3DXIMAGE_FILEFORMAT kind;
  };
  const Case cases[] = {
      {{'B', 'M'}, D3DXIFF_BMP},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, D3DXIFF_PNG},
      {{0xFF, 0xD8, 0xFF}, D3DXIFF_JPG},
      {{'D', 'D', 'S', ' '}, D3DXIFF_DDS},
      {{0xFF, 0xD8}, D3DXIFF_TGA},  // too short for a JPEG
      {{0, 0, 2}, D3DXIFF_TGA},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectImageFileFormat(c.start.data(), c.start.size()), c.kind);
  D3DXIMAGE_INFO info{};
  const Bytes dds = {'D', 'D', 'S', ' ', 124, 0, 0, 0};
  EXPECT_EQ(ReadImageFileInfo(dds.data(), dds.size(), &info), D3DXERR_INVALIDDATA) << "DDS is the engine's to read";
  EXPECT_EQ(ReadImageFileInfo(nullptr, 10, &info), D3DERR_INVALIDCALL);
}

}  // namespace
