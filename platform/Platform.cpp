#include "platform/Platform.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/CRuntime.h"
#include "platform/PlatformInternal.h"
#include "platform/QuitSignalClock.h"

namespace platform_detail {

void RegisterSdlQuitAtExit() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(SDL_Quit); });
}

bool EnsureSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  RegisterSdlQuitAtExit();
  // A window close must reach the program as WM_CLOSE only; SDL_QUIT is kept for signals
  // (SIGINT, SIGTERM), which SDL's default handlers turn into a quit event.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

}  // namespace platform_detail

BOOL PlatformInit() {
  platform_detail::LayerMilliseconds();  // the layer's clock starts here at the latest
  UseClassicNumericLocale();
  KeepFreedMemoryInProcess();
  const bool video = platform_detail::EnsureSdlVideo();
  // Without video the message queue can still carry posted messages and pushed events.
  if (!video && SDL_WasInit(SDL_INIT_EVENTS) == 0) SDL_InitSubSystem(SDL_INIT_EVENTS);
  // After SDL's own handlers, which it sets with its events.
  WatchQuitSignals();
  return video ? TRUE : FALSE;
}

void PlatformShutdown() {
  platform_detail::DestroyAllWindowsSilently();
  platform_detail::ResetMessageQueue();
  if (SDL_WasInit(0) != 0) SDL_Quit();
}

bool PlatformHasDisplay() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}
