#pragma once
// The program's own exception codes: conditions the game reports and then goes on from.
// They are raised as continuable exceptions (platform/StructuredException.h) and handled by
// GameExceptionFilter, which logs them, may show a notice, and lets the raise return.
#include "platform/DxErr.h"
#include "platform/WinTypes.h"

// A content file could not be opened. Parameter 0: a `new char[]` string with the file
// name, freed by the filter.
constexpr DWORD EXCEPTION_GAME_FILE_NOT_FOUND = 0xE0000002u;
// The device ran out of memory. Parameter 0: a `new char[]` string with the result's name.
constexpr DWORD EXCEPTION_GAME_OUT_OF_VIDEO_MEMORY = 0xE0000003u;
// Raised for the result value 0xE0000004 itself; the filter ignores it.
constexpr DWORD EXCEPTION_GAME_IGNORABLE = 0xE0000004u;

// Raises EXCEPTION_GAME_FILE_NOT_FOUND for the file; returns when the filter lets the game go on.
void RaiseFileNotFound(const char* fileName);

// Passes a device result through the program's checks: out of memory raises the
// video-memory notice, 0xE0000004 raises the ignorable code, any other failure passes
// silently (callers that need the resource check it themselves). File and line are unused.
void CheckD3DResult(HRESULT result, const char* file, int line);
