#include "script/ScriptLimits.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/OutsideValue.h"
#include "script/RunningThreads.h"
#include "script/ScriptWatchdog.h"

namespace nScript {

namespace {

// Instructions between two looks at the clock: a few tens of microseconds of script.
constexpr int HOOK_STEP = 10000;
// A call that has run this long also looks for a quit request, at most this often.
constexpr double QUIT_WATCH_SECONDS = 0.5;
constexpr double QUIT_POLL_SECONDS = 0.1;
// The largest settings taken: a day, and a terabyte.
constexpr double MAX_SECONDS = 86400.0;
constexpr double MAX_MEGABYTES = 1024.0 * 1024.0;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The time of the program's calls into Lua. There is one Lua state in the program.
double g_fBudget = ST_SCRIPT_LIMITS::DEFAULT_SECONDS;
int g_nCallDepth = 0;
double g_fCallStart = Now();
double g_fBoxSecondsAtStart = 0.0;
double g_fLastQuitPoll = 0.0;
double g_fLongestCall = 0.0;
bool g_bOverBudget = false;

// The watch over the limited state's calls from outside, for time spent where the hook does
// not run.
std::unique_ptr<CScriptWatchdog> g_pWatchdog;

// The allocator's bookkeeping, the allocator's user data.
struct ST_STATE_MEMORY {
  std::size_t used = 0;
  std::size_t peak = 0;
  std::size_t cap = 0;
  lua_State* state = nullptr;  // once made: where a refusal is looked up
};

char g_szRefusal[256] = "";
// The limited state, and whether its allocator refused since its last full collection.
lua_State* g_pLimitedState = nullptr;
bool g_bRefused = false;

// "<script>:<line>" of the innermost Lua function running on the state, or "?".
void DescribeRunningScript(lua_State* L, char* out, std::size_t size) {
  lua_Debug frame;
  for (int level = 0; lua_getstack(L, level, &frame) != 0; ++level) {
    if (lua_getinfo(L, "Sl", &frame) == 0 || frame.currentline <= 0) continue;
    std::snprintf(out, size, "%s:%d", frame.short_src, frame.currentline);
    return;
  }
  std::snprintf(out, size, "?");
}

// The state's allocator: as Lua's own, but a block that would take the state past its cap is
// refused. Shrinking and freeing never fail.
void* CappedAlloc(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* memory = static_cast<ST_STATE_MEMORY*>(data);
  if (newSize == 0) {
    std::free(block);
    memory->used -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && newSize - oldSize > memory->cap - std::min(memory->cap, memory->used)) {
    if (memory->state != nullptr) DescribeRunningScript(memory->state, g_szRefusal, sizeof g_szRefusal);
    g_bRefused = true;
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) return nullptr;
  memory->used = memory->used - oldSize + newSize;
  memory->peak = std::max(memory->peak, memory->used);
  return grown;
}

ST_STATE_MEMORY* MemoryOf(lua_State* L) {
  void* data = nullptr;
  lua_getallocf(L, &data);
  return static_cast<ST_STATE_MEMORY*>(data);
}

// The call's clock starts (again) at `now`.
void StartCallClock(double now) {
  g_fCallStart = now;
  g_fBoxSecondsAtStart = MessageBoxSeconds();
}

// The seconds the call has run at `now`, without the time a message box was up: the player
// was reading it.
double CallSeconds(double now) { return now - g_fCallStart - (MessageBoxSeconds() - g_fBoxSecondsAtStart); }

// The process ends when a quit request waits: the call may never return to the program's
// message loop, which would read it.
void HonourQuitRequest(double now) {
  if (CallSeconds(now) < QUIT_WATCH_SECONDS || now - g_fLastQuitPoll < QUIT_POLL_SECONDS) return;
  g_fLastQuitPoll = now;
  if (!QuitRequestWaiting()) return;
  std::fputs("A quit request ended the game while a script was running.\n", stderr);
  std::fflush(nullptr);
  _exit(0);
}

int RaiseOverBudget(lua_State* L) {
  char where[256];
  DescribeRunningScript(L, where, sizeof where);
  // The place is the script's own, not luaL_error's caller of the running function.
  lua_pushfstring(L, "%s: ran longer than %f s", where, static_cast<lua_Number>(g_fBudget));
  return lua_error(L);
}

void TimeHook(lua_State* L, lua_Debug* /*ar*/) {
  const double now = Now();
  // Any thread (coroutine) of the game's state: they share its allocator's bookkeeping.
  if (g_pWatchdog != nullptr && g_pLimitedState != nullptr && MemoryOf(L) == MemoryOf(g_pLimitedState)) {
    char where[256];
    DescribeRunningScript(L, where, sizeof where);
    // The watchdog found the call a second past its budget: it ends here, on the window's
    // thread, naming where the script is.
    if (g_pWatchdog->EndAsked()) g_pWatchdog->EndOverBudgetHere(where);
    g_pWatchdog->Seen(where, now);
  }
  HonourQuitRequest(now);
  if (!g_bOverBudget && CallSeconds(now) <= g_fBudget) {
    if (lua_gethookcount(L) != HOOK_STEP) lua_sethook(L, TimeHook, LUA_MASKCOUNT, HOOK_STEP);
    return;
  }
  // From now on at every instruction, until the call is back in the program: here and in
  // every thread the error returns to.
  g_bOverBudget = true;
  lua_sethook(L, TimeHook, LUA_MASKCOUNT, 1);
  CRunningThreads::HookNextInstruction(g_pLimitedState, TimeHook);
  RaiseOverBudget(L);
}

// A setting's number, or the fallback when it is not a finite number in (0, max].
double ParseSetting(const char* text, double max, double fallback) {
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  while (end != nullptr && *end == ' ') ++end;
  if (end == nullptr || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > max) return fallback;
  return value;
}

// Whether a setting's text is there and refused: not a finite number in (0, max].
bool SettingRefused(const char* text, double max) { return text != nullptr && ParseSetting(text, max, -1.0) < 0.0; }

}  // namespace

std::string ScriptLimitValueNotice(const char* variable, const char* value) {
  const bool seconds = variable != nullptr && std::strcmp(variable, SCRIPT_SECONDS_VARIABLE) == 0;
  const bool megabytes = variable != nullptr && std::strcmp(variable, SCRIPT_MEGABYTES_VARIABLE) == 0;
  if (!seconds && !megabytes) return {};
  if (!SettingRefused(value, seconds ? MAX_SECONDS : MAX_MEGABYTES)) return {};
  char understood[160];
  if (seconds) {
    std::snprintf(understood, sizeof understood,
                  " is not understood (a number of seconds above 0, at most %.0f); a script call may run %g s\n",
                  MAX_SECONDS, ST_SCRIPT_LIMITS::DEFAULT_SECONDS);
  } else {
    std::snprintf(understood, sizeof understood,
                  " is not understood (a number of megabytes above 0, at most %.0f); the scripts may hold %zu MB\n",
                  MAX_MEGABYTES, ST_SCRIPT_LIMITS::DEFAULT_MEGABYTES);
  }
  return std::string(variable) + "=" + QuoteOutsideValue(value) + understood;
}

ST_SCRIPT_LIMITS ParseScriptLimits(const char* seconds, const char* megabytes) {
  ST_SCRIPT_LIMITS limits;
  limits.timeBudgetSeconds = ParseSetting(seconds, MAX_SECONDS, ST_SCRIPT_LIMITS::DEFAULT_SECONDS);
  const double mb = ParseSetting(megabytes, MAX_MEGABYTES, static_cast<double>(ST_SCRIPT_LIMITS::DEFAULT_MEGABYTES));
  limits.memoryCapBytes = static_cast<std::size_t>(mb * 1024.0 * 1024.0);
  return limits;
}

ST_SCRIPT_LIMITS ScriptLimitsFromEnvironment() {
  const char* seconds = std::getenv(SCRIPT_SECONDS_VARIABLE);
  const char* megabytes = std::getenv(SCRIPT_MEGABYTES_VARIABLE);
  // A value from outside that is not taken is told, not passed over in silence.
  for (const std::string& notice : {ScriptLimitValueNotice(SCRIPT_SECONDS_VARIABLE, seconds),
                                    ScriptLimitValueNotice(SCRIPT_MEGABYTES_VARIABLE, megabytes)}) {
    std::fputs(notice.c_str(), stderr);
  }
  return ParseScriptLimits(seconds, megabytes);
}

lua_State* NewLimitedState(const ST_SCRIPT_LIMITS& limits) {
  auto* memory = new ST_STATE_MEMORY;
  memory->cap = limits.memoryCapBytes;
  lua_State* L = lua_newstate(CappedAlloc, memory);
  if (L == nullptr) {
    delete memory;
    return nullptr;
  }
  memory->state = L;
  g_pLimitedState = L;
  g_bRefused = false;
  g_fBudget = limits.timeBudgetSeconds;
  g_nCallDepth = 0;
  g_bOverBudget = false;
  StartCallClock(Now());
  g_fLongestCall = 0.0;
  g_szRefusal[0] = '\0';
  lua_sethook(L, TimeHook, LUA_MASKCOUNT, HOOK_STEP);
  g_pWatchdog = std::make_unique<CScriptWatchdog>(L, g_fBudget, TimeHook);
  return L;
}

void CloseLimitedState(lua_State* L) {
  ST_STATE_MEMORY* memory = MemoryOf(L);
  memory->state = nullptr;
  if (g_pLimitedState == L) {
    g_pWatchdog.reset();
    g_pLimitedState = nullptr;
  }
  lua_close(L);
  delete memory;
}

void CheckScriptTime(lua_State* L) {
  const double now = Now();
  HonourQuitRequest(now);
  if (g_bOverBudget || CallSeconds(now) > g_fBudget) {
    g_bOverBudget = true;
    RaiseOverBudget(L);
  }
}

bool ScriptOverBudget() { return g_bOverBudget; }

void ScriptTimeCheckpoint() {
  if (g_nCallDepth > 0) return;
  StartCallClock(Now());
  g_bOverBudget = false;
  if (g_pWatchdog != nullptr) g_pWatchdog->Checkpoint();
}

void EnterCoroutine(lua_State* co) {
  CRunningThreads::Enter(co);
  // The hook runs at the coroutine's first instruction, as at a call's: the watchdog knows
  // the place even when the coroutine then waits in a C function from its start.
  if (g_pWatchdog != nullptr && lua_gethook(co) == TimeHook) lua_sethook(co, TimeHook, LUA_MASKCOUNT, 1);
}

void LeaveCoroutine() { CRunningThreads::Leave(); }

std::string TakeScriptMemoryRefusal() {
  std::string where = g_szRefusal;
  g_szRefusal[0] = '\0';
  return where;
}

std::size_t ScriptMemoryPeak(lua_State* L) { return MemoryOf(L)->peak; }

double LongestScriptCallSeconds() { return g_fLongestCall; }

CScriptCall::CScriptCall() {
  if (g_nCallDepth++ > 0) return;
  StartCallClock(Now());
  g_bOverBudget = false;
  if (g_pWatchdog != nullptr) {
    g_pWatchdog->CallStarted(g_fCallStart);
    // The hook runs at the call's first instruction, so the watchdog knows the script even
    // when it then waits in a C function from the start. A hook the program put in its place
    // for a while (a tool's instruction count) stays.
    if (lua_gethook(g_pLimitedState) == TimeHook) lua_sethook(g_pLimitedState, TimeHook, LUA_MASKCOUNT, 1);
  }
}

CScriptCall::~CScriptCall() {
  if (g_nCallDepth > 1) {
    --g_nCallDepth;
    return;
  }
  // Lua 5.1 does not collect when an allocation fails: what a failed script left is still
  // held, and the next allocation anywhere would fail too. Back in the program (and not
  // unwinding a program exception through Lua's frames) a full collection frees it. It is
  // still the call's time, watched: a collection runs finalisers.
  if (g_bRefused && g_pLimitedState != nullptr && std::uncaught_exceptions() == 0) {
    g_bRefused = false;
    lua_gc(g_pLimitedState, LUA_GCCOLLECT, 0);
  }
  --g_nCallDepth;
  const double now = Now();
  g_fLongestCall = std::max(g_fLongestCall, CallSeconds(now));
  StartCallClock(now);
  g_bOverBudget = false;
  if (g_pWatchdog != nullptr) g_pWatchdog->CallEnded();
}

// --- Side states ------------------------------------------------------------------------------

namespace {

// A side state's bookkeeping, its allocator's user data.
struct ST_SIDE_STATE {
  std::size_t used = 0;
  std::size_t cap = 0;
  double budget = 0.0;
  double deadline = 0.0;  // steady clock seconds
  bool overBudget = false;
};

// As the game state's allocator: a block that would take the state past its cap is refused.
void* SideAlloc(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* side = static_cast<ST_SIDE_STATE*>(data);
  if (newSize == 0) {
    std::free(block);
    side->used -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && newSize - oldSize > side->cap - std::min(side->cap, side->used)) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) return nullptr;
  side->used = side->used - oldSize + newSize;
  return grown;
}

ST_SIDE_STATE* SideOf(lua_State* L) {
  void* data = nullptr;
  lua_getallocf(L, &data);
  return static_cast<ST_SIDE_STATE*>(data);
}

constexpr int SIDE_HOOK_STEP = 10000;

// Pushes "<script>:<line>: " of the innermost Lua function running, or "" when none is.
void PushSideWhere(lua_State* L) {
  lua_Debug frame;
  for (int level = 0; lua_getstack(L, level, &frame) != 0; ++level) {
    if (lua_getinfo(L, "Sl", &frame) != 0 && frame.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", frame.short_src, frame.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

void SideHook(lua_State* L, lua_Debug* /*ar*/) {
  ST_SIDE_STATE* side = SideOf(L);
  if (!side->overBudget && Now() <= side->deadline) return;
  // From now on at every instruction: a pcall in the code cannot keep it running.
  if (!side->overBudget) lua_sethook(L, SideHook, LUA_MASKCOUNT, 1);
  CheckSideStateTime(L);
}

}  // namespace

lua_State* NewSideState(const ST_SCRIPT_LIMITS& limits) {
  auto* side = new ST_SIDE_STATE;
  side->cap = limits.memoryCapBytes;
  side->budget = limits.timeBudgetSeconds;
  side->deadline = Now() + limits.timeBudgetSeconds;
  lua_State* L = lua_newstate(SideAlloc, side);
  if (L == nullptr) {
    delete side;
    return nullptr;
  }
  lua_sethook(L, SideHook, LUA_MASKCOUNT, SIDE_HOOK_STEP);
  return L;
}

void CloseSideState(lua_State* L) {
  ST_SIDE_STATE* side = SideOf(L);
  lua_close(L);
  delete side;
}

void CheckSideStateTime(lua_State* L) {
  ST_SIDE_STATE* side = SideOf(L);
  if (!side->overBudget && Now() <= side->deadline) return;
  side->overBudget = true;
  PushSideWhere(L);
  lua_pushfstring(L, "ran longer than %f s", static_cast<lua_Number>(side->budget));
  lua_concat(L, 2);
  lua_error(L);
}

}  // namespace nScript
