#pragma once
// What the drawing benchmarks use to prove that a frame was really drawn: a one-pixel read of
// the back buffer (which waits for the frame), the whole back buffer read back for the final
// check, and a checksum of it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/D3D9Device.h"

// The back buffer as 0xAARRGGBB values, rows top first.
struct CBackBufferPixels {
  UINT m_nWidth = 0;
  UINT m_nHeight = 0;
  std::vector<std::uint32_t> m_Data;

  std::uint32_t At(int x, int y) const { return m_Data[static_cast<std::size_t>(y) * m_nWidth + x]; }
};

// Reads the back buffer's pixel at (x, y) (which waits for the frame); false when the read
// fails.
inline bool ReadPixelAt(IDirect3DDevice9* device, int x, int y, std::uint32_t* pixel) {
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return false;
  const RECT one{x, y, x + 1, y + 1};
  D3DLOCKED_RECT locked{};
  bool ok = SUCCEEDED(back->LockRect(&locked, &one, D3DLOCK_READONLY));
  if (ok) {
    std::memcpy(pixel, locked.pBits, sizeof *pixel);
    ok = SUCCEEDED(back->UnlockRect());
  }
  back->Release();
  return ok;
}

// Reads the top-left pixel of the back buffer; false when the read fails.
inline bool ReadOnePixel(IDirect3DDevice9* device, std::uint32_t* pixel) { return ReadPixelAt(device, 0, 0, pixel); }

// The whole back buffer; empty when it cannot be read.
inline CBackBufferPixels ReadBackBuffer(IDirect3DDevice9* device) {
  CBackBufferPixels pixels;
  IDirect3DSurface9* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(back->GetDesc(&desc)) && SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    pixels.m_nWidth = desc.Width;
    pixels.m_nHeight = desc.Height;
    pixels.m_Data.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels.m_Data[static_cast<std::size_t>(y) * desc.Width],
                  static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                  desc.Width * 4u);
    back->UnlockRect();
  }
  back->Release();
  return pixels;
}

// FNV-1a over the pixels' colour channels (the X8R8G8B8 back buffer's alpha carries nothing).
inline std::uint64_t PixelChecksum(const CBackBufferPixels& pixels) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint32_t p : pixels.m_Data) {
    hash ^= p & 0x00FFFFFFu;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Channels (red, green, blue) of two colours within `tolerance` of each other.
inline bool RgbWithin(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > tolerance || cb - ca > tolerance) return false;
  }
  return true;
}
