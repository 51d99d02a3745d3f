#pragma once
// Writes a short original clip through libavcodec and libavformat: MPEG-4 Part 2 pictures
// of simple moving shapes over a coloured backdrop, with a generated tone as its sound
// track (16-bit PCM), in an AVI container that the game's video layer reads whatever the
// file is called. Optionally the frame number is drawn as a strip of eight black or white
// cells along the bottom edge, so that a test can tell which frame it is looking at.
#include <cstdint>
#include <functional>
#include <string>

struct ST_DEMO_CLIP {
  int width = 640;
  int height = 480;
  int framesPerSecond = 25;
  int frames = 30;
  std::uint32_t backdrop = 0x203060;  // 0xRRGGBB
  std::uint32_t shape = 0xE0C040;
  bool sound = true;
  int soundRate = 22050;
  bool frameCode = false;
  int keyFrameInterval = 12;
  int quantiser = 4;  // 2 (best) .. 31
  // When set, paints every pixel (0xRRGGBB) in place of the moving shapes (the frame code
  // still takes its strip).
  std::function<std::uint32_t(int frame, int x, int y)> painter;
};

class CDemoClipWriter {
 public:
  // Writes the clip to the path; false with the reason in error.
  static bool Write(const std::string& path, const ST_DEMO_CLIP& clip, std::string* error);

  // The colour the clip draws at a pixel of a frame, as 0xRRGGBB (before compression).
  static std::uint32_t ColourAt(const ST_DEMO_CLIP& clip, int frame, int x, int y);
  // The cell of the frame code that holds bit `bit` (0 = lowest), as its centre.
  static void FrameCodeCell(const ST_DEMO_CLIP& clip, int bit, int* x, int* y);
};
