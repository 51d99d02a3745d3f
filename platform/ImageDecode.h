#pragma once
// Image files in memory to pictures, without a device: the part of the D3DX image calls
// that reads outside data. BMP and TGA are read by the layer's own bounded readers, PNG by
// libpng and JPEG by libjpeg-turbo; DDS files are left to the engine's own reader.
// Platform-internal.
#include <cstddef>
#include <cstdint>

#include "platform/D3DXImageInfo.h"
#include "platform/DecodedImage.h"

// The kind of file by its first bytes: BMP, PNG, JPEG, DDS, else TGA (which has none).
D3DXIMAGE_FILEFORMAT DetectImageFileFormat(const std::uint8_t* data, std::size_t size);

// The size and pixel format of the file. D3DERR_INVALIDCALL without data; D3DXERR_INVALIDDATA
// for a DDS file, a file none of the readers takes, or sides beyond kMaxImageSide.
HRESULT ReadImageFileInfo(const void* data, std::size_t size, D3DXIMAGE_INFO* info);

// Decodes the file into *image and fills *info as ReadImageFileInfo does. Pictures of more
// than maxPixels pixels are refused before their pixels are allocated.
HRESULT DecodeImageFile(const void* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image,
                        D3DXIMAGE_INFO* info);
