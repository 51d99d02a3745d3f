#pragma once
// BMP files, read by the layer itself: the 12-byte core header and the 40-, 52-, 56-, 108-
// and 124-byte info headers; 1-, 4- and 8-bit palettes, 16-bit 5-5-5, 24- and 32-bit
// pixels, and 16- and 32-bit pixels with bit-field masks; rows bottom up, or top down for
// a negative height. Run-length compressed files are refused. Every offset and size is
// checked against the file before a byte of it is read. Platform-internal.
#include <cstddef>
#include <cstdint>

#include "platform/D3DXImageInfo.h"
#include "platform/DecodedImage.h"

// Width, Height and Format (R8G8B8, or A8R8G8B8 for pixels with an alpha channel) of a
// BMP file; false when it is not one this reader decodes or its pixels are not all there.
bool ReadBmpInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info);
// Decodes the file; false for the files ReadBmpInfo refuses and pictures of more than
// maxPixels pixels. Palette indices beyond the palette read as opaque black; 32-bit files
// whose alpha is 0 everywhere are opaque (writers that leave the fourth byte unused).
bool DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image);
