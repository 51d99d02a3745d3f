#pragma once
// The outermost shell of the program: the entry, the guarded main function, the
// single-instance check, the window procedure and the two-mode message loop.
#include <string>

#include "platform/WinTypes.h"

// The product name: window class and title, and the head of the name the single-instance
// check holds.
inline constexpr const char* PRODUCT_NAME = "Corvanex";

// Copies started with different values of this variable do not count each other (an unset
// variable is one value). Tests that start copies of the game set it to their own process id,
// which the copies inherit, so that neither a copy a developer runs beside them nor another
// test's copies are counted.
inline constexpr const char* INSTANCE_SCOPE_VARIABLE = "CORVANEX_INSTANCE_SCOPE";

// Accelerator commands: nothing in the game acts on them.
constexpr WORD ID_ACCEL_QUIT = 40002;        // Ctrl+Q
constexpr WORD ID_ACCEL_FULLSCREEN = 40004;  // Alt+Enter

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
void SafeGameMain(const std::string& commandLine);
void GameMain(const std::string& commandLine);
// Takes this user's and display's instance name for the rest of the process: false when
// another copy of the game holds it (one copy runs per user and display).
bool IsSingleInstance();
LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ShutdownGame();

// Loads the program's accelerator table (Ctrl+Q, Alt+Enter).
HACCEL LoadGameAccelerators();

// The message loop: while the application is inactive it blocks for messages; while it is
// active it drains the queue and runs one frame each time the queue is empty. Ends on the
// quit message or when a frame returns false.
using FrameFunction = bool (*)();
void RunMessageLoop(HACCEL accelerators, FrameFunction frame);

// Raises the process's working-set limits to 100 MB / 512 MB when its maximum is lower.
void RaiseWorkingSetLimits();
