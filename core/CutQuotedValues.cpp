#include "core/CutQuotedValues.h"

namespace {

// The length, at most `length`, that ends on a whole UTF-8 character of the text.
std::size_t WholeCharacters(std::string_view text, std::size_t length) {
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// The start of the text with a note of the bytes left out, `limit` bytes at most.
std::string CutTo(std::string_view text, std::size_t limit) {
  const std::string note = "...(" + std::to_string(text.size()) + " bytes)";
  std::string cut(text.substr(0, WholeCharacters(text, limit - note.size())));
  return cut + note;
}

}  // namespace

std::string CutQuotedValues(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find_first_of("'\"", at);
    if (open == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at + 1));
    const std::size_t close = text.find(text[open], open + 1);
    // A quote left open runs to the end of the message.
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    const std::string_view value = text.substr(open + 1, end - open - 1);
    if (value.size() > MAX_QUOTED_VALUE) out.append(CutTo(value, MAX_QUOTED_VALUE));
    else out.append(value);
    if (close == std::string_view::npos) break;
    out.push_back(text[close]);
    at = close + 1;
  }
  if (out.size() <= MAX_MESSAGE) return out;
  // Too long even so: the head and the last kilobyte around the note.
  constexpr std::size_t TAIL = 1024;
  std::size_t tailStart = out.size() - TAIL;
  while (tailStart < out.size() && (static_cast<unsigned char>(out[tailStart]) & 0xC0) == 0x80) ++tailStart;
  const std::string tail = out.substr(tailStart);
  const std::string head = CutTo(std::string_view(out).substr(0, tailStart), MAX_MESSAGE - tail.size());
  return head + tail;
}
