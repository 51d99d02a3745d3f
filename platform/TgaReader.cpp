#include "platform/TgaReader.h"

#include <algorithm>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint32_t kOpaque = 0xFF000000u;

enum class Kind { Mapped = 1, TrueColour = 2, Grey = 3 };

struct Layout {
  Kind kind = Kind::TrueColour;
  bool runLength = false;
  bool topDown = false;
  std::uint32_t width = 0, height = 0;
  unsigned pixelBits = 0, pixelBytes = 0;
  // The colour map: entries from mapOffset; index mapFirst is the first.
  std::uint64_t mapOffset = 0;
  std::uint32_t mapFirst = 0, mapLength = 0;
  unsigned mapBits = 0, mapBytes = 0;
  std::uint64_t dataOffset = 0;
};

bool ColourBits(unsigned bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Walks the run-length packets: true when they cover every pixel inside the file.
bool PacketsFit(const std::uint8_t* p, std::size_t size, const Layout& l) {
  const std::uint64_t pixels = std::uint64_t{l.width} * l.height;
  std::uint64_t at = l.dataOffset;
  for (std::uint64_t done = 0; done < pixels;) {
    if (at >= size) return false;
    const std::uint32_t header = p[at++];
    const std::uint64_t count = (header & 0x7F) + 1;
    at += (header & 0x80) != 0 ? l.pixelBytes : count * l.pixelBytes;
    done += count;
  }
  return at <= size;
}

bool ReadLayout(const std::uint8_t* p, std::size_t size, Layout* out) {
  if (size < kHeaderBytes) return false;
  Layout l;
  const unsigned idLength = p[0], mapType = p[1], type = p[2];
  l.runLength = (type & 8) != 0;
  if ((type & ~8u) < 1 || (type & ~8u) > 3 || mapType > 1) return false;
  l.kind = static_cast<Kind>(type & ~8u);
  l.mapFirst = ReadLE16(p + 3);
  l.mapLength = mapType == 1 ? ReadLE16(p + 5) : 0;
  l.mapBits = mapType == 1 ? p[7] : 0;
  l.mapBytes = (l.mapBits + 7) / 8;
  l.width = ReadLE16(p + 12);
  l.height = ReadLE16(p + 14);
  l.pixelBits = p[16];
  l.pixelBytes = (l.pixelBits + 7) / 8;
  l.topDown = (p[17] & 0x20) != 0;
  if (l.width == 0 || l.height == 0 || l.width > kMaxImageSide || l.height > kMaxImageSide) return false;
  switch (l.kind) {
    case Kind::Mapped:
      if (mapType != 1 || l.mapLength == 0 || !ColourBits(l.mapBits)) return false;
      if (l.pixelBits != 8 && l.pixelBits != 16) return false;
      break;
    case Kind::TrueColour:
      if (!ColourBits(l.pixelBits)) return false;
      break;
    case Kind::Grey:
      if (l.pixelBits != 8 && l.pixelBits != 16) return false;
      break;
  }
  l.mapOffset = kHeaderBytes + idLength;
  l.dataOffset = l.mapOffset + std::uint64_t{l.mapLength} * l.mapBytes;
  if (l.dataOffset > size) return false;
  if (l.runLength ? !PacketsFit(p, size, l)
                  : l.dataOffset + std::uint64_t{l.width} * l.height * l.pixelBytes > size)
    return false;
  *out = l;
  return true;
}

D3DFORMAT FormatOf(const Layout& l) {
  switch (l.kind) {
    case Kind::Mapped: return l.mapBits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    case Kind::Grey: return l.pixelBits == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
    default: return l.pixelBits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  }
}

// A colour of 15, 16, 24 or 32 bits (B, G, R, A bytes; 5-5-5 words with the top bit unused).
std::uint32_t ReadColour(const std::uint8_t* p, unsigned bytes) {
  if (bytes == 2) {
    const std::uint32_t v = ReadLE16(p);
    auto scale = [](std::uint32_t c) { return (c * 255 + 15) / 31; };
    return kOpaque | (scale((v >> 10) & 31) << 16) | (scale((v >> 5) & 31) << 8) | scale(v & 31);
  }
  const std::uint32_t alpha = bytes == 4 ? std::uint32_t{p[3]} << 24 : kOpaque;
  return alpha | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

class PixelReader {
 public:
  PixelReader(const std::uint8_t* data, const Layout& l) : m_pData(data), m_Layout(l) {
    if (l.kind == Kind::Mapped) {
      m_Map.resize(l.mapLength);
      for (std::uint32_t i = 0; i < l.mapLength; ++i)
        m_Map[i] = ReadColour(data + l.mapOffset + std::uint64_t{i} * l.mapBytes, l.mapBytes);
    }
  }

  // The pixel whose bytes start at the offset (inside the file: checked by the layout).
  std::uint32_t At(std::uint64_t offset) const {
    const std::uint8_t* p = m_pData + offset;
    switch (m_Layout.kind) {
      case Kind::Mapped: {
        const std::uint32_t index = m_Layout.pixelBytes == 2 ? ReadLE16(p) : p[0];
        const std::uint32_t entry = index - m_Layout.mapFirst;
        return index >= m_Layout.mapFirst && entry < m_Map.size() ? m_Map[entry] : kOpaque;
      }
      case Kind::Grey: {
        const std::uint32_t g = p[0];
        const std::uint32_t a = m_Layout.pixelBytes == 2 ? std::uint32_t{p[1]} << 24 : kOpaque;
        return a | (g << 16) | (g << 8) | g;
      }
      default: return ReadColour(p, m_Layout.pixelBytes);
    }
  }

 private:
  const std::uint8_t* m_pData;
  const Layout& m_Layout;
  std::vector<std::uint32_t> m_Map;
};

}  // namespace

bool ReadTgaInfo(const std::uint8_t* data, std::size_t size, D3DXIMAGE_INFO* info) {
  Layout l;
  if (!ReadLayout(data, size, &l)) return false;
  info->Width = l.width;
  info->Height = l.height;
  info->Format = FormatOf(l);
  return true;
}

bool DecodeTga(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage* image) {
  Layout l;
  if (!ReadLayout(data, size, &l) || std::uint64_t{l.width} * l.height > maxPixels) return false;
  const PixelReader reader(data, l);
  const std::size_t pixels = std::size_t{l.width} * l.height;
  image->width = l.width;
  image->height = l.height;
  image->pixels.assign(pixels, 0);
  // Pixels in file order; row r of the file is row r (top first) or height - 1 - r.
  auto put = [&](std::size_t i, std::uint32_t c) {
    const std::size_t row = i / l.width, column = i % l.width;
    const std::size_t outRow = l.topDown ? row : l.height - 1 - row;
    image->pixels[outRow * l.width + column] = c;
  };
  std::uint64_t at = l.dataOffset;
  if (!l.runLength) {
    for (std::size_t i = 0; i < pixels; ++i, at += l.pixelBytes) put(i, reader.At(at));
    return true;
  }
  // The layout walked these packets already: they fit the file.
  for (std::size_t done = 0; done < pixels;) {
    const std::uint32_t header = data[at++];
    const std::size_t count = std::min<std::size_t>((header & 0x7F) + 1, pixels - done);
    if ((header & 0x80) != 0) {
      const std::uint32_t c = reader.At(at);
      at += l.pixelBytes;
      for (std::size_t k = 0; k < count; ++k) put(done + k, c);
    } else {
      for (std::size_t k = 0; k < count; ++k, at += l.pixelBytes) put(done + k, reader.At(at));
    }
    done += count;
  }
  return true;
}
