#pragma once
// The AMD64 register record of a minidump, filled from a thread's saved user context (the
// ucontext_t a signal handler receives, or one the snapshot writer builds itself).
#include <ucontext.h>

#include "platform/MiniDumpFormat.h"

namespace NMiniDump {

// Control, integer and segment registers always; the floating-point state when the
// context carries it. Debug registers are not readable from user space and stay out.
void BuildContextRecord(const ucontext_t& context, CMiniDumpRecord* record);

// The stack and instruction pointers of a saved context.
std::uint64_t StackPointerOf(const ucontext_t& context);
std::uint64_t InstructionPointerOf(const ucontext_t& context);

}  // namespace NMiniDump
