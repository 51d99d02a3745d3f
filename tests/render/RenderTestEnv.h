#pragma once
// Set-up shared by the render tests that draw: an offscreen window and device (its back
// buffer the window's size), a resource archive in a temporary folder holding the files the
// test adds, the effect manager, the texture updator and a running global timer. Everything
// is released at the end, the camera and the caches first.
//
// Screenshots: with CORVANEX_SCREENSHOT_DIR set, SaveScreenshot writes the back buffer there
// as a PNG; otherwise it does nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/FileSystem.h"
#include "core/GlobalTimer.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Tex.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "tests/support/PresentParameters.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/TextureManager.h"
#include "render/TextureNode.h"
#include "render/TextureUpdator.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/support/FakeRenderHost.h"

// The back buffer as 0xAARRGGBB values, top row first.
struct ST_PIXELS {
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  std::vector<std::uint32_t> m_Data;

  std::uint32_t At(unsigned x, unsigned y) const { return m_Data[std::size_t{y} * m_nWidth + x]; }
};

// Whether two colours differ by at most tolerance in each of red, green and blue.
inline bool RgbNear(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > tolerance || cb - ca > tolerance) return false;
  }
  return true;
}

// An effect that draws the texture of stage 0 as it is: no depth, no culling, no lighting,
// no blending, point filtering.
inline constexpr const char* TEXTURE_ONLY_EFFECT = R"(
technique T0 {
  pass P0 {
    ZEnable = False; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    ColorOp[1] = Disable;
    MinFilter[0] = Point; MagFilter[0] = Point; MipFilter[0] = None;
  }
}
)";

// The camera at the origin looking along +z with a 90-degree view on a square target: a
// point (x, y, z) lands at (0.5 + 0.5 x / z, 0.5 - 0.5 y / z) of the target's width and height.
inline void LookFromOriginAlongZ() {
  D3DXMATRIX view, projection;
  D3DXMatrixIdentity(&view);
  D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetViewMatrix(view);
  camera->SetProjectionMatrix(projection);
}

class CRenderTestEnv {
 public:
  CRenderTestEnv(unsigned width, unsigned height) : m_nWidth(width), m_nHeight(height) {
    m_fSavedW = g_fScreenWidth;
    m_fSavedH = g_fScreenHeight;
    m_nSavedW = g_nScreenWidth;
    m_nSavedH = g_nScreenHeight;
    g_nScreenWidth = static_cast<int>(width);
    g_nScreenHeight = static_cast<int>(height);
    g_fScreenWidth = static_cast<float>(width);
    g_fScreenHeight = static_cast<float>(height);
    CTextureNode::ForgetTextureQuality();
    if (!PlatformInit()) return;
    WNDCLASSEX wc{0, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); }, 0, 0,
                  "CorvanexRenderTest"};
    RegisterClassEx(&wc);
    m_hWnd = CreateWindowEx(0, "CorvanexRenderTest", "render test", WS_POPUP | WS_VISIBLE, 0, 0,
                            static_cast<int>(width), static_cast<int>(height));
    if (m_hWnd == nullptr) return;
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_pD3D == nullptr) return;
    m_Params = WindowedTestParameters(m_hWnd, width, height);
    if (FAILED(m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_MIXED_VERTEXPROCESSING,
                                    &m_Params, &g_pD3DDevice)))
      g_pD3DDevice = nullptr;
    new EffectManager;
    new TextureUpdator;
    CSingleton<CGlobalTimer>::Instance()->Start();
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetScreenOrtho(static_cast<float>(width), static_cast<float>(height));
  }

  ~CRenderTestEnv() {
    KillSingleton<CCamera>();
    delete EffectManager::Instance();
    delete TextureUpdator::Instance();
    KillSingleton<CManager<CTextureNode>>();
    KillSingleton<CGlobalTimer>();
    KillSingleton<CConfig>();
    if (g_pD3DDevice != nullptr) g_pD3DDevice->Release();
    g_pD3DDevice = nullptr;
    if (m_pD3D != nullptr) m_pD3D->Release();
    if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
    UnregisterClass("CorvanexRenderTest");
    PlatformShutdown();
    g_fScreenWidth = m_fSavedW;
    g_fScreenHeight = m_fSavedH;
    g_nScreenWidth = m_nSavedW;
    g_nScreenHeight = m_nSavedH;
    CTextureNode::ForgetTextureQuality();
  }
  CRenderTestEnv(const CRenderTestEnv&) = delete;
  CRenderTestEnv& operator=(const CRenderTestEnv&) = delete;

  bool Ready() const { return g_pD3DDevice != nullptr; }

  // Adds a file to the archive mounted by Mount.
  CRenderTestEnv& Add(const std::string& name, const std::string& bytes) {
    m_Archive.Add(name, bytes);
    return *this;
  }
  void Mount() {
    m_Files.WriteArchive(0, m_Archive.Build());
    m_Files.Mount();
  }
  std::string Dir() const { return m_Files.Dir(); }

  // The back buffer, read through a system-memory copy.
  ST_PIXELS ReadBack() const {
    ST_PIXELS out;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return out;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    if (SUCCEEDED(g_pD3DDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                            D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(g_pD3DDevice->GetRenderTargetData(back, copy))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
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
    }
    if (copy != nullptr) copy->Release();
    back->Release();
    return out;
  }

  // Writes the back buffer as <CORVANEX_SCREENSHOT_DIR>/<name>.png when the variable is set.
  static void SaveScreenshot(const std::string& name) {
    const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    std::filesystem::create_directories(dir);
    IDirect3DSurface9* back = nullptr;
    if (FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
    const std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back, nullptr, nullptr), D3D_OK) << path;
    back->Release();
  }

  unsigned m_nWidth;
  unsigned m_nHeight;
  HWND m_hWnd = nullptr;
  IDirect3D9* m_pD3D = nullptr;
  D3DPRESENT_PARAMETERS m_Params{};

 private:
  CFakeRenderHost m_RenderHost;  // what the cameras and shadows drawn here ask
  CFileSystemEnv m_Files;
  CArchiveFixture m_Archive{1};
  float m_fSavedW = 0, m_fSavedH = 0;
  int m_nSavedW = 0, m_nSavedH = 0;
};

// The tests need the offscreen device (Mesa's software rasteriser is enough).
#define REQUIRE_DEVICE(env) ASSERT_TRUE((env).Ready()) << "no OpenGL 3.3 device could be made"
