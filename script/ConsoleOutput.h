#pragma once
// The one output function of the scripting layer: Lua's print, the debug library's prompt
// and the panic message of an unprotected script error all write through it. It discards
// the text unless the debug console is attached.
//
// A seam of the scripting layer itself, not a connection to a layer above: the layer's debug
// console (WinConsole) points it at its window while open; a program that wants the text
// (a tool, a test) points it at its own printer and back at ConsoleOutputNothing. It is
// never null.

using PFN_CONSOLE_OUTPUT = void (*)(const char* text);

extern PFN_CONSOLE_OUTPUT g_pfnConsoleOutput;

// The default output function: the text is dropped.
void ConsoleOutputNothing(const char* text);
