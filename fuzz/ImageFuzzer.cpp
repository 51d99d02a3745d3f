// Fuzzes the image file decoders under the D3DX image calls (BMP and TGA read by the layer,
// PNG by libpng, JPEG by libjpeg-turbo): any file must decode to a picture of the size its
// header gives, or be refused; a small picture written as PNG must read back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ImageDecode.h"
#include "platform/PngCodec.h"

namespace {

// Larger pictures are refused before decoding: they would only make each run slow.
constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  D3DXIMAGE_INFO header{};
  const HRESULT headerResult = ReadImageFileInfo(data, size, &header);
  DecodedImage image;
  D3DXIMAGE_INFO info{};
  const HRESULT decoded = DecodeImageFile(data, size, kMaxFuzzPixels, &image, &info);
  if (FAILED(decoded)) return 0;
  if (FAILED(headerResult) || header.Width != info.Width || header.Height != info.Height ||
      header.Format != info.Format || image.width != info.Width || image.height != info.Height ||
      image.pixels.size() != std::size_t{image.width} * image.height)
    std::abort();
  if (image.pixels.size() <= 4096) {
    std::vector<std::uint8_t> png;
    if (!EncodePng(image.pixels.data(), image.width, image.height, &png)) std::abort();
    DecodedImage again;
    if (FAILED(DecodeImageFile(png.data(), png.size(), kMaxFuzzPixels, &again, &info)) || again.pixels != image.pixels)
      std::abort();
  }
  return 0;
}
