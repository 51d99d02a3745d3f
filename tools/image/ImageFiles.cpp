/*
 * Turns pixels into the bytes of a picture file: the DDS goes through a CMipChain of one level,
 * which throws when the pixel count does not match the size, while the TGA is an 18-byte header
 * and the pixels, written here.
 */
#include "tools/image/ImageFiles.h"

#include "tools/image/MipChain.h"

namespace {

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

std::string MakeDdsA8R8G8B8(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels) {
  return CMipChain(width, height, pixels, false).Dds(CMipChain::DF_A8R8G8B8);
}

std::string MakeTga32(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels) {
  std::string out;
  out.push_back(0);  // no id
  out.push_back(0);  // no colour map
  out.push_back(2);  // true colour
  out.append(5, '\0');
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, top row first
  // Lowest byte first, 0xAARRGGBB becomes the B, G, R, A order of a TGA.
  for (std::uint32_t pixel : pixels) Put32(out, pixel);
  return out;
}
