#pragma once
// Clips for the video tests, made by the content tool's clip writer in a temporary folder
// and returned as bytes, and the frame number a picture shows (the clip's frame-code strip).
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/videogen/DemoClipWriter.h"

// A small clip whose frames carry their number.
inline ST_DEMO_CLIP SmallCodedClip(int frames = 30, int framesPerSecond = 25) {
  ST_DEMO_CLIP clip;
  clip.width = 64;
  clip.height = 48;
  clip.frames = frames;
  clip.framesPerSecond = framesPerSecond;
  clip.frameCode = true;
  clip.quantiser = 2;
  clip.keyFrameInterval = 8;
  return clip;
}

inline std::string MakeClipBytes(const ST_DEMO_CLIP& clip) {
  TempDir dir;
  const std::string path = (dir.Path() / "clip.avi").string();
  std::string error;
  if (!CDemoClipWriter::Write(path, clip, &error)) return "clip writer: " + error;
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the frame code through `pixel` (0xRRGGBB at a clip pixel); -1 when a cell is
// neither clearly black nor clearly white.
inline int ReadFrameCode(const ST_DEMO_CLIP& clip, const std::function<std::uint32_t(int, int)>& pixel) {
  int value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    int x = 0, y = 0;
    CDemoClipWriter::FrameCodeCell(clip, bit, &x, &y);
    const std::uint32_t c = pixel(x, y) & 0xFFFFFF;
    const int green = static_cast<int>((c >> 8) & 0xFF);
    if (green > 200) {
      value |= 1 << bit;
    } else if (green > 55) {
      return -1;
    }
  }
  return value;
}
