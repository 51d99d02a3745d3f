// The two bounds on image files (platform/DecodedImage.h), both read from the header: a side
// beyond kMaxImageSide refuses the file outright, and a picture of more than kMaxImagePixels
// is refused before its pixels are decoded or allocated (real files of one colour pack a huge
// picture into a small file). Pictures within both, long thin textures among them, decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ImageDecode.h"
#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hooks on every allocation (GCC ships no header declaring them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class E_KIND { KIND_JPEG, KIND_PNG };

// A real file of width x height pixels of one colour, made by the layer's own writers.
Bytes OneColourFile(E_KIND kind, UINT width, UINT height) {
  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0xFF3366CCu);
  Bytes file;
  const bool written = kind == E_KIND::KIND_JPEG ? EncodeJpeg(pixels.data(), width, height, 90, &file)
                                              : EncodePng(pixels.data(), width, height, &file);
  EXPECT_TRUE(written);
  return file;
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The file with its header claiming width x height (a PNG's IHDR with its CRC made right, a
// JPEG's frame header); the pixels stay as they were.
Bytes WithSides(Bytes file, UINT width, UINT height) {
  const auto put16 = [&](std::size_t at, UINT v) {
    file[at] = static_cast<std::uint8_t>(v >> 8);
    file[at + 1] = static_cast<std::uint8_t>(v);
  };
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v & 0xFFFFu);
  };
  if (file[0] == 0x89) {
    put32(16, width);  // IHDR data starts at 16: width, height
    put32(20, height);
    put32(29, Crc32(&file[12], 17));  // over the type and the 13 bytes of data
    return file;
  }
  for (std::size_t at = 2; at + 8 < file.size(); ++at) {
    if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC2)) {
      put16(at + 5, height);
      put16(at + 7, width);
      break;
    }
  }
  return file;
}

HRESULT DecodeFromExactCopy(const Bytes& file, DecodedImage* image, D3DXIMAGE_INFO* info) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[file.size()]);
  std::memcpy(copy.get(), file.data(), file.size());
  return DecodeImageFile(copy.get(), file.size(), kMaxImagePixels, image, info);
}

// The largest single allocation while watching (with AddressSanitizer's hooks; 0 without).
std::atomic<bool> s_bWatching{false};
std::atomic<std::size_t> s_nLargest{0};

#if defined(__SANITIZE_ADDRESS__)
void OnAllocate(const volatile void* /*block*/, std::size_t size) {
  if (!s_bWatching.load()) return;
  std::size_t largest = s_nLargest.load();
  while (size > largest && !s_nLargest.compare_exchange_weak(largest, size)) {
  }
}
void OnFree(const volatile void* /*block*/) {}
#endif

class CLargestAllocation {
 public:
  CLargestAllocation() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    EXPECT_TRUE(installed);
#endif
    s_nLargest = 0;
    s_bWatching = true;
  }
  ~CLargestAllocation() { s_bWatching = false; }
  CLargestAllocation(const CLargestAllocation&) = delete;
  CLargestAllocation& operator=(const CLargestAllocation&) = delete;

  std::size_t Largest() const { return s_nLargest.load(); }
};

}  // namespace

TEST(ImageSizeBound, RealFilesOfPicturesBeyondThePixelBoundAreRefusedFromTheirHeader) {
  const struct {
    const char* name;
    E_KIND kind;
    UINT width, height;
  } cases[] = {
      {"jpeg of 5000 x 5000", E_KIND::KIND_JPEG, 5000, 5000},
      {"png of 5000 x 5000", E_KIND::KIND_PNG, 5000, 5000},
      {"png of one row more than the bound", E_KIND::KIND_PNG, 4096, 4097},
      {"jpeg of 16384 x 1025", E_KIND::KIND_JPEG, kMaxImageSide, 1025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(std::uint64_t{c.width} * c.height, kMaxImagePixels);
    const Bytes file = OneColourFile(c.kind, c.width, c.height);
    // Small enough to pass for a picture a texture is made from.
    EXPECT_LT(file.size(), 1u << 20);
    const CLargestAllocation watch;
    DecodedImage image;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(DecodeFromExactCopy(file, &image, &info), D3DXERR_INVALIDDATA);
    EXPECT_TRUE(image.pixels.empty());
    // Nothing near the picture's size was allocated: the largest block is the file's copy.
    EXPECT_LE(watch.Largest(), file.size() + (1u << 20));
  }
}

// A side beyond the bound refuses the file from its header, however few pixels it claims.
TEST(ImageSizeBound, ASideBeyondTheBoundIsRefusedFromTheHeader) {
  const struct {
    const char* name;
    E_KIND kind;
    UINT width, height;
  } cases[] = {
      {"jpeg one pixel wider than the bound", E_KIND::KIND_JPEG, kMaxImageSide + 1, 4},
      {"png one pixel taller than the bound", E_KIND::KIND_PNG, 4, kMaxImageSide + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = OneColourFile(c.kind, 4, 4);
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(ReadImageFileInfo(file.data(), file.size(), &info), D3D_OK);
    const Bytes beyond = WithSides(file, c.width, c.height);
    EXPECT_EQ(ReadImageFileInfo(beyond.data(), beyond.size(), &info), D3DXERR_INVALIDDATA);
    // The same file claiming the bound's side is read: only the side refuses it.
    const Bytes at = WithSides(file, std::min(c.width, kMaxImageSide), std::min(c.height, kMaxImageSide));
    ASSERT_EQ(ReadImageFileInfo(at.data(), at.size(), &info), D3D_OK);
    EXPECT_EQ(info.Width * info.Height, std::min(c.width, kMaxImageSide) * std::min(c.height, kMaxImageSide));
  }
}

// A texture longer than 4096 on a side decodes, up to the side bound.
TEST(ImageSizeBound, LongThinTexturesDecode) {
  const struct {
    const char* name;
    E_KIND kind;
    UINT width, height;
  } cases[] = {
      {"png of 4097 x 4", E_KIND::KIND_PNG, 4097, 4},
      {"jpeg of 4 x 4097", E_KIND::KIND_JPEG, 4, 4097},
      {"png of 16384 x 8", E_KIND::KIND_PNG, kMaxImageSide, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = OneColourFile(c.kind, c.width, c.height);
    D3DXIMAGE_INFO info{};
    DecodedImage image;
    ASSERT_EQ(DecodeFromExactCopy(file, &image, &info), D3D_OK);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(image.pixels.size(), std::size_t{c.width} * c.height);
  }
}

// A JPEG of the largest picture decodes within the decoder's bounded working memory (the
// other formats' headers at the bound: ImageDecodeTest).
TEST(ImageSizeBound, AJpegAtTheBoundDecodes) {
  const Bytes file = OneColourFile(E_KIND::KIND_JPEG, 4096, 4096);
  D3DXIMAGE_INFO info{};
  DecodedImage image;
  ASSERT_EQ(DecodeFromExactCopy(file, &image, &info), D3D_OK);
  EXPECT_EQ(info.Width, 4096u);
  EXPECT_EQ(info.Height, 4096u);
  ASSERT_EQ(image.pixels.size(), kMaxImagePixels);
  // JPEG keeps one colour within a step or two.
  for (const std::size_t at : {std::size_t{0}, image.pixels.size() / 2, image.pixels.size() - 1}) {
    const std::uint32_t p = image.pixels[at];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x66, 2);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xCC, 2);
  }
}
