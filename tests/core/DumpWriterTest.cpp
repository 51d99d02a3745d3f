// Snapshots of the calling thread and the status codes of the crash dump writer.
#include "core/DumpWriter.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/core/DumpWriterTestReader.h"

namespace {

using namespace NMiniDump;

// The return address into the test, set by the two functions below and later searched for on the
// dumped stack.
std::uint64_t g_callerReturn = 0;

// Each takes a snapshot from a known place: the dump's instruction pointer must be the
// call inside it, and the stack must hold the way back to the test.
__attribute__((noinline)) int SnapshotByDirectCall(const char* path) {
  // Has meaning only while the function keeps a frame of its own, hence noinline.
  g_callerReturn = reinterpret_cast<std::uint64_t>(__builtin_return_address(0));
  const int status = SnapshotDumpA(0, path);
  asm volatile("" ::: "memory");  // keep the call from becoming a jump
  return status;
}

// Volatile forces the compiler to read the pointer at run time. Otherwise it could see the target
// and emit a direct call, and the indirect case would test nothing new.
int (*volatile g_snapshotThroughPointer)(int, const wchar_t*) = SnapshotDumpW;
__attribute__((noinline)) int SnapshotByIndirectCall(const char* path) {
  g_callerReturn = reinterpret_cast<std::uint64_t>(__builtin_return_address(0));
  const std::wstring wide(path, path + std::strlen(path));  // the paths here are ASCII
  const int status = g_snapshotThroughPointer(0, wide.c_str());
  asm volatile("" ::: "memory");
  return status;
}

// Tells whether the code is a near call to target. Opcode E8 is followed by a signed 32-bit offset
// counted from the next instruction, and the call is 5 bytes long: at 0x1000 with offset 0x20 it
// goes to 0x1000 + 5 + 0x20 = 0x1025.
bool IsCallTo(const std::uint8_t* code, std::uint64_t target) {
  if (code[0] != 0xE8) return false;
  std::int32_t offset;
  // The offset starts one byte into the instruction and may be unaligned, so it is copied out.
  std::memcpy(&offset, code + 1, 4);
  return reinterpret_cast<std::uint64_t>(code) + 5 + static_cast<std::int64_t>(offset) == target;
}
// Opcode FF is a call through a register or memory when bits 3 to 5 of the next byte hold 2. For
// FF D0, D0 is 11 010 000 in binary, and the middle group is 2.
bool IsIndirectCall(const std::uint8_t* code) {
  if ((code[0] & 0xF0) == 0x40) ++code;  // REX prefix
  return code[0] == 0xFF && ((code[1] >> 3) & 7) == 2;
}

class DumpWriterTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (m_Dir.Path() / name).string(); }
  TempDir m_Dir;
};

}  // namespace

// Takes a snapshot through each kind of call and compares the dump with the live process. Since
// that process is the test itself, addresses found in the dump can be followed directly in memory.
// Both rounds use the same file name, so the second snapshot replaces the first.
TEST_F(DumpWriterTest, SnapshotHoldsTheCallerWithItsStackModulesAndSystem) {
  struct Case {
    const char* name;
    int (*take)(const char*);
    // Which instruction form is expected at the dumped instruction pointer.
    bool direct;
  };
  for (const Case& c : {Case{"direct", SnapshotByDirectCall, true}, Case{"indirect", SnapshotByIndirectCall, false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("snapshot.dmp");
    ASSERT_EQ(c.take(path.c_str()), DUMP_WRITTEN);
    const DumpFile dump(path);
    ASSERT_TRUE(dump.Valid());

    const std::vector<DumpThread> threads = dump.Threads();
    ASSERT_EQ(threads.size(), 1u);
    const DumpThread& thread = threads[0];
    EXPECT_EQ(thread.id, static_cast<std::uint32_t>(syscall(SYS_gettid)));
    // Size and bounds come first, because the reads below use fixed offsets into the context.
    ASSERT_EQ(thread.context.size, kContextAmd64Size);
    ASSERT_TRUE(dump.In(thread.context));
    const std::uint32_t flags = dump.Get<std::uint32_t>(thread.context.at + kCtxFlags);
    // Comparing with the whole mask asks for every bit of it; a plain non-zero test would pass on
    // one.
    EXPECT_EQ(flags & kContextControl, kContextControl);
    EXPECT_EQ(flags & kContextInteger, kContextInteger);

    // The instruction pointer is the call instruction in the function that asked.
    const auto rip = dump.Get<std::uint64_t>(thread.context.at + kCtxRip);
    // Reads the instruction from the running program, not from the dump.
    const auto* code = reinterpret_cast<const std::uint8_t*>(rip);
    const auto function = reinterpret_cast<std::uint64_t>(c.take);
    ASSERT_GE(rip, function);
    // A generous bound on the size of the small function. It shows that the pointer is in the
    // function that asked and not deep inside the writer.
    ASSERT_LT(rip, function + 4096);
    if (c.direct)
      EXPECT_TRUE(IsCallTo(code, reinterpret_cast<std::uint64_t>(&SnapshotDumpA)));
    else
      EXPECT_TRUE(IsIndirectCall(code));

    // The stack from the caller's stack pointer up holds the return into this test.
    const auto rsp = dump.Get<std::uint64_t>(thread.context.at + kCtxRsp);
    ASSERT_TRUE(dump.In(thread.stack));
    // These two checks also keep rsp - stackStart below from wrapping or starting past the dumped
    // bytes.
    ASSERT_LE(thread.stackStart, rsp);
    ASSERT_LT(rsp, thread.stackStart + thread.stack.size);
    bool found = false;
    // Return addresses sit in 8-byte slots, so the search moves by 8 from the stack pointer. The
    // variable at is a distance within the stack and is added to the stack's offset in the file.
    for (std::uint64_t at = rsp - thread.stackStart; at + 8 <= thread.stack.size && !found; at += 8)
      found = dump.Get<std::uint64_t>(thread.stack.at + at) == g_callerReturn;
    EXPECT_TRUE(found) << "the return address into the test is not on the dumped stack";

    // A snapshot's exception record is zeros but for the address.
    auto exception = dump.Stream(kExceptionStream);
    ASSERT_TRUE(exception.has_value());
    EXPECT_EQ(dump.Get<std::uint32_t>(exception->at + 8), 0u);
    // With no fault to report, the address field holds the instruction pointer.
    EXPECT_EQ(dump.Get<std::uint64_t>(exception->at + 24), rip);

    auto system = dump.Stream(kSystemInfoStream);
    ASSERT_TRUE(system.has_value());
    EXPECT_EQ(dump.Get<std::uint16_t>(system->at), kProcessorAmd64);
    EXPECT_EQ(dump.Get<std::uint32_t>(system->at + 20), kPlatformLinux);

    // This program is among the modules, with its build id.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    bool selfListed = false;
    for (const DumpModule& m : dump.Modules()) {
      if (m.name != self) continue;
      selfListed = true;
      EXPECT_LE(m.base, rip);
      EXPECT_LT(rip, m.base + m.size);
      // More than the four signature bytes compared below, so some id must follow them.
      ASSERT_GT(m.codeView.size(), 4u);
      EXPECT_EQ(std::memcmp(m.codeView.data(), "LEpB", 4), 0);
    }
    EXPECT_TRUE(selfListed);
    for (std::uint32_t type : {kLinuxMapsStream, kLinuxProcStatusStream, kLinuxCmdLineStream})
      EXPECT_TRUE(dump.Stream(type).has_value()) << std::hex << type;
    // The stream was found in the loop above, but those checks do not stop the test, so this line
    // relies on it being there.
    EXPECT_NE(dump.Text(*dump.Stream(kLinuxMapsStream)).find(self), std::string::npos);
    // The newline after the number keeps process 123 from matching 1234.
    EXPECT_NE(dump.Text(*dump.Stream(kLinuxProcStatusStream)).find("Pid:\t" + std::to_string(getpid()) + "\n"),
              std::string::npos);
  }
}

TEST_F(DumpWriterTest, StatusCodesOfBadArgumentsAndFiles) {
  ucontext_t context{};
  // Fills in this thread's real registers. No signal is raised: the fault is put together from
  // this context and a signal number.
  getcontext(&context);
  siginfo_t signal{};
  signal.si_signo = SIGSEGV;
  const ST_FAULT_POINTERS fault{&signal, &context};
  const ST_FAULT_POINTERS noContext{&signal, nullptr};
  const ST_FAULT_POINTERS noSignal{nullptr, &context};
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  const std::string good = PathOf("fault.dmp");
  const std::string missingDir = PathOf("no/such/dir.dmp");
  const std::string tooLong(kDumpMaxName + 10, 'a');
  // Not null, but in the lowest page, which is normally unmapped. The writer must report such a
  // pointer as a bad argument instead of crashing on it.
  const auto* unreadable = reinterpret_cast<const char*>(16);

  struct Case {
    const char* what;
    const char* name;
    pid_t thread;
    const ST_FAULT_POINTERS* pointers;
    int status;
  };
  // Each row after the first changes one argument of the good call, so a wrong status points to
  // that argument. /dev/full can be opened, but every write to it fails for lack of space, which
  // separates a failed write from a failed create.
  const Case cases[] = {
      {"written", good.c_str(), self, &fault, DUMP_WRITTEN},
      {"null name", nullptr, self, &fault, DUMP_BAD_ARGUMENT},
      {"unreadable name", unreadable, self, &fault, DUMP_BAD_ARGUMENT},
      {"empty name", "", self, &fault, DUMP_BAD_ARGUMENT},
      {"name too long", tooLong.c_str(), self, &fault, DUMP_BAD_ARGUMENT},
      {"name not UTF-8", "dump\xff.dmp", self, &fault, DUMP_BAD_ARGUMENT},
      {"thread 0", good.c_str(), 0, &fault, DUMP_BAD_ARGUMENT},
      {"negative thread", good.c_str(), -5, &fault, DUMP_BAD_ARGUMENT},
      {"no pointers", good.c_str(), self, nullptr, DUMP_BAD_ARGUMENT},
      {"unreadable pointers", good.c_str(), self, reinterpret_cast<const ST_FAULT_POINTERS*>(16), DUMP_BAD_ARGUMENT},
      {"no context", good.c_str(), self, &noContext, DUMP_BAD_ARGUMENT},
      {"no signal", good.c_str(), self, &noSignal, DUMP_BAD_ARGUMENT},
      {"cannot create", missingDir.c_str(), self, &fault, DUMP_CANNOT_CREATE},
      {"cannot write", "/dev/full", self, &fault, DUMP_WRITE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteExceptionDumpA(0, c.name, c.thread, c.pointers), c.status);
    // For rejected arguments only the returned value is checked, not the kept status.
    if (c.status != DUMP_BAD_ARGUMENT) {
      EXPECT_EQ(GetDumpWriterStatus(), c.status) << "the status is kept";
    }
  }
  // The last row left DUMP_WRITE_FAILED as the kept status, so the next check shows that loading
  // sets it back to DUMP_WRITTEN.
  EXPECT_TRUE(LoadDumpWriter());
  EXPECT_EQ(GetDumpWriterStatus(), DUMP_WRITTEN);

  // A lone surrogate is not a character and has no UTF-8 form, so the name cannot be converted.
  const wchar_t surrogate[] = {L'd', static_cast<wchar_t>(0xD800), L'\0'};
  EXPECT_EQ(WriteExceptionDumpW(0, surrogate, self, &fault), DUMP_BAD_ARGUMENT);
  EXPECT_EQ(WriteExceptionDumpW(0, nullptr, self, &fault), DUMP_BAD_ARGUMENT);
  EXPECT_EQ(SnapshotDumpA(0, nullptr), DUMP_BAD_ARGUMENT);
  EXPECT_EQ(SnapshotDumpA(0, unreadable), DUMP_BAD_ARGUMENT);
  EXPECT_EQ(SnapshotDumpW(0, nullptr), DUMP_BAD_ARGUMENT);
  EXPECT_EQ(WriteSnapshotDump(0, L"x.dmp", nullptr), DUMP_BAD_ARGUMENT);
  EXPECT_EQ(SnapshotDumpA(0, missingDir.c_str()), DUMP_CANNOT_CREATE);
  EXPECT_EQ(SnapshotDumpA(0, "/dev/full"), DUMP_WRITE_FAILED);
  // Snapshot results are returned, not kept.
  EXPECT_EQ(GetDumpWriterStatus(), DUMP_WRITTEN);

  // The written exception dump names the signal and the thread.
  const DumpFile dump(good);
  ASSERT_TRUE(dump.Valid());
  auto exception = dump.Stream(kExceptionStream);
  ASSERT_TRUE(exception.has_value());
  EXPECT_EQ(dump.Get<std::uint32_t>(exception->at), static_cast<std::uint32_t>(self));
  EXPECT_EQ(dump.Get<std::uint32_t>(exception->at + 8), static_cast<std::uint32_t>(SIGSEGV));
}

TEST_F(DumpWriterTest, AnExistingFileIsReplaced) {
  const std::string path = PathOf("old.dmp");
  {
    std::ofstream old(path, std::ios::binary);
    // 16 << 20 is 16777216 bytes, meant to be more than a snapshot takes. If the file were only
    // overwritten from the start, its size would stay above that and the marker after the filler
    // would survive.
    const std::string filler(16 << 20, 'x');
    old << filler << "OLD-CONTENT";
  }
  ASSERT_EQ(SnapshotDumpA(0, path.c_str()), DUMP_WRITTEN);
  const DumpFile dump(path);
  EXPECT_TRUE(dump.Valid());
  EXPECT_LT(dump.Size(), std::size_t{16} << 20);
  EXPECT_EQ(dump.Bytes().find("OLD-CONTENT"), std::string::npos);
}

TEST(DumpWriterNames, WideConversionRejectsWhatDoesNotDecode) {
  // Room for seven characters and the closing zero; "12345678" would need nine places.
  wchar_t out[8];
  struct Case {
    const char* text;
    bool ok;
  };
  // The good rows use one, two and four bytes per character. The bad ones are a slash in an
  // overlong two-byte form, an encoded surrogate, a sequence cut short, a continuation byte with
  // no start, a value above the last Unicode character, and a text that is too long.
  const Case cases[] = {
      {"abc", true},          {"\xd0\x94\xd0\xb0", true},  {"\xf0\x9f\x98\x80", true},
      {"\xc0\xaf", false},    {"\xed\xa0\x80", false},     {"\xe2\x82", false},
      {"\x80", false},        {"\xf5\x80\x80\x80", false}, {"12345678", false},  // no room for the zero
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertAnsiToWide(c.text, out, 8), c.ok) << c.text;
  // D0 carries the bits 0x10 and 94 carries 0x14, so the letter is 0x10 * 64 + 0x14 = 0x414. The z
  // is no hex digit, so it ends the escape before it.
  ASSERT_TRUE(ConvertAnsiToWide("\xd0\x94z", out, 8));
  EXPECT_EQ(out[0], static_cast<wchar_t>(0x414));
  EXPECT_EQ(out[1], L'z');
  EXPECT_EQ(out[2], L'\0');
}
