#pragma once
// State shared between the layer's own translation units (window registry, message queue,
// start-up). Not for engine code: it includes nothing of SDL so that it stays cheap.
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

struct SDL_Window;

// One window made by CreateWindowEx. Handles (HWND) point at these.
struct PlatformWindow {
  SDL_Window* sdlWindow = nullptr;
  std::uint32_t sdlWindowId = 0;
  WNDPROC procedure = nullptr;
  UINT classStyle = 0;
  DWORD background = 0;
  bool hasIcon = false;
  bool destroying = false;
};

namespace platform_detail {

// Starts SDL's video and event subsystems when they are not running yet; registers the
// exit-time SDL_Quit the first time SDL is started. False when no video driver works.
bool EnsureSdlVideo();
// Registers SDL_Quit with atexit once, so the process never ends with SDL half open.
void RegisterSdlQuitAtExit();

// Sets the GL attributes (3.3 core, double buffered, 24-bit depth, 8-bit stencil) for the next
// window or context the layer creates. Every GL window of the layer (the program's windows,
// the adapter query's and the device's helper windows) asks for exactly these: under EGL, SDL
// creates contexts with the configuration of the most recently created window, so windows
// with other attributes would make a context that does not fit the device's window.
void RequestLayerGlAttributes();

// Window registry (Window.cpp).
bool IsLiveWindow(HWND hwnd);
// The window that system events without a window of their own belong to (the first live one).
HWND MainWindow();
// The window an SDL window id belongs to; null for ids of windows the layer does not own.
HWND WindowFromSdlId(std::uint32_t id);
// Destroys every window without calling window procedures (shutdown).
void DestroyAllWindowsSilently();

// Message queue (MessageQueue.cpp).
// Removes posted and translated messages addressed to a window that is going away.
void DropMessagesFor(HWND hwnd);
// Empties the queue and forgets key state, the quit request and the mouse position.
void ResetMessageQueue();
// Milliseconds since the layer started (MSG::time).
DWORD LayerMilliseconds();

}  // namespace platform_detail
