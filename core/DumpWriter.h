#pragma once
// The crash dump writer: minidumps of the running process (see docs/minidump.md). Two
// kinds: one for a fault being handled (the signal handler passes what it received and
// the faulting thread's id) and a snapshot of the calling thread at the point of the
// call. Every function returns a status code and never raises or shows anything.
//
// File names are UTF-8 (narrow) or UTF-32 (wide) and at most kDumpMaxName units long.
// Everything may run inside a signal handler: the writer makes no allocation.
#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>

#include <cstddef>

enum E_DUMP_STATUS {
  DUMP_WRITTEN = 0,
  DUMP_LIBRARY_NOT_FOUND = 1,  // kept for the table; the writer is built in and always there
  DUMP_NO_WRITER = 2,          // likewise
  DUMP_BAD_ARGUMENT = 3,       // unreadable or unconvertible name, bad fault pointers, thread id 0
  DUMP_CANNOT_CREATE = 4,      // the dump file could not be created
  DUMP_WRITE_FAILED = 5,       // writing the dump failed (or another dump was being written)
  DUMP_NO_CALL_SITE = 6,       // the instruction that called the snapshot could not be found
  DUMP_NOT_LOADED = 8,         // initial status: loading not yet tried
};

constexpr std::size_t kDumpMaxName = 4096;

// What a signal handler received for the fault being handled.
struct ST_FAULT_POINTERS {
  const siginfo_t* pSignal;
  const ucontext_t* pContext;
};

// The writer is part of the program: always true, and the status becomes 0.
bool LoadDumpWriter();
// The last stored status (8 until the first load).
int GetDumpWriterStatus();

// A dump of the fault described by pointers, on thread threadId (the kernel's thread id).
int WriteExceptionDumpW(int dumpType, const wchar_t* fileName, pid_t threadId, const ST_FAULT_POINTERS* pointers);
int WriteExceptionDumpA(int dumpType, const char* fileName, pid_t threadId, const ST_FAULT_POINTERS* pointers);

// A dump of the calling thread: its registers as they were at the call, the instruction
// pointer set to the call instruction itself.
extern "C" int SnapshotDumpA(int dumpType, const char* fileName);
extern "C" int SnapshotDumpW(int dumpType, const wchar_t* fileName);

// Writes a snapshot with the given registers for the calling thread.
int WriteSnapshotDump(int dumpType, const wchar_t* fileName, const ucontext_t* context);

// UTF-8 to the wide form; false for bytes that do not decode or a text that does not fit
// (with its terminating zero) into capacity units.
bool ConvertAnsiToWide(const char* text, wchar_t* out, std::size_t capacity);
