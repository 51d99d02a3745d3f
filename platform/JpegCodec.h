#pragma once
// JPEG files through libjpeg-turbo: reading the header, decoding to ARGB, and writing
// screenshots and thumbnails. libjpeg's errors come back as false (its error handler jumps
// back instead of ending the process), and so do its warnings: a file with missing or
// corrupt data is refused rather than shown with grey blocks. Platform-internal.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/D3DXImageInfo.h"
#include "platform/DecodedImage.h"

// Width, Height and Format (L8 for grey files, R8G8B8 otherwise) from the header.
bool ReadJpegInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info);
// Decodes the file (grey, YCbCr, RGB, CMYK or YCCK; baseline, progressive or arithmetic)
// to opaque ARGB. False for damaged files and pictures of more than maxPixels pixels; the
// decoder's own working memory is bounded as well.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image);
// Writes width x height ARGB pixels (rows top first; alpha ignored) as a JPEG file of the
// quality (1..100) into *file.
bool EncodeJpeg(const std::uint32_t* argb, UINT width, UINT height, int quality, std::vector<std::uint8_t>* file);
