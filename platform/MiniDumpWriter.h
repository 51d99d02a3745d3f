#pragma once
// The crash dump writer: a minidump of the running process with one thread (the one whose
// registers the caller hands over), its stack, the loaded ELF modules with their build
// ids, the exception, the system information and the Linux process streams (memory map,
// status, command line). See docs/minidump.md.
//
// Runs inside a signal handler: only system calls, no allocation, fixed buffers. One dump
// is written at a time; a second writer (another thread, or a fault inside the writer)
// is turned away.
#include <ucontext.h>

#include <cstdint>

namespace NMiniDump {

// Dump type bit: add every private writable mapping (heap, data, anonymous memory).
constexpr std::uint32_t kDumpWithFullMemory = 0x2;

struct ST_MINIDUMP_REQUEST {
  std::uint32_t dwDumpType = 0;
  const char* szPath = nullptr;       // UTF-8 file name
  std::uint32_t dwThreadId = 0;       // the kernel's thread id
  const ucontext_t* pContext = nullptr;  // that thread's registers
  // The exception: the signal number (0 for a snapshot), the signal's code and the
  // address (the faulting data address for memory faults, else the instruction).
  std::uint32_t dwExceptionCode = 0;
  std::uint32_t dwExceptionFlags = 0;
  std::uint64_t qwExceptionAddress = 0;
  std::uint32_t dwParameterCount = 0;  // at most 2
  std::uint64_t qwParameters[2] = {0, 0};
};

enum E_MINIDUMP_RESULT {
  MDR_WRITTEN,
  MDR_CANNOT_CREATE,  // the file could not be created
  MDR_WRITE_FAILED,   // writing failed, or another dump was being written
};

E_MINIDUMP_RESULT WriteDumpFile(const ST_MINIDUMP_REQUEST& request);

// Bounds of what a dump holds.
constexpr std::uint64_t kMaxStackBytes = 512 * 1024;
constexpr std::uint64_t kStackRedZone = 128;  // below the stack pointer, live in leaf functions
// A full dump takes the mappings in address order while they fit into this budget, and
// leaves out mappings none of whose pages is in memory.
constexpr std::uint64_t kMaxFullMemoryBytes = 2ull << 30;

}  // namespace NMiniDump
