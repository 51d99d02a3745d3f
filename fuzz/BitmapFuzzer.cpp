// Fuzzes loading a BMP file with CGameBitmap and sampling it: every damaged file must end
// in CGameException, and every fetch of a loaded picture must stay inside its pixels.
#include <cstdint>

#include "core/FileSystem.h"
#include "core/GameBitmap.h"
#include "core/GameException.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("bitmap");
  const std::string path = env.Put("picture.bmp", data, size);
  CGameBitmap bitmap;
  try {
    bitmap.Load(path);
  } catch (const CGameException&) {
    return 0;
  }
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  // The corners, a few points inside, and points outside on every side.
  const int xs[] = {-1, 0, width / 3, width / 2, width - 1, width, width + 100};
  const int ys[] = {-1, 0, height / 3, height / 2, height - 1, height, height + 100};
  std::uint32_t sum = 0;
  for (int x : xs) {
    for (int y : ys) {
      sum += bitmap.GetPixel(x, y);
      sum += bitmap.GetPixelIndexed(x, y) ^ bitmap.GetPixel565(x, y) ^ bitmap.GetPixel24(x, y) ^ bitmap.GetPixel32(x, y);
    }
  }
  static volatile std::uint32_t sink;
  sink = sum;
  return 0;
}
