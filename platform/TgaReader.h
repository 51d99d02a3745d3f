#pragma once
// TGA files, read by the layer itself: colour-mapped (8- or 16-bit indices into 15-, 16-,
// 24- or 32-bit entries), true-colour (15, 16, 24 or 32 bits) and grey (8 bits, or 16 with
// alpha) pictures, raw or run-length encoded; rows bottom up unless the descriptor puts
// the origin at the top. Every read is checked against the file. Platform-internal.
#include <cstddef>
#include <cstdint>

#include "platform/D3DXImageInfo.h"
#include "platform/DecodedImage.h"

// Width, Height and Format (A8R8G8B8 for 32-bit pixels or entries, L8 or A8L8 for grey,
// R8G8B8 otherwise) of a TGA file; false when it is not one this reader decodes or its
// pixels are not all there.
bool ReadTgaInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info);
// Decodes the file; false for the files ReadTgaInfo refuses and pictures of more than
// maxPixels pixels. Indices outside the colour map read as opaque black.
bool DecodeTga(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image);
