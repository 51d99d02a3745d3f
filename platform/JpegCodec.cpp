#include "platform/JpegCodec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <cstdlib>

#include <jpeglib.h>

// Each function below that calls setjmp makes libjpeg calls only after it, creates no C++
// object between it and those calls, and keeps its state in structures of its caller: a
// jump back from libjpeg's error handler skips no destructor and loses no value.

namespace {

static_assert(std::endian::native == std::endian::little, "ARGB words are B, G, R, A bytes in memory");

// A progressive file is decoded scan by scan, each scan a pass over the whole picture;
// real files hold about ten. More than this is refused, so a small file cannot keep the
// decoder busy for minutes.
constexpr int kMaxScans = 256;
// libjpeg's working memory for one picture (multi-scan files keep every coefficient):
// up to this many bytes per pixel, plus a little for small pictures.
constexpr std::uint64_t kWorkBytesPerPixel = 8;
constexpr std::uint64_t kWorkBytesExtra = 16u << 20;

// libjpeg hands the error manager back to its handlers; the jump buffer travels with it.
struct ErrorTrap {
  jpeg_error_mgr manager;  // first: a pointer to it is a pointer to the trap
  std::jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(codec->err)->jump, 1);
}

// Level -1 is a warning (corrupt data, premature end); trace levels are ignored.
void OnMessage(j_common_ptr codec, int level) {
  if (level < 0) JumpBack(codec);
}

void Silent(j_common_ptr) {}

void Arm(ErrorTrap* trap) {
  jpeg_std_error(&trap->manager);
  trap->manager.error_exit = JumpBack;
  trap->manager.emit_message = OnMessage;
  trap->manager.output_message = Silent;
}

void LimitScans(j_common_ptr codec) {
  if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > kMaxScans) JumpBack(codec);
}

struct Reader {
  jpeg_decompress_struct codec{};
  ErrorTrap trap{};
  jpeg_progress_mgr progress{};
  bool created = false;

  Reader() { Arm(&trap); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    if (created) jpeg_destroy_decompress(&codec);
  }
};

// Creates the decoder over the bytes and reads the header.
bool Open(Reader* r, const std::uint8_t* data, std::size_t size) {
  r->codec.err = &r->trap.manager;
  if (setjmp(r->trap.jump) != 0) return false;
  jpeg_create_decompress(&r->codec);
  r->created = true;
  r->progress.progress_monitor = LimitScans;
  r->codec.progress = &r->progress;
  r->codec.mem->max_memory_to_use = static_cast<long>(kWorkBytesExtra);
  jpeg_mem_src(&r->codec, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&r->codec, TRUE) != JPEG_HEADER_OK) return false;
  const JDIMENSION w = r->codec.image_width, h = r->codec.image_height;
  return w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide;
}

bool Decompress(Reader* r, std::uint64_t maxPixels, std::vector<std::uint8_t>* row, DecodedImage* image) {
  if (setjmp(r->trap.jump) != 0) return false;
  jpeg_decompress_struct& c = r->codec;
  const std::uint64_t pixels = std::uint64_t{c.image_width} * c.image_height;
  if (pixels > maxPixels) return false;
  c.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(
      pixels * kWorkBytesPerPixel + kWorkBytesExtra, kMaxImagePixels * kWorkBytesPerPixel + kWorkBytesExtra));
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&c);
  if (c.output_width != c.image_width || c.output_height != c.image_height || c.output_components != 4)
    return false;
  const std::size_t width = c.output_width;
  row->resize(width * 4);
  image->width = c.output_width;
  image->height = c.output_height;
  image->pixels.clear();
  // Rows are added as they decode, so a file that promises a large picture and ends early
  // fails before its whole picture is allocated.
  image->pixels.reserve(std::min<std::size_t>(pixels, std::size_t{1} << 22));
  while (c.output_scanline < c.output_height) {
    JSAMPROW rows[1] = {row->data()};
    if (jpeg_read_scanlines(&c, rows, 1) != 1) return false;
    const std::size_t at = image->pixels.size();
    image->pixels.resize(at + width);
    std::uint32_t* out = &image->pixels[at];
    const std::uint8_t* in = row->data();
    for (std::size_t x = 0; x < width; ++x, in += 4) {
      if (cmyk) {
        // Adobe's files store the inks inverted: each colour is ink * black / 255.
        const std::uint32_t k = in[3];
        auto channel = [k](std::uint32_t v) { return (v * k + 127) / 255; };
        out[x] = 0xFF000000u | (channel(in[0]) << 16) | (channel(in[1]) << 8) | channel(in[2]);
      } else {
        out[x] = 0xFF000000u | (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[1]} << 8) | in[0];
      }
    }
  }
  jpeg_finish_decompress(&c);
  return true;
}

struct Writer {
  jpeg_compress_struct codec{};
  ErrorTrap trap{};
  bool created = false;
  unsigned char* buffer = nullptr;  // allocated by libjpeg's memory destination
  unsigned long size = 0;

  Writer() { Arm(&trap); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    if (created) jpeg_destroy_compress(&codec);
    std::free(buffer);
  }
};

bool Compress(Writer* w, const std::uint32_t* argb, UINT width, UINT height, int quality) {
  w->codec.err = &w->trap.manager;
  if (setjmp(w->trap.jump) != 0) return false;
  jpeg_create_compress(&w->codec);
  w->created = true;
  jpeg_mem_dest(&w->codec, &w->buffer, &w->size);
  w->codec.image_width = width;
  w->codec.image_height = height;
  w->codec.input_components = 4;
  w->codec.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&w->codec);
  jpeg_set_quality(&w->codec, quality, TRUE);
  jpeg_start_compress(&w->codec, TRUE);
  while (w->codec.next_scanline < height) {
    // libjpeg takes rows as non-const but only reads them.
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(argb) +
                                                   std::size_t{w->codec.next_scanline} * width)};
    jpeg_write_scanlines(&w->codec, rows, 1);
  }
  jpeg_finish_compress(&w->codec);
  return true;
}

}  // namespace

bool ReadJpegInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info) {
  Reader reader;
  if (!Open(&reader, data, size)) return false;
  info->Width = reader.codec.image_width;
  info->Height = reader.codec.image_height;
  info->Format = reader.codec.jpeg_color_space == JCS_GRAYSCALE ? D3DFMT_L8 : D3DFMT_R8G8B8;
  return true;
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image) {
  Reader reader;
  std::vector<std::uint8_t> row;
  DecodedImage decoded;
  if (!Open(&reader, data, size) || !Decompress(&reader, maxPixels, &row, &decoded)) return false;
  *image = std::move(decoded);
  return true;
}

bool EncodeJpeg(const std::uint32_t* argb, UINT width, UINT height, int quality, std::vector<std::uint8_t>* file) {
  if (argb == nullptr || width == 0 || height == 0 || width > kMaxWrittenImageSide ||
      height > kMaxWrittenImageSide)
    return false;
  Writer writer;
  if (!Compress(&writer, argb, width, height, std::clamp(quality, 1, 100))) return false;
  file->assign(writer.buffer, writer.buffer + writer.size);
  return true;
}
