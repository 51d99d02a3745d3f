#pragma once
// Files the benchmarks pack into their game folders: a file of the source tree read whole,
// and a small TGA picture of one colour.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace nBench {

// A file of the source tree (a path relative to its top), empty when it cannot be read.
inline std::string SourceFile(const char* relative) {
  std::ifstream in(std::string(CORVANEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A side x side 32-bit TGA (top row first) of one ARGB colour.
inline std::string SolidTga(std::uint32_t colour, int side) {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = tga[14] = static_cast<char>(side);
  tga[16] = 32;
  tga[17] = 0x28;
  for (int i = 0; i < side * side; ++i)
    for (int shift : {0, 8, 16, 24}) tga += static_cast<char>((colour >> shift) & 0xFF);
  return tga;
}

}  // namespace nBench
