#include "engine/GameMain.h"

#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/Config.h"
#include "core/Console.h"
#include "core/GameException.h"
#include "core/GameExceptionFilter.h"
#include "core/GamePath.h"
#include "core/ProcessGlobals.h"
#include "engine/Engine.h"
#include "engine/GameIcon.h"
#include "engine/TimedViews.h"
#include "platform/CRuntime.h"
#include "platform/Counter.h"
#include "platform/FirstFrameExit.h"
#include "platform/FrameTimingExit.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/QuitEndsProcess.h"
#include "platform/RandomSeed.h"
#include "platform/StructuredException.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

namespace {

CEngine* g_pMainEngine = nullptr;
CConfig* g_pMainConfig = nullptr;
CConsole* g_pMainConsole = nullptr;

constexpr std::size_t WORKING_SET_MIN = 0x6400000;   // 100 MB
constexpr std::size_t WORKING_SET_MAX = 0x20000000;  // 512 MB

// One engine frame per empty-queue turn of the loop.
bool EngineFrame() { return g_pMainEngine->Frame(); }

void ClipCursorToWindow() {
  RECT rect{};
  if (GetWindowRect(g_hWnd, &rect)) ClipCursor(&rect);
}

void KillConfig() {
  KillSingleton<CConfig>();
  g_pMainConfig = nullptr;
}

void KillConsole() {
  KillSingleton<CConsole>();
  g_pMainConsole = nullptr;
}

void GameMainBody(void* context) { GameMain(*static_cast<const std::string*>(context)); }

// The copy's hold on its user's and display's instance name, for the rest of the process.
std::unique_ptr<CInstanceLock> g_pInstanceLock;

// A second start is told why no window opens: one line on standard error, and a box where
// a display can show one.
void ReportAnotherCopyRuns() {
  const char* text = "Corvanex is already running for this user on this display.";
  std::fprintf(stderr, "%s: %s\n", PRODUCT_NAME, text);
  if (PlatformHasDisplay()) MessageBox(nullptr, text, PRODUCT_NAME, MB_OK | MB_ICONINFORMATION);
}

void DispatchWithAccelerators(HACCEL accelerators, const MSG& msg) {
  if (TranslateAccelerator(msg.hwnd, accelerators, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
}

}  // namespace

void RaiseWorkingSetLimits() {
  std::size_t minimum = 0;
  std::size_t maximum = 0;
  if (GetProcessWorkingSetSize(&minimum, &maximum) && maximum < WORKING_SET_MAX)
    SetProcessWorkingSetSize(WORKING_SET_MIN, WORKING_SET_MAX);
}

int WinMain(HINSTANCE instance, HINSTANCE /*previous*/, const char* commandLine, int /*showCommand*/) {
  g_hInstance = instance;
  PlatformInit();
  // The measuring variables come from outside: a value they do not understand is told, not
  // passed over in silence.
  for (const std::string& notice : {FirstFrameExitValueNotice(std::getenv(FIRST_FRAME_EXIT_VARIABLE)),
                                    FrameTimingValueNotice(std::getenv(FRAME_TIMING_VARIABLE)),
                                    CTimedViews::ValueNotice(std::getenv(TIMED_VIEW_VARIABLE))}) {
    if (!notice.empty()) std::fprintf(stderr, "%s: %s", PRODUCT_NAME, notice.c_str());
  }

  WNDCLASSEX wc{};
  wc.style = CS_CLASSDC | CS_DBLCLKS;
  wc.lpfnWndProc = WndProc;
  wc.background = 0x000000;  // black
  wc.iconResource = GAME_ICON_RESOURCE;
  RegisterGameIcon();
  wc.lpszClassName = PRODUCT_NAME;
  // No thread is pinned to a processor: the game's counter reads the monotonic clock, which is
  // steady on every processor, and pinning would override the processors the user gave the
  // game (taskset) and crowd the renderer's threads, made later, onto one processor.
  RaiseWorkingSetLimits();
  RegisterClassEx(&wc);

  // The time seeds the random numbers, unless the test setting gives the seed.
  if (!SeedRandomFromEnvironment()) CrtSrand(static_cast<unsigned>(std::time(nullptr)));

  // An error that ends the game is reported once, naming what failed, and the process ends
  // with a code that says it failed.
  int exitCode = 0;
  try {
    SafeGameMain(commandLine != nullptr ? commandLine : "");
  } catch (const std::exception& e) {  // CGameException among them
    ReportFatalError(e.what());
    exitCode = FATAL_ERROR_EXIT_CODE;
  } catch (...) {
    ReportFatalError(FormatStatusMessage(EXCEPTION_CPP_THROW));
    exitCode = FATAL_ERROR_EXIT_CODE;
  }

  KillConsole();
  if (g_hWnd != nullptr) DestroyWindow(g_hWnd);
  g_hWnd = nullptr;
  UnregisterClass(PRODUCT_NAME);
  PlatformShutdown();
  return exitCode;
}

void SafeGameMain(const std::string& commandLine) {
  // When the filter asks for the guard's handler, the main function simply ends.
  RunGuarded(GameMainBody, const_cast<std::string*>(&commandLine), GameExceptionFilter);
}

void GameMain(const std::string& commandLine) {
  if (!IsSingleInstance()) {
    ReportAnotherCopyRuns();
    return;
  }
  // Until the loop runs, a quit request would wait for the whole start-up (the videos only
  // cut themselves short): meanwhile it ends the process at once, before anything has been
  // played that could be lost.
  std::optional<CQuitEndsProcess> quitDuringStartUp(std::in_place, 0);

  CreateGamePath();
  CreateDirectory((nCfg::GamePath::Instance()->GetExeDir() + "Saves/").c_str());

  g_pMainConsole = CSingleton<CConsole>::Instance();
  g_pMainConsole->SetLogName("game.log");

  g_pMainConfig = CSingleton<CConfig>::Instance();
  g_pMainConfig->Load("game.cfg");

  g_hWnd = CreateWindowEx(0, PRODUCT_NAME, PRODUCT_NAME, WS_POPUP | WS_VISIBLE | 0x8, g_pMainConfig->m_nWindowX,
                          g_pMainConfig->m_nWindowY, static_cast<int>(g_pMainConfig->m_nWidth),
                          static_cast<int>(g_pMainConfig->m_nHeight));
  if (g_hWnd == nullptr) THROW_GAME_EXCEPTION("Не удалось создать окно игры");

  g_pMainEngine = CSingleton<CEngine>::Instance();
  g_pMainEngine->Init(commandLine);
  g_pMainEngine->SetActive(g_bActive);

  // The table goes however the loop ends, a fatal error's exception included.
  const std::unique_ptr<PlatformAccelTable, BOOL (*)(HACCEL)> accelerators(LoadGameAccelerators(),
                                                                         &DestroyAcceleratorTable);
  ShowWindow(g_hWnd, SW_SHOWDEFAULT);
  UpdateWindow(g_hWnd);
  ClipCursorToWindow();
  g_pMainEngine->ApplyGamma();

  quitDuringStartUp.reset();
  RunMessageLoop(accelerators.get(), EngineFrame);

  ShutdownGame();
}

void RunMessageLoop(HACCEL accelerators, FrameFunction frame) {
  MSG msg{};
  for (;;) {
    if (!g_bActive) {
      if (!GetMessage(&msg)) return;
      DispatchWithAccelerators(accelerators, msg);
      continue;
    }
    if (PeekMessage(&msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      DispatchWithAccelerators(accelerators, msg);
      continue;
    }
    if (!frame()) return;
  }
}

HACCEL LoadGameAccelerators() {
  static const ACCEL table[] = {
      {FVIRTKEY | FNOINVERT | FCONTROL, 'Q', ID_ACCEL_QUIT},
      {FVIRTKEY | FNOINVERT | FALT, VK_RETURN, ID_ACCEL_FULLSCREEN},
  };
  return CreateAcceleratorTable(table, 2);
}

bool IsSingleInstance() {
  if (g_pInstanceLock != nullptr) return g_pInstanceLock->GetState() != CInstanceLock::E_TAKEN;
  const char* scope = std::getenv(INSTANCE_SCOPE_VARIABLE);
  g_pInstanceLock = std::make_unique<CInstanceLock>(
      CInstanceLock::NameForThisProcess(PRODUCT_NAME, scope != nullptr ? scope : ""));
  // A system that offers no instance names cannot tell whether another copy runs: the game
  // starts rather than refuse every start.
  return g_pInstanceLock->GetState() != CInstanceLock::E_TAKEN;
}

LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsDumpInProgress()) return DefWindowProc(hwnd, message, wParam, lParam);
  if (g_pMainEngine != nullptr && g_pMainEngine->MsgProc(hwnd, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATEAPP:
      g_bActive = wParam != 0;
      if (g_bActive) {
        // No system cursor over the window. The display count of ShowCursor is left
        // alone, so repeated activations do not pile up hiding steps.
        SetCursor(nullptr);
        ClipCursorToWindow();
      } else {
        ClipCursor(nullptr);
      }
      if (g_pMainEngine != nullptr) g_pMainEngine->SetActive(g_bActive);
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void ShutdownGame() {
  KillEngine();
  g_pMainEngine = nullptr;
  KillConfig();
  KillGamePath();
}
