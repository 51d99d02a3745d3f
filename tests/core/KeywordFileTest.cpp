// Keyword files read through the scanner: each file starts afresh however the last one
// ended, errors name the file and line, and the scan ends with the file's bytes.
#include "core/KeywordFile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/KeywordScanner.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

class KeywordFileTest : public testing::Test {
 protected:
  // The three files share one archive, and "broken.dat" opens a brace on its third line that is
  // never closed.
  void SetUp() override {
    m_Env.WriteArchive(0, CArchiveFixture(200)
                              .Add("first.dat", "one two three")
                              .Add("second.dat", "four")
                              .Add("broken.dat", "a\nb\n{ c")
                              .Build());
    m_Env.Mount();
  }

  // Reads from the file that is open at the moment up to its end, with a space after every token,
  // the last included.
  static std::string Words() {
    std::string words;
    for (int token = yylex(); token != TK_END; token = yylex()) words += std::string(g_szKeywordText) + " ";
    return words;
  }

  CFileSystemEnv m_Env;
};

}  // namespace

TEST_F(KeywordFileTest, AFileLeftEarlyLeavesNothingForTheNext) {
  {
    const CKeywordFile file("first.dat");
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(yylex(), TK_WORD);
  }
  // Leaving the block closed the shared file although two of its words were unread.
  EXPECT_FALSE(g_KeywordFile.IsOpen());
  const CKeywordFile file("second.dat");
  EXPECT_EQ(Words(), "four ");
}

TEST_F(KeywordFileTest, ErrorsNameTheFileAndLine) {
  const CKeywordFile file("broken.dat");
  EXPECT_EQ(CKeywordFile::Inside("X"), TK_WORD);
  EXPECT_EQ(CKeywordFile::Inside("X"), TK_WORD);
  EXPECT_EQ(CKeywordFile::Inside("X"), TK_LBRACE);
  EXPECT_EQ(CKeywordFile::Inside("X"), TK_WORD);
  const std::string text = GameExceptionText([] { CKeywordFile::Inside("блока X"); });
  EXPECT_EQ(text.rfind("broken.dat, строка 3 - повреждён файл данных: файл кончается внутри блока X", 0), 0u) << text;
}

TEST_F(KeywordFileTest, TheScanEndsWithTheFileEvenWhenMoreBytesWereDeclared) {
  const CKeywordFile file("first.dat");
  // Claims more bytes than the file has; the scan must stop at the real end and bring the count to
  // 0.
  g_nKeywordBytesLeft += 100000;
  EXPECT_EQ(Words(), "one two three ");
  EXPECT_EQ(g_nKeywordBytesLeft, 0);
}

TEST_F(KeywordFileTest, AMissingFileIsNotRead) {
  const std::vector<std::string> missing = RecordMissingFiles([] {
    const CKeywordFile file("absent.dat");
    EXPECT_FALSE(file.IsOpen());
    // Scanning without an open file ends at once.
    EXPECT_EQ(yylex(), TK_END);
  });
  EXPECT_EQ(missing, std::vector<std::string>{"absent.dat"});
}
