/*
 * Lower-cases bytes by a single lookup in a 256-entry table computed at compile time, which the
 * single-byte and whole-string functions share.
 */
#include "core/AnsiLower.h"

#include <array>

namespace {

constexpr std::array<unsigned char, 256> BuildTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c - 'A' + 'a');
  table[0xA8] = 0xB8;
  for (int c = 0xC0; c <= 0xDF; ++c) table[c] = static_cast<unsigned char>(c + 0x20);
  return table;
}

constexpr std::array<unsigned char, 256> g_Lower = BuildTable();

}  // namespace

unsigned char AnsiLower(unsigned char c) { return g_Lower[c]; }

std::string& AnsiLowerInPlace(std::string& text) {
  // Without the inner cast, bytes from 0x80 up would become negative indexes where char is signed.
  for (char& c : text) c = static_cast<char>(g_Lower[static_cast<unsigned char>(c)]);
  return text;
}
