#include "gui/AlphaMask.h"

#include "render/RenderDevice.h"
#include "render/Texture.h"

void CAlphaMask::Clear() {
  m_Bytes.clear();
  m_nWidth = m_nHeight = 0;
}

void CAlphaMask::Build(CTexture* texture) {
  Clear();
  IDirect3DTexture9* d3dTexture = texture != nullptr ? texture->GetD3DTexture() : nullptr;
  if (d3dTexture == nullptr) return;
  D3DSURFACE_DESC desc{};
  if (FAILED(d3dTexture->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8) return;
  D3DLOCKED_RECT locked{};
  if (FAILED(d3dTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return;
  m_nWidth = desc.Width;
  m_nHeight = desc.Height;
  m_Bytes.resize(std::size_t{desc.Width} * desc.Height);
  for (unsigned y = 0; y < desc.Height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::size_t{y} * locked.Pitch;
    for (unsigned x = 0; x < desc.Width; ++x) m_Bytes[std::size_t{y} * desc.Width + x] = row[x * 4 + 3];
  }
  d3dTexture->UnlockRect(0);
}

bool CAlphaMask::Hit(float dx, float dy, float w, float h) const {
  if (m_Bytes.empty() || w <= 0.0f || h <= 0.0f) return true;
  if (dx < 0.0f || dy < 0.0f) return false;
  const auto u = static_cast<unsigned>(dx * static_cast<float>(m_nWidth) / w);
  const auto v = static_cast<unsigned>(dy * static_cast<float>(m_nHeight) / h);
  if (u >= m_nWidth || v >= m_nHeight) return false;
  return m_Bytes[std::size_t{v} * m_nWidth + u] != 0;
}
