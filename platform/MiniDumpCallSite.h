#pragma once
// Finding the call instruction that a return address follows (x86-64).
#include <cstddef>
#include <cstdint>

namespace NMiniDump {

// before holds the count bytes that precede a return address (before[count - 1] is the
// byte just before it). Returns the length of the call instruction that ends there, or 0
// when no call instruction ends there.
//
// A direct call (E8 and a 32-bit displacement) is 5 bytes long and is tried first. An
// indirect call (FF /2, with an optional REX prefix) is 2 to 8 bytes long depending on
// its operand: "call *%rax" is 2 bytes, a call through the global offset table
// ("call *x(%rip)") 6. Without the prefix the lengths are tried in the order 6, 2, 3, 4,
// 7, each candidate decoding to exactly its length; a REX byte just before the first
// match is taken as its prefix.
std::size_t CallInstructionLength(const std::uint8_t* before, std::size_t count);

}  // namespace NMiniDump
