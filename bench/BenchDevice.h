#pragma once
// What the 2D drawing benchmarks stand on: a temporary game folder whose Resource0.pak holds the
// benchmark's files, an offscreen window of the given size with a device on it, and the managers 2D
// drawing needs (effects, textures, the timer, the camera's screen projection) and the engine's
// hosts (engine/EngineHosts.h), installed first and removed last. Released in reverse order; the
// benchmark's own objects must be gone first.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ArchiveWriter.h"
#include "core/Config.h"
#include "core/FileSystem.h"
#include "core/GamePath.h"
#include "core/GlobalTimer.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/TextureManager.h"
#include "render/TextureUpdator.h"
#include "tests/support/EngineHostsScope.h"
#include "tests/support/PresentParameters.h"
#include "tests/support/TempDir.h"

class CBenchDevice {
 public:
  CBenchDevice(NSFileSystem::CArchiveWriter files, int width, int height) {
    std::ofstream out(m_Folder.Dir() + "Resource0.pak", std::ios::binary);
    if (!files.Write(out)) std::abort();
    out.close();
    Open(width, height);
  }

  // The same over a copy of an existing archive (the build's demo content).
  CBenchDevice(const std::filesystem::path& archive, int width, int height) {
    std::error_code error;
    std::filesystem::copy_file(archive, m_Folder.Path() / "Resource0.pak", error);
    if (error) std::abort();
    Open(width, height);
  }

  ~CBenchDevice() {
    KillSingleton<CCamera>();
    delete EffectManager::Instance();
    delete TextureUpdator::Instance();
    KillSingleton<CManager<CTextureNode>>();
    KillSingleton<CGlobalTimer>();
    KillSingleton<CConfig>();
    g_pD3DDevice->Release();
    g_pD3DDevice = nullptr;
    m_pD3D->Release();
    DestroyWindow(m_hWnd);
    UnregisterClass(CLASS_NAME);
    PlatformShutdown();
    KillSingleton<CFileSystem>();
    delete nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = m_pSavedPath;
  }

  CBenchDevice(const CBenchDevice&) = delete;
  CBenchDevice& operator=(const CBenchDevice&) = delete;

  HWND Window() const { return m_hWnd; }

 private:
  static constexpr const char* CLASS_NAME = "CorvanexBench";

  // The game folder's archive is in place: the file system, the window, the device and the managers.
  void Open(int width, int height) {
    m_pSavedPath = nCfg::GamePath::m_instance;
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_Folder.Dir());
    CSingleton<CFileSystem>::Instance()->OpenArchives("Resource.pak");

    g_nScreenWidth = width;
    g_nScreenHeight = height;
    g_fScreenWidth = static_cast<float>(width);
    g_fScreenHeight = static_cast<float>(height);
    if (!PlatformInit()) std::abort();
    WNDCLASSEX wc{0, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); }, 0, 0,
                  CLASS_NAME};
    RegisterClassEx(&wc);
    m_hWnd = CreateWindowEx(0, CLASS_NAME, "bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height);
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = WindowedTestParameters(m_hWnd, width, height);
    if (m_hWnd == nullptr || m_pD3D == nullptr ||
        FAILED(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &g_pD3DDevice)))
      std::abort();
    new EffectManager;
    new TextureUpdator;
    CSingleton<CGlobalTimer>::Instance()->Start();
    CSingleton<CCamera>::Instance()->SetScreenOrtho(static_cast<float>(width), static_cast<float>(height));
  }

  // The engine's answers to what the scenes built here ask of the layers above them.
  CEngineHostsScope m_Hosts;
  TempDir m_Folder{std::filesystem::temp_directory_path(), "corvanex-bench"};
  nCfg::GamePath* m_pSavedPath = nullptr;
  HWND m_hWnd = nullptr;
  IDirect3D9* m_pD3D = nullptr;
};
