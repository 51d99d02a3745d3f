// CGameFile: whole reads with a terminating 0, piecewise reads, missing files.
#include "core/GameFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

class GameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Env.WriteArchive(0, CArchiveFixture(200)
                              .Add("data/text.txt", "hello, world: more than sixteen bytes")
                              .Add("empty.txt", "")
                              .Add("next.txt", "NEXT")
                              .Build());
    m_Env.Mount();
  }

  CFileSystemEnv m_Env;
};

}  // namespace

TEST_F(GameFileTest, WholeReadEndsWithAZero) {
  CGameFile file("Data/Text.txt", false);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(file.GetSize(), 37u);
  EXPECT_EQ(std::string(file.GetData()), "hello, world: more than sixteen bytes");
  EXPECT_EQ(file.GetData()[37], '\0');

  CGameFile empty("empty.txt", false);
  ASSERT_TRUE(empty.IsOpen());
  EXPECT_EQ(empty.GetSize(), 0u);
  ASSERT_NE(empty.GetData(), nullptr);
  EXPECT_EQ(empty.GetData()[0], '\0');
}

TEST_F(GameFileTest, ReopeningReplacesTheFirstFile) {
  const int live = CGameFile::GetLiveCount();
  {
    CGameFile file("data/text.txt", false);
    EXPECT_EQ(CGameFile::GetLiveCount(), live + 1);
    ASSERT_TRUE(file.Open("next.txt", false));
    EXPECT_EQ(file.m_sName, "next.txt");
    EXPECT_EQ(file.GetSize(), 4u);
    EXPECT_STREQ(file.GetData(), "NEXT");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetData(), nullptr);
  }
  EXPECT_EQ(CGameFile::GetLiveCount(), live);
}

TEST_F(GameFileTest, PiecewiseReads) {
  CGameFile file("data/text.txt", true);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetData(), nullptr);
  char piece[6] = {};
  EXPECT_EQ(file.Read(piece, 5), 5);
  EXPECT_STREQ(piece, "hello");

  // A count other than 0 or the size makes a new array of exactly that many bytes.
  EXPECT_EQ(file.Read(nullptr, 8), 8);
  EXPECT_EQ(std::string(file.GetData(), 8), ", world:");

  // The size after a smaller array: the data grows to size + 1 instead of overflowing.
  file.m_pFile->Seek(0);
  EXPECT_EQ(file.Read(nullptr, 37), 37);
  EXPECT_EQ(std::string(file.GetData()), "hello, world: more than sixteen bytes");

  // Past the end: the read stops at the file's end and the rest of the new array is 0.
  file.m_pFile->Seek(30);
  EXPECT_EQ(file.Read(nullptr, 40), 7);
  EXPECT_EQ(std::string(file.GetData(), 7), "n bytes");
  EXPECT_EQ(std::string(file.GetData() + 7, 33), std::string(33, '\0'));
  EXPECT_EQ(file.Read(piece, -1), 0);

  // No data yet and a count of 0: the whole file, with its terminating zero.
  CGameFile whole("data/text.txt", true);
  EXPECT_EQ(whole.Read(nullptr, 0), 37);
  EXPECT_STREQ(whole.GetData(), "hello, world: more than sixteen bytes");
}

TEST_F(GameFileTest, MissingFileRaisesOnceAndStaysClosed) {
  bool opened = true;
  const std::vector<std::string> raised = RecordMissingFiles([&] {
    CGameFile file;
    opened = file.Open("Textures/Missing.dds", false);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.Read(nullptr, 0), 0);
  });
  EXPECT_FALSE(opened);
  EXPECT_EQ(raised, std::vector<std::string>{"Textures/Missing.dds"});
}
