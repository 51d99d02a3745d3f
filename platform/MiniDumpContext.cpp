/*
 * Turns the saved registers of a Linux ucontext_t into the AMD64 register record of a minidump,
 * and picks the stack and instruction pointers out of the same context. The record is first
 * stretched to its full size with zeros, then each value goes to its fixed offset, so later fields
 * can be set in any order. Builds for other processors yield an all-zero record and zero pointers.
 */
#include "platform/MiniDumpContext.h"

namespace NMiniDump {

#if defined(__x86_64__)

namespace {

// The general registers in the record's order, from kCtxRax on.
constexpr int kRecordOrder[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
// The user-mode selectors of x86-64 Linux, for contexts that do not carry them.
constexpr std::uint16_t kUserCodeSelector = 0x33;
constexpr std::uint16_t kUserDataSelector = 0x2B;
constexpr unsigned long kContextHasSs = 0x2;  // UC_SIGCONTEXT_SS: the kernel stored SS

}  // namespace

void BuildContextRecord(const ucontext_t& context, CMiniDumpRecord* record) {
  const greg_t* gregs = context.uc_mcontext.gregs;
  record->Clear();
  record->Set(kContextAmd64Size - 8, 0, 8);  // the record always has its full size
  std::uint32_t flags = kContextControl | kContextInteger | kContextSegments;

  // One slot packs four 16-bit selectors: CS in the lowest bits, then GS, FS and SS.
  const auto segments = static_cast<std::uint64_t>(gregs[REG_CSGSFS]);
  const auto cs = static_cast<std::uint16_t>(segments);
  record->Set(kCtxSegCs, cs != 0 ? cs : kUserCodeSelector, 2);
  record->Set(kCtxSegGs, static_cast<std::uint16_t>(segments >> 16), 2);
  record->Set(kCtxSegFs, static_cast<std::uint16_t>(segments >> 32), 2);
  const bool haveSs = (context.uc_flags & kContextHasSs) != 0 && static_cast<std::uint16_t>(segments >> 48) != 0;
  record->Set(kCtxSegSs, haveSs ? static_cast<std::uint16_t>(segments >> 48) : kUserDataSelector, 2);
  record->Set(kCtxSegDs, 0, 2);
  record->Set(kCtxSegEs, 0, 2);
  record->Set(kCtxEFlags, static_cast<std::uint32_t>(gregs[REG_EFL]), 4);
  // The array order must match the record: index 4 is REG_RSP and lands at 0x78 + 32 = 0x98, which
  // is kCtxRsp.
  for (std::size_t i = 0; i < sizeof kRecordOrder / sizeof kRecordOrder[0]; ++i)
    record->Set(kCtxRax + 8 * i, static_cast<std::uint64_t>(gregs[kRecordOrder[i]]), 8);
  record->Set(kCtxRip, static_cast<std::uint64_t>(gregs[REG_RIP]), 8);

  const auto* fp = reinterpret_cast<const std::uint8_t*>(context.uc_mcontext.fpregs);
  if (fp != nullptr) {
    record->SetBytes(kCtxFloatSave, fp, kFloatSaveSize);
    record->Set(kCtxMxCsr, context.uc_mcontext.fpregs->mxcsr, 4);
    flags |= kContextFloatingPoint;
  }
  // Stored last because the floating-point bit depends on fpregs: 0x100007 without it, 0x10000F
  // with it.
  record->Set(kCtxFlags, flags, 4);
}

std::uint64_t StackPointerOf(const ucontext_t& context) {
  return static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RSP]);
}
std::uint64_t InstructionPointerOf(const ucontext_t& context) {
  return static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RIP]);
}

#else

void BuildContextRecord(const ucontext_t&, CMiniDumpRecord* record) {
  record->Clear();
  record->Set(kContextAmd64Size - 8, 0, 8);
}
std::uint64_t StackPointerOf(const ucontext_t&) { return 0; }
std::uint64_t InstructionPointerOf(const ucontext_t&) { return 0; }

#endif

}  // namespace NMiniDump
