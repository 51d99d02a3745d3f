/*
 * Builds a fresh platform, window and Direct3D 9 device before a test and takes them down again in
 * reverse order. A test usually draws through the quad helpers into the back buffer or an
 * off-screen target, copies the result into a vector of ARGB values, and compares single pixels
 * with a small tolerance. The readers return tightly packed rows, top row first, so one indexing
 * rule fits them all. Whatever a test creates on the device must be released before teardown,
 * which expects the last device reference to go there.
 */
#pragma once
// A started platform layer with an offscreen window and a device on it, and helpers to read
// the back buffer and to draw quads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/D3D9Device.h"
#include "platform/GLLoader.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "tests/support/PresentParameters.h"

// XYZRHW | DIFFUSE | TEX1: a vertex already in target pixels.
struct ScreenVertex {
  // Member order follows the order in which the FVF lays out a vertex: position, diffuse, then
  // texture coordinates. The struct size is passed as the stride, so a new field needs a matching
  // flag in kScreenFvf.
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// XYZ | TEX1.
struct TexturedVertex {
  float x, y, z;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// Channels of an ARGB colour within `tolerance` of each other.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
  // Takes one 8-bit channel per step, alpha last. With a tolerance of 2, 0xFF102030 matches
  // 0xFF122030 (red differs by 2) but not 0xFF132030 (red differs by 3).
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// Prints the actual value in hex on a mismatch, so the channels can be read directly.
MATCHER_P(NearColour, expected, "") {
  *result_listener << "0x" << std::hex << arg;
  return Near(arg, expected);
}
MATCHER_P2(NearColourWithin, expected, tolerance, "") {
  *result_listener << "0x" << std::hex << arg;
  return Near(arg, expected, tolerance);
}

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 64;

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

  // A failing ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs,
  // so the handles start as null and are checked there.
  void SetUp() override {
    ASSERT_TRUE(PlatformInit());
    WNDCLASSEX wc{0, Proc, 0, 0, "CorvanexDeviceTest"};
    ASSERT_TRUE(RegisterClassEx(&wc));
    // A popup window has no frame, so the whole 96 x 64 is client area.
    hwnd_ = CreateWindowEx(0, "CorvanexDeviceTest", "device", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    ASSERT_NE(hwnd_, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    parameters_ = DefaultParameters();
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_MIXED_VERTEXPROCESSING,
                                 &parameters_, &device_),
              D3D_OK);
    ASSERT_NE(device_, nullptr);
  }

  void TearDown() override {
    if (device_ != nullptr) {
      // Release returns the remaining count, so a texture or surface a test forgot to release
      // shows up here as a non-zero value.
      EXPECT_EQ(device_->Release(), 0u) << "something still holds the device";
    }
    if (d3d_ != nullptr) d3d_->Release();
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    UnregisterClass("CorvanexDeviceTest");
    // Messages left over from this window must not reach the next test.
    ClearMessageQueue();
    PlatformShutdown();
  }

  // Reads hwnd_, so it is only useful once the window exists.
  D3DPRESENT_PARAMETERS DefaultParameters() const { return WindowedTestParameters(hwnd_); }

  // The back buffer as ARGB, rows top first.
  std::vector<std::uint32_t> ReadBack(int* width = nullptr, int* height = nullptr) {
    std::vector<std::uint32_t> pixels;
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    if (surface == nullptr) return pixels;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits != nullptr) {
      pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch is in bytes and may exceed Width * 4, so the row start is computed on a byte
        // pointer before viewing it as 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                 static_cast<std::size_t>(y) * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) pixels[y * desc.Width + x] = row[x];
      }
      surface->UnlockRect();
    }
    // GetBackBuffer added a reference, which would otherwise outlive the test.
    surface->Release();
    if (width != nullptr) *width = static_cast<int>(desc.Width);
    if (height != nullptr) *height = static_cast<int>(desc.Height);
    return pixels;
  }

  // The window's framebuffer as ARGB, rows top first: what Present showed.
  static std::vector<std::uint32_t> ReadWindow(int width = kWidth, int height = kHeight) {
    std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(width) * height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    // BGRA bytes read as a little-endian 32-bit value give 0xAARRGGBB, the same layout as
    // D3DCOLOR.
    gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint32_t> pixels(bottomUp.size());
    // OpenGL returns the bottom row first, so rows are swapped: at height 64, output row 0 comes
    // from row 63.
    for (int y = 0; y < height; ++y)
      std::memcpy(&pixels[static_cast<std::size_t>(y) * width], &bottomUp[static_cast<std::size_t>(height - 1 - y) * width],
                  static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    return pixels;
  }

  // The width must be that of the image read: (5, 2) at width 96 is index 197. An index past the
  // end throws, but an x beyond the width lands in a later row.
  std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y, int width = kWidth) const {
    return pixels.at(static_cast<std::size_t>(y) * width + x);
  }

  // A managed A8R8G8B8 texture of w x h from ARGB texels (rows top first).
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, const std::vector<std::uint32_t>& texels,
                                 D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, pool, &texture, nullptr), D3D_OK);
    if (texture == nullptr) return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            texels[y * w + x];
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
  }

  // Draws the rectangle [x0, x1) x [y0, y1) of target pixels with the whole texture, as 2D
  // sprites are drawn: corners half a pixel up and left.
  void DrawScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour = 0xFFFFFFFF, float z = 0.5f) {
    // Direct3D 9 puts pixel centres at whole coordinates. For x from 0 to 4 the corners lie at
    // -0.5 and 3.5, covering centres 0 to 3, and pixel 0 samples u = 0.125, the centre of the
    // first texel in a 4-wide texture. The corners run in strip order: top left, top right, bottom
    // left, bottom right.
    const ScreenVertex quad[4] = {
        {x0 - 0.5f, y0 - 0.5f, z, 1.0f, colour, 0.0f, 0.0f},
        {x1 - 0.5f, y0 - 0.5f, z, 1.0f, colour, 1.0f, 0.0f},
        {x0 - 0.5f, y1 - 0.5f, z, 1.0f, colour, 0.0f, 1.0f},
        {x1 - 0.5f, y1 - 0.5f, z, 1.0f, colour, 1.0f, 1.0f},
    };
    ASSERT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  }

  // State for plain 2D drawing: no lighting, no depth, no culling, point sampling.
  // Clears to black and draws the texture over the top-left 4 x 4 pixels in 2D state.
  bool DrawTexturedCorner(IDirect3DBaseTexture9* texture) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    if (device_->BeginScene() != D3D_OK) return false;
    Use2DState();
    device_->SetTexture(0, texture);
    DrawScreenQuad(0, 0, 4, 4);
    // Unbinding keeps the device from holding on to the texture after the caller releases it.
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    return true;
  }

  // These settings stay on the device until changed, and the filters apply to sampler 0 only.
  void Use2DState() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }

  // An A8R8G8B8 render-target texture (it keeps the alpha written, which the X8R8G8B8 back
  // buffer does not) and a system-memory surface to read it through.
  struct Target {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* copy = nullptr;
    UINT width = 0, height = 0;
  };
  // Only creates the target; binding t.surface as render target is left to the test. Default-pool
  // render targets can't be locked, hence the system-memory copy, whose size and format must match
  // for GetRenderTargetData.
  Target MakeTarget(UINT width, UINT height) {
    Target t;
    t.width = width;
    t.height = height;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &t.texture, nullptr),
              D3D_OK);
    if (t.texture != nullptr) {
      EXPECT_EQ(t.texture->GetSurfaceLevel(0, &t.surface), D3D_OK);
    }
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &t.copy, nullptr),
              D3D_OK);
    return t;
  }
  std::vector<std::uint32_t> ReadTarget(const Target& t) {
    std::vector<std::uint32_t> pixels;
    EXPECT_EQ(device_->GetRenderTargetData(t.surface, t.copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(t.copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits == nullptr) return pixels;
    pixels.resize(static_cast<std::size_t>(t.width) * t.height);
    for (UINT y = 0; y < t.height; ++y)
      std::memcpy(&pixels[y * t.width], static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, t.width * 4);
    t.copy->UnlockRect();
    return pixels;
  }
  // Resetting the struct to nulls makes a second call harmless.
  static void ReleaseTarget(Target& t) {
    if (t.copy != nullptr) t.copy->Release();
    if (t.surface != nullptr) t.surface->Release();
    if (t.texture != nullptr) t.texture->Release();
    t = Target{};
  }
  void UseBackBuffer() {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    // SetRenderTarget keeps its own hold on the surface, so the reference from GetBackBuffer can
    // go.
    back->Release();
  }

  HWND hwnd_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS parameters_{};
};
