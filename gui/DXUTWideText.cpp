/*
 * Converts between code page 1251 and wide text, one character at a time. Both directions share a
 * table of the page's upper 128 characters: bytes index it directly, while wide characters are
 * searched for in it. ASCII bypasses the table.
 */
#include "gui/DXUTWideText.h"

#include <array>

#include "platform/TextEncoding.h"

namespace {

// The code page's upper half as Unicode, built once from the platform's converter so that
// typing one character costs a table look-up.
const std::array<wchar_t, 128>& UpperHalf() {
  // Built on the first call; C++ makes that initialisation happen once even with several threads.
  static const std::array<wchar_t, 128> table = [] {
    std::array<wchar_t, 128> result{};
    for (int i = 0; i < 128; ++i) {
      const char byte = static_cast<char>(0x80 + i);
      const std::string utf8 = Utf8FromCp1251(std::string_view(&byte, 1));
      // Decode the one character (two or three bytes for this page).
      std::uint32_t code = 0xFFFD;
      const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
      // Byte 0xC0 arrives as D0 90: 0x10 shifted left by 6, plus 0x10, gives U+0410.
      if (utf8.size() == 2 && (s[0] & 0xE0) == 0xC0)
        code = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
      else if (utf8.size() == 3 && (s[0] & 0xF0) == 0xE0)
        code = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
      result[static_cast<std::size_t>(i)] = static_cast<wchar_t>(code);
    }
    return result;
  }();
  return table;
}

}  // namespace

wchar_t WideFromAnsiByte(unsigned char byte) {
  return byte < 0x80 ? static_cast<wchar_t>(byte) : UpperHalf()[byte - 0x80u];
}

std::wstring AnsiToWide(std::string_view cp1251) {
  std::wstring result;
  result.reserve(cp1251.size());
  for (const char c : cp1251) result.push_back(WideFromAnsiByte(static_cast<unsigned char>(c)));
  return result;
}

std::string WideToAnsi(std::wstring_view text) {
  std::string result;
  result.reserve(text.size());
  const auto& upper = UpperHalf();
  for (const wchar_t ch : text) {
    // wchar_t is signed on some platforms, so negative values must not pass as ASCII.
    if (ch >= 0 && ch < 0x80) {
      result.push_back(static_cast<char>(ch));
      continue;
    }
    char byte = '?';
    for (std::size_t i = 0; i < upper.size(); ++i) {
      // U+FFFD marks bytes without a character, so it must not match one of them.
      if (upper[i] == ch && ch != 0xFFFD) {
        byte = static_cast<char>(0x80 + i);
        break;
      }
    }
    result.push_back(byte);
  }
  return result;
}
