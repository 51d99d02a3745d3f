#include "platform/BmpReader.h"

#include <algorithm>
#include <bit>

#include "platform/LittleEndian.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kRgb = 0, kBitFields = 3;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// One colour channel of a bit-field pixel: its mask, and the shift and largest value of
// the bits under it.
struct Channel {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  std::uint32_t largest = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (mask != 0) {
      shift = static_cast<unsigned>(std::countr_zero(mask));
      largest = mask >> shift;
    }
  }
  // The channel scaled to 0..255; 0 without a mask.
  std::uint32_t Read(std::uint32_t pixel) const {
    if (largest == 0) return 0;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((value * 255 + largest / 2) / largest);
  }
};

struct Layout {
  std::uint32_t width = 0, height = 0;
  bool topDown = false;
  unsigned bits = 0;
  std::uint64_t pixelOffset = 0, rowBytes = 0;
  // Palette files.
  std::uint64_t paletteOffset = 0;
  std::uint32_t paletteEntries = 0;
  unsigned paletteEntryBytes = 4;
  // 16- and 32-bit files.
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
};

bool KnownHeaderSize(std::uint32_t bytes) {
  return bytes == 12 || bytes == 40 || bytes == 52 || bytes == 56 || bytes == 108 || bytes == 124;
}

bool ReadLayout(const std::uint8_t* p, std::size_t size, Layout* out) {
  if (size < kFileHeaderBytes + 12 || p[0] != 'B' || p[1] != 'M') return false;
  const std::uint32_t headerBytes = ReadLE32(p + 14);
  if (!KnownHeaderSize(headerBytes) || size < kFileHeaderBytes + headerBytes) return false;
  Layout l;
  l.pixelOffset = ReadLE32(p + 10);
  std::int64_t width = 0, height = 0;
  unsigned planes = 0;
  std::uint32_t compression = kRgb, coloursUsed = 0;
  if (headerBytes == 12) {
    width = ReadLE16(p + 18);
    height = ReadLE16(p + 20);
    planes = ReadLE16(p + 22);
    l.bits = ReadLE16(p + 24);
    l.paletteEntryBytes = 3;
  } else {
    width = static_cast<std::int32_t>(ReadLE32(p + 18));
    height = static_cast<std::int32_t>(ReadLE32(p + 22));
    planes = ReadLE16(p + 26);
    l.bits = ReadLE16(p + 28);
    compression = ReadLE32(p + 30);
    coloursUsed = ReadLE32(p + 46);
  }
  l.topDown = height < 0;
  if (height < 0) height = -height;
  if (planes != 1 || width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return false;
  l.width = static_cast<std::uint32_t>(width);
  l.height = static_cast<std::uint32_t>(height);

  std::uint64_t afterHeader = kFileHeaderBytes + headerBytes;
  if (compression == kBitFields) {
    if (l.bits != 16 && l.bits != 32) return false;
    if (headerBytes == 40) {
      // The three colour masks follow the header.
      if (size < afterHeader + 12) return false;
      afterHeader += 12;
    }
    for (int i = 0; i < 3; ++i) l.masks[i] = ReadLE32(p + 54 + 4 * i);
    l.masks[3] = headerBytes >= 56 ? ReadLE32(p + 66) : 0;
  } else if (compression == kRgb) {
    switch (l.bits) {
      case 1: case 4: case 8: case 24: break;
      case 16: l.masks[0] = 0x7C00; l.masks[1] = 0x03E0; l.masks[2] = 0x001F; break;
      case 32: l.masks[0] = 0x00FF0000; l.masks[1] = 0x0000FF00; l.masks[2] = 0x000000FF; l.masks[3] = 0xFF000000u; break;
      default: return false;
    }
  } else {
    return false;  // run-length and embedded JPEG/PNG data
  }
  if (l.pixelOffset < afterHeader) return false;
  if (l.bits <= 8) {
    // The palette lies between the header and the pixels; a file may hold fewer entries
    // than its bit depth allows.
    const std::uint32_t most = 1u << l.bits;
    const std::uint32_t wanted = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
    l.paletteOffset = afterHeader;
    l.paletteEntries = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(wanted, (l.pixelOffset - afterHeader) / l.paletteEntryBytes));
    if (l.paletteEntries == 0) return false;
  }
  l.rowBytes = (std::uint64_t{l.width} * l.bits + 31) / 32 * 4;
  if (l.pixelOffset + l.rowBytes * l.height > size) return false;
  *out = l;
  return true;
}

D3DFORMAT FormatOf(const Layout& l) {
  return (l.bits == 16 || l.bits == 32) && l.masks[3] != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
}

}  // namespace

bool ReadBmpInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info) {
  Layout l;
  if (!ReadLayout(data, size, &l)) return false;
  info->Width = l.width;
  info->Height = l.height;
  info->Format = FormatOf(l);
  return true;
}

bool DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image) {
  Layout l;
  if (!ReadLayout(data, size, &l) || std::uint64_t{l.width} * l.height > maxPixels) return false;
  std::vector<std::uint32_t> palette(l.paletteEntries);
  for (std::uint32_t i = 0; i < l.paletteEntries; ++i) {
    const std::uint8_t* e = data + l.paletteOffset + std::uint64_t{i} * l.paletteEntryBytes;
    palette[i] = kOpaque | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
  }
  const Channel channels[4] = {Channel(l.masks[0]), Channel(l.masks[1]), Channel(l.masks[2]), Channel(l.masks[3])};
  const bool alpha = l.masks[3] != 0;

  image->width = l.width;
  image->height = l.height;
  image->pixels.assign(std::size_t{l.width} * l.height, 0);
  std::uint32_t alphaSeen = 0;
  for (std::uint32_t y = 0; y < l.height; ++y) {
    const std::uint8_t* row = data + l.pixelOffset + l.rowBytes * y;
    const std::uint32_t outRow = l.topDown ? y : l.height - 1 - y;
    std::uint32_t* out = &image->pixels[std::size_t{outRow} * l.width];
    for (std::uint32_t x = 0; x < l.width; ++x) {
      std::uint32_t c = 0;
      if (l.bits <= 8) {
        const std::uint64_t bit = std::uint64_t{x} * l.bits;
        const unsigned shift = 8 - l.bits - static_cast<unsigned>(bit % 8);
        const std::uint32_t index = (row[bit / 8] >> shift) & ((1u << l.bits) - 1);
        c = index < l.paletteEntries ? palette[index] : kOpaque;
      } else if (l.bits == 24) {
        const std::uint8_t* px = row + std::size_t{x} * 3;
        c = kOpaque | (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | px[0];
      } else {
        const std::uint32_t v = l.bits == 16 ? ReadLE16(row + std::size_t{x} * 2) : ReadLE32(row + std::size_t{x} * 4);
        const std::uint32_t a = alpha ? channels[3].Read(v) : 0xFF;
        alphaSeen |= a;
        c = (a << 24) | (channels[0].Read(v) << 16) | (channels[1].Read(v) << 8) | channels[2].Read(v);
      }
      out[x] = c;
    }
  }
  if (alpha && alphaSeen == 0)
    for (std::uint32_t& c : image->pixels) c |= kOpaque;
  return true;
}
