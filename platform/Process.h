#pragma once
// Process services: the module path, directories, processor affinity, working-set limits,
// the list of running processes and the end of the process.
#include <string>
#include <vector>

#include "platform/WinTypes.h"

// Full path of the running executable (from /proc/self/exe), whatever its length; empty
// when it cannot be read.
std::string GetModuleFileName();

// Creates one directory; false when it exists already or cannot be made.
BOOL CreateDirectory(const char* path);

// Pins the process's threads to the processors of the mask (bit n = processor n).
BOOL SetProcessAffinityMask(std::uint64_t mask);

// Memory limits of the process (the resident-set limit on this platform), in bytes.
BOOL GetProcessWorkingSetSize(std::size_t* minimum, std::size_t* maximum);
BOOL SetProcessWorkingSetSize(std::size_t minimum, std::size_t maximum);

struct PROCESSENTRY {
  DWORD th32ProcessID;
  DWORD th32ParentProcessID;
};

// Every running process, in the order /proc lists them; false when /proc cannot be read.
// Processes that have ended (waiting for their parent to collect them, or being torn
// down) are not running and are left out.
BOOL ListProcesses(std::vector<PROCESSENTRY>* processes);
// The name of a process's first module: the file name of its executable, or the name the
// kernel keeps for it when the executable cannot be read; false when the process is gone
// or has ended.
BOOL GetFirstModuleName(DWORD processId, std::string* name);

// Ends the process at once with the code, running no destructors or exit handlers.
[[noreturn]] void ExitProcess(UINT exitCode);
