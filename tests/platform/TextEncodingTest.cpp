// Code page 1251 <-> UTF-8: every byte of the page survives a round trip, Cyrillic reads
// as Cyrillic, and hostile UTF-8 (characters the page lacks, broken sequences) never
// stops the conversion or eats the text around it.
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextEncoding, EveryUsedByteOfThePageRoundTrips) {
  std::string page;
  for (int b = 1; b <= 0xFF; ++b)
    if (b != 0x98) page.push_back(static_cast<char>(b));
  const std::string utf8 = Utf8FromCp1251(page);
  EXPECT_GT(utf8.size(), page.size());
  EXPECT_EQ(Cp1251FromUtf8(utf8), page);
  // The unused byte reads as the replacement character and does not stop the text.
  EXPECT_EQ(Utf8FromCp1251("a\x98z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf8FromCp1251(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextEncoding, CyrillicMapsBothWays) {
  const std::string russian = "\xC2\xED\xE8\xEC\xE0\xED\xE8\xE5";  // "Внимание" in the code page
  EXPECT_EQ(Utf8FromCp1251(russian), "Внимание");
  EXPECT_EQ(Cp1251FromUtf8("Внимание"), russian);
  EXPECT_EQ(Cp1251FromUtf8("Ёё№"), "\xA8\xB8\xB9");
}

TEST(TextEncoding, HostileUtf8IsReplacedOrDroppedAndTheRestKept) {
  struct Case {
    const char* what;
    std::string utf8, replaced, dropped;
  } const cases[] = {
      {"empty", "", "", ""},
      {"character the page lacks", "a\xC3\xA4" "b", "a?b", "ab"},
      {"chinese and an emoji", "\xE4\xB8\xAD" "x" "\xF0\x9F\x98\x80", "?x?", "x"},
      {"lone continuation byte", "a\x80" "b", "a?b", "ab"},
      {"invalid lead byte", "a\xFF" "b", "a?b", "ab"},
      {"sequence cut by the next character", "a\xE4\xB8" "b", "a?b", "ab"},
      {"sequence cut at the end", "ab\xE4\xB8", "ab?", "ab"},
      {"overlong slash", "a\xC0\xAF" "b", "a?b", "ab"},
      {"surrogate half", "a\xED\xA0\x80" "b", "a?b", "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251FromUtf8(c.utf8), c.replaced) << c.what;
    EXPECT_EQ(Cp1251FromUtf8(c.utf8, '\0'), c.dropped) << c.what;
  }
  // A long text crosses the conversion's inner buffer with a bad byte at every place.
  std::string longText, expected;
  for (int i = 0; i < 1000; ++i) {
    longText += "Ж\xFF";
    expected += "\xC6?";
  }
  EXPECT_EQ(Cp1251FromUtf8(longText), expected);
}
