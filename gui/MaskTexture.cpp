#include "gui/MaskTexture.h"

#include "core/GameBitmap.h"

CMaskTexture::CMaskTexture(const std::string& bitmapName) {
  CGameBitmap bitmap;
  bitmap.Load(bitmapName);
  m_nWidth = static_cast<unsigned>(bitmap.GetWidth());
  m_nHeight = static_cast<unsigned>(bitmap.GetHeight());
  m_Bytes.resize(std::size_t{m_nWidth} * m_nHeight);
  for (unsigned y = 0; y < m_nHeight; ++y)
    for (unsigned x = 0; x < m_nWidth; ++x)
      m_Bytes[std::size_t{y} * m_nWidth + x] =
          static_cast<std::uint8_t>(bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y)) >> 8);
}
