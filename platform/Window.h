#pragma once
// The program's top-level window: class registration, creation, showing, cursor clipping.
#include "platform/WinTypes.h"

constexpr UINT CS_DBLCLKS = 0x0008;   // double clicks arrive as WM_xBUTTONDBLCLK
constexpr UINT CS_CLASSDC = 0x0040;

constexpr DWORD WS_POPUP = 0x80000000u;   // borderless
constexpr DWORD WS_VISIBLE = 0x10000000u;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

struct WNDCLASSEX {
  UINT style;
  WNDPROC lpfnWndProc;
  DWORD background;           // 0x00BBGGRR colour the window is cleared to before the first frame
  int iconResource;           // 0: none
  const char* lpszClassName;  // UTF-8
};

// The instance handle of the running program (the value WinMain receives).
HINSTANCE GetModuleHandle();

// The program's icon resources: an icon is a square of size x size ARGB pixels, rows top
// first, registered under its number before a window class names it (iconResource). The
// pixels are copied. False for a null picture, a size outside 1..256 or a number <= 0.
BOOL RegisterIconResource(int id, int size, const DWORD* argbPixels);
// True when the window was given its class's icon.
BOOL HasWindowIcon(HWND hwnd);

BOOL RegisterClassEx(const WNDCLASSEX* wc);
BOOL UnregisterClass(const char* className);

// Creates the window of a registered class. The window procedure receives messages from
// this call on. Fails (returns null) when the class is unknown or no video driver works.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style,
                    int x, int y, int width, int height);
BOOL DestroyWindow(HWND hwnd);  // sends WM_DESTROY to the window procedure first
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
BOOL SetActiveWindow(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Whether the window fills the screen in full-screen mode (the device's present parameters
// choose the mode: Windowed false puts the window there, true takes it back).
BOOL IsFullScreenWindow(HWND hwnd);

// Confines the mouse to the rectangle (screen pixels); null releases it.
BOOL ClipCursor(const RECT* rect);
// Shows or hides the system cursor over the window; returns the new display count. The
// cursor shows while the count is not negative and a cursor is set (SetCursor).
int ShowCursor(BOOL show);
// Sets the cursor shown over the program's windows; null shows none. Returns the cursor
// set before (the system's arrow at start). Leaves the display count of ShowCursor alone.
// While another program has the focus the cursor is that program's: losing the focus puts
// the arrow back, as the other program's cursor would be seen over the window.
HCURSOR SetCursor(HCURSOR cursor);
// Whether the cursor shows over the program's windows now (the count and the cursor set).
BOOL IsCursorShowing();

// Size of the primary screen (SM_CXSCREEN / SM_CYSCREEN).
int GetSystemMetrics(int index);

// The platform window of a handle, for the device layer (null when the handle is unknown).
struct SDL_Window;
SDL_Window* GetSdlWindow(HWND hwnd);
