#pragma once
// PNG files through libpng: reading the header, decoding to ARGB, and writing. libpng's
// errors come back as false (its error handler jumps back instead of ending the process);
// its warnings (damaged ancillary chunks) are ignored. Platform-internal.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/D3DXImageInfo.h"
#include "platform/DecodedImage.h"

// Width, Height and Format (L8 or A8L8 for grey, R8G8B8 or A8R8G8B8 for colour and
// palette files; a transparency chunk counts as alpha) from the chunks before the data.
bool ReadPngInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info);
// Decodes the file (any bit depth, palette, grey or colour, with or without alpha,
// interlaced or not; 16-bit channels keep their high byte) to ARGB; the file must run to
// its end chunk. False for damaged files, pictures of more than maxPixels pixels, and
// pictures larger than the file's data could hold at deflate's best ratio.
bool DecodePng(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image);
// Writes width x height ARGB pixels (rows top first) as an 8-bit RGBA PNG into *file.
bool EncodePng(const std::uint32_t* argb, UINT width, UINT height, std::vector<std::uint8_t>* file);
