// Raised exceptions, C++ exceptions and faults reaching the guards' filters.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/StructuredException.h"

namespace {

constexpr DWORD kGameCode = 0xE0000002u;

// What filters saw, in order; the answer each filter gives is set per test.
struct Seen {
  char filter;
  DWORD code;
  DWORD flags;
  DWORD count;
  ULONG_PTR first, last;
  void* address;
  std::uint64_t rip, rsp;
};
std::vector<Seen> g_seen;
LONG g_answerA = EXCEPTION_CONTINUE_SEARCH;
LONG g_answerB = EXCEPTION_CONTINUE_SEARCH;

LONG RecordInStructuredException(char name, EXCEPTION_POINTERS* p) {
  const EXCEPTION_RECORD& r = *p->ExceptionRecord;
  g_seen.push_back(Seen{name, r.ExceptionCode, r.ExceptionFlags, r.NumberParameters, r.ExceptionInformation[0],
                        r.NumberParameters > 0 ? r.ExceptionInformation[r.NumberParameters - 1] : 0,
                        r.ExceptionAddress, p->ContextRecord->Rip, p->ContextRecord->Rsp});
  return name == 'A' ? g_answerA : g_answerB;
}
LONG FilterA(EXCEPTION_POINTERS* p) { return RecordInStructuredException('A', p); }  // inner
LONG FilterB(EXCEPTION_POINTERS* p) { return RecordInStructuredException('B', p); }  // outer

struct Flags {
  bool afterRaise = false;
  bool destroyed = false;
};
struct SetOnDestroy {
  bool* flag;
  ~SetOnDestroy() { *flag = true; }
};

void RaiseGameCode(void* context) {
  auto* flags = static_cast<Flags*>(context);
  SetOnDestroy guard{&flags->destroyed};
  ULONG_PTR args[20];
  for (ULONG_PTR i = 0; i < 20; ++i) args[i] = 100 + i;
  RaiseException(kGameCode, 0, 20, args);
  flags->afterRaise = true;
}

struct Nested {
  Flags flags;
  bool innerReturned = false;
};
void InnerGuardThenRaise(void* context) {
  auto* nested = static_cast<Nested*>(context);
  RunGuarded(RaiseGameCode, &nested->flags, FilterA);
  nested->innerReturned = true;
}

class StructuredExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override { g_seen.clear(); }
};

TEST_F(StructuredExceptionTest, ContinueReturnsToTheRaiseWithTheRecordFilledIn) {
  g_answerA = EXCEPTION_CONTINUE_EXECUTION;
  Flags flags;
  EXPECT_TRUE(RunGuarded(RaiseGameCode, &flags, FilterA));
  EXPECT_TRUE(flags.afterRaise);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].code, kGameCode);
  EXPECT_EQ(g_seen[0].count, EXCEPTION_MAXIMUM_PARAMETERS);  // 20 arguments cut to 15
  EXPECT_EQ(g_seen[0].first, 100u);
  EXPECT_EQ(g_seen[0].last, 114u);
  EXPECT_NE(g_seen[0].address, nullptr);
  EXPECT_NE(g_seen[0].rsp, 0u);
  EXPECT_NE(g_seen[0].rip, 0u);
}

TEST_F(StructuredExceptionTest, HandlerLeavesTheBodyUnwindingItsObjects) {
  g_answerA = EXCEPTION_EXECUTE_HANDLER;
  Flags flags;
  EXPECT_FALSE(RunGuarded(RaiseGameCode, &flags, FilterA));
  EXPECT_FALSE(flags.afterRaise);
  EXPECT_TRUE(flags.destroyed);
  ASSERT_EQ(g_seen.size(), 1u);
}

TEST_F(StructuredExceptionTest, SearchGoesOutwardAndTheChosenGuardHandles) {
  g_answerA = EXCEPTION_CONTINUE_SEARCH;
  g_answerB = EXCEPTION_EXECUTE_HANDLER;
  Nested nested;
  EXPECT_FALSE(RunGuarded(InnerGuardThenRaise, &nested, FilterB));
  EXPECT_FALSE(nested.innerReturned) << "the inner guard is left too";
  EXPECT_TRUE(nested.flags.destroyed);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].filter, 'A');
  EXPECT_EQ(g_seen[1].filter, 'B');

  // Both guards are gone again: the next raise under a single guard asks only that one.
  g_seen.clear();
  g_answerB = EXCEPTION_CONTINUE_EXECUTION;
  Flags flags;
  EXPECT_TRUE(RunGuarded(RaiseGameCode, &flags, FilterB));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].filter, 'B');
}

TEST_F(StructuredExceptionTest, UnhandledRaiseEndsTheProcessWithItsCode) {
  g_answerA = EXCEPTION_CONTINUE_SEARCH;
  Flags flags;
  EXPECT_DEATH(RunGuarded(RaiseGameCode, &flags, FilterA), "E0000002: Game file not found");
  EXPECT_DEATH(RaiseException(kGameCode, 0, 0, nullptr), "E0000002");
}

TEST_F(StructuredExceptionTest, GuardsBelongToTheThreadThatSetThemUp) {
  g_answerA = EXCEPTION_CONTINUE_EXECUTION;
  g_answerB = EXCEPTION_EXECUTE_HANDLER;
  const auto startWorker = [](void*) {
    // The worker's raise is for its own guard only; this thread's guard must not hear of it.
    std::thread([] {
      Flags flags;
      EXPECT_TRUE(RunGuarded(RaiseGameCode, &flags, FilterA));
      EXPECT_TRUE(flags.afterRaise);
    }).join();
  };
  EXPECT_TRUE(RunGuarded(startWorker, nullptr, FilterB));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].filter, 'A');
}

void ThrowRuntimeError(void*) { throw std::runtime_error("boom"); }

TEST_F(StructuredExceptionTest, CppExceptionIsShownToEachFilterThenThrownOn) {
  g_answerA = EXCEPTION_CONTINUE_SEARCH;
  g_answerB = EXCEPTION_CONTINUE_SEARCH;
  const auto nested = [](void*) { RunGuarded(ThrowRuntimeError, nullptr, FilterA); };
  EXPECT_THROW(RunGuarded(nested, nullptr, FilterB), std::runtime_error);
  ASSERT_EQ(g_seen.size(), 2u);
  for (const Seen& s : g_seen) {
    EXPECT_EQ(s.code, EXCEPTION_CPP_THROW);
    EXPECT_NE(s.rip, 0u);
    EXPECT_NE(s.rsp, 0u);
  }
  EXPECT_EQ(g_seen[0].filter, 'A');
  EXPECT_EQ(g_seen[1].filter, 'B');

  g_seen.clear();
  g_answerA = EXCEPTION_EXECUTE_HANDLER;
  EXPECT_FALSE(RunGuarded(ThrowRuntimeError, nullptr, FilterA));
  EXPECT_EQ(g_seen.size(), 1u);
}

// ---- faults, each in a child process that the signal then ends ----

struct FaultReport {
  DWORD code;
  DWORD count;
  ULONG_PTR info[2];
  std::uint64_t rip, rsp;
  void* address;
};
int g_reportFd = -1;

LONG ReportFault(EXCEPTION_POINTERS* p) {
  FaultReport report{p->ExceptionRecord->ExceptionCode,
                     p->ExceptionRecord->NumberParameters,
                     {p->ExceptionRecord->ExceptionInformation[0], p->ExceptionRecord->ExceptionInformation[1]},
                     p->ContextRecord->Rip,
                     p->ContextRecord->Rsp,
                     p->ExceptionRecord->ExceptionAddress};
  (void)!write(g_reportFd, &report, sizeof report);
  return EXCEPTION_EXECUTE_HANDLER;  // cannot stop the fault
}

__attribute__((no_sanitize_undefined)) void WriteThroughNull(void*) {
  volatile int* volatile target = nullptr;
  *target = 1;
}
void RaiseSegv(void*) { raise(SIGSEGV); }
// Recurses until the stack runs out: the filter can only run on the alternate stack.
volatile int g_depthLimit = 1 << 30;  // far beyond any stack
int Recurse(volatile char* previous, int depth) {
  volatile char frame[1024];
  frame[0] = previous != nullptr ? previous[0] : 1;
  if (depth > g_depthLimit) return 0;
  return Recurse(frame, depth + 1) + frame[1];
}
void OverflowStack(void*) { Recurse(nullptr, 0); }
void Abort(void*) { std::abort(); }
// A real hardware division fault, not the sanitizer's report of one.
__attribute__((no_sanitize_undefined)) void DivideByZero(void*) {
  volatile int zero = 0;
  volatile int result = 10 / zero;
  (void)result;
}

struct FaultCase {
  const char* name;
  void (*body)(void*);
  int signal;
  DWORD code;
};

TEST(FaultTest, FaultsReachTheFilterWithRegistersThenEndTheProcessBySignal) {
  const FaultCase cases[] = {
      {"null write", WriteThroughNull, SIGSEGV, EXCEPTION_ACCESS_VIOLATION},
      {"raise SIGSEGV", RaiseSegv, SIGSEGV, EXCEPTION_ACCESS_VIOLATION},
      {"stack overflow", OverflowStack, SIGSEGV, EXCEPTION_ACCESS_VIOLATION},
      {"abort", Abort, SIGABRT, EXCEPTION_ABORT},
      {"divide by zero", DivideByZero, SIGFPE, EXCEPTION_INT_DIVIDE_BY_ZERO},
  };
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      g_reportFd = fds[1];
      RunGuarded(fault.body, nullptr, ReportFault);
      _exit(3);  // the fault must not be survived
    }
    close(fds[1]);
    FaultReport report{};
    const ssize_t got = read(fds[0], &report, sizeof report);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report)) << "the filter did not run";
    EXPECT_EQ(report.code, fault.code);
    EXPECT_NE(report.rip, 0u);
    EXPECT_NE(report.rsp, 0u);
    EXPECT_EQ(reinterpret_cast<std::uint64_t>(report.address), report.rip);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), fault.signal);
    if (fault.body == WriteThroughNull) {
      EXPECT_EQ(report.count, 2u);
      EXPECT_EQ(report.info[0], 1u) << "a write";
      EXPECT_EQ(report.info[1], 0u) << "at address 0";
    }
  }
}

// A filter that never returns, as one blocked on a lock the faulting code held.
LONG StuckFilter(EXCEPTION_POINTERS*) {
  for (;;) pause();
}

TEST(FaultTest, StuckFilterIsEndedByTheWatchdog) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    SetFaultFilterWatchdog(1);
    RunGuarded(RaiseSegv, nullptr, StuckFilter);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGALRM);
}

TEST(StatusMessageTest, KnownCodesHaveTheirTextsAndOthersAFallback) {
  EXPECT_STREQ(FormatStatusMessage(0xE0000002u), "Game file not found");
  EXPECT_STREQ(FormatStatusMessage(0xE0000003u), "Out of video memory");
  EXPECT_STREQ(FormatStatusMessage(0xE0000004u), "Ignorable game condition");
  EXPECT_STREQ(FormatStatusMessage(0x12345678u), "Unknown exception");
  for (DWORD code : {EXCEPTION_ACCESS_VIOLATION, EXCEPTION_ILLEGAL_INSTRUCTION, EXCEPTION_INT_DIVIDE_BY_ZERO,
                     EXCEPTION_ABORT, EXCEPTION_CPP_THROW})
    EXPECT_STRNE(FormatStatusMessage(code), "Unknown exception") << std::hex << code;
}

}  // namespace
