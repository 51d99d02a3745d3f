#pragma once
// The exception filter of the guarded main function: missing files and exhausted video
// memory are logged, possibly shown in a "Внимание" notice, and the game goes on; any other
// fault is logged with the processor registers and shown, the game is saved in an
// emergency, and the fault goes on to the system. A C++ exception passing the filter is
// saved for in the same way but neither logged nor shown here: the handler that catches it
// reports its own text (ReportFatalError), so the player sees one box that names the failure.
#include <string>

#include "platform/StructuredException.h"
#include "platform/WinTypes.h"

LONG GameExceptionFilter(EXCEPTION_POINTERS* pointers);

// The exit code of every path that ends the game on an error (a Lua panic's included).
// Only the single-instance check and a normal close end with 0.
constexpr int FATAL_ERROR_EXIT_CODE = 1;

// Reports an error that ends the game: the text goes to the error log (after its header),
// to standard error and into the "ERROR" box; a quit request while the box is up ends the
// process with FATAL_ERROR_EXIT_CODE. Its control characters are shown as '?' everywhere;
// the box shows what fits on a screen (FatalErrorBoxText), the log and standard error the
// whole text. One report at a time: another thread's report waits
// until the one under way is done (which normally ends the process).
void ReportFatalError(const std::string& text);

// "Failed with error at address %X. Status message: %d: %s" to the error log and an "Error" box.
void ShowNtStatusError(DWORD status, void* address);
// "%s failed with error %d: %s" for the last system error (errno), to the log and an "Error" box.
void ShowWin32Error(const char* functionName);

// The emergency save the filter runs for foreign faults and escaping C++ exceptions: the core
// host's (core/CoreHost.h; the engine saves the game under "g_log" while a world level
// exists). Without a core host there is no game to save, and nothing is saved. It never
// throws: a save that fails is given up.
void EmergencySave();

// While a crash dump is being written the window procedure passes every message straight on.
bool IsDumpInProgress();
void SetDumpInProgress(bool inProgress);

// Writes a full-memory snapshot of the calling thread on request, into
// "Corvanex__<day>_<month>_<year>__<hour>_<minute>_<second>_exp.dmp" in the working
// directory, with a notice before and the outcome after. Returns the dump writer's status
// (0 when the dump was written).
int WriteMiniDump();

// Process-wide flags of the filter, for tests: the re-entry flag and the log header flag.
bool IsFilterActive();
void ResetExceptionFilterState();
