#pragma once
// Message boxes: a real box when a display exists, standard error otherwise.
#include "platform/WinTypes.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;

// Text and caption are UTF-8; their control characters are shown as '?' (ShowControlCharacters,
// also for the hook and standard error), and a real box shows the text fitted to its size
// (FitTextToBox, "..." ending a text cut short); standard error gets the whole text.
// Blocks until the player closes the box; returns IDOK. A quit
// request (SIGTERM, SIGINT) while the box is up ends the process at once, with the exit
// code of the CQuitEndsProcess scope around the call (0 without one).
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Whether a box is up now (on any thread): a watch over the main thread waits while the
// player reads one.
bool MessageBoxShowing();
// The seconds boxes have been up since the start, the one up now included (from any
// thread): time that was the player's, not a script's.
double MessageBoxSeconds();

// Tests install a hook that receives every box instead of the display or standard error.
using MessageBoxHook = void (*)(const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);
