#include "platform/PngCodec.h"

#include <cstring>

#include <png.h>

// Each function below that calls setjmp makes libpng calls only after it, creates no C++
// object between it and those calls, and keeps its state in structures of its caller: a
// jump back from libpng's error handler skips no destructor and loses no value.

namespace {

// Deflate never expands data by more than 1032 to 1: a picture whose filtered rows would
// need more than this many bytes per byte of the file cannot be in it.
constexpr std::uint64_t kMostInflatedPerByte = 1032;
constexpr std::uint64_t kInflatedSlack = 1024;
// Ancillary chunks: how many are kept, and the largest one read.
constexpr png_uint_32 kMaxCachedChunks = 128;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

struct Source {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "the file ends early");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

[[noreturn]] void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source source;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  bool transparency = false;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// Creates the reader over the bytes and reads the chunks up to the picture data.
bool Open(Reader* r, const std::uint8_t* data, std::size_t size) {
  r->source = Source{data, size, 0};
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
  if (r->png == nullptr) return false;
  r->info = png_create_info_struct(r->png);
  if (r->info == nullptr) return false;
  if (setjmp(png_jmpbuf(r->png)) != 0) return false;
  png_set_read_fn(r->png, &r->source, ReadFromMemory);
  png_set_user_limits(r->png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_cache_max(r->png, kMaxCachedChunks);
  png_set_chunk_malloc_max(r->png, kMaxChunkBytes);
  png_read_info(r->png, r->info);
  int interlace = 0;
  png_get_IHDR(r->png, r->info, &r->width, &r->height, &r->bitDepth, &r->colourType, &interlace, nullptr, nullptr);
  r->transparency = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
  return r->width >= 1 && r->height >= 1 && r->width <= kMaxImageSide && r->height <= kMaxImageSide;
}

unsigned Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // grey, palette
  }
}

bool ReadPixels(Reader* r, std::uint64_t maxPixels, std::vector<png_bytep>* rows, DecodedImage* image) {
  if (setjmp(png_jmpbuf(r->png)) != 0) return false;
  const std::uint64_t pixels = std::uint64_t{r->width} * r->height;
  const std::uint64_t rowBits = std::uint64_t{r->width} * Channels(r->colourType) * static_cast<unsigned>(r->bitDepth);
  const std::uint64_t filtered = r->height * ((rowBits + 7) / 8 + 1);
  if (pixels > maxPixels || filtered > kMostInflatedPerByte * r->source.size + kInflatedSlack) return false;
  // Everything to 8-bit B, G, R, A bytes: ARGB words in memory.
  png_set_expand(r->png);  // palettes to colour, small grey depths to 8 bits, transparency to alpha
  png_set_strip_16(r->png);
  png_set_gray_to_rgb(r->png);
  png_set_bgr(r->png);
  png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  if (png_get_rowbytes(r->png, r->info) != std::size_t{r->width} * 4) return false;
  image->width = r->width;
  image->height = r->height;
  image->pixels.assign(static_cast<std::size_t>(pixels), 0);
  rows->resize(r->height);
  for (png_uint_32 y = 0; y < r->height; ++y)
    (*rows)[y] = reinterpret_cast<png_bytep>(&image->pixels[std::size_t{y} * r->width]);
  png_read_image(r->png, rows->data());
  png_read_end(r->png, nullptr);
  return true;
}

}  // namespace

bool ReadPngInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info) {
  Reader reader;
  if (!Open(&reader, data, size)) return false;
  const bool alpha = (reader.colourType & PNG_COLOR_MASK_ALPHA) != 0 || reader.transparency;
  const bool grey = (reader.colourType & PNG_COLOR_MASK_COLOR) == 0;
  info->Width = reader.width;
  info->Height = reader.height;
  info->Format = grey ? (alpha ? D3DFMT_A8L8 : D3DFMT_L8) : (alpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8);
  return true;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image) {
  Reader reader;
  std::vector<png_bytep> rows;
  DecodedImage decoded;
  if (!Open(&reader, data, size) || !ReadPixels(&reader, maxPixels, &rows, &decoded)) return false;
  *image = std::move(decoded);
  return true;
}

bool EncodePng(const std::uint32_t* argb, UINT width, UINT height, std::vector<std::uint8_t>* file) {
  if (argb == nullptr || width == 0 || height == 0 || width > kMaxWrittenImageSide ||
      height > kMaxWrittenImageSide)
    return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA;  // ARGB words in memory
  png_alloc_size_t bytes = 0;
  if (png_image_write_to_memory(&image, nullptr, &bytes, 0, argb, 0, nullptr) == 0) return false;
  file->resize(bytes);
  const bool written = png_image_write_to_memory(&image, file->data(), &bytes, 0, argb, 0, nullptr) != 0;
  png_image_free(&image);
  file->resize(written ? bytes : 0);
  return written;
}
