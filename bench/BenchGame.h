#pragma once
// The game as its main function starts it, for the engine benchmarks, without the
// single-instance and crash handling: a game folder with the build's demo content and an
// 800 x 600 windowed graphic.cfg, the platform, the window and the engine, and the turns of
// the message loop.
#include <filesystem>
#include <string>

#include "core/Config.h"
#include "core/Console.h"
#include "core/GamePath.h"
#include "core/GraphicSettings.h"
#include "core/ProcessGlobals.h"
#include "engine/Engine.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace nBench {

constexpr int GAME_WIDTH = 800;
constexpr int GAME_HEIGHT = 600;

// The content archive of this build: beside the benchmark's folder.
inline std::filesystem::path ContentArchive() {
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  for (const std::filesystem::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
    if (std::filesystem::exists(dir / "Resource0.pak")) return dir / "Resource0.pak";
  }
  return {};
}

// Copies the content archive into the folder and writes its graphic.cfg (windowed, width x
// height); false on failure.
inline bool MakeGameFolder(const std::filesystem::path& dir, int width = GAME_WIDTH, int height = GAME_HEIGHT) {
  const std::filesystem::path archive = ContentArchive();
  if (archive.empty()) return false;
  std::error_code error;
  std::filesystem::copy_file(archive, dir / "Resource0.pak", error);
  if (error) return false;
  ST_GRAPHIC_SETTINGS settings;
  settings.m_nWidth = width;
  settings.m_nHeight = height;
  settings.m_bFullScreen = 0;
  settings.m_dwBackBufferFormat = 22;  // X8R8G8B8
  settings.m_dwDepthFormat = 75;       // D24S8
  return settings.WriteFile((dir / "graphic.cfg").string());
}

inline LRESULT GameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEngine* engine = CSingleton<CEngine>::m_instance;
  if (engine != nullptr && engine->MsgProc(hwnd, message, wParam, lParam)) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class CBenchGame {
 public:
  CBenchGame(const std::string& dir, const char* className) : m_sDir(dir), m_pClassName(className) {}
  ~CBenchGame() { Stop(); }
  CBenchGame(const CBenchGame&) = delete;
  CBenchGame& operator=(const CBenchGame&) = delete;

  // Up to a started engine; false on any failure (an exception of the start-up included).
  bool Start(const std::string& commandLine) {
    if (!PlatformInit()) return false;
    m_bPlatform = true;
    g_bActive = true;
    WNDCLASSEX wc{};
    wc.style = CS_CLASSDC | CS_DBLCLKS;
    wc.lpfnWndProc = GameProc;
    wc.lpszClassName = m_pClassName;
    RegisterClassEx(&wc);
    nCfg::GamePath::m_instance = new nCfg::GamePath(m_sDir);
    CSingleton<CConsole>::Instance()->m_sExeDir = m_sDir;
    CConfig* config = CSingleton<CConfig>::Instance();
    config->Load("game.cfg");
    g_hWnd = CreateWindowEx(0, m_pClassName, m_pClassName, WS_POPUP | WS_VISIBLE, config->m_nWindowX,
                            config->m_nWindowY, static_cast<int>(config->m_nWidth),
                            static_cast<int>(config->m_nHeight));
    if (g_hWnd == nullptr) return false;
    try {
      CSingleton<CEngine>::Instance()->Init(commandLine);
    } catch (...) {
      return false;
    }
    CEngine* engine = CSingleton<CEngine>::m_instance;
    engine->SetActive(true);
    engine->ApplyGamma();
    return true;
  }

  // The same on the test scenes: "-nologo" (and a new game) start the first test scene
  // instead of the world level, until Stop.
  bool StartOnTestScenes(const std::string& commandLine) {
    CEngine::s_bStandInWorld = true;
    m_bStandInWorld = true;
    return Start(commandLine);
  }

  // One turn of the message loop: the queue, then one engine frame.
  bool Turn() {
    MSG msg{};
    while (PeekMessage(&msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return false;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return CSingleton<CEngine>::m_instance->Frame();
  }

  // Turns up to and including the next render; false when the loop ended.
  bool RunToPresent() {
    CEngine* engine = CSingleton<CEngine>::m_instance;
    for (int turn = 0; turn < 4; ++turn) {
      const bool rendering = engine->GetState() == ES_RENDER;
      if (!Turn()) return false;
      if (rendering) return true;
    }
    return false;
  }

  void Stop() {
    KillEngine();
    if (m_bStandInWorld) CEngine::s_bStandInWorld = false;
    m_bStandInWorld = false;
    KillSingleton<CConfig>();
    KillGamePath();
    KillSingleton<CConsole>();
    if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    if (m_bPlatform) {
      UnregisterClass(m_pClassName);
      ClearMessageQueue();
      PlatformShutdown();
      m_bPlatform = false;
    }
  }

 private:
  std::string m_sDir;
  const char* m_pClassName;
  bool m_bPlatform = false;
  bool m_bStandInWorld = false;
};

}  // namespace nBench
