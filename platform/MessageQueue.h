#pragma once
// The message queue of the program's thread. System events (window, keyboard, mouse)
// become messages for the window procedure; posted messages come first, and the quit
// message is delivered when nothing else is waiting.
#include "platform/WinTypes.h"

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Blocks until a message arrives; returns 0 for WM_QUIT, non-zero otherwise.
BOOL GetMessage(MSG* msg);
// Takes a message when one is waiting (PM_REMOVE) or only looks (PM_NOREMOVE); never blocks.
BOOL PeekMessage(MSG* msg, UINT removeFlag);
// Character messages are produced from text input when keys are read, so this does nothing
// beyond reporting whether the message was a key message.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure of the message's window and returns its result.
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Default handling: WM_CLOSE destroys the window; everything else returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Drops everything waiting in the queue (posted messages, unread system events, quit).
void ClearMessageQueue();
// Whether a quit request waits, without taking anything from the queue: the main window's
// close button or a signal (SIGTERM, SIGINT) among the system events, a WM_CLOSE for the
// main window or a posted quit. For code that runs long without reading the queue.
bool QuitRequestWaiting();

// Accelerator tables: key combinations that become WM_COMMAND messages.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;  // FVIRTKEY with the modifier flags that must be held
  WORD key;    // virtual-key code
  WORD cmd;    // command number carried in LOWORD(wParam) of WM_COMMAND
};

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// When the message is a key-down (WM_KEYDOWN or WM_SYSKEYDOWN) matching an entry with
// exactly its modifiers held, sends WM_COMMAND (wParam = MAKEWPARAM(cmd, 1)) to the window
// procedure and returns non-zero; otherwise returns 0.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);
