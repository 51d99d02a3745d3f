#include "platform/BoxText.h"

#include <vector>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the line's first `characters` UTF-8 characters (all of it when shorter).
std::size_t BytesOfCharacters(std::string_view line, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < line.size() && count < characters; ++count) {
    ++at;
    while (at < line.size() && IsContinuation(line[at])) ++at;
  }
  return at;
}

// Adds the rows of one line of the text, stopping once there are more than the box shows.
void AddRows(std::string_view line, std::vector<std::string_view>& rows) {
  do {
    std::size_t length = BytesOfCharacters(line, BOX_LINE_CHARACTERS);
    std::size_t next = length;
    if (length < line.size()) {
      // Wrapped after a word where one ends late enough in the row.
      const std::size_t space = line.substr(0, length + 1).rfind(' ');
      if (space != std::string_view::npos && space >= length / 2) {
        length = space;
        next = space + 1;
      }
    }
    rows.push_back(line.substr(0, length));
    line.remove_prefix(next);
  } while (!line.empty() && rows.size() <= BOX_MAX_LINES);
}

}  // namespace

std::string FitTextToBox(std::string_view text, std::string_view restNote) {
  std::vector<std::string_view> rows;
  std::size_t at = 0;
  while (rows.size() <= BOX_MAX_LINES) {
    const std::size_t end = text.find('\n', at);
    AddRows(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), rows);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  const bool cut = rows.size() > BOX_MAX_LINES;
  if (cut) rows.resize(BOX_MAX_LINES - 1);
  std::string fitted;
  for (const std::string_view row : rows) {
    fitted.append(row);
    fitted += '\n';
  }
  if (cut) return fitted + std::string(restNote.substr(0, BytesOfCharacters(restNote, BOX_LINE_CHARACTERS)));
  fitted.pop_back();
  return fitted;
}
