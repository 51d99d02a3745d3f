// What a message box shows: lines of bounded length, a bounded number of them, and the
// caller's note when the text was cut short.
#include "platform/BoxText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 1;
  }
}

std::size_t Characters(const std::string& line) {
  std::size_t count = 0;
  for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string NOTE = "... the rest is in the log";

TEST(BoxText, FitsEveryTextToBoundedLinesAndEndsACutTextWithTheNote) {
  const std::string hundred(BOX_LINE_CHARACTERS, 'E');
  const std::string words = Repeat("word ", 1000);  // 5000 characters
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // empty: only the bounds and the note are checked
    bool cut;
  } cases[] = {
      {"empty", "", {""}, false},
      {"short lines stay", "PANIC: x\n\tat y\n", {"PANIC: x", "\tat y", ""}, false},
      {"a full line stays", hundred, {hundred}, false},
      {"one more character wraps", hundred + "F", {hundred, "F"}, false},
      {"wrapped after a word", std::string(70, 'a') + " " + std::string(50, 'b'),
       {std::string(70, 'a'), std::string(50, 'b')}, false},
      {"a word early in the row does not wrap it", "a " + std::string(150, 'b'),
       {"a " + std::string(98, 'b'), std::string(52, 'b')}, false},
      {"Cyrillic counts characters, not bytes", Repeat("Ж", 150), {Repeat("Ж", 100), Repeat("Ж", 50)}, false},
      {"the most lines stay", Repeat("x\n", BOX_MAX_LINES - 1) + "x", {}, false},
      {"6000 characters on one line", std::string(6000, 'E'), {}, true},
      {"a hundred thousand characters", std::string(100000, 'E'), {}, true},
      {"many short lines", Repeat("line\n", 5000), {}, true},
      {"words", words, {}, true},
      {"one line too many", Repeat("x\n", BOX_MAX_LINES), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fitted = FitTextToBox(c.text, NOTE);
    const std::vector<std::string> lines = Lines(fitted);
    if (!c.lines.empty()) EXPECT_EQ(lines, c.lines);
    EXPECT_LE(lines.size(), BOX_MAX_LINES);
    for (const std::string& line : lines) EXPECT_LE(Characters(line), BOX_LINE_CHARACTERS) << line;
    EXPECT_EQ(lines.back() == NOTE, c.cut) << lines.back();
    if (c.cut) {
      EXPECT_EQ(lines.size(), BOX_MAX_LINES);
      // What is shown is the text's beginning.
      EXPECT_EQ(c.text.rfind(lines.front(), 0), 0u);
    } else if (c.text.find(' ') == std::string::npos) {
      std::string joined;
      for (const std::string& line : lines) joined += line;
      std::string unbroken = c.text;
      std::erase(unbroken, '\n');
      EXPECT_EQ(joined, unbroken) << "nothing lost";
    }
    EXPECT_EQ(FitTextToBox(fitted, NOTE), fitted) << "fitted twice";
  }
}

TEST(BoxText, ALongNoteIsCutToOneLine) {
  const std::string fitted = FitTextToBox(std::string(10000, 'E'), std::string(500, 'n'));
  const std::vector<std::string> lines = Lines(fitted);
  ASSERT_EQ(lines.size(), BOX_MAX_LINES);
  EXPECT_EQ(lines.back(), std::string(BOX_LINE_CHARACTERS, 'n'));
}

}  // namespace
