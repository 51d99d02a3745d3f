#pragma once
// The one output function of the scripting layer: Lua's print, the debug library's prompt
// and the panic message of an unprotected script error all write through it. It discards
// the text unless the debug console is attached.

using PFN_CONSOLE_OUTPUT = void (*)(const char* text);

extern PFN_CONSOLE_OUTPUT g_pfnConsoleOutput;

// The default output function: the text is dropped.
void ConsoleOutputNothing(const char* text);
