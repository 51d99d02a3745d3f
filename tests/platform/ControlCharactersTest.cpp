// Text from a script on its way to a terminal, a log or a box: control characters are shown,
// never sent; the text's layout and its UTF-8 stay.
#include "platform/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ControlCharacters, AreShownAsQuestionMarksWhileLayoutAndUtf8Stay) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"worldlevel.lua:12: attempt to call nil", "worldlevel.lua:12: attempt to call nil"},
      {"line one\n\tline two\n", "line one\n\tline two\n"},
      // Clearing the screen, setting the window's title, ringing the bell.
      {"\x1b[2J\x1b]0;pwned\x07", "?[2J?]0;pwned?"},
      {"over\rwritten\b", "over?written?"},
      {std::string("nul\0byte", 8), "nul?byte"},
      {"\x7f", "?"},
      // C1 controls, as UTF-8 (CSI U+009B, OSC U+009D) and as lone bytes.
      {"\xc2\x9b" "2J \xc2\x9d" "0;x", "?2J ?0;x"},
      {"\x9b" "2J", "?2J"},
      // Cyrillic and other well-formed UTF-8 stay; U+00A0 is the first character after C1.
      {"Невозможно открыть файл \xc2\xa0 \xe2\x82\xac \xf0\x9f\x98\x80", "Невозможно открыть файл \xc2\xa0 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // Bytes that are not well-formed UTF-8: a cut character, overlong forms (one of them
      // CSI), a surrogate, past U+10FFFF.
      {"\xd0", "?"},
      {"\xd0 x", "? x"},
      {"\xc0\xaf", "??"},
      {"\xe0\x82\x9b", "???"},
      {"\xed\xa0\x80", "???"},
      {"\xf4\x90\x80\x80", "????"},
      {"\xff\xfe", "??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(ShowControlCharacters(c.text), c.shown);
    EXPECT_EQ(ShowControlCharacters(c.shown), c.shown) << "shown twice";
  }
}

}  // namespace
