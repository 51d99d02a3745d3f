#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformInternal.h"

// The layer has one cursor shape of its own, the system's arrow: the handle SetCursor gives
// back at first and takes again.
struct PlatformCursor {};

namespace {

struct WindowClass {
  UINT style = 0;
  WNDPROC procedure = nullptr;
  DWORD background = 0;
  int iconResource = 0;
};

struct IconResource {
  int size = 0;
  std::vector<DWORD> argb;
};

std::map<int, IconResource>& Icons() {
  static std::map<int, IconResource> icons;
  return icons;
}

// Gives the window the icon registered under the number; false when there is none.
bool ApplyIcon(SDL_Window* window, int id) {
  const auto icon = Icons().find(id);
  if (icon == Icons().end()) return false;
  const int size = icon->second.size;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<DWORD*>(icon->second.argb.data()), size, size,
                                                            32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return false;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
  return true;
}

std::map<std::string, WindowClass>& Classes() {
  static std::map<std::string, WindowClass> classes;
  return classes;
}

// Live windows in creation order; the first one receives system events that name no window.
std::vector<std::unique_ptr<PlatformWindow>>& Windows() {
  static std::vector<std::unique_ptr<PlatformWindow>> windows;
  return windows;
}

// The display count (ShowCursor) and the cursor set (SetCursor) decide together whether
// the cursor shows over our windows.
int g_cursorCount = 0;
PlatformCursor g_arrow;
HCURSOR g_currentCursor = &g_arrow;

void ApplyCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_ShowCursor(g_currentCursor != nullptr && g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

// While another program has the focus, the cursor belongs to it: over our window the
// player sees the shape that program set, not our missing cursor. So losing the focus
// puts the arrow back; the program hides the cursor again when it is activated.
int SDLCALL WatchFocus(void* /*context*/, SDL_Event* event) {
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
      platform_detail::WindowFromSdlId(event->window.windowID) != nullptr) {
    g_currentCursor = &g_arrow;
    ApplyCursor();
  }
  return 0;
}

void EraseWindow(HWND hwnd) {
  auto& windows = Windows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [hwnd](const std::unique_ptr<PlatformWindow>& w) { return w.get() == hwnd; }),
                windows.end());
}

}  // namespace

namespace platform_detail {

void RequestLayerGlAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into targets of its own (the back buffer has its own depth and
  // stencil); the window only receives the finished frame, so it needs no depth or stencil
  // buffer of its own, which the driver would otherwise allocate and clear.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool IsLiveWindow(HWND hwnd) {
  if (hwnd == nullptr) return false;
  for (const auto& w : Windows())
    if (w.get() == hwnd) return true;
  return false;
}

HWND MainWindow() {
  for (const auto& w : Windows())
    if (!w->destroying) return w.get();
  return nullptr;
}

HWND WindowFromSdlId(std::uint32_t id) {
  for (const auto& w : Windows())
    if (w->sdlWindowId == id && !w->destroying) return w.get();
  return nullptr;
}

void DestroyAllWindowsSilently() {
  for (const auto& w : Windows()) {
    DropMessagesFor(w.get());
    if (w->sdlWindow != nullptr) SDL_DestroyWindow(w->sdlWindow);
  }
  Windows().clear();
}

}  // namespace platform_detail

HINSTANCE GetModuleHandle() {
  // Any stable address identifies the program; the engine only passes it around.
  static char instanceTag;
  return &instanceTag;
}

BOOL RegisterIconResource(int id, int size, const DWORD* argbPixels) {
  if (id <= 0 || size < 1 || size > 256 || argbPixels == nullptr) return FALSE;
  IconResource& icon = Icons()[id];
  icon.size = size;
  icon.argb.assign(argbPixels, argbPixels + static_cast<std::size_t>(size) * size);
  return TRUE;
}

BOOL HasWindowIcon(HWND hwnd) { return platform_detail::IsLiveWindow(hwnd) && hwnd->hasIcon ? TRUE : FALSE; }

BOOL RegisterClassEx(const WNDCLASSEX* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return FALSE;
  const auto [it, inserted] = Classes().emplace(
      wc->lpszClassName, WindowClass{wc->style, wc->lpfnWndProc, wc->background, wc->iconResource});
  (void)it;
  return inserted ? TRUE : FALSE;
}

BOOL UnregisterClass(const char* className) {
  if (className == nullptr) return FALSE;
  return Classes().erase(className) != 0 ? TRUE : FALSE;
}

HWND CreateWindowEx(DWORD /*exStyle*/, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height) {
  if (className == nullptr) return nullptr;
  const auto cls = Classes().find(className);
  if (cls == Classes().end()) return nullptr;
  if (!platform_detail::EnsureSdlVideo()) return nullptr;

  Uint32 flags = (style & WS_VISIBLE) != 0 ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if ((style & WS_POPUP) != 0) flags |= SDL_WINDOW_BORDERLESS;
  const char* utf8Title = title != nullptr ? title : "";

  // The device layer draws with OpenGL 3.3 core into this window; a driver without GL
  // still gets a window (the device creation reports the failure later).
  platform_detail::RequestLayerGlAttributes();
  SDL_Window* sdlWindow = SDL_CreateWindow(utf8Title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (sdlWindow == nullptr) {
    SDL_GL_ResetAttributes();
    sdlWindow = SDL_CreateWindow(utf8Title, x, y, width, height, flags);
  }
  if (sdlWindow == nullptr) return nullptr;

  auto window = std::make_unique<PlatformWindow>();
  window->sdlWindow = sdlWindow;
  window->sdlWindowId = SDL_GetWindowID(sdlWindow);
  window->procedure = cls->second.procedure;
  window->classStyle = cls->second.style;
  window->background = cls->second.background;
  window->hasIcon = cls->second.iconResource != 0 && ApplyIcon(sdlWindow, cls->second.iconResource);
  HWND hwnd = window.get();
  Windows().push_back(std::move(window));
  // Character messages come from SDL's text input, which must be on for the window.
  SDL_StartTextInput();
  // A restarted SDL forgets its event watches and shows its cursor again.
  SDL_DelEventWatch(WatchFocus, nullptr);
  SDL_AddEventWatch(WatchFocus, nullptr);
  ApplyCursor();
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!platform_detail::IsLiveWindow(hwnd) || hwnd->destroying) return FALSE;
  hwnd->destroying = true;
  if (hwnd->procedure != nullptr) hwnd->procedure(hwnd, WM_DESTROY, 0, 0);
  platform_detail::DropMessagesFor(hwnd);
  if (hwnd->sdlWindow != nullptr) SDL_DestroyWindow(hwnd->sdlWindow);
  EraseWindow(hwnd);
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  if (!platform_detail::IsLiveWindow(hwnd)) return FALSE;
  const bool wasVisible = (SDL_GetWindowFlags(hwnd->sdlWindow) & SDL_WINDOW_SHOWN) != 0;
  if (cmdShow == SW_HIDE)
    SDL_HideWindow(hwnd->sdlWindow);
  else
    SDL_ShowWindow(hwnd->sdlWindow);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  // Nothing is painted outside the device's frames; the call only checks the handle.
  return platform_detail::IsLiveWindow(hwnd) ? TRUE : FALSE;
}

BOOL SetActiveWindow(HWND hwnd) {
  if (!platform_detail::IsLiveWindow(hwnd)) return FALSE;
  SDL_RaiseWindow(hwnd->sdlWindow);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!platform_detail::IsLiveWindow(hwnd) || rect == nullptr) return FALSE;
  // The client area: the engine uses the rectangle to confine the cursor to what it draws.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(hwnd->sdlWindow, &x, &y);
  SDL_GetWindowSize(hwnd->sdlWindow, &w, &h);
  *rect = RECT{x, y, x + w, y + h};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint*/) {
  if (!platform_detail::IsLiveWindow(hwnd)) return FALSE;
  SDL_SetWindowPosition(hwnd->sdlWindow, x, y);
  SDL_SetWindowSize(hwnd->sdlWindow, width, height);
  return TRUE;
}

BOOL IsFullScreenWindow(HWND hwnd) {
  if (!platform_detail::IsLiveWindow(hwnd)) return FALSE;
  return (SDL_GetWindowFlags(hwnd->sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0 ? TRUE : FALSE;
}

BOOL ClipCursor(const RECT* rect) {
  HWND hwnd = platform_detail::MainWindow();
  if (hwnd == nullptr) return TRUE;  // no window: nothing to confine the mouse to
  if (rect == nullptr) {
    SDL_SetWindowMouseRect(hwnd->sdlWindow, nullptr);
    return TRUE;
  }
  // SDL confines within one window, in window coordinates.
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(hwnd->sdlWindow, &wx, &wy);
  SDL_GetWindowSize(hwnd->sdlWindow, &ww, &wh);
  const int left = std::clamp(rect->left - wx, 0, ww);
  const int top = std::clamp(rect->top - wy, 0, wh);
  const int right = std::clamp(rect->right - wx, left, ww);
  const int bottom = std::clamp(rect->bottom - wy, top, wh);
  const SDL_Rect area{left, top, right - left, bottom - top};
  // Drivers without confinement (offscreen) refuse quietly; the game runs on regardless.
  SDL_SetWindowMouseRect(hwnd->sdlWindow, area.w > 0 && area.h > 0 ? &area : nullptr);
  return TRUE;
}

int ShowCursor(BOOL show) {
  g_cursorCount += show ? 1 : -1;
  ApplyCursor();
  return g_cursorCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_currentCursor;
  g_currentCursor = cursor;
  ApplyCursor();
  return previous;
}

BOOL IsCursorShowing() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return FALSE;
  return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  SDL_DisplayMode mode{};
  if (!platform_detail::EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    mode.w = 1024;
    mode.h = 768;
  }
  return index == SM_CXSCREEN ? mode.w : mode.h;
}

SDL_Window* GetSdlWindow(HWND hwnd) {
  return platform_detail::IsLiveWindow(hwnd) ? hwnd->sdlWindow : nullptr;
}
