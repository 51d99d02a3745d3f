#pragma once
// An uncompressed BMP picture read through CGameFile, with a pixel fetch chosen for its
// format: palette formats (1, 4, 8 bits) look up the palette, 16 bits are read as 5-6-5,
// 24 bits as blue, green, red, 32 bits as stored. Fetches return 0xAARRGGBB with x from
// the left and y from the top; coordinates outside the picture are clamped to its edge.
//
// Every malformed file (bad header, a bit count other than these six, unsupported
// compression, absurd size, rows running past the end of the file) raises CGameException
// naming the file.
#include <cstdint>
#include <string>

#include "core/GameObject.h"

class CGameFile;

class CGameBitmap : public CGameObject {
 public:
  using PixelFetch = std::uint32_t (CGameBitmap::*)(int x, int y) const;

  // Sides beyond this are refused as damaged.
  static constexpr std::int32_t MAX_SIDE = 65536;

  CGameBitmap() = default;
  ~CGameBitmap() noexcept(false) override;

  // Loads (or reloads) the picture; true on success, every failure raises.
  bool Load(const std::string& name);

  // The fetch chosen at load; 0 before a load.
  std::uint32_t GetPixel(int x, int y) const;

  std::uint32_t GetPixelIndexed(int x, int y) const;
  std::uint32_t GetPixel565(int x, int y) const;
  std::uint32_t GetPixel24(int x, int y) const;
  std::uint32_t GetPixel32(int x, int y) const;

  std::int32_t GetWidth() const { return m_nWidth; }
  // The number of rows (positive for bottom-up and top-down pictures alike).
  std::int32_t GetHeight() const { return m_nHeight < 0 ? -m_nHeight : m_nHeight; }

  PixelFetch m_pfnGetPixel = nullptr;
  unsigned char* m_pPixels = nullptr;  // the stored rows, each padded to 4 bytes
  std::uint32_t* m_pPalette = nullptr; // 2^bits entries (blue, green, red, reserved), zero beyond those stored
  std::uint16_t m_nPaletteCount = 0;   // entries the file declares (colours used, or 2^bits)
  std::uint8_t m_nBitCount = 0;
  std::uint8_t m_nIndexMask = 0;
  std::int32_t m_nWidth = 0;
  std::int32_t m_nHeight = 0;          // as stored: negative for a top-down picture
  std::uint32_t m_nStride = 0;         // bits for palette formats, bytes for the others
  std::uint32_t m_nImageSize = 0;

 private:
  void Free();
  // The stored row of picture row y (from the top), with x and y clamped to the picture.
  std::uint32_t StoredRow(int& x, int y) const;
  // The bytes at offset, or null when they would lie outside the pixel array.
  const unsigned char* PixelBytes(std::uint64_t offset, std::uint32_t count) const;
};
