// "Cursors.dat": blocks of name, texture and hot spot; look-ups without regard to case;
// files that end inside a block.
#include "script/ReadCursorDat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

// A game folder whose archive holds "Cursors.dat" with the text (archives keep their
// names lower-cased), and a fresh reader.
class CCursorFile {
 public:
  // The constructor only mounts the archive; parsing waits until a test calls Read on the reader.
  explicit CCursorFile(const std::string& text) {
    m_Env.WriteArchive(0, CArchiveFixture().Add("cursors.dat", text).Build());
    m_Env.Mount();
  }
  // The body runs before m_Env is destroyed, so the reader goes while its file system is still
  // mounted. The next test then starts with an empty map.
  ~CCursorFile() { KillSingleton<CReadCursorDat>(); }

  CReadCursorDat& Reader() const { return *CSingleton<CReadCursorDat>::Instance(); }

 private:
  CFileSystemEnv m_Env;
};

std::string Record(const ST_CURSOR_INFO& info) {
  return info.m_sTexture + " " + std::to_string(info.m_nHotX) + " " + std::to_string(info.m_nHotY);
}

}  // namespace

TEST(ReadCursorDat, ReadsBlocksAndFindsNamesInAnyCase) {
  const CCursorFile file(
      "junk 5 { skipped } // #cursors in a comment\n"
      "#cursors { Default arrow.dds 0 0 Shoot shoot.dds 16 16 }\n"
      "#CURSORS { \"Wait\" \"wait cursor.dds\" 15.9 -0.5 SHOOT new.dds 1 2\n"
      "  Big big.dds 99999999999 -99999999999 }\n");
  CReadCursorDat& reader = file.Reader();
  reader.Read();
  // Five entries give four names: SHOOT in the second block replaces Shoot from the first instead
  // of adding a key. The tokens before the first block and the keyword in the comment add nothing.
  ASSERT_EQ(reader.m_Cursors.size(), 4u);
  EXPECT_EQ(Record(reader.Find("default")), "arrow.dds 0 0");
  EXPECT_EQ(Record(reader.Find("Shoot")), "new.dds 1 2");
  // Hot spots are cut toward zero, so 15.9 gives 15 and -0.5 gives 0.
  EXPECT_EQ(Record(reader.Find("wait")), "wait cursor.dds 15 0");
  // Both numbers of Big lie outside the int range and are held at its ends instead of wrapping.
  EXPECT_EQ(reader.Find("BIG").m_nHotX, INT_MAX);
  EXPECT_EQ(reader.Find("big").m_nHotY, INT_MIN);

  // An unknown name, however long, gets an empty record of its own.
  const std::string longName(1000, 'N');
  EXPECT_EQ(Record(reader.Find(longName)), " 0 0");
  // Find has a side effect: a failed look-up inserts the lower-cased name, here all 1000
  // characters of it, so the map grows.
  EXPECT_EQ(reader.m_Cursors.count(std::string(1000, 'n')), 1u);
}

TEST(ReadCursorDat, AFileEndingInsideABlockIsReported) {
  const char* const truncated[] = {
      "#cursors",
      "#cursors {",
      "#cursors { a",
      "#cursors { a a.dds 1",
      "#cursors { a a.dds 1 2",
      "#cursors { a a.dds 1 2 \"b",
      "#cursors { a a.dds 1 2 /* }",
  };
  for (const char* text : truncated) {
    const CCursorFile file(std::string("\n") + text);
    const std::string error = GameExceptionText([&] { file.Reader().Read(); });
    // rfind with position 0 can match only at the start, so this checks a prefix and allows more
    // text after it.
    EXPECT_EQ(error.rfind("Cursors.dat, строка 2 - повреждён файл данных: файл кончается внутри блока #cursors", 0), 0u)
        << text << "\n" << error;
  }
}

TEST(ReadCursorDat, AMissingFileLeavesTheMapEmpty) {
  CFileSystemEnv env;
  // The archive holds a valid block under another name, so an empty map means that nothing was
  // read from it.
  env.WriteArchive(0, CArchiveFixture().Add("other.dat", "#cursors { a a.dds 1 2 }").Build());
  env.Mount();
  CReadCursorDat* reader = CSingleton<CReadCursorDat>::Instance();
  EXPECT_EQ(RecordMissingFiles([&] { reader->Read(); }), std::vector<std::string>{"Cursors.dat"});
  EXPECT_TRUE(reader->m_Cursors.empty());
  KillSingleton<CReadCursorDat>();
}
