// The keyword scanner: token rules with their longest matches, keyword folding by the input
// hook, hostile input (unterminated strings and comments, huge words and numbers, NUL and
// high bytes), the bounds of the text buffer and of the declared input, lines, and the
// buffer operations.
#include "core/KeywordScanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One token as text: "{", "}", a keyword's name, "w:<text>" or "n:<value>".
std::string TokenText(int token) {
  if (token == TK_LBRACE) return "{";
  if (token == TK_RBRACE) return "}";
  if (token == TK_WORD) return std::string("w:") + g_szKeywordText;
  if (token == TK_NUMBER) {
    char text[64];
    std::snprintf(text, sizeof text, "n:%g", g_fKeywordNumber);
    return text;
  }
  const char* name = KeywordName(token);
  return name != nullptr ? name : "?" + std::to_string(token);
}

// Scans the bytes through the input hook to the end; the tokens joined with "|". Every call
// consumes at least one byte or ends the scan, so more calls than bytes would be a loop.
std::string Scan(const std::string& bytes) {
  KeywordScanMemory(bytes.data(), static_cast<int>(bytes.size()));
  std::string joined;
  for (std::size_t calls = 0; calls <= bytes.size(); ++calls) {
    const int token = yylex();
    if (token == TK_END) {
      EXPECT_EQ(yylex(), TK_END) << "after the end";
      return joined;
    }
    joined += (joined.empty() ? "" : "|") + TokenText(token);
  }
  ADD_FAILURE() << "the scan does not end";
  return joined;
}

struct ScanCase {
  const char* name;
  std::string input;
  const char* tokens;
};

}  // namespace

// The rules and the hostile inputs, one row each.
TEST(KeywordScanner, TokenTable) {
  const ScanCase cases[] = {
      ScanCase{"cursors block", "#cursors { default cursor.dds 0 0 }", "#cursors|{|w:default|w:cursor.dds|n:0|n:0|}"},
      ScanCase{"keyword case", "#Cursors #CURSORS", "#cursors|#cursors"},
      ScanCase{"hash then blank", "# cursors", "w:cursors"},
      ScanCase{"keyword then letters", "#classesx #textures", "#classes|w:x|#texture|w:s"},
      ScanCase{"no keyword", "#class", "w:class"},
      ScanCase{"longest keywords", "#unitwindowcamera #unitwindow #treesproperties #heropos",
               "#unitwindowcamera|#unitwindow|#treesproperties|#heropos"},
      ScanCase{"numbers with f and sign", "-12.5f -.5 --1", "n:-12.5|n:-0.5|n:-1"},
      ScanCase{"number then dot", "5.", "n:5"},
      ScanCase{"no exponent", "1e5 1e999", "n:1|w:e5|n:1|w:e999"},
      ScanCase{"two dots", "1.2.3", "n:1.2|n:0.3"},
      ScanCase{"f only after a fraction", "12f 1.5fx", "n:12|w:f|n:1.5|w:x"},
      ScanCase{"lone sign and dot", "- . -. .-", ""},
      ScanCase{"quoted string", "\"two words\" \"a\tb\r\nc\"", "w:two words|w:abc"},
      ScanCase{"empty string", "\"\"", "w:"},
      ScanCase{"line comment", "abc//comment\nxyz a//x\r\nb", "w:abc|w:xyz|w:a|w:b"},
      ScanCase{"block comment", "a/*b*/c", "w:a|w:c"},
      // A "*" takes the byte after it along, so "**/" does not close the comment.
      ScanCase{"star takes the next byte", "/* a **/ b */ c", "w:c"},
      ScanCase{"separators", "a,b;c:(d)!e", "w:a|w:b|w:c|w:d|w:e"},
      ScanCase{"word letters", "a1.b2 <=> _x|y Default", "w:a1.b2|w:<=>|w:_x|y|w:Default"},
      ScanCase{"cyrillic letters", "\xC0\xE1\xFF", "w:\xC0\xE1\xFF"},
      ScanCase{"capital IO is no letter", "\xA8word", "w:word"},
      ScanCase{"last word without line break", "one two", "w:one|w:two"},
      // Hostile input: every scan ends.
      ScanCase{"unterminated string", "x \"abc", "w:x|w:abc"},
      ScanCase{"unterminated line comment", "x // abc", "w:x"},
      ScanCase{"unterminated block comment", "x /* abc", "w:x"},
      ScanCase{"comment ending in a star", "x /* abc *", "w:x"},
      ScanCase{"lone hash", "#", ""},
      ScanCase{"hash at the end", "abc#", "w:abc"},
      ScanCase{"NUL bytes between words", std::string("a\0b\0", 4), "w:a|w:b"},
      ScanCase{"NUL ends a string", std::string("\"ab\0cd\"", 7), "w:ab|w:cd|w:"},
      ScanCase{"NUL ends a comment", std::string("/* x \0 y */ z", 13), "w:y|w:z"},
      ScanCase{"bytes 0x80-0xBF are skipped", "\x80\x9F\xA0\xBF", ""},
      ScanCase{"control bytes are skipped", "\x01\x02\x1B\x7F" "a", "w:a"},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.input), c.tokens) << c.name;
}

TEST(KeywordScanner, KeywordCodesFollowTheTable) {
  const struct {
    const char* text;
    int token;
  } codes[] = {{"#classes", 262}, {"#heropos", 278}, {"#houses", 279}, {"#step", 308}, {"#rotatepi", 316},
               {"#scene", 321},   {"#cursors", 328}, {"#castle", 339}, {"#texture", 340}};
  for (const auto& c : codes) {
    KeywordScanMemory(c.text, static_cast<int>(std::string(c.text).size()));
    EXPECT_EQ(yylex(), c.token) << c.text;
  }
  int keywords = 0;
  for (int token = TK_CLASSES; token <= TK_TEXTURE; ++token) keywords += KeywordName(token) != nullptr;
  EXPECT_EQ(keywords, 79);
  EXPECT_EQ(KeywordName(TK_WORD), nullptr);
}

TEST(KeywordScanner, TokensLeaveTheOtherBufferAlone) {
  const std::string input = "7 word 8";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  ASSERT_EQ(yylex(), TK_NUMBER);
  ASSERT_EQ(yylex(), TK_WORD);
  EXPECT_EQ(g_fKeywordNumber, 7.0f);
  ASSERT_EQ(yylex(), TK_NUMBER);
  EXPECT_STREQ(g_szKeywordText, "word");
  EXPECT_EQ(yylex(), TK_END);
}

TEST(KeywordScanner, LongWordsAndStringsAreCutToTheTextBuffer) {
  const std::string word(100 * 1024, 'w');
  const std::string input = word + " \"" + std::string(100 * 1024, 's') + "\" after";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  ASSERT_EQ(yylex(), TK_WORD);
  EXPECT_EQ(std::string(g_szKeywordText), std::string(KEYWORD_TEXT_SIZE - 1, 'w'));
  ASSERT_EQ(yylex(), TK_WORD);
  EXPECT_EQ(std::string(g_szKeywordText), std::string(KEYWORD_TEXT_SIZE - 1, 's'));
  ASSERT_EQ(yylex(), TK_WORD);
  EXPECT_STREQ(g_szKeywordText, "after");
  EXPECT_EQ(yylex(), TK_END);
}

TEST(KeywordScanner, NumbersBeyondTheRangeOfADouble) {
  const std::string digits(400, '9');
  EXPECT_EQ(Scan(digits + " -" + digits), "n:inf|n:-inf");
  EXPECT_EQ(Scan("0." + std::string(400, '0') + "1"), "n:0");
  // A number as long as a buffer piece still reads whole.
  EXPECT_EQ(Scan("1" + std::string(20000, '0') + " x"), "n:inf|w:x");
}

TEST(KeywordScanner, NumbersReadTheDotWhateverTheLocale) {
  const char* const locales[] = {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.CP1251"};
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* name : locales) {
    if ((found = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  // scripts/install-deps generates de_DE.UTF-8: without it this test would prove nothing.
  ASSERT_NE(found, nullptr) << "no locale with a decimal comma is installed (scripts/install-deps makes one)";
  // The values are taken as numbers: printed under this locale they would show a comma.
  const std::string input = "1.5 -0.25f";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  std::vector<double> numbers;
  for (int token = yylex(), calls = 0; token != TK_END && calls <= 10; token = yylex(), ++calls)
    numbers.push_back(token == TK_NUMBER ? g_fKeywordNumber : NAN);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(numbers, (std::vector<double>{1.5, -0.25}));
}

TEST(KeywordScanner, ReadsNoMoreThanTheDeclaredBytes) {
  const std::string input = "abc def";
  KeywordScanMemory(input.data(), 5);
  ASSERT_EQ(yylex(), TK_WORD);
  ASSERT_EQ(yylex(), TK_WORD);
  EXPECT_STREQ(g_szKeywordText, "d");
  EXPECT_EQ(yylex(), TK_END);
}

TEST(KeywordScanner, AfterTheEndNewInputStartsAfresh) {
  EXPECT_EQ(Scan("first \"open"), "w:first|w:open");
  EXPECT_EQ(yylex(), TK_END);
  EXPECT_EQ(Scan("second"), "w:second");
}

TEST(KeywordScanner, UnterminatedCommentsComplainOnStandardOutput) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Scan("a /* open"), "w:a");
  EXPECT_EQ(Scan(std::string("b /* \0 */ c", 11)), "w:b|w:c");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!ERROR!");
}

TEST(KeywordScanner, LinesCountFromOne) {
  const std::string input = "a\nb\n\"x\ny\"\n// c\n/*\n*/ d";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  std::vector<int> lines;
  while (yylex() != TK_END) lines.push_back(g_nKeywordLine);
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(g_nKeywordLine, 7);
}

TEST(KeywordScanner, HookFoldsKeywordLettersAndBoundsItsPieces) {
  const std::string input = "#ABC Dx#Ef#";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  char piece[16];
  ASSERT_EQ(KeywordInput(piece, 5), 5);
  EXPECT_STREQ(piece, "#abc ");
  ASSERT_EQ(KeywordInput(piece, 15), 6);
  EXPECT_STREQ(piece, "Dx#ef#");
  EXPECT_EQ(KeywordInput(piece, 15), 0);
  EXPECT_EQ(KeywordWrap(), 1);

  // A keyword cut by the end of a piece (8192 bytes) is folded only in its first part.
  const std::string split = std::string(8190, ' ') + "#CURSORS";
  EXPECT_EQ(Scan(split), "w:cURSORS");
  EXPECT_EQ(Scan(std::string(8180, ' ') + "#CURSORS"), "#cursors");
}

TEST(KeywordScanner, BufferOperations) {
  // A buffer over bytes: no hook, so no folding; its end repeats.
  YY_BUFFER_STATE bytes = yy_scan_bytes("#Scene a", 8);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(yylex(), TK_WORD);
  EXPECT_STREQ(g_szKeywordText, "Scene");

  // Switching keeps each buffer's position.
  YY_BUFFER_STATE text = yy_scan_string("{ x }");
  EXPECT_EQ(yylex(), TK_LBRACE);
  yy_switch_to_buffer(bytes);
  EXPECT_EQ(yylex(), TK_WORD);
  EXPECT_STREQ(g_szKeywordText, "a");
  EXPECT_EQ(yylex(), TK_END);
  EXPECT_EQ(yylex(), TK_END);
  yy_switch_to_buffer(text);
  EXPECT_EQ(yyinput(), ' ');
  EXPECT_EQ(yylex(), TK_WORD);
  yy_flush_buffer(text);
  EXPECT_EQ(yylex(), TK_END);
  EXPECT_EQ(yyinput(), -1);
  yy_delete_buffer(text);
  yy_delete_buffer(bytes);

  // Caller memory must end with two zero bytes.
  char unmarked[] = {'a', 'b', 'c'};
  EXPECT_EQ(yy_scan_buffer(unmarked, 3), nullptr);
  EXPECT_EQ(yy_scan_buffer(unmarked, 1), nullptr);
  EXPECT_EQ(yy_scan_bytes("a", -1), nullptr);
  char marked[] = {'#', 'm', 'a', 's', 'k', 0, 0};
  YY_BUFFER_STATE memory = yy_scan_buffer(marked, sizeof marked);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(yylex(), TK_MASK);
  EXPECT_EQ(yylex(), TK_END);
  yy_delete_buffer(memory);

  // With no current buffer the scanner takes its own again, refilled through the hook.
  EXPECT_EQ(CKeywordBuffer::Current(), nullptr);
  EXPECT_EQ(Scan("#MASK"), "#mask");

  // A refilled buffer of 4 bytes grows to hold a longer number.
  const std::string input = "longer 123456789.5 #trees";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  YY_BUFFER_STATE small = yy_create_buffer(nullptr, 4);
  yy_switch_to_buffer(small);
  EXPECT_EQ(yylex(), TK_WORD);
  EXPECT_STREQ(g_szKeywordText, "longer");
  EXPECT_EQ(yylex(), TK_NUMBER);
  EXPECT_FLOAT_EQ(g_fKeywordNumber, 123456789.5f);
  EXPECT_EQ(yylex(), TK_TREES);
  EXPECT_EQ(yylex(), TK_END);
  EXPECT_GE(small->m_nSize, 16);
  yy_delete_buffer(small);
}

TEST(KeywordScanner, ADeclaredFileReplacesAnAbandonedMemoryScan) {
  // The first piece of 8192 bytes ends before "behind".
  const std::string input = "left" + std::string(8188, ' ') + "behind";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  ASSERT_EQ(yylex(), TK_WORD);
  // A reader declares bytes of g_KeywordFile (closed here): the rest of the memory is
  // not handed out in their place.
  CKeywordBuffer::Current()->Flush();
  g_nKeywordBytesLeft = 5;
  EXPECT_EQ(yylex(), TK_END);
  EXPECT_EQ(g_nKeywordBytesLeft, 0);
}

namespace {

// Scans ten digits through a refilled buffer over four bytes of the caller's memory.
void OutgrowCallersMemory() {
  const std::string input = "1234567890";
  KeywordScanMemory(input.data(), static_cast<int>(input.size()));
  char memory[] = {'a', 'b', 'c', 'd', 0, 0};
  yy_scan_buffer(memory, sizeof memory);
  yyrestart(nullptr);  // from now on refilled through the hook
  yylex();
}

}  // namespace

TEST(KeywordScannerDeathTest, ATokenOutgrowingTheCallersMemoryEndsTheProcess) {
  EXPECT_EXIT(OutgrowCallersMemory(), testing::ExitedWithCode(2), "fatal error - scanner input buffer overflow");
}
