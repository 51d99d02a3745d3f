#include "platform/MiniDumpCallSite.h"

namespace NMiniDump {

namespace {

// Length of an indirect call "FF /2" starting at code[0] (after any REX prefix), or 0.
std::size_t IndirectCallLength(const std::uint8_t* code, std::size_t available) {
  if (available < 2 || code[0] != 0xFF) return 0;
  const std::uint8_t modrm = code[1];
  if (((modrm >> 3) & 7) != 2) return 0;
  const unsigned mod = modrm >> 6, rm = modrm & 7;
  std::size_t length = 2;  // opcode and ModRM
  if (mod == 3) return length;
  if (rm == 4) {  // a SIB byte follows
    if (available < 3) return 0;
    const unsigned base = code[2] & 7;
    ++length;
    if (mod == 0 && base == 5) return length + 4;
  } else if (mod == 0 && rm == 5) {
    return length + 4;  // rip-relative
  }
  if (mod == 1) return length + 1;
  if (mod == 2) return length + 4;
  return length;
}

}  // namespace

std::size_t CallInstructionLength(const std::uint8_t* before, std::size_t count) {
  if (before == nullptr) return 0;
  if (count >= 5 && before[count - 5] == 0xE8) return 5;
  // Without a prefix first; a REX byte right before the opcode belongs to the instruction.
  constexpr std::size_t kIndirectLengths[] = {6, 2, 3, 4, 7};
  for (std::size_t length : kIndirectLengths) {
    if (count < length) continue;
    const std::uint8_t* start = before + (count - length);
    if (IndirectCallLength(start, length) != length) continue;
    return count > length && (start[-1] & 0xF0) == 0x40 ? length + 1 : length;
  }
  return 0;
}

}  // namespace NMiniDump
