#pragma once
// A picture decoded from an image file, and the limits every decoder applies to one.
// Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// Largest image side accepted from a file, read from the header before anything is decoded
// or allocated. A picture is a texture of its own size, so a small file claiming a huge one
// (a progressive JPEG of 16384 x 15360 packs into under 1 MB) would otherwise cost seconds
// and gigabytes; the game's own pictures are far smaller (the largest of its content is
// 1600 x 1200, a save's picture 256 x 192). DDS textures have the engine's own reader and
// are not bound by this.
constexpr UINT kMaxImageSide = 4096;
// Largest picture decoded by default: one of the largest side both ways, 16 Mi pixels
// (64 MiB decoded).
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{kMaxImageSide} * kMaxImageSide;
// Largest image side written (screenshots of the window, save pictures): a screenshot of a
// large screen is never read back as a texture, so it is not held to the bound above.
constexpr UINT kMaxWrittenImageSide = 16384;

// ARGB pixels (D3DCOLOR: alpha in the top byte), rows top first.
struct DecodedImage {
  UINT width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
