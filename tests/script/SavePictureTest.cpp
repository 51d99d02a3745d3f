// Which files the save and load screens show as a save's picture: at most the 256 x 192
// pixels the game writes, judged from the file's header alone.
#include "script/SavePicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes PictureFile(bool png, UINT width, UINT height) {
  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0xFF204080u);
  Bytes file;
  EXPECT_TRUE(png ? EncodePng(pixels.data(), width, height, &file) : EncodeJpeg(pixels.data(), width, height, 90, &file));
  return file;
}

// The JPEG with its scan's data turned to zeros: the header (up to the start of the scan)
// stays, the pixels no longer decode.
Bytes Spoilt(Bytes file) {
  std::size_t scan = 2;
  while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
  const std::size_t data = scan + 2 + (std::size_t{file[scan + 2]} << 8 | file[scan + 3]);
  for (std::size_t i = data; i < file.size(); ++i) file[i] = 0;
  return file;
}

std::string Write(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir.Dir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace

TEST(SavePicture, PicturesBeyondWhatTheGameWritesAreRefusedFromTheirHeader) {
  TempDir dir;
  const struct {
    const char* name;
    Bytes bytes;
    bool fits;
  } cases[] = {
      {"jpeg of 256 x 192", PictureFile(false, 256, 192), true},
      {"png of 256 x 192", PictureFile(true, 256, 192), true},
      {"jpeg of 1 x 1", PictureFile(false, 1, 1), true},
      {"jpeg one pixel wider", PictureFile(false, 257, 192), false},
      {"png one pixel taller", PictureFile(true, 256, 193), false},
      {"png of 4096 x 4096 (a few ten KB)", PictureFile(true, 4096, 4096), false},
      // Its header alone decides: nothing past it is looked at, so spoilt pixels after a
      // header within the bound pass, and a header past the bound is refused.
      {"jpeg of 256 x 192, its pixels spoilt", Spoilt(PictureFile(false, 256, 192)), true},
      {"jpeg of 257 x 192, its pixels spoilt", Spoilt(PictureFile(false, 257, 192)), false},
      {"an empty file", Bytes{}, false},
      {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false},
      {"a file over 1 MB", Bytes((1u << 20) + 1, 0xFF), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nScript::SavePictureFits(Write(dir, "game1.bmp", c.bytes)), c.fits);
  }
  EXPECT_FALSE(nScript::SavePictureFits(dir.Dir() + "missing.bmp"));
  // The scripts ask the same through the global SavePictureFits.
  CScriptEnv script;
  const std::string small = Write(dir, "small.bmp", PictureFile(false, 256, 192));
  const std::string large = Write(dir, "large.bmp", PictureFile(false, 257, 192));
  EXPECT_EQ(script.Eval("tostring(SavePictureFits('" + small + "')) .. ' ' .. tostring(SavePictureFits('" + large + "'))"),
            "true false");
}
