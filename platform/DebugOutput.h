#pragma once
// The debugger output: diagnostic text that the player never sees. On this platform it
// goes to standard error when the environment variable CORVANEX_DEBUG_OUTPUT is set.

void OutputDebugString(const char* text);

// Tests install a hook that receives every text instead of standard error.
using DebugOutputHook = void (*)(const char* text);
void SetDebugOutputHook(DebugOutputHook hook);
