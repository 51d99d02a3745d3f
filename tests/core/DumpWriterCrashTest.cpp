// A real fault in a child process: its signal handler writes the dump, and the debugger
// reads the faulting function back out of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/DumpWriter.h"
#include "tests/core/DumpWriterTestReader.h"

// Outside any namespace and never inlined: the debugger must find these names.
extern "C" __attribute__((noinline, no_sanitize_undefined)) void CorvanexDeliberateFault() {
  // Volatile on both the pointer and the int makes the compiler load the null and really store
  // through it. Otherwise it could treat the write as undefined and drop it or put a trap there,
  // which would raise a different signal.
  volatile int* volatile target = nullptr;
  *target = 1;
  asm volatile("" ::: "memory");
}
extern "C" __attribute__((noinline)) void CorvanexCrashingCaller() {
  CorvanexDeliberateFault();
  asm volatile("" ::: "memory");  // not a tail call: this frame stays on the stack
}

namespace {

// Filled before the fork, so the child inherits the path and its signal handler has no string to
// build.
char g_dumpPath[kDumpMaxName];

// Runs on the faulting thread, so gettid names the thread whose registers are in context.
void WriteDumpOnFault(int, siginfo_t* info, void* context) {
  const ST_FAULT_POINTERS fault{info, static_cast<const ucontext_t*>(context)};
  const int status = WriteExceptionDumpA(0, g_dumpPath, static_cast<pid_t>(syscall(SYS_gettid)), &fault);
  // Returning would run the faulting store again, and exit would run cleanup code in a broken
  // process. A failed dump exits with 50 plus its status, which the parent can read back.
  _exit(status == DUMP_WRITTEN ? 42 : 50 + status);
}

// Runs a program with a plain environment (no sanitizer preloads) and returns what it
// printed on both outputs.
std::string RunAndCapture(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    // The copies on 1 and 2 are enough. The reader sees the end of the output once the last write
    // end is closed.
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/local/bin:/usr/bin:/bin";
    char home[] = "HOME=/tmp";
    char* env[] = {path, home, nullptr};
    execve(args[0].c_str(), argv.data(), env);
    // Reached only when execve fails; leaving at once keeps the child from going on as a second
    // copy of the test.
    _exit(127);
  }
  // While the parent holds a write end, read never reports the end and the loop below would hang.
  close(fds[1]);
  std::string output;
  char buffer[4096];
  // Read everything before waiting: a child that fills the pipe blocks until someone empties it,
  // so waiting first could deadlock.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return output;
}

std::string FindLldb() {
  for (const char* candidate : {"/usr/bin/lldb", "/usr/local/bin/lldb"})
    if (access(candidate, X_OK) == 0) return candidate;
  // An empty result tells the test to skip the debugger part.
  return std::string();
}

}  // namespace

TEST(DumpWriterCrashTest, TheDebuggerShowsTheFaultingFunctionFromTheDump) {
  TempDir dir;
  const std::string dump = (dir.Path() / "crash.dmp").string();
  std::snprintf(g_dumpPath, sizeof g_dumpPath, "%s", dump.c_str());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The fault is deliberate, so the kernel should leave no core file of its own.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction action {};
    action.sa_sigaction = WriteDumpOnFault;
    // SA_SIGINFO is what passes the handler the signal details and the register context that the
    // dump needs.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    CorvanexCrashingCaller();
    _exit(3);  // the fault must not be survived
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // False if a signal killed the child, for example a second fault inside the handler.
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  ASSERT_EQ(WEXITSTATUS(status), 42) << "the handler's dump status, plus 50";

  // The dump itself: the signal, the null address, a write.
  const DumpFile file(dump);
  ASSERT_TRUE(file.Valid());
  auto exception = file.Stream(NMiniDump::kExceptionStream);
  ASSERT_TRUE(exception.has_value());
  // The thread id is at offset 0 of the stream, the signal at 8, the address at 24, the parameter
  // count at 32 and the first parameter at 40. The main thread's id equals the process id, so the
  // child's pid can be compared with it.
  EXPECT_EQ(file.Get<std::uint32_t>(exception->at), static_cast<std::uint32_t>(child)) << "the child's only thread";
  EXPECT_EQ(file.Get<std::uint32_t>(exception->at + 8), static_cast<std::uint32_t>(SIGSEGV));
  EXPECT_EQ(file.Get<std::uint64_t>(exception->at + 24), 0u);
  EXPECT_EQ(file.Get<std::uint32_t>(exception->at + 32), 2u);
  EXPECT_EQ(file.Get<std::uint64_t>(exception->at + 40), 1u) << "a write";

  const std::string lldb = FindLldb();
  // Skipping only here keeps the checks above in force on machines without the debugger.
  if (lldb.empty()) GTEST_SKIP() << "lldb is not installed";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string output =
      RunAndCapture({lldb, "--batch", "--no-lldbinit", "-o", "target create " + self + " --core " + dump, "-o", "bt"});
  const std::size_t frame0 = output.find("frame #0");
  ASSERT_NE(frame0, std::string::npos) << output;
  const std::size_t faulting = output.find("CorvanexDeliberateFault", frame0);
  const std::size_t caller = output.find("CorvanexCrashingCaller", frame0);
  EXPECT_NE(faulting, std::string::npos) << output;
  // Both searches reach the same next newline only if the function name stands on the line of
  // frame 0.
  EXPECT_EQ(output.find('\n', frame0), output.find('\n', faulting)) << "the fault is in frame 0\n" << output;
  EXPECT_NE(caller, std::string::npos) << "the stack unwinds to the caller\n" << output;
}
