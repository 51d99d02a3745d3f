#pragma once
// A picture decoded from an image file, and the limits every decoder applies to one.
// Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// Largest image side accepted from a file.
constexpr UINT kMaxImageSide = 16384;
// Largest picture decoded by default: one of the largest side both ways.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{kMaxImageSide} * kMaxImageSide;

// ARGB pixels (D3DCOLOR: alpha in the top byte), rows top first.
struct DecodedImage {
  UINT width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
