#pragma once
// Synthetic input: each call puts one system event into the event queue, as the player's
// keyboard, mouse or window manager would, and GetMessage/PeekMessage translate it like any
// other. For tests and for feeding recorded input; events go to the program's window.
// All return FALSE when the event subsystem is not running.
#include "platform/WinTypes.h"

// A key by its SDL key name ("Q", "Return", "Left Ctrl", "Left Alt", "F1", "Keypad 5").
BOOL InjectKey(const char* keyName, bool down, bool repeat = false);
// Typed text, UTF-8 (split into as many events as needed).
BOOL InjectText(const char* utf8);

enum class InjectedButton { Left, Middle, Right };
// dx, dy: the motion since the previous position, as the mouse reports it with every move.
BOOL InjectMouseMove(int x, int y, int dx = 0, int dy = 0);
// clicks: 1 for a single click, 2 for the second press of a double click.
BOOL InjectMouseButton(InjectedButton button, bool down, int x, int y, int clicks = 1);
// Notches of the wheel, positive away from the player.
BOOL InjectMouseWheel(int notches);

enum class InjectedWindowEvent { FocusGained, FocusLost, Close, Quit };
BOOL InjectWindowEvent(InjectedWindowEvent kind);
BOOL InjectResize(int width, int height);
