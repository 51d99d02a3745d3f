/*
 * Builds complete DDS and TGA files in memory as byte strings, a header followed by the pixels in
 * the order given. Both formats store numbers low byte first, so the headers and the pixels share
 * the same small writers. The sizes go into the header and the pixels come from the vector with no
 * comparison, so the caller must pass exactly width x height pixels.
 */
#include "tools/font/ImageFiles.h"

namespace {

void Put32(std::string& out, std::uint32_t value) {
  // Shifting gives the same bytes on any host: 0x11223344 goes out as 44 33 22 11.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

std::string MakeDdsA8R8G8B8(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels) {
  constexpr std::uint32_t CAPS = 0x1, HEIGHT = 0x2, WIDTH = 0x4, PITCH = 0x8, PIXELFORMAT = 0x1000;
  constexpr std::uint32_t ALPHAPIXELS = 0x1, RGB = 0x40, CAPS_TEXTURE = 0x1000;
  std::string out = "DDS ";
  Put32(out, 124);
  Put32(out, CAPS | HEIGHT | WIDTH | PITCH | PIXELFORMAT);
  Put32(out, height);
  Put32(out, width);
  Put32(out, width * 4);  // pitch
  Put32(out, 0);          // depth
  Put32(out, 1);          // levels
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, 32);  // pixel format size
  Put32(out, RGB | ALPHAPIXELS);
  Put32(out, 0);  // four-cc
  Put32(out, 32);
  Put32(out, 0x00FF0000u);
  Put32(out, 0x0000FF00u);
  Put32(out, 0x000000FFu);
  Put32(out, 0xFF000000u);
  Put32(out, CAPS_TEXTURE);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (std::uint32_t pixel : pixels) Put32(out, pixel);  // B, G, R, A in memory
  return out;
}

std::string MakeTga32(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels) {
  std::string out;
  out.push_back(0);  // no id
  out.push_back(0);  // no colour map
  out.push_back(2);  // true colour
  // The empty colour map description, which a reader expects even when there is no map.
  out.append(5, '\0');
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, top row first
  for (std::uint32_t pixel : pixels) Put32(out, pixel);
  return out;
}
