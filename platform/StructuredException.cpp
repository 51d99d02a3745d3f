#include "platform/StructuredException.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// One RunGuarded call. Guards live on the stack of their RunGuarded frame and are linked
// innermost first; a plain pointer per thread keeps the list readable from a signal handler.
struct Guard {
  ExceptionFilter filter;
  Guard* outer;
};

thread_local Guard* t_innermost = nullptr;

// Set while a fault's filter runs, and when an unhandled raise ends the process: a signal
// arriving then goes straight to the system.
volatile sig_atomic_t g_faultInProgress = 0;

// Thrown by a raise whose filter chose a guard's handler; only that guard's RunGuarded
// catches it.
struct GuardUnwind {
  const Guard* target;
};

// Pushes a guard for the lifetime of a RunGuarded call, whichever way it ends.
class GuardScope {
 public:
  explicit GuardScope(Guard* guard) : guard_(guard) {
    guard_->outer = t_innermost;
    t_innermost = guard_;
  }
  ~GuardScope() { Pop(); }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;
  void Pop() {
    if (popped_) return;
    popped_ = true;
    t_innermost = guard_->outer;
  }

 private:
  Guard* guard_;
  bool popped_ = false;
};

LONG AskFilter(const Guard* guard, EXCEPTION_POINTERS* pointers) {
  return guard->filter != nullptr ? guard->filter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

void FillContext(const greg_t* gregs, CONTEXT* context) {
#if defined(__x86_64__)
  context->Rax = static_cast<std::uint64_t>(gregs[REG_RAX]);
  context->Rbx = static_cast<std::uint64_t>(gregs[REG_RBX]);
  context->Rcx = static_cast<std::uint64_t>(gregs[REG_RCX]);
  context->Rdx = static_cast<std::uint64_t>(gregs[REG_RDX]);
  context->Rsp = static_cast<std::uint64_t>(gregs[REG_RSP]);
  context->Rbp = static_cast<std::uint64_t>(gregs[REG_RBP]);
  context->Rdi = static_cast<std::uint64_t>(gregs[REG_RDI]);
  context->Rsi = static_cast<std::uint64_t>(gregs[REG_RSI]);
  context->Rip = static_cast<std::uint64_t>(gregs[REG_RIP]);
  context->EFlags = static_cast<std::uint64_t>(gregs[REG_EFL]);
#else
  (void)gregs;
  *context = CONTEXT{};
#endif
}

}  // namespace

// The registers of the function that uses it, as far as getcontext saves them. A macro:
// getcontext returns twice, so no function around it can be inlined into the caller.
#define CAPTURE_CONTEXT(context)          \
  do {                                    \
    ucontext_t uc_;                       \
    std::memset(&uc_, 0, sizeof uc_);     \
    getcontext(&uc_);                     \
    FillContext(uc_.uc_mcontext.gregs, context); \
  } while (0)

namespace {

[[noreturn]] void EndUnhandled(DWORD code) {
  g_faultInProgress = 1;
  std::fprintf(stderr, "Unhandled exception 0x%08X: %s\n", static_cast<unsigned>(code), FormatStatusMessage(code));
  std::abort();
}

// ---- fatal signals ----

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
unsigned g_filterWatchdogSeconds = 60;
struct sigaction g_previous[NSIG];

// The alternate stack of one thread, so that a stack overflow can still reach the filter.
// A stack set up before (by a sanitizer, say) is put back when the thread ends.
class AltStack {
 public:
  // Room for a filter that formats text and shows a message box; sanitizers enlarge frames.
  static constexpr std::size_t kSize = 256 * 1024;
  void Ensure() {
    if (memory_ != nullptr) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kSize)
      return;  // one large enough is there already
    memory_ = std::malloc(kSize);
    if (memory_ == nullptr) return;
    stack_t ours{};
    ours.ss_sp = memory_;
    ours.ss_size = kSize;
    if (sigaltstack(&ours, &previous_) != 0) {
      std::free(memory_);
      memory_ = nullptr;
    }
  }
  ~AltStack() {
    if (memory_ == nullptr) return;
    if ((previous_.ss_flags & SS_DISABLE) != 0) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    } else {
      sigaltstack(&previous_, nullptr);
    }
    std::free(memory_);
  }

 private:
  void* memory_ = nullptr;
  stack_t previous_{};
};

thread_local AltStack t_altStack;

DWORD CodeOfSignal(int sig) {
  switch (sig) {
    case SIGSEGV:
    case SIGBUS: return EXCEPTION_ACCESS_VIOLATION;
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    default: return EXCEPTION_ABORT;
  }
}

// Hands the signal on to the system (or to the handler that was there before ours) and
// makes sure it is delivered: a fault repeats when the handler returns, a signal that was
// sent (raise, kill, abort) has to be sent again.
void PassOn(int sig, const siginfo_t* info, const struct sigaction* next) {
  sigaction(sig, next, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void OnFatalSignal(int sig, siginfo_t* info, void* rawContext) {
  const Guard* guard = t_innermost;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  if (guard == nullptr) {
    // Not ours to report: whoever handled the signal before (a sanitizer) gets it.
    PassOn(sig, info, &g_previous[sig]);
    return;
  }
  if (g_faultInProgress != 0) {
    PassOn(sig, info, &fallback);
    return;
  }
  g_faultInProgress = 1;

  CONTEXT context{};
  FillContext(static_cast<ucontext_t*>(rawContext)->uc_mcontext.gregs, &context);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = CodeOfSignal(sig);
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record.ExceptionAddress = reinterpret_cast<void*>(static_cast<std::uintptr_t>(context.Rip));
  if (sig == SIGSEGV || sig == SIGBUS) {
    // As for access violations: [0] 1 for a write, 0 for a read; [1] the address touched.
    record.NumberParameters = 2;
#if defined(__x86_64__)
    const greg_t error = static_cast<ucontext_t*>(rawContext)->uc_mcontext.gregs[REG_ERR];
    record.ExceptionInformation[0] = (error & 2) != 0 ? 1 : 0;
#endif
    record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info != nullptr ? info->si_addr : nullptr);
  }
  EXCEPTION_POINTERS pointers{&record, &context};
  // The filter formats text, writes the log and may show a box: not safe inside a signal
  // handler. When the fault came from inside the allocator (heap corruption found by
  // malloc, which then aborts), the filter's first allocation waits forever on the lock
  // the faulting thread holds. A watchdog ends the process if the filter does not return
  // in time; a minute leaves the player room to read the box.
  alarm(g_filterWatchdogSeconds);
  // A fault cannot be continued: the answer only matters for raised exceptions.
  AskFilter(guard, &pointers);
  alarm(0);
  PassOn(sig, info, &fallback);
}

void InstallSignalHandlersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) sigaction(sig, &action, &g_previous[sig]);
  });
}

}  // namespace

__attribute__((noinline)) void RaiseException(DWORD code, DWORD flags, DWORD numberOfArguments,
                                               const ULONG_PTR* arguments) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = code;
  record.ExceptionFlags = flags;
  record.ExceptionAddress = __builtin_return_address(0);
  if (arguments == nullptr) numberOfArguments = 0;
  if (numberOfArguments > EXCEPTION_MAXIMUM_PARAMETERS) numberOfArguments = EXCEPTION_MAXIMUM_PARAMETERS;
  record.NumberParameters = numberOfArguments;
  for (DWORD i = 0; i < numberOfArguments; ++i) record.ExceptionInformation[i] = arguments[i];
  CONTEXT context{};
  CAPTURE_CONTEXT(&context);
  EXCEPTION_POINTERS pointers{&record, &context};

  for (const Guard* guard = t_innermost; guard != nullptr; guard = guard->outer) {
    const LONG answer = AskFilter(guard, &pointers);
    if (answer == EXCEPTION_CONTINUE_EXECUTION) {
      if ((flags & EXCEPTION_NONCONTINUABLE) != 0) EndUnhandled(code);
      return;
    }
    if (answer == EXCEPTION_EXECUTE_HANDLER) throw GuardUnwind{guard};
  }
  EndUnhandled(code);
}

void SetFaultFilterWatchdog(unsigned seconds) { g_filterWatchdogSeconds = seconds; }

bool RunGuarded(void (*body)(void*), void* context, ExceptionFilter filter) {
  InstallSignalHandlersOnce();
  t_altStack.Ensure();
  Guard guard{filter, nullptr};
  GuardScope scope(&guard);
  try {
    body(context);
    return true;
  } catch (const GuardUnwind& unwind) {
    if (unwind.target == &guard) return false;
    throw;  // an outer guard's handler was chosen
  } catch (...) {
    std::exception_ptr exception = std::current_exception();
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_CPP_THROW;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    CONTEXT registers{};
    CAPTURE_CONTEXT(&registers);
    record.ExceptionAddress = reinterpret_cast<void*>(static_cast<std::uintptr_t>(registers.Rip));
    EXCEPTION_POINTERS pointers{&record, &registers};
    // Each guard the exception passes asks its own filter; outer guards ask theirs when the
    // exception, thrown on, reaches them.
    if (AskFilter(&guard, &pointers) == EXCEPTION_EXECUTE_HANDLER) return false;
    scope.Pop();
    std::rethrow_exception(exception);
  }
}

const char* FormatStatusMessage(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "Access violation: the program touched memory it may not use";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "Illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "Integer division by zero";
    case EXCEPTION_ABORT: return "The program was aborted";
    case EXCEPTION_CPP_THROW: return "Unhandled C++ exception";
    case 0xE0000002u: return "Game file not found";
    case 0xE0000003u: return "Out of video memory";
    case 0xE0000004u: return "Ignorable game condition";
    default: return "Unknown exception";
  }
}
