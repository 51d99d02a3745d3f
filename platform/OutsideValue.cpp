/*
 * Quotes a C string for display, null as empty; the count is tested before appending, so exactly
 * 40 bytes still show without dots.
 */
#include "platform/OutsideValue.h"

std::string QuoteOutsideValue(const char* value) {
  std::string shown = "\"";
  std::size_t count = 0;
  for (const char* p = value != nullptr ? value : ""; *p != '\0'; ++p, ++count) {
    if (count == MAX_SHOWN_CHARACTERS) {
      shown += "...";
      break;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  return shown + "\"";
}
