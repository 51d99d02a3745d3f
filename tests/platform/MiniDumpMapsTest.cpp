// The crash dump writer's readers of process data: memory-map lines (hostile ones too),
// guarded memory reads and the call instruction before a return address.
#include "platform/MiniDumpMaps.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/MiniDumpCallSite.h"
#include "tests/support/TempDir.h"

using namespace NMiniDump;

// The accepted lines fix the format: the range and offset are hexadecimal, the inode is decimal,
// and the path runs to the end of the line, spaces included.
TEST(MiniDumpMapsTest, ParsesMapLinesAndRefusesMalformedOnes) {
  ST_MAP_ENTRY e{};
  ASSERT_TRUE(ParseMapsLine("55d0c0a00000-55d0c0a21000 r-xp 00001000 fd:01 2838574    /usr/bin/my game", &e));
  EXPECT_EQ(e.qwStart, 0x55d0c0a00000u);
  EXPECT_EQ(e.qwEnd, 0x55d0c0a21000u);
  EXPECT_EQ(e.qwOffset, 0x1000u);
  EXPECT_EQ(e.qwInode, 2838574u);
  EXPECT_TRUE(e.bRead && e.bExecute && e.bPrivate);
  EXPECT_FALSE(e.bWrite);
  EXPECT_STREQ(e.szPath, "/usr/bin/my game");
  // The entry still holds the path of the line before, so a line without one must overwrite it
  // with an empty string.
  ASSERT_TRUE(ParseMapsLine("7ffd1000-7ffd2000 rw-s 00000000 00:00 0", &e));
  EXPECT_STREQ(e.szPath, "");
  EXPECT_FALSE(e.bPrivate);

  // Each row breaks one part of the format. The 17-digit addresses start at 2 to the power of 64,
  // one more than 64 bits can hold. The leading minus has its own row because C's strtoull family
  // accepts a sign.
  const char* hostile[] = {
      "",
      "garbage",
      "1000-",
      "1000-2000",
      "2000-1000 r--p 00000000 00:00 0",                   // end before start
      "1000-1000 r--p 00000000 00:00 0",                   // empty
      "1000-2000 rwxq 00000000 00:00 0",                   // unknown sharing
      "1000-2000 r-",                                      // cut in the permissions
      "1000-2000 r--p",                                    // no offset
      "1000-2000 r--p 0 00:00",                            // no inode
      "1000-2000 r--p 0 0000 1",                           // device without ':'
      "1000-2000 r--p 0 00:00 1x",                         // junk after the inode
      "10000000000000000-10000000000000001 r--p 0 0:0 0",  // beyond 64 bits
      "1000-2000 r--p 0 00:00 99999999999999999999999",    // inode overflows
      "-1000-2000 r--p 0 00:00 0",
  };
  for (const char* line : hostile) EXPECT_FALSE(ParseMapsLine(line, &e)) << '"' << line << '"';
}

// A bad line must be skipped, not taken for the end of the file, or the maps after it would be
// lost.
TEST(MiniDumpMapsTest, ReaderSkipsOverlongAndBrokenLines) {
  TempDir dir;
  const auto path = dir.Path() / "maps";
  {
    // The inner scope closes the stream, so the whole text is in the file before the reader opens
    // it.
    std::ofstream out(path);
    out << "1000-2000 r--p 00000000 00:00 0 /first\n";
    // The path alone is 10000 characters. The rest of such a line must be dropped with its start
    // and not be read as a line of its own.
    out << "3000-4000 r--p 00000000 00:00 0 /" << std::string(10000, 'x') << "\n";
    out << "not a line\n";
    out << "5000-6000 rw-p 00000000 00:00 0 /last";  // no line end
  }
  CMapsReader reader(path.c_str());
  ASSERT_TRUE(reader.IsOpen());
  std::vector<std::string> paths;
  for (ST_MAP_ENTRY e{}; reader.Next(&e);) paths.push_back(e.szPath);
  EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/last"}));
  EXPECT_FALSE(CMapsReader((dir.Path() / "missing").c_str()).IsOpen());
}

TEST(MiniDumpMapsTest, GuardedReadsAndResidentPages) {
  const long page = sysconf(_SC_PAGESIZE);
  // Of the three pages the middle one is made unreadable. Anonymous memory gets no physical page
  // until it is first touched, so none is resident at the first check.
  auto* memory = static_cast<std::uint8_t*>(
      mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(memory, MAP_FAILED);
  ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
  const auto at = reinterpret_cast<std::uint64_t>(memory);
  EXPECT_FALSE(HasResidentPage(at, 3 * page)) << "nothing touched yet";
  // Writing the last byte of the first page makes that page resident. It also puts a known value
  // right beside the protected page: with 4096-byte pages, offset 4095 is readable and 4096 is
  // not.
  memory[page - 1] = 42;
  EXPECT_TRUE(HasResidentPage(at, 3 * page));

  std::uint8_t byte = 0;
  EXPECT_TRUE(SafeReadMemory(at + page - 1, &byte, 1));
  EXPECT_EQ(byte, 42);
  std::uint8_t two[2];
  // A read that could be done only in part counts as failed.
  EXPECT_FALSE(SafeReadMemory(at + page - 1, two, 2)) << "the second byte is protected";
  EXPECT_FALSE(SafeReadMemory(0, &byte, 1));
  // Both ELF helpers get a page whose direct reading would raise SIGSEGV, and must answer no and
  // zero instead.
  EXPECT_FALSE(IsElfImage(at + page));
  EXPECT_EQ(ReadElfBuildId(at + page, two, sizeof two), 0u);
  munmap(memory, 3 * page);
}

// The bytes end at the return address, so the call has to be recognised backwards from its end.
// The result is how far before that address the call begins.
TEST(MiniDumpCallSiteTest, LengthOfTheCallBeforeAReturnAddress) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;  // ending where the return address points
    std::size_t length;
  };
  // A direct call is E8 plus a four-byte displacement, 5 in all. For FF, bits 3 to 5 of the next
  // byte choose the operation: 0xD0 has 2 there, a call, and 0xE0 has 4, a jump. The longest row
  // adds up prefix, opcode, ModRM, SIB and four displacement bytes to 8.
  const Case cases[] = {
      {"direct", {0x90, 0x90, 0x90, 0xE8, 1, 2, 3, 4}, 5},
      {"register", {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0xD0}, 2},
      {"REX register", {0x90, 0x90, 0x90, 0x90, 0x90, 0x41, 0xFF, 0xD3}, 3},
      {"through the GOT", {0x90, 0x90, 0xFF, 0x15, 1, 2, 3, 4}, 6},
      {"byte displacement", {0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0x50, 0x08}, 3},
      {"SIB and byte displacement", {0x90, 0x90, 0x90, 0x90, 0xFF, 0x54, 0x24, 0x08}, 4},
      {"absolute through SIB", {0x90, 0xFF, 0x14, 0x25, 1, 2, 3, 4}, 7},
      {"REX and 32-bit displacement", {0x90, 0x41, 0xFF, 0x90, 1, 2, 3, 4}, 7},
      {"REX, SIB and 32-bit displacement", {0x41, 0xFF, 0x94, 0x24, 1, 2, 3, 4}, 8},
      {"jump, not a call", {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0xE0}, 0},
      {"no call at all", {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xC3}, 0},
      {"too short", {0xD0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CallInstructionLength(c.bytes.data(), c.bytes.size()), c.length) << c.what;
  // A null pointer must give 0 even when the size claims that there are bytes.
  EXPECT_EQ(CallInstructionLength(nullptr, 8), 0u);
}
