// The error handling's dump on request: the dated full-memory dump and its notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DumpWriter.h"
#include "core/GameExceptionFilter.h"
#include "platform/MessageBox.h"
#include "tests/core/DumpWriterTestReader.h"

namespace {

// One notice as it was shown, with the state of the dump flag at that moment.
struct Box {
  std::string text, caption;
  UINT type;
  bool dumpInProgress;
};
std::vector<Box> g_boxes;

void RecordBox(const char* text, const char* caption, UINT type) {
  // The flag is read here because it has changed again by the time the test looks at the boxes.
  g_boxes.push_back({text, caption, type, IsDumpInProgress()});
}

class WriteMiniDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    SetMessageBoxHook(RecordBox);
  }
  void TearDown() override { SetMessageBoxHook(nullptr); }
  TempDir m_Dir;
};

// Finds dumps by the fixed start and end of their names; the part between, which varies, is not
// checked. The suffix "_exp.dmp" is 8 characters long.
std::vector<std::filesystem::path> DumpsIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Corvanex__", 0) == 0 && name.size() > 8 && name.substr(name.size() - 8) == "_exp.dmp")
      dumps.push_back(entry.path());
  }
  return dumps;
}

}  // namespace

TEST_F(WriteMiniDumpTest, WritesADatedFullMemoryDumpBetweenTwoNotices) {
  // A heap block whose bytes the dump's memory must hold.
  std::vector<std::uint64_t> marker(512);
  // Every word differs, so bytes taken from a wrong offset in the dump cannot match.
  for (std::size_t i = 0; i < marker.size(); ++i) marker[i] = 0xC0FFEE0000000000ull + i;
  {
    // WriteMiniDump takes no path, so the test steers the file through the working directory.
    ScopedCwd cwd(m_Dir.Path());
    EXPECT_EQ(WriteMiniDump(), DUMP_WRITTEN);
  }
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[0].text, "Сейчас будет создан дамп-файл.");
  EXPECT_EQ(g_boxes[0].caption, "Внимание");
  EXPECT_EQ(g_boxes[0].type, MB_ICONINFORMATION);
  // The flag must already be set when the first notice appears, and be clear again after the call.
  EXPECT_TRUE(g_boxes[0].dumpInProgress);
  EXPECT_EQ(g_boxes[1].text, "Дамп-файл успешно создан. Приложение продолжит выполнение.");
  EXPECT_EQ(g_boxes[1].caption, "Ошибка");
  EXPECT_EQ(g_boxes[1].type, MB_ICONINFORMATION);
  EXPECT_FALSE(IsDumpInProgress());

  const std::vector<std::filesystem::path> dumps = DumpsIn(m_Dir.Path());
  ASSERT_EQ(dumps.size(), 1u);
  const DumpFile dump(dumps[0]);
  ASSERT_TRUE(dump.Valid());
  auto memory = dump.Stream(NMiniDump::kMemory64ListStream);
  ASSERT_TRUE(memory.has_value()) << "dump kind 2 holds the writable memory";
  // The stream starts with the number of ranges and the file offset of their bytes, 8 bytes each.
  // Then comes a 16-byte entry per range with its start address and size, hence 16 + 16 * count.
  const auto count = dump.Get<std::uint64_t>(memory->at);
  std::uint64_t data = dump.Get<std::uint64_t>(memory->at + 8);
  ASSERT_EQ(memory->size, 16 + 16 * count);
  // The dump is of this very process, so the block's address here is also its address in the dump.
  const auto wanted = reinterpret_cast<std::uint64_t>(marker.data());
  bool found = false;
  for (std::uint64_t i = 0; i < count && !found; ++i) {
    const auto start = dump.Get<std::uint64_t>(memory->at + 16 + 16 * i);
    const auto size = dump.Get<std::uint64_t>(memory->at + 24 + 16 * i);
    // Checked before the compare below, which reads the file's bytes directly.
    ASSERT_TRUE(dump.In(data, size));
    // The whole block, 512 * 8 = 4096 bytes, must lie inside one range.
    if (wanted >= start && wanted + marker.size() * 8 <= start + size) {
      // The block's distance from the start of the range is the same in the file, so it is added
      // to the range's file offset.
      found = std::memcmp(dump.Bytes().data() + data + (wanted - start), marker.data(), marker.size() * 8) == 0;
      EXPECT_TRUE(found) << "the heap block's bytes differ";
    }
    // Entries carry no file offset of their own: the ranges lie back to back, so the sizes are
    // summed to find the next one. For a range that does not hold the block, this is all the loop
    // does.
    data += size;
  }
  EXPECT_TRUE(found);
}

TEST_F(WriteMiniDumpTest, AFailedDumpSaysSo) {
  // A working directory that no longer exists: the file cannot be created.
  const std::filesystem::path gone = m_Dir.Path() / "gone";
  std::filesystem::create_directory(gone);
  {
    ScopedCwd cwd(gone);
    // Linux lets a process remove its own working directory; creating a file by relative name then
    // fails.
    std::filesystem::remove(gone);
    EXPECT_EQ(WriteMiniDump(), DUMP_CANNOT_CREATE);
  }
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[1].text, "Cоздать дам-файл не удалось. Приложение продолжит выполнение.");
  EXPECT_EQ(g_boxes[1].caption, "Внимание");
  EXPECT_EQ(g_boxes[1].type, MB_ICONERROR);
  // A failure must clear the flag as well.
  EXPECT_FALSE(IsDumpInProgress());
}
