// Fuzzes the reading of a battle ground's closed cells ("barrier.bar" text): any bytes must
// parse without reading outside the buffer, and the pairs read, written back as text, must
// read back unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "tactic/BarrierParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<ST_BARRIER_PAIR> pairs = ParseBarrier(reinterpret_cast<const char*>(data), size);
  if (pairs.size() > size / 2 + 1) __builtin_trap();  // every pair takes at least two bytes
  std::string text;
  for (const ST_BARRIER_PAIR& p : pairs) text += std::to_string(p.column) + ' ' + std::to_string(p.row) + '\n';
  const std::vector<ST_BARRIER_PAIR> again = ParseBarrier(text.data(), text.size());
  if (again.size() != pairs.size()) __builtin_trap();
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (again[i].column != pairs[i].column || again[i].row != pairs[i].row) __builtin_trap();
  return 0;
}
