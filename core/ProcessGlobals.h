#pragma once
// Process-wide values of the program's shell, read throughout the engine.
#include "platform/WinTypes.h"

extern HINSTANCE g_hInstance;  // the program instance handed to WinMain
extern HWND g_hWnd;            // the main window; owner of every message box
extern bool g_bActive;         // the application is active (selects the message-loop mode)
