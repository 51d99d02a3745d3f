#pragma once
// BMP files built byte by byte for the tests: a 14-byte file header, an information header
// of m_nInfoSize bytes (the first 40 filled in), the palette, optional extra bytes (bit
// masks), then the rows as given. Fields can be set to any value to make damaged files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

struct CBitmapFixture {
  std::int32_t m_nWidth = 1;
  std::int32_t m_nHeight = 1;
  std::uint16_t m_nBits = 24;
  std::uint32_t m_nCompression = 0;
  std::uint32_t m_nColoursUsed = 0;
  std::uint32_t m_nInfoSize = 40;
  std::vector<std::uint32_t> m_Palette;  // written as stored: blue, green, red, reserved
  std::string m_sExtra;                   // written between the palette and the rows
  std::string m_sPixels;                  // the stored rows, bottom row first
  std::int64_t m_nDataOffset = -1;        // -1: right after the extra bytes

  // Bytes per stored row, padded to 4.
  static std::size_t RowBytes(std::int32_t width, std::uint16_t bits) {
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  }

  // Zero-filled rows for the current size and bit count.
  void ClearPixels() {
    const std::int64_t rows = m_nHeight < 0 ? -static_cast<std::int64_t>(m_nHeight) : m_nHeight;
    m_sPixels.assign(RowBytes(m_nWidth, m_nBits) * static_cast<std::size_t>(rows), '\0');
  }

  // Stores value as the bits-wide field of pixel x of stored row r (leftmost pixel in the
  // high bits of a byte; 16 and 32 bits little-endian; 24 bits blue, green, red).
  void SetPixel(std::int32_t x, std::int32_t r, std::uint32_t value) {
    const std::size_t row = RowBytes(m_nWidth, m_nBits) * static_cast<std::size_t>(r);
    if (m_nBits < 8) {
      const std::size_t bit = static_cast<std::size_t>(x) * m_nBits;
      const unsigned shift = 8 - m_nBits - bit % 8;
      unsigned char& byte = reinterpret_cast<unsigned char&>(m_sPixels[row + bit / 8]);
      byte = static_cast<unsigned char>((byte & ~(((1u << m_nBits) - 1) << shift)) | (value << shift));
      return;
    }
    const std::size_t bytes = m_nBits / 8;
    for (std::size_t i = 0; i < bytes; ++i) m_sPixels[row + x * bytes + i] = static_cast<char>(value >> (8 * i));
  }

  std::string Build() const {
    std::string info;
    PutU32(info, m_nInfoSize);
    PutU32(info, static_cast<std::uint32_t>(m_nWidth));
    PutU32(info, static_cast<std::uint32_t>(m_nHeight));
    PutU16(info, 1);
    PutU16(info, m_nBits);
    PutU32(info, m_nCompression);
    PutU32(info, static_cast<std::uint32_t>(m_sPixels.size()));
    PutU32(info, 2835);
    PutU32(info, 2835);
    PutU32(info, m_nColoursUsed);
    PutU32(info, 0);
    if (m_nInfoSize > info.size() && m_nInfoSize < 4096) info.resize(m_nInfoSize, '\0');
    std::string palette;
    for (std::uint32_t entry : m_Palette) PutU32(palette, entry);
    const std::size_t headers = 14 + info.size() + palette.size() + m_sExtra.size();
    const std::uint32_t offset = m_nDataOffset >= 0 ? static_cast<std::uint32_t>(m_nDataOffset)
                                                    : static_cast<std::uint32_t>(headers);
    std::string file = "BM";
    PutU32(file, static_cast<std::uint32_t>(headers + m_sPixels.size()));
    PutU32(file, 0);
    PutU32(file, offset);
    return file + info + palette + m_sExtra + m_sPixels;
  }

  static void PutU16(std::string& out, std::uint16_t v) {
    out.resize(out.size() + 2);
    WriteLE16(&out[out.size() - 2], v);
  }
  static void PutU32(std::string& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    WriteLE32(&out[out.size() - 4], v);
  }
};
