#pragma once
// The mask of a screen with irregular controls: one byte per pixel, the number (0..255) of
// the control the pixel belongs to. Made from a bitmap: each byte is the green channel
// (bits 8 to 15) of the pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "core/GameObject.h"

class CMaskTexture : public CGameObject {
 public:
  // Reads the bitmap through the game's file system; a damaged file raises CGameException
  // naming it.
  explicit CMaskTexture(const std::string& bitmapName);

  unsigned GetWidth() const { return m_nWidth; }
  unsigned GetHeight() const { return m_nHeight; }
  // The byte of the pixel; 0 outside the mask.
  std::uint8_t GetByte(unsigned x, unsigned y) const {
    return x < m_nWidth && y < m_nHeight ? m_Bytes[std::size_t{y} * m_nWidth + x] : 0;
  }

 private:
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  std::vector<std::uint8_t> m_Bytes;  // rows top to bottom
};
