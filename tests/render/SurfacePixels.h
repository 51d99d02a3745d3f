#pragma once
// The pixels of any surface the device can read back (render-target textures' levels, the
// back buffer), as 0xAARRGGBB values top row first; empty when the read-back failed.
#include "platform/D3D9Device.h"
#include "tests/render/RenderTestEnv.h"

inline ST_PIXELS ReadSurface(IDirect3DSurface9* surface) {
  ST_PIXELS out;
  D3DSURFACE_DESC desc{};
  if (surface == nullptr || FAILED(surface->GetDesc(&desc))) return out;
  IDirect3DSurface9* copy = nullptr;
  if (FAILED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                       &copy, nullptr)))
    return out;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(g_pD3DDevice->GetRenderTargetData(surface, copy)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    out.m_nWidth = desc.Width;
    out.m_nHeight = desc.Height;
    out.m_Data.resize(std::size_t{desc.Width} * desc.Height);
    for (unsigned y = 0; y < desc.Height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                 std::size_t{y} * locked.Pitch);
      for (unsigned x = 0; x < desc.Width; ++x) out.m_Data[std::size_t{y} * desc.Width + x] = row[x];
    }
    copy->UnlockRect();
  }
  copy->Release();
  return out;
}

// Whether every probe (x, y, colour) matches within the tolerance; failures name the pixel.
struct ST_PROBE {
  unsigned x, y;
  std::uint32_t colour;
};

inline void ExpectProbes(const ST_PIXELS& pixels, std::initializer_list<ST_PROBE> probes, int tolerance = 2) {
  for (const ST_PROBE& p : probes) {
    ASSERT_LT(p.x, pixels.m_nWidth);
    ASSERT_LT(p.y, pixels.m_nHeight);
    EXPECT_TRUE(RgbNear(pixels.At(p.x, p.y), p.colour, tolerance))
        << "pixel (" << p.x << ", " << p.y << ") is " << std::hex << pixels.At(p.x, p.y) << ", expected " << p.colour;
  }
}
