/*
 * A format from FourCC or Rgb goes into Header, which returns the 128 bytes that come before the
 * level data; the caller appends the texels, as SolidDds4x4 does. No value is checked, so a test
 * can also build headers that do not fit.
 */
#pragma once
// DDS headers written byte by byte, for files whose every field a test chooses.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PixelFormat {
  std::uint32_t flags = 0, fourCC = 0, bits = 0, red = 0, green = 0, blue = 0, alpha = 0;
};

inline PixelFormat FourCC(const char* code) {
  PixelFormat f;
  f.flags = 0x4;
  std::memcpy(&f.fourCC, code, 4);
  return f;
}

// The red and blue masks stay zero, so bit count, green mask and alpha mask alone tell these
// formats apart.
inline PixelFormat Rgb(std::uint32_t bits, std::uint32_t green, std::uint32_t alpha) {
  PixelFormat f;
  f.flags = alpha != 0 ? 0x41 : 0x40;
  f.bits = bits;
  f.green = green;
  f.alpha = alpha;
  return f;
}

// Low byte first on any host: 124 becomes 7C 00 00 00. The vector must already reach at + 4.
inline void Put(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline std::vector<unsigned char> Header(std::uint32_t w, std::uint32_t h, std::uint32_t mips, const PixelFormat& f) {
  std::vector<unsigned char> b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  Put(b, 4, 124);
  Put(b, 12, h);
  Put(b, 16, w);
  Put(b, 28, mips);
  Put(b, 76, 32);
  Put(b, 80, f.flags);
  Put(b, 84, f.fourCC);
  Put(b, 88, f.bits);
  Put(b, 92, f.red);
  Put(b, 96, f.green);
  Put(b, 100, f.blue);
  Put(b, 104, f.alpha);
  return b;
}


// A 4 x 4 A8R8G8B8 texture of one colour, one level.
inline std::string SolidDds4x4(std::uint32_t argb) {
  std::vector<unsigned char> b = Header(4, 4, 1, Rgb(32, 0xFF00, 0xFF000000u));
  for (int i = 0; i < 16; ++i) {
    b.resize(b.size() + 4);
    Put(b, b.size() - 4, argb);
  }
  return std::string(b.begin(), b.end());
}
