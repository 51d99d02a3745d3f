#pragma once
// The program's own continuable exceptions and the routing of fatal faults.
//
// RaiseException calls the filter of the innermost guard synchronously. When the filter
// answers EXCEPTION_CONTINUE_EXECUTION the raise returns to its caller; when it answers
// EXCEPTION_EXECUTE_HANDLER the guard's body is left (the stack unwinds to RunGuarded,
// which returns false); EXCEPTION_CONTINUE_SEARCH asks the next outer guard, and with none
// left the process ends with a message on standard error (abort).
//
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) inside a guard reach the same
// filter, on an alternate stack, with the registers of the faulting context. A fault cannot
// continue: whatever the filter answers, the signal then goes on to the system, which ends
// the process.
//
// A C++ exception that leaves the guard's body is shown to the filter as
// EXCEPTION_CPP_THROW with the registers at the point where the guard caught it; then it
// is thrown on unless the filter asked for the handler.
#include <cstdint>

#include "platform/WinTypes.h"

constexpr DWORD EXCEPTION_NONCONTINUABLE = 0x1;
constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

// Codes under which faults and foreign exceptions reach a filter.
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;     // SIGSEGV, SIGBUS
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;  // SIGILL
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;   // SIGFPE
constexpr DWORD EXCEPTION_ABORT = 0xC0000409u;                // SIGABRT
constexpr DWORD EXCEPTION_CPP_THROW = 0xE06D7363u;            // a C++ exception left the guard

// Registers of the context in which the exception was raised or the fault happened (x86-64).
struct CONTEXT {
  std::uint64_t Rax, Rbx, Rcx, Rdx, Rsp, Rbp, Rdi, Rsi, Rip, EFlags;
};

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  void* ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  CONTEXT* ContextRecord;
};

using ExceptionFilter = LONG (*)(EXCEPTION_POINTERS*);

void RaiseException(DWORD code, DWORD flags, DWORD numberOfArguments, const ULONG_PTR* arguments);

// Runs body(context) under filter. Returns true when the body returned normally and
// false when the filter asked for the guard's handler.
bool RunGuarded(void (*body)(void*), void* context, ExceptionFilter filter);

// A fault's filter runs inside the signal handler; when it has not returned after this many
// seconds (60 by default) the process ends by SIGALRM, so a filter stuck on a lock the
// faulting code held cannot hang the program. 0 switches the watchdog off.
void SetFaultFilterWatchdog(unsigned seconds);

// A short description of an exception code or of a signal's code (the platform's message
// table), never null.
const char* FormatStatusMessage(DWORD code);
