// The input-binding reader: word pairs in file order, appended by each read.
#include "core/ReadInputCfg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

using Bindings = std::vector<std::pair<std::string, std::string>>;

class ReadInputCfgTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Env.WriteArchive(0, CArchiveFixture()
                              .Add("keys.cfg", "a b // comment\nc \"d e\"")
                              .Add("more.cfg", "Jump Space")
                              .Add("odd.cfg", "a b\nc")
                              .Build());
    m_Env.Mount();
  }
  void TearDown() override { KillSingleton<CReadInputCfg>(); }

  CFileSystemEnv m_Env;
};

}  // namespace

TEST_F(ReadInputCfgTest, ReadsPairsAndAppends) {
  CReadInputCfg* reader = CSingleton<CReadInputCfg>::Instance();
  reader->Read("keys.cfg");
  EXPECT_EQ(reader->m_Bindings, (Bindings{{"a", "b"}, {"c", "d e"}}));
  reader->Read("more.cfg");
  EXPECT_EQ(reader->m_Bindings, (Bindings{{"a", "b"}, {"c", "d e"}, {"Jump", "Space"}}));
}

TEST_F(ReadInputCfgTest, AWordWithoutItsPairIsAnError) {
  CReadInputCfg* reader = CSingleton<CReadInputCfg>::Instance();
  const std::string text = GameExceptionText([&] { reader->Read("odd.cfg"); });
  EXPECT_EQ(text.rfind("odd.cfg, строка 2 - повреждён файл данных", 0), 0u) << text;
}

TEST_F(ReadInputCfgTest, AMissingFileAddsNothing) {
  CReadInputCfg* reader = CSingleton<CReadInputCfg>::Instance();
  EXPECT_EQ(RecordMissingFiles([&] { reader->Read("absent.cfg"); }), std::vector<std::string>{"absent.cfg"});
  EXPECT_TRUE(reader->m_Bindings.empty());
}
