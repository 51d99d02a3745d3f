#pragma once
// Image files built byte by byte for the decoder tests: PNG files of any colour type with
// stored (uncompressed) deflate blocks and correct checksums, TGA files of any kind, and
// edits of encoded files (a PNG chunk rewritten with its CRC, a JPEG's frame size).
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace image_fixture {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void PutBE32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline std::uint32_t GetBE32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

inline void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBE32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBE32(png, Crc32(&png[start], png.size() - start));
}

// Offset of the first chunk of the type (its length field), or npos.
inline std::size_t FindChunk(const Bytes& png, const char* type) {
  for (std::size_t at = 8; at + 8 <= png.size();) {
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type) return at;
    at += 12 + GetBE32(png, at);
  }
  return std::string::npos;
}

// Recomputes the CRC of the chunk at `at` after its data was edited.
inline void FixChunkCrc(Bytes& png, std::size_t at) {
  const std::uint32_t length = GetBE32(png, at);
  const std::uint32_t crc = Crc32(&png[at + 4], length + 4);
  for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

// Sets the size an encoded PNG claims in its header (the CRC is made right again).
inline Bytes PngClaiming(Bytes png, std::uint32_t width, std::uint32_t height) {
  const std::size_t ihdr = FindChunk(png, "IHDR");
  for (int i = 0; i < 4; ++i) {
    png[ihdr + 8 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[ihdr + 12 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  FixChunkCrc(png, ihdr);
  return png;
}

// A PNG of the colour type and bit depth from filtered rows (each starts with its filter
// byte), stored in uncompressed deflate blocks; extra chunks (PLTE, tRNS) go before IDAT.
inline Bytes MakePng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
                     const Bytes& rows, const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBE32(header, width);
  PutBE32(header, height);
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  AppendChunk(png, "IHDR", header);
  for (const auto& [type, data] : extra) AppendChunk(png, type, data);
  Bytes zlib = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(rows.size() - at, 65535);
    zlib.push_back(at + n == rows.size() ? 1 : 0);
    zlib.push_back(static_cast<std::uint8_t>(n));
    zlib.push_back(static_cast<std::uint8_t>(n >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~n));
    zlib.push_back(static_cast<std::uint8_t>(~n >> 8));
    zlib.insert(zlib.end(), rows.begin() + static_cast<std::ptrdiff_t>(at), rows.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < rows.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : rows) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(zlib, (b << 16) | a);
  AppendChunk(png, "IDAT", zlib);
  AppendChunk(png, "IEND", {});
  return png;
}

// Sets the size a JPEG claims in its frame header (the first SOFn marker).
inline Bytes JpegClaiming(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

// Offset of the first marker of the kind (0xFF, kind) in a JPEG, or npos.
inline std::size_t FindMarker(const Bytes& jpeg, std::uint8_t kind) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == kind) return i;
  return std::string::npos;
}

// A TGA file: the 18-byte header, an optional colour map, then the data as given.
struct Tga {
  std::uint8_t type = 2;
  std::uint16_t width = 1, height = 1;
  std::uint8_t bits = 24;
  std::uint8_t descriptor = 0x20;  // top-left origin
  std::uint16_t mapFirst = 0;
  std::uint8_t mapBits = 0;        // 0: no colour map
  Bytes map;                       // stored entries
  Bytes data;

  Bytes Build() const {
    const std::uint16_t mapBytes = static_cast<std::uint16_t>((mapBits + 7) / 8);
    const std::uint16_t entries = mapBits != 0 ? static_cast<std::uint16_t>(map.size() / mapBytes) : 0;
    Bytes b = {0, static_cast<std::uint8_t>(mapBits != 0 ? 1 : 0), type,
               static_cast<std::uint8_t>(mapFirst), static_cast<std::uint8_t>(mapFirst >> 8),
               static_cast<std::uint8_t>(entries), static_cast<std::uint8_t>(entries >> 8), mapBits,
               0, 0, 0, 0,
               static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), bits, descriptor};
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
  }
};

}  // namespace image_fixture
