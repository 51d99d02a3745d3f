#pragma once
// A picture decoded from an image file, and the limits every decoder applies to one.
// Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// Largest image side accepted from a file (a texture of a mod may be long and thin), read
// from the header before anything is decoded or allocated.
constexpr UINT kMaxImageSide = 16384;
// Largest picture decoded by default: 16 Mi pixels (64 MiB decoded), checked from the header
// too. A picture is a texture of its own size, so a small file claiming a huge one (a
// progressive JPEG of 16384 x 15360 packs into under 1 MB) would otherwise cost seconds and
// gigabytes; the game's own pictures are far smaller (the largest of its content is 1600 x
// 1200). Readers that know what they read bound it closer: a save's picture is read only up
// to the 256 x 192 the game writes (script/SavePicture.h). DDS textures have the engine's
// own reader and are not bound by this.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{4096} * 4096;
// Largest image side written (screenshots of the window, save pictures): a screenshot of a
// large screen is never read back as a texture, so it is not held to the bound above.
constexpr UINT kMaxWrittenImageSide = 16384;

// ARGB pixels (D3DCOLOR: alpha in the top byte), rows top first.
struct DecodedImage {
  UINT width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
