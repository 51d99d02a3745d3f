#pragma once
// The one reader and writer of little-endian integers in byte buffers: archives, bitmaps,
// DDS headers, image files and pixel rows are all little-endian whatever the machine.
// The caller checks that the bytes exist; these functions only assemble them.
#include <cstdint>

inline std::uint16_t ReadLE16(const void* data) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadLE32(const void* data) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteLE16(void* data, std::uint32_t value) {
  auto* p = static_cast<std::uint8_t*>(data);
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteLE32(void* data, std::uint32_t value) {
  auto* p = static_cast<std::uint8_t*>(data);
  WriteLE16(p, value);
  WriteLE16(p + 2, value >> 16);
}
