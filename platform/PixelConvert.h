#pragma once
// Conversion of pixel rows between D3D memory formats and 32-bit ARGB (D3DCOLOR: alpha in the
// top byte). Used by image loading, saving, by uploads of formats GL cannot read and by the
// content tools' texture writer (tools/image).
// Otherwise platform-internal.
#include <cstdint>

#include "platform/D3D9Defs.h"

// True when the format is an uncompressed colour format these functions handle.
bool CanConvertPixels(D3DFORMAT format);
// Reads `width` pixels of `format` at src into ARGB. False for formats not handled.
bool DecodeRowToArgb(D3DFORMAT format, const std::uint8_t* src, std::uint32_t* dst, UINT width);
// Writes `width` ARGB pixels as `format` at dst. False for formats not handled.
bool EncodeRowFromArgb(D3DFORMAT format, const std::uint32_t* src, std::uint8_t* dst, UINT width);
// Compresses an ARGB image (rows of `width` pixels) into DXT1/2/3/4/5 blocks, block rows of
// ((width + 3) / 4) blocks. False for other formats.
bool EncodeDxtFromArgb(D3DFORMAT format, const std::uint32_t* argb, UINT width, UINT height, std::uint8_t* dst);
// Decodes DXT1/2/3/4/5 blocks (block rows of ((width + 3) / 4) blocks) into ARGB rows of `width`
// pixels. Premultiplied DXT2 and DXT4 colours are kept as stored. False for other formats.
bool DecodeDxtToArgb(D3DFORMAT format, const std::uint8_t* blocks, UINT width, UINT height, std::uint32_t* argb);
