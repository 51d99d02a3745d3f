/*
 * Copies the alpha channel of a texture into a byte array, one byte per pixel, row after row, and
 * answers hit tests from it. Build fills the array and Hit scales a point of the picture to a
 * pixel of the mask.
 */
#include "gui/AlphaMask.h"

#include "platform/D3DX9Tex.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

void CAlphaMask::Clear() {
  m_Bytes.clear();
  m_nWidth = m_nHeight = 0;
}

void CAlphaMask::Build(CTexture* texture) { Build(texture != nullptr ? texture->GetD3DTexture() : nullptr); }

// Level 0 is converted to A8R8G8B8 in system memory first, whatever its own format (16-bit,
// compressed or 32-bit), and the alpha bytes are read from the copy.
void CAlphaMask::Build(IDirect3DTexture9* texture) {
  // Cleared first, so each early return or failed step leaves an empty mask, not the one of the
  // previous texture.
  Clear();
  if (texture == nullptr || g_pD3DDevice == nullptr) return;
  D3DSURFACE_DESC desc{};
  IDirect3DSurface9* level = nullptr;
  IDirect3DSurface9* copy = nullptr;
  if (FAILED(texture->GetLevelDesc(0, &desc)) || FAILED(texture->GetSurfaceLevel(0, &level))) return;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
      SUCCEEDED(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    m_nWidth = desc.Width;
    m_nHeight = desc.Height;
    m_Bytes.resize(std::size_t{desc.Width} * desc.Height);
    for (unsigned y = 0; y < desc.Height; ++y) {
      // Rows are Pitch bytes apart, which may be more than Width * 4. In memory a pixel is blue,
      // green, red, alpha, so alpha is byte 3.
      const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::size_t{y} * locked.Pitch;
      for (unsigned x = 0; x < desc.Width; ++x) m_Bytes[std::size_t{y} * desc.Width + x] = row[x * 4 + 3];
    }
    copy->UnlockRect();
  }
  if (copy != nullptr) copy->Release();
  level->Release();
}

bool CAlphaMask::Hit(float dx, float dy, float w, float h) const {
  if (m_Bytes.empty() || w <= 0.0f || h <= 0.0f) return true;
  // Tested before the casts, since -0.5 would be cut to pixel 0.
  if (dx < 0.0f || dy < 0.0f) return false;
  // With a picture 100 wide and a mask 64 wide, dx = 50 reads column 32; dx = 100 gives 64, which
  // is outside.
  const auto u = static_cast<unsigned>(dx * static_cast<float>(m_nWidth) / w);
  const auto v = static_cast<unsigned>(dy * static_cast<float>(m_nHeight) / h);
  if (u >= m_nWidth || v >= m_nHeight) return false;
  return m_Bytes[std::size_t{v} * m_nWidth + u] != 0;
}
