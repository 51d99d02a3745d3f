// The limits every script runs under: the time budget of a call from the program, the cap
// on the state's memory, a quit request honoured while a script runs, and the settings.
#include "script/ScriptLimits.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/EventInjection.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "script/Function.h"
#include "script/LuaGuard.h"
#include "script/ScriptWatchdog.h"
#include "script/Table.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ValueNotices.h"

namespace {

using nScript::ParseScriptLimits;
using nScript::ST_SCRIPT_LIMITS;

// A window to close, as the game's main window.
void OpenMainWindow() {
  ASSERT_TRUE(PlatformInit());
  WNDCLASSEX wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "CorvanexScriptWatch";
  RegisterClassEx(&wc);
  ASSERT_NE(CreateWindowEx(0, wc.lpszClassName, "watch", WS_POPUP, 0, 0, 64, 64), nullptr);
}

// Runs the code as a call of the program, protected: "" when it returned, else its error.
std::string CallProtected(const CScriptEnv& env, const std::string& code, const char* name) {
  lua_State* L = env.L();
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, code.data(), code.size(), name) != 0) return "does not compile";
  const int status = CLuaGuard::ProtectedCall(L, 0, 0, 0);
  std::string error = status == 0 ? "" : lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
  lua_settop(L, top);
  return error;
}

}  // namespace

TEST(ScriptLimits, SettingsTakeAPositiveNumberAndFallBackOnAnythingElse) {
  constexpr std::size_t MB = 1 << 20;
  const struct {
    const char* seconds;
    const char* megabytes;
    double budget;
    std::size_t cap;
  } cases[] = {
      {nullptr, nullptr, 10.0, 256 * MB},
      {"2.5", "64", 2.5, 64 * MB},
      {"0.25 ", "0.5", 0.25, MB / 2},
      {"", "", 10.0, 256 * MB},
      {"0", "-5", 10.0, 256 * MB},
      {"ten", "1e400", 10.0, 256 * MB},
      {"nan", "inf", 10.0, 256 * MB},
      {"5s", "64MB", 10.0, 256 * MB},
      {"1e9", "1e9", 10.0, 256 * MB},
      {"86400", "1048576", 86400.0, 1048576 * MB},
      {"0x10", " 8", 16.0, 8 * MB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seconds ? c.seconds : "(none)") + " / " + (c.megabytes ? c.megabytes : "(none)"));
    const ST_SCRIPT_LIMITS limits = ParseScriptLimits(c.seconds, c.megabytes);
    EXPECT_DOUBLE_EQ(limits.timeBudgetSeconds, c.budget);
    EXPECT_EQ(limits.memoryCapBytes, c.cap);
  }
}

// A value of either setting that is not taken is named, quoted and tamed as the other
// settings' values are, with the default used instead; a value taken and an unset variable
// are not.
TEST(ScriptLimits, ARefusedSettingIsNamedWithTheDefaultUsedInstead) {
  const std::string hundredKilobytes(100 * 1024, '7');
  for (const char* variable : {nScript::SCRIPT_SECONDS_VARIABLE, nScript::SCRIPT_MEGABYTES_VARIABLE}) {
    SCOPED_TRACE(variable);
    ExpectValueNotices(variable, " is not understood",
                       [&](const char* value) { return nScript::ScriptLimitValueNotice(variable, value); },
                       {
                           {"", "\"\""},
                           {"0", "\"0\""},
                           {"-1", "\"-1\""},
                           {"nan", "\"nan\""},
                           {"inf", "\"inf\""},
                           {"1e999", "\"1e999\""},
                           {"1e9", "\"1e9\""},
                           {"ten", "\"ten\""},
                           {"5s", "\"5s\""},
                           {"\x1b]0;pwned\x07", "\"?]0;pwned?\""},
                           {hundredKilobytes.c_str(), "\"7777777777777777777777777777777777777777...\""},
                           {"2.5", nullptr},
                           {"0x10", nullptr},
                           {"64 ", nullptr},
                           {nullptr, nullptr},
                       });
  }
  EXPECT_NE(nScript::ScriptLimitValueNotice(nScript::SCRIPT_SECONDS_VARIABLE, "0").find("; a script call may run 10 s\n"),
            std::string::npos);
  EXPECT_NE(nScript::ScriptLimitValueNotice(nScript::SCRIPT_MEGABYTES_VARIABLE, "0").find("; the scripts may hold 256 MB\n"),
            std::string::npos);
  EXPECT_EQ(nScript::ScriptLimitValueNotice("PATH", "0"), "");

  // The limits read from the environment tell it on standard error.
  const ScopedEnv seconds(nScript::SCRIPT_SECONDS_VARIABLE, "-1");
  const ScopedEnv megabytes(nScript::SCRIPT_MEGABYTES_VARIABLE, "\x1b[2J");
  testing::internal::CaptureStderr();
  const ST_SCRIPT_LIMITS limits = nScript::ScriptLimitsFromEnvironment();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            nScript::ScriptLimitValueNotice(nScript::SCRIPT_SECONDS_VARIABLE, "-1") +
                nScript::ScriptLimitValueNotice(nScript::SCRIPT_MEGABYTES_VARIABLE, "\x1b[2J"));
  EXPECT_DOUBLE_EQ(limits.timeBudgetSeconds, ST_SCRIPT_LIMITS::DEFAULT_SECONDS);
  EXPECT_EQ(limits.memoryCapBytes, ST_SCRIPT_LIMITS::DEFAULT_MEGABYTES << 20);
}

// A call over its budget ends with an error naming the script, however the script tries to
// go on (pcall, coroutines, callbacks of the libraries); the next call has a budget of its
// own.
TEST(ScriptLimits, ACallOverItsBudgetEndsWithAnErrorNamingTheScript) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.2");
  CScriptEnv env;
  const char* const endless[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "while true do pcall(error) end",
      "local function f() return pcall(f) end while true do f() end",
      "coroutine.wrap(function() while true do end end)()",
      "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
      "local t = {3, 2, 1} table.sort(t, function(a, b) while true do end end)",
      "string.gsub('aaa', 'a', function() while true do end end)",
      "while true do xpcall(function() while true do end end, function() while true do end end) end",
      // Backtracking without end inside the pattern matcher, well inside its depth bound.
      "string.find(string.rep('a', 60), string.rep('a-', 60) .. 'b')",
  };
  for (const char* code : endless) {
    SCOPED_TRACE(code);
    const std::string error = CallProtected(env, std::string("\n") + code, "@mods/endless.lua");
    // (coroutine.wrap puts the place of its call in front, as for any error.)
    EXPECT_NE(error.find("mods/endless.lua:2: ran longer than 0.2 s"), std::string::npos) << error;
    EXPECT_EQ(env.Eval("6 * 7"), "42");
  }
  // Calls that each stay inside the budget may add up to more (processor time: on a loaded
  // machine each call takes longer on the clock, so each is kept short).
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(CallProtected(env, "local t = os.clock() while os.clock() - t < 0.02 do end", "=short"), "");
  }
}

// Past the cap an allocation fails and the script gets Lua's "not enough memory"; the state
// stays usable and never held much more than the cap.
TEST(ScriptLimits, TheStateCannotGrowPastItsMemoryCap) {
  const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", "48");
  // A file of 1 GB of zero bytes (sparse: it takes no room on the disk), read whole and as
  // one line.
  const TempDir dir;
  const std::string zeros = dir.Dir() + "zeros";
  std::ofstream(zeros).close();
  std::filesystem::resize_file(zeros, std::uintmax_t{1} << 30);
  CScriptEnv env;
  lua_pushstring(env.L(), zeros.c_str());
  lua_setglobal(env.L(), "ZEROS");
  const char* const greedy[] = {
      "local t = {} while true do t[#t + 1] = {} end",
      "local s = string.rep('x', 2 ^ 30)",
      "local s = string.rep('x', 2 ^ 20) local t = {} for i = 1, 1e6 do t[i] = s .. i end",
      "io.open(ZEROS):read('*a')",
      "for line in io.lines(ZEROS) do end",
      "local t = {} for i = 1, 2e6 do t[i] = coroutine.create(function() end) end",
      "local t = {} for i = 1, 1e7 do t[i] = i end",
  };
  for (const char* code : greedy) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CallProtected(env, code, "=greedy"), "not enough memory");
    env.Run("collectgarbage()");
    EXPECT_EQ(env.Eval("6 * 7"), "42");
  }
  EXPECT_LE(nScript::ScriptMemoryPeak(env.L()), std::size_t{48} << 20);
  EXPECT_GT(nScript::ScriptMemoryPeak(env.L()), std::size_t{32} << 20);
}

// A chunk run without protection past a limit ends the game: Lua's panic message names the
// script, and for the memory cap its setting.
TEST(ScriptLimitsDeathTest, AnUnprotectedCallPastALimitEndsTheGameNamingTheScript) {
  const struct {
    const char* variable;
    const char* value;
    const char* name;
    const char* code;
    const char* message;
  } cases[] = {
      {"CORVANEX_SCRIPT_SECONDS", "0.2", "Update", "local n = 0\nwhile true do n = n + 1 end",
       "PANIC: unprotected error in call to Lua API \\(Update:2: ran longer than 0.2 s\\)"},
      {"CORVANEX_SCRIPT_MEGABYTES", "32", "Greedy", "local t = {}\nwhile true do t[#t + 1] = {} end",
       "PANIC: unprotected error in call to Lua API \\(Greedy:2: not enough memory; the scripts' memory cap is "
       "CORVANEX_SCRIPT_MEGABYTES=\"32\"\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    EXPECT_EXIT(
        {
          const ScopedEnv limit(c.variable, c.value);
          CScriptEnv env;
          g_pfnConsoleOutput = WriteToStderr;
          const std::string code = c.code;
          env.VM().DoBuffer(code.data(), static_cast<int>(code.size()), c.name);
        },
        testing::ExitedWithCode(1), c.message);
  }
}

// A script that never returns keeps the program from its message queue: a quit request (the
// window's close button, TERM) made meanwhile ends the process at once, as a quit.
TEST(ScriptLimitsDeathTest, AQuitRequestWhileAScriptRunsEndsTheGame) {
  const struct {
    const char* what;
    void (*request)();
  } cases[] = {
      {"close button", [] { InjectWindowEvent(InjectedWindowEvent::Close); }},
      {"TERM", [] { kill(getpid(), SIGTERM); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          OpenMainWindow();
          const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "600");
          CScriptEnv env;
          c.request();
          env.Run("while true do end");
        },
        testing::ExitedWithCode(0), "A quit request ended the game while a script was running");
  }
}

namespace {

// A C function that never returns: time where the instruction hook cannot look.
int Stuck(lua_State* /*L*/) {
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Standard input becomes a pipe that stays open and never carries a byte: a read blocks. A
// child that would wait for good is ended by an alarm instead, so the test fails, not hangs.
void StdinThatNeverAnswers() {
  alarm(30);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
}

// Runs fn and gives how long it took, in seconds.
template <class F>
double Seconds(F&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Where no instruction runs the hook cannot look; the watchdog ends such a call a second past
// its budget, naming the script the hook saw last. A blocking read, in a coroutine too, is
// interrupted so that the hook's own error comes first, naming the line that waits.
TEST(ScriptLimitsDeathTest, ACallStuckWhereTheHookCannotLookEndsAtItsBudget) {
  const struct {
    const char* what;
    const char* code;
    const char* line;  // of the place named
  } cases[] = {
      {"a C function that never returns", "local n = 0\nfor i = 1, 50000 do n = n + i end\nStuck()", "[34]"},
      {"a read that never gets a byte", "local n = 0\nwhile true do n = n + (io.read() and 1 or 0) end", "3"},
      {"the debug prompt on such a read", "while true do debug.debug() end", "2"},
      {"a read in a coroutine", "coroutine.wrap(function()\n  while true do io.read() end\nend)()", "3"},
      {"the debug prompt in a coroutine", "local n = 0\nfor i = 1, 50000 do n = n + i end\n"
       "coroutine.wrap(function()\n  while true do debug.debug() end\nend)()", "5"},
  };
  constexpr double BUDGET = 0.3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double took = Seconds([&] {
      EXPECT_EXIT(
          {
            StdinThatNeverAnswers();
            const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.3");
            CScriptEnv env;
            g_pfnConsoleOutput = WriteToStderr;
            lua_register(env.L(), "Stuck", Stuck);
            const std::string code = std::string("\n") + c.code;
            env.VM().DoBuffer(code.data(), static_cast<int>(code.size()), "@mods/stuck.lua");
          },
          testing::ExitedWithCode(1), std::string("mods/stuck.lua:") + c.line + ": ran longer than 0.3 s");
    });
    EXPECT_LT(took, BUDGET + nScript::CScriptWatchdog::MARGIN_SECONDS + 1.5);
  }
}

// The program's own reads of the scripts' globals are watched calls too: a script that gave
// the globals table an __index waiting for good is ended at the budget, not waited for.
TEST(ScriptLimitsDeathTest, AProgramReadOfAScriptsGlobalEndsAtItsBudget) {
  const struct {
    const char* what;
    void (*read)();
  } cases[] = {
      {"a table by its name", [] { const nScript::Table dialog("Dialog"); }},
      {"a function by its name", [] { const nScript::Function isActive("IsActive"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          StdinThatNeverAnswers();
          const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.3");
          CScriptEnv env;
          g_pfnConsoleOutput = WriteToStderr;
          const std::string code = "setmetatable(_G, {__index = function() while true do io.read() end end})";
          env.VM().DoBuffer(code.data(), static_cast<int>(code.size()), "@mods/dialog.lua");
          c.read();
        },
        testing::ExitedWithCode(1), "mods/dialog.lua:[0-9]+: ran longer than 0.3 s");
  }
}

// A quit request while a call waits where the hook cannot look ends the process as a quit:
// TERM through the watchdog, the window's close (which only the main thread can read) once
// the interrupted read is back in Lua, in a coroutine too. (TERM interrupts a read of the
// main thread: a script that reads again waits again.)
TEST(ScriptLimitsDeathTest, AQuitRequestWhileACallWaitsOutsideLuaEndsTheGame) {
  const struct {
    const char* what;
    void (*request)();
    const char* code;
  } cases[] = {
      {"TERM in a C function", [] { kill(getpid(), SIGTERM); }, "Stuck()"},
      {"TERM in a read", [] { kill(getpid(), SIGTERM); }, "while true do io.read() end"},
      {"close in a read", [] { InjectWindowEvent(InjectedWindowEvent::Close); }, "while true do io.read() end"},
      {"close in a coroutine's read", [] { InjectWindowEvent(InjectedWindowEvent::Close); },
       "coroutine.wrap(function() while true do io.read() end end)()"},
      {"TERM in a coroutine's read", [] { kill(getpid(), SIGTERM); },
       "coroutine.wrap(function() while true do io.read() end end)()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double took = Seconds([&] {
      EXPECT_EXIT(
          {
            OpenMainWindow();
            StdinThatNeverAnswers();
            const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "600");
            CScriptEnv env;
            lua_register(env.L(), "Stuck", Stuck);
            // The request comes while the call waits.
            std::thread([request = c.request] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              request();
            }).detach();
            env.Run(c.code);
          },
          testing::ExitedWithCode(0), "A quit request ended the game while a script was running");
    });
    EXPECT_LT(took, 0.3 + nScript::CScriptWatchdog::QUIT_WAIT_SECONDS + 1.5);
  }
}

namespace {

// A notice the player reads for longer than the call's whole budget.
void ReadSlowly(const char* /*text*/, const char* /*caption*/, UINT /*type*/) {
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

int Notice(lua_State* /*L*/) {
  MessageBox(nullptr, "missing file", "Внимание", MB_ICONINFORMATION);
  return 0;
}

}  // namespace

// A box's time is the player's: a call that showed one for longer than its budget goes on
// with the time it had left.
TEST(ScriptLimits, TheTimeABoxWasUpIsNotTheCalls) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.3");
  CScriptEnv env;
  lua_register(env.L(), "Notice", Notice);
  SetMessageBoxHook(ReadSlowly);
  EXPECT_EQ(CallProtected(env, "Notice()\nlocal t = os.clock() while os.clock() - t < 0.05 do end", "=notice"), "");
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(CallProtected(env, "\nwhile true do end", "=endless"), "endless:2: ran longer than 0.3 s");
}

// Lua code run outside a call of the program's (timed from the frame's start) that waits in
// a read: a quit signal the program cannot take ends the game as a quit.
TEST(ScriptLimitsDeathTest, AQuitRequestEndsAScriptWaitingOutsideAScopedCall) {
  EXPECT_EXIT(
      {
        OpenMainWindow();
        StdinThatNeverAnswers();
        const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "600");
        CScriptEnv env;
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          kill(getpid(), SIGTERM);
        }).detach();
        const char* code = "local n = 0 for i = 1, 1e5 do n = n + i end while true do io.read() end";
        if (luaL_loadstring(env.L(), code) == 0) lua_pcall(env.L(), 0, 0, 0);
      },
      testing::ExitedWithCode(0), "A quit request ended the game while a script was running");
}

namespace {

pthread_t g_MainThread;

// Says on which thread the box came.
void TellTheBoxsThread(const char* text, const char* /*caption*/, UINT /*type*/) {
  std::fprintf(stderr, "[box on %s] %s\n", pthread_equal(pthread_self(), g_MainThread) ? "the main thread" : "another",
               text);
}

// A C function busy for good that runs a little Lua now and then, as a long sort with an
// order function does; the errors of those runs it ignores.
int BusyWithCallbacks(lua_State* L) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (luaL_loadstring(L, "local n = 0 for i = 1, 10 do n = n + i end") == 0) lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
  }
}

}  // namespace

// The watchdog's end of a call over its budget is reported on the main thread, the window's,
// when the main thread comes back into Lua: the box belongs to it.
TEST(ScriptLimitsDeathTest, TheWatchdogsEndIsReportedOnTheMainThread) {
  EXPECT_EXIT(
      {
        alarm(30);
        g_MainThread = pthread_self();
        const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.3");
        CScriptEnv env;
        SetMessageBoxHook(TellTheBoxsThread);
        lua_register(env.L(), "Busy", BusyWithCallbacks);
        CallProtected(env, "Busy()", "@mods/busy.lua");
      },
      testing::ExitedWithCode(1), "\\[box on the main thread\\] [^\n]*: ran longer than 0.3 s");
}
