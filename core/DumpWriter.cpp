/*
 * Writes minidumps, either for a thread stopped by a signal or as a snapshot of the calling
 * thread. Both ways check the file name without faulting, turn it into UTF-8, pass the loading
 * guard and fill a request for NMiniDump::WriteDumpFile. The narrow variants widen the name first
 * and then share the wide path. Exception dumps leave their result in g_nStatus, which the guard
 * reads on the next call; snapshots only return theirs.
 */
#include "core/DumpWriter.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/MiniDumpCallSite.h"
#include "platform/MiniDumpContext.h"
#include "platform/MiniDumpMaps.h"
#include "platform/MiniDumpWriter.h"

namespace {

// Holds both the loading state and the result of the last exception dump, so a result replaces the
// loading state.
volatile int g_nStatus = DUMP_NOT_LOADED;

// The loading guard of the writers.
bool EnsureLoaded() {
  if (g_nStatus == DUMP_NOT_LOADED) LoadDumpWriter();
  // Only the loading failures stop a writer: after a dump that ended in DUMP_WRITE_FAILED the next
  // one is still tried.
  return g_nStatus != DUMP_LIBRARY_NOT_FOUND && g_nStatus != DUMP_NO_WRITER && g_nStatus != DUMP_NOT_LOADED;
}

// Writes into the caller's buffer without allocating, and returns false when the text does not
// fit. U+0416 needs two bytes: 0xC0 | 0x10 gives D0, 0x80 | 0x16 gives 96.
bool EncodeUtf8(const wchar_t* text, char* out, std::size_t capacity) {
  std::size_t n = 0;
  for (; *text != L'\0'; ++text) {
    const auto cp = static_cast<std::uint32_t>(*text);
    // Surrogates and values above 0x10FFFF have no UTF-8 form, so the whole name is refused.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    const std::size_t need = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    // The extra 1 keeps room for the terminator: with capacity 4, three ASCII letters fit and a
    // fourth does not.
    if (n + need + 1 > capacity) return false;
    if (need == 1) {
      out[n++] = static_cast<char>(cp);
      continue;
    }
    // Indexed by the byte count; entries 0 and 1 only fill the places, as single bytes were
    // handled above.
    const std::uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out[n++] = static_cast<char>(lead[need] | (cp >> (6 * (need - 1))));
    for (std::size_t i = need - 1; i > 0; --i) out[n++] = static_cast<char>(0x80 | ((cp >> (6 * (i - 1))) & 0x3F));
  }
  out[n] = '\0';
  return true;
}

// The length of a zero-terminated text of unit-sized characters, read page by page
// without faulting; false when it is unreadable or longer than maxUnits.
bool SafeTextLength(const void* text, std::size_t unit, std::size_t maxUnits, std::size_t* length) {
  auto address = reinterpret_cast<std::uintptr_t>(text);
  // Alignment keeps a character from straddling two pages, so each page can be scanned alone.
  if (address == 0 || address % unit != 0) return false;
  constexpr std::uintptr_t kPage = 4096;
  std::uint8_t page[kPage];
  std::size_t units = 0;
  while (units <= maxUnits) {
    // The first read stops at the page's end and later ones take whole pages, so no page behind
    // the terminator is touched. An address ending in FF8 gives a span of 8, then 4096.
    const std::size_t span = kPage - address % kPage;
    if (!NMiniDump::SafeReadMemory(address, page, span)) return false;
    for (std::size_t at = 0; at + unit <= span; at += unit, ++units) {
      bool zero = true;
      for (std::size_t k = 0; k < unit; ++k) zero = zero && page[at + k] == 0;
      if (zero) {
        *length = units;
        // The scan finishes the page it is in, so a terminator can turn up beyond maxUnits; the
        // text is then too long.
        return units <= maxUnits;
      }
    }
    address += span;
  }
  return false;
}

// The status code of what the file writer reports.
int StatusOf(NMiniDump::E_MINIDUMP_RESULT result) {
  if (result == NMiniDump::MDR_WRITTEN) return DUMP_WRITTEN;
  // Every result other than written or cannot create counts as a failed write.
  return result == NMiniDump::MDR_CANNOT_CREATE ? DUMP_CANNOT_CREATE : DUMP_WRITE_FAILED;
}

}  // namespace

// Decodes the text strictly as UTF-8: malformed, overlong or surrogate sequences and a text that
// does not fit give false, and out may then hold an unterminated part. D0 96 starts as 0x10 and
// becomes 0x10 << 6 | 0x16 = 0x416.
bool ConvertAnsiToWide(const char* text, wchar_t* out, std::size_t capacity) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  std::size_t n = 0;
  while (*p != 0) {
    std::uint32_t cp = *p;
    int extra = 0;
    if (cp >= 0xF0 && cp <= 0xF4) extra = 3, cp &= 0x07;
    else if (cp >= 0xE0 && cp <= 0xEF) extra = 2, cp &= 0x0F;
    else if (cp >= 0xC2 && cp <= 0xDF) extra = 1, cp &= 0x1F;
    else if (cp >= 0x80) return false;
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // A terminator inside a sequence fails this test too, so the loop does not run past the end
      // of the text.
      if ((*p & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (*p & 0x3Fu);
    }
    const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed: E0 80 80 decodes to 0, below the 0x800 a
    // three-byte form must reach. F4 90 80 80 gives 0x110000 and fails the upper limit.
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (n + 1 >= capacity) return false;
    out[n++] = static_cast<wchar_t>(cp);
  }
  if (capacity == 0) return false;
  out[n] = L'\0';
  return true;
}

// Loads no library; it only moves the status to a value the guard lets through.
bool LoadDumpWriter() {
  g_nStatus = DUMP_WRITTEN;
  return true;
}

// DUMP_WRITTEN can also mean that the writer is merely loaded, with no dump made yet.
int GetDumpWriterStatus() { return g_nStatus; }

// Copies the signal record and the context into locals before use, so an unreadable pointer gives
// DUMP_BAD_ARGUMENT. The order of the checks matters: fault must be read before its pSignal and
// pContext can be followed.
int WriteExceptionDumpW(int dumpType, const wchar_t* fileName, pid_t threadId, const ST_FAULT_POINTERS* pointers) {
  std::size_t length = 0;
  ST_FAULT_POINTERS fault{};
  siginfo_t signal{};
  ucontext_t context{};
  if (!SafeTextLength(fileName, sizeof(wchar_t), kDumpMaxName - 1, &length) || length == 0 || threadId <= 0 ||
      !NMiniDump::SafeReadMemory(reinterpret_cast<std::uintptr_t>(pointers), &fault, sizeof fault) ||
      !NMiniDump::SafeReadMemory(reinterpret_cast<std::uintptr_t>(fault.pSignal), &signal, sizeof signal) ||
      !NMiniDump::SafeReadMemory(reinterpret_cast<std::uintptr_t>(fault.pContext), &context, sizeof context))
    return DUMP_BAD_ARGUMENT;
  char path[kDumpMaxName];
  // The length check counted characters, but this buffer counts bytes: a name of Cyrillic letters
  // takes two bytes each and can still be too long here.
  if (!EncodeUtf8(fileName, path, sizeof path)) return DUMP_BAD_ARGUMENT;
  if (!EnsureLoaded()) return g_nStatus;

  NMiniDump::ST_MINIDUMP_REQUEST request;
  request.dwDumpType = static_cast<std::uint32_t>(dumpType);
  request.szPath = path;
  request.dwThreadId = static_cast<std::uint32_t>(threadId);
  request.pContext = &context;
  request.dwExceptionCode = static_cast<std::uint32_t>(signal.si_signo);
  request.dwExceptionFlags = static_cast<std::uint32_t>(signal.si_code);
  const int sig = signal.si_signo;
  // For these faults the kernel fills in si_addr; other signals may keep different data in the
  // same union, so the instruction pointer is used instead.
  const bool addressed = sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
  request.qwExceptionAddress = addressed ? reinterpret_cast<std::uintptr_t>(signal.si_addr)
                                         : NMiniDump::InstructionPointerOf(context);
  if (sig == SIGSEGV || sig == SIGBUS) {
    // As an access violation reports it: [0] 1 for a write, [1] the address touched.
    request.dwParameterCount = 2;
#if defined(__x86_64__)
    // Bit 1 of the x86 page-fault error code marks a write: code 6 gives 1, code 4 gives 0.
    request.qwParameters[0] = (context.uc_mcontext.gregs[REG_ERR] & 2) != 0 ? 1 : 0;
#endif
    request.qwParameters[1] = reinterpret_cast<std::uintptr_t>(signal.si_addr);
  }
  g_nStatus = StatusOf(NMiniDump::WriteDumpFile(request));
  return g_nStatus;
}

// An empty name passes the check here and is refused by WriteExceptionDumpW. The wide buffer
// suffices, since a text never has more characters than bytes.
int WriteExceptionDumpA(int dumpType, const char* fileName, pid_t threadId, const ST_FAULT_POINTERS* pointers) {
  std::size_t length = 0;
  if (!SafeTextLength(fileName, 1, kDumpMaxName - 1, &length)) return DUMP_BAD_ARGUMENT;
  wchar_t wide[kDumpMaxName];
  if (!ConvertAnsiToWide(fileName, wide, kDumpMaxName)) return DUMP_BAD_ARGUMENT;
  return WriteExceptionDumpW(dumpType, wide, threadId, pointers);
}

// The context is used in place, not copied, so it must stay valid until the call returns.
int WriteSnapshotDump(int dumpType, const wchar_t* fileName, const ucontext_t* context) {
  std::size_t length = 0;
  if (context == nullptr || !SafeTextLength(fileName, sizeof(wchar_t), kDumpMaxName - 1, &length) || length == 0)
    return DUMP_BAD_ARGUMENT;
  char path[kDumpMaxName];
  if (!EncodeUtf8(fileName, path, sizeof path)) return DUMP_BAD_ARGUMENT;
  if (!EnsureLoaded()) return g_nStatus;

  // An exception record of zeros but for the address: the instruction of the context.
  NMiniDump::ST_MINIDUMP_REQUEST request;
  request.dwDumpType = static_cast<std::uint32_t>(dumpType);
  request.szPath = path;
  // The kernel's thread id of the caller, so a snapshot describes the thread that asks for it.
  request.dwThreadId = static_cast<std::uint32_t>(syscall(SYS_gettid));
  request.pContext = context;
  request.qwExceptionAddress = NMiniDump::InstructionPointerOf(*context);
  return StatusOf(NMiniDump::WriteDumpFile(request));
}

// ---- snapshots ----
//
// SnapshotDumpA and SnapshotDumpW begin in assembly: before any compiled code can change
// a register they store the caller's registers, its stack pointer (just above the return
// address) and the return address, and hand them to SnapshotFromEntry.

extern "C" int CorvanexSnapshotFromEntry(int dumpType, const void* fileName, int wide, const std::uint64_t* regs);

#if defined(__x86_64__)

// Saved registers, in this order: rax rbx rcx rdx rsi rdi rbp rsp r8..r15 rflags return.
#define CORVANEX_SNAPSHOT_ENTRY(name, wide)                      \
  ".globl " #name "\n"                                           \
  ".type " #name ", @function\n"                                 \
  #name ":\n"                                                    \
  "  .cfi_startproc\n"                                           \
  "  subq $152, %rsp\n"                                          \
  "  .cfi_adjust_cfa_offset 152\n"                               \
  "  movq %rax, 0(%rsp)\n"                                       \
  "  movq %rbx, 8(%rsp)\n"                                       \
  "  movq %rcx, 16(%rsp)\n"                                      \
  "  movq %rdx, 24(%rsp)\n"                                      \
  "  movq %rsi, 32(%rsp)\n"                                      \
  "  movq %rdi, 40(%rsp)\n"                                      \
  "  movq %rbp, 48(%rsp)\n"                                      \
  "  leaq 160(%rsp), %rax\n"                                     \
  "  movq %rax, 56(%rsp)\n"                                      \
  "  movq %r8, 64(%rsp)\n"                                       \
  "  movq %r9, 72(%rsp)\n"                                       \
  "  movq %r10, 80(%rsp)\n"                                      \
  "  movq %r11, 88(%rsp)\n"                                      \
  "  movq %r12, 96(%rsp)\n"                                      \
  "  movq %r13, 104(%rsp)\n"                                     \
  "  movq %r14, 112(%rsp)\n"                                     \
  "  movq %r15, 120(%rsp)\n"                                     \
  "  pushfq\n"                                                   \
  "  .cfi_adjust_cfa_offset 8\n"                                 \
  "  popq %rax\n"                                                \
  "  .cfi_adjust_cfa_offset -8\n"                                \
  "  movq %rax, 128(%rsp)\n"                                     \
  "  movq 152(%rsp), %rax\n"                                     \
  "  movq %rax, 136(%rsp)\n"                                     \
  "  movl $" #wide ", %edx\n"                                    \
  "  movq %rsp, %rcx\n"                                          \
  "  call CorvanexSnapshotFromEntry@PLT\n"                       \
  "  addq $152, %rsp\n"                                          \
  "  .cfi_adjust_cfa_offset -152\n"                              \
  "  ret\n"                                                      \
  "  .cfi_endproc\n"                                             \
  ".size " #name ", .-" #name "\n"

// The 152 bytes hold 18 saved values and 8 spare bytes; with the return address that makes 160,
// which keeps the stack 16-byte aligned for the call. dumpType and fileName are still in edi and
// rsi, so only wide and the register block are set.
asm(".text\n" CORVANEX_SNAPSHOT_ENTRY(SnapshotDumpA, 0) CORVANEX_SNAPSHOT_ENTRY(SnapshotDumpW, 1));
#undef CORVANEX_SNAPSHOT_ENTRY

// Rebuilds the caller's context as it stood at its call instruction, from the block the assembly
// entry saved. Index 17 is the return address, the others are in the order listed above the macro.
extern "C" int CorvanexSnapshotFromEntry(int dumpType, const void* fileName, int wide, const std::uint64_t* regs) {
  std::size_t length = 0;
  if (!SafeTextLength(fileName, wide != 0 ? sizeof(wchar_t) : 1, kDumpMaxName - 1, &length))
    return DUMP_BAD_ARGUMENT;

  // The call instruction ends at the return address; reading its bytes cannot fault.
  const std::uint64_t returnAddress = regs[17];
  std::uint8_t code[8];
  std::size_t callLength = 0;
  // The comparison keeps the subtraction from wrapping below address 0.
  if (returnAddress >= sizeof code && NMiniDump::SafeReadMemory(returnAddress - sizeof code, code, sizeof code))
    callLength = NMiniDump::CallInstructionLength(code, sizeof code);
  if (callLength == 0) return DUMP_NO_CALL_SITE;

  ucontext_t context{};
  greg_t* g = context.uc_mcontext.gregs;
  // Must match the order in which the macro stores the registers; the return address is left out
  // because it becomes REG_RIP below.
  const int order[] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RBP, REG_RSP,
                       REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_EFL};
  for (std::size_t i = 0; i < sizeof order / sizeof order[0]; ++i) g[order[i]] = static_cast<greg_t>(regs[i]);
  // Steps back from the return address to the call: a five-byte call returning to 0x401005 gives
  // 0x401000. The saved stack pointer belongs to that same moment.
  g[REG_RIP] = static_cast<greg_t>(returnAddress - callLength);
  // The x87 and SSE control state is still the caller's; the vector registers are this
  // function's (a call does not preserve them anyway).
  alignas(16) std::uint8_t state[512];
  // fxsave64 needs a 512-byte area aligned to 16 bytes, hence the separate buffer.
  asm volatile("fxsave64 %0" : "=m"(state));
  __builtin_memcpy(&context.__fpregs_mem, state, sizeof state);
  // The pointer leads into this same context, so the context is handed on by address; a copy would
  // still point here.
  context.uc_mcontext.fpregs = &context.__fpregs_mem;

  if (wide != 0) return WriteSnapshotDump(dumpType, static_cast<const wchar_t*>(fileName), &context);
  wchar_t name[kDumpMaxName];
  if (!ConvertAnsiToWide(static_cast<const char*>(fileName), name, kDumpMaxName)) return DUMP_BAD_ARGUMENT;
  return WriteSnapshotDump(dumpType, name, &context);
}

#else

// Without the register-saving entry the call site cannot be found.
extern "C" int SnapshotDumpA(int, const char*) { return DUMP_NO_CALL_SITE; }
// Both names stay defined, so callers link and get this status without their arguments being read.
extern "C" int SnapshotDumpW(int, const wchar_t*) { return DUMP_NO_CALL_SITE; }

#endif
