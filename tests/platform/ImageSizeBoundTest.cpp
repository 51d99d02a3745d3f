// Pictures larger than the bound on image files (platform/DecodedImage.h) are refused from
// their header: real files of one colour, which pack a huge picture into a small file, are
// refused before their pixels are decoded or allocated, and pictures at the bound decode.
#include <gtest/gtest.h>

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

TEST(ImageSizeBound, RealFilesOfPicturesBeyondTheBoundAreRefusedFromTheirHeader) {
  const struct {
    const char* name;
    E_KIND kind;
    UINT width, height;
  } cases[] = {
      {"jpeg of 5000 x 5000", E_KIND::KIND_JPEG, 5000, 5000},
      {"png of 5000 x 5000", E_KIND::KIND_PNG, 5000, 5000},
      {"jpeg one pixel wider than the bound", E_KIND::KIND_JPEG, kMaxImageSide + 1, 8},
      {"png one pixel taller than the bound", E_KIND::KIND_PNG, 8, kMaxImageSide + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = OneColourFile(c.kind, c.width, c.height);
    // Small enough to pass for a save's picture, which may hold up to 1 MB.
    EXPECT_LT(file.size(), 1u << 20);
    const CLargestAllocation watch;
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(ReadImageFileInfo(file.data(), file.size(), &info), D3DXERR_INVALIDDATA);
    DecodedImage image;
    EXPECT_EQ(DecodeFromExactCopy(file, &image, &info), D3DXERR_INVALIDDATA);
    EXPECT_TRUE(image.pixels.empty());
    // Nothing near the picture's size was allocated: the largest block is the file's copy.
    EXPECT_LE(watch.Largest(), file.size() + (1u << 20));
  }
}

// A JPEG of the largest picture decodes within the decoder's bounded working memory (the
// other formats' headers at the bound: ImageDecodeTest).
TEST(ImageSizeBound, AJpegAtTheBoundDecodes) {
  const Bytes file = OneColourFile(E_KIND::KIND_JPEG, kMaxImageSide, kMaxImageSide);
  D3DXIMAGE_INFO info{};
  DecodedImage image;
  ASSERT_EQ(DecodeFromExactCopy(file, &image, &info), D3D_OK);
  EXPECT_EQ(info.Width, kMaxImageSide);
  EXPECT_EQ(info.Height, kMaxImageSide);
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
