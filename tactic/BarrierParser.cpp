#include "tactic/BarrierParser.h"

#include <cctype>
#include <charconv>

namespace {
bool BarrierIsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next integer of the text from pos; false at the end or at a token that is not one.
bool BarrierNextInt(const char* text, std::size_t size, std::size_t& pos, int& value) {
  while (pos < size && BarrierIsSpace(text[pos])) ++pos;
  if (pos >= size) return false;
  const char* first = text + pos;
  if (*first == '+') ++first;  // a leading plus is read like stream extraction reads it
  const auto [end, error] = std::from_chars(first, text + size, value);
  if (error != std::errc() || end == first) return false;
  pos = static_cast<std::size_t>(end - text);
  return true;
}
}  // namespace

std::vector<ST_BARRIER_PAIR> ParseBarrier(const char* text, std::size_t size) {
  std::vector<ST_BARRIER_PAIR> pairs;
  if (text == nullptr) return pairs;
  std::size_t pos = 0;
  ST_BARRIER_PAIR pair;
  while (BarrierNextInt(text, size, pos, pair.column)) {
    if (!BarrierNextInt(text, size, pos, pair.row)) break;
    pairs.push_back(pair);
  }
  return pairs;
}
