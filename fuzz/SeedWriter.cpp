// Writes the fuzz targets' starting inputs from the tests' hand-built fixtures:
//   fuzz_seeds OUTDIR  ->  OUTDIR/archive/*.pak and OUTDIR/bitmap/*.bmp
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/core/ArchiveFixture.h"
#include "tests/core/BitmapFixture.h"

namespace {

CBitmapFixture Picture(std::uint16_t bits, std::int32_t width, std::int32_t height) {
  CBitmapFixture bmp;
  bmp.m_nBits = bits;
  bmp.m_nWidth = width;
  bmp.m_nHeight = height;
  if (bits <= 8) {
    for (std::uint32_t i = 0; i < (1u << bits); ++i) bmp.m_Palette.push_back(i * 0x00010203u);
  }
  bmp.ClearPixels();
  for (std::size_t i = 0; i < bmp.m_sPixels.size(); ++i) bmp.m_sPixels[i] = static_cast<char>(i * 37 + 11);
  return bmp;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out / "archive");
  std::filesystem::create_directories(out / "bitmap");

  const std::string text = "a file longer than the sixteen scrambled bytes";
  CArchiveFixture::Write(out / "archive/plain.pak",
                         CArchiveFixture(1).Add("scripts/config.lua", text).Add("a.txt", "x").Add("empty", "").Build());
  CArchiveFixture::Write(out / "archive/scrambled.pak",
                         CArchiveFixture(200).Add("textures/a.dds", text).Add("b", "bee").Build());
  CArchiveFixture::Write(out / "archive/duplicates.pak", CArchiveFixture(1).Add("dup", "first").Add("dup", "second").Build());
  CArchiveFixture::Write(out / "archive/empty.pak", CArchiveFixture(200).Build());

  CArchiveFixture::Write(out / "bitmap/1bit.bmp", Picture(1, 9, 3).Build());
  CArchiveFixture::Write(out / "bitmap/4bit.bmp", Picture(4, 5, 2).Build());
  CBitmapFixture few = Picture(8, 3, 3);
  few.m_Palette.resize(16);
  few.m_nColoursUsed = 16;
  CArchiveFixture::Write(out / "bitmap/8bit-16colours.bmp", few.Build());
  CArchiveFixture::Write(out / "bitmap/16bit.bmp", Picture(16, 3, 2).Build());
  CArchiveFixture::Write(out / "bitmap/24bit.bmp", Picture(24, 3, 2).Build());
  CArchiveFixture::Write(out / "bitmap/32bit-topdown.bmp", Picture(32, 2, -2).Build());
  CBitmapFixture fields = Picture(32, 2, 2);
  fields.m_nCompression = 3;
  for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) CBitmapFixture::PutU32(fields.m_sExtra, mask);
  CArchiveFixture::Write(out / "bitmap/32bit-bitfields.bmp", fields.Build());
  CBitmapFixture longer = Picture(24, 2, 2);
  longer.m_nInfoSize = 108;
  CArchiveFixture::Write(out / "bitmap/24bit-v4.bmp", longer.Build());
  return 0;
}
