#pragma once
// How long a script may run and how much memory the Lua state may hold. Any script can come
// from a mod, and a call that never returns would freeze the game for good (no frame, no
// quit), one that allocates without end would take the machine's memory.
//
// - Time: every call from the program into Lua has a budget (CORVANEX_SCRIPT_SECONDS, 10 s
//   by default). An instruction-count hook looks at the clock; a call over its budget gets
//   the Lua error "<script>:<line>: ran longer than N s", which ends the game as any script
//   error does. Once over, the error is raised again at every instruction, in the running
//   coroutine and in each thread it returns to, until the call has returned to the
//   program, so a pcall in the script cannot keep it running. A call is timed from its
//   CScriptCall scope (the outermost one when calls nest); a call made without one is timed
//   from the last checkpoint: the end of the last scoped call or the start of the frame.
//   The time a message box was up is not the call's: the player was reading it.
// - Coroutines: Lua keeps the hook per thread. Every resume, the scripts' own included
//   (ScriptCoroutines.h), goes through CLuaGate::Resume, which enters the coroutine among
//   the running threads (RunningThreads.h) and has the hook run at its first instruction, so
//   the watchdog's call for the hook reaches the coroutine that runs, and its place is known
//   from its start.
// - Quit: once a call has run half a second, the hook also looks for a quit request (TERM,
//   the window's close button); one ends the process at once with exit code 0, as a quit
//   during the start-up does, since the program would not read its queue before the call
//   returns.
// - Where no instruction runs (a C library function busy for seconds, a finaliser, a
//   blocking read), the hook cannot look: a watchdog thread (ScriptWatchdog.h) has the hook
//   run at the next instruction and interrupts a waiting read; it ends a call that is a
//   second past its budget (reported on the main thread when that comes back into Lua or
//   from the call), or a quit signal that waited a second while a script runs.
// - Memory: the state's allocator refuses to grow past a cap (CORVANEX_SCRIPT_MEGABYTES,
//   256 MB by default); Lua then raises "not enough memory", and the panic message names
//   the script that was running (TakeScriptMemoryRefusal). A script that caught the error
//   leaves its garbage behind, which Lua 5.1 does not collect on a failed allocation: the
//   end of the call collects it.
//
// The settings are read when the state is made: a number (seconds may have a fraction);
// unset means the default. Any other value (empty, 0, negative, not a number, too large)
// is named on standard error (ScriptLimitValueNotice) and the default is used.
#include <lua.hpp>

#include <cstddef>
#include <string>

namespace nScript {

struct ST_SCRIPT_LIMITS {
  static constexpr double DEFAULT_SECONDS = 10.0;
  static constexpr std::size_t DEFAULT_MEGABYTES = 256;

  double timeBudgetSeconds = DEFAULT_SECONDS;
  std::size_t memoryCapBytes = DEFAULT_MEGABYTES << 20;
};

// The limits from the two settings' texts (null: not set).
ST_SCRIPT_LIMITS ParseScriptLimits(const char* seconds, const char* megabytes);
// The limits from the environment variables CORVANEX_SCRIPT_SECONDS and
// CORVANEX_SCRIPT_MEGABYTES; a refused value's notice goes to standard error.
ST_SCRIPT_LIMITS ScriptLimitsFromEnvironment();

inline constexpr const char* SCRIPT_SECONDS_VARIABLE = "CORVANEX_SCRIPT_SECONDS";
inline constexpr const char* SCRIPT_MEGABYTES_VARIABLE = "CORVANEX_SCRIPT_MEGABYTES";

// The line told for a value of one of the two variables that is refused: the variable, the
// value as QuoteOutsideValue shows it, what is understood and the default used instead.
// "" when the value is taken or unset (null) or the variable is neither of the two.
std::string ScriptLimitValueNotice(const char* variable, const char* value);

// A Lua state with the capped allocator and the time hook; null when Lua cannot make one.
// Closed with CloseLimitedState, which also frees the allocator's bookkeeping.
lua_State* NewLimitedState(const ST_SCRIPT_LIMITS& limits);
void CloseLimitedState(lua_State* L);

// Raises the time error on the state when the running call is over its budget, and honours
// a quit request as the hook does. For C code that can loop for long on its own.
void CheckScriptTime(lua_State* L);

// Whether the running call is past its budget (the error is being raised).
bool ScriptOverBudget();

// The start of a frame: calls made outside a CScriptCall are timed from here.
void ScriptTimeCheckpoint();

// A coroutine of the game's state starts or goes on running (a resume), until the matching
// LeaveCoroutine: the watchdog reaches it, and the hook runs at its next instruction.
void EnterCoroutine(lua_State* co);
void LeaveCoroutine();

// Where the allocator last refused memory ("<script>:<line>", or "" when it has not), and
// forgets it.
std::string TakeScriptMemoryRefusal();

// What the state used at most (bytes) and the longest scoped call (seconds) so far: the
// margins behind the defaults.
std::size_t ScriptMemoryPeak(lua_State* L);
double LongestScriptCallSeconds();

// One call from the program into Lua: the budget counts from the outermost scope.
class CScriptCall {
 public:
  CScriptCall();
  ~CScriptCall();
  CScriptCall(const CScriptCall&) = delete;
  CScriptCall& operator=(const CScriptCall&) = delete;
};

// --- Side states ------------------------------------------------------------------------------
// A Lua state of its own beside the game's, for work done on the scripts' output (the save's
// compiler): it has the scripts' memory cap, and its time budget counts from its making, for
// its whole life. Code running in it past the budget gets the error
// "<script>:<line>: ran longer than N s", raised again at every instruction once over; C
// code working in it without running Lua (Lua's parser runs no hooks) looks with
// CheckSideStateTime. It shares nothing with the game's state: not its timing, not its
// memory bookkeeping, not its refusals. Null when Lua cannot make one; closed with
// CloseSideState.
lua_State* NewSideState(const ST_SCRIPT_LIMITS& limits);
void CloseSideState(lua_State* L);
// Raises the time error on a side state past its budget.
void CheckSideStateTime(lua_State* L);

}  // namespace nScript
