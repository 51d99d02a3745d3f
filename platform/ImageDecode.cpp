/*
 * Recognises an image file in memory by its leading bytes and passes it to the matching reader.
 * DecodeImageFile first runs ReadImageFileInfo, so the format and size limits are settled before a
 * decoder starts, then checks the decoded picture against that header. Callers' outputs are
 * written only on success.
 */
#include "platform/ImageDecode.h"

#include <cstring>
#include <utility>

#include "platform/BmpReader.h"
#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"
#include "platform/TgaReader.h"

// Each size test precedes the byte reads it covers, so short data is not read past its end.
// Whatever matches nothing goes to the TGA reader, which may still reject it.
D3DXIMAGE_FILEFORMAT DetectImageFileFormat(const std::uint8_t* p, std::size_t size) {
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') return D3DXIFF_BMP;
  if (size >= 8 && p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G') return D3DXIFF_PNG;
  if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return D3DXIFF_JPG;
  if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0) return D3DXIFF_DDS;
  return D3DXIFF_TGA;
}

HRESULT ReadImageFileInfo(const void* data, std::size_t size, D3DXIMAGE_INFO* info) {
  if (data == nullptr || size == 0) return D3DERR_INVALIDCALL;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const D3DXIMAGE_FILEFORMAT fileFormat = DetectImageFileFormat(bytes, size);
  D3DXIMAGE_INFO found{};
  bool read = false;
  switch (fileFormat) {
    case D3DXIFF_BMP: read = ReadBmpInfo(bytes, size, &found); break;
    case D3DXIFF_PNG: read = ReadPngInfo(bytes, size, &found); break;
    case D3DXIFF_JPG: read = ReadJpegInfo(bytes, size, &found); break;
    case D3DXIFF_TGA: read = ReadTgaInfo(bytes, size, &found); break;
    default: break;  // DDS files go through the engine's own reader
  }
  // A DDS file gets here with read still false and is refused the same way as a damaged one.
  if (!read || found.Width == 0 || found.Height == 0 || found.Width > kMaxImageSide || found.Height > kMaxImageSide)
    return D3DXERR_INVALIDDATA;
  *info = D3DXIMAGE_INFO{found.Width, found.Height, 1, 1, found.Format, D3DRTYPE_TEXTURE, fileFormat};
  return D3D_OK;
}

HRESULT DecodeImageFile(const void* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image,
                        D3DXIMAGE_INFO* info) {
  D3DXIMAGE_INFO found{};
  const HRESULT hr = ReadImageFileInfo(data, size, &found);
  if (FAILED(hr)) return hr;
  // The product is taken in 64 bits: in 32 bits, 65536 x 65536 would wrap to 0 and slip under the
  // limit.
  if (std::uint64_t{found.Width} * found.Height > maxPixels) return D3DXERR_INVALIDDATA;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Decoding into a local leaves *image as it was when a decoder fails midway.
  DecodedImage decoded;
  bool ok = false;
  switch (found.ImageFileFormat) {
    case D3DXIFF_BMP: ok = DecodeBmp(bytes, size, maxPixels, &decoded); break;
    case D3DXIFF_PNG: ok = DecodePng(bytes, size, maxPixels, &decoded); break;
    case D3DXIFF_JPG: ok = DecodeJpeg(bytes, size, maxPixels, &decoded); break;
    case D3DXIFF_TGA: ok = DecodeTga(bytes, size, maxPixels, &decoded); break;
    default: break;
  }
  // The decoder parses the file anew, so its size is compared with the header's, and the pixel
  // count must be exact for width and height to describe the buffer.
  if (!ok || decoded.width != found.Width || decoded.height != found.Height ||
      decoded.pixels.size() != std::size_t{found.Width} * found.Height)
    return D3DXERR_INVALIDDATA;
  *image = std::move(decoded);
  *info = found;
  return D3D_OK;
}
