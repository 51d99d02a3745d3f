// The Lua state: chunks, scripts from the archives, the five globals of its own, the output
// hook, the panic path and the debug console.
#include "script/VM.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Config.h"
#include "core/ErrorLog.h"
#include "script/LuaGuard.h"
#include "script/WinConsole.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

int ThrowGameException(lua_State* /*L*/) { THROW_GAME_EXCEPTION("thrown by the program"); }

}  // namespace

TEST(VM, ChunkResultsStayOnTheStackAndPrintGoesThroughTheHook) {
  CScriptEnv env;
  EXPECT_EQ(env.Top(), 0);
  env.VM().DoString("return 1, 'two'");
  ASSERT_EQ(env.Top(), 2);
  EXPECT_EQ(lua_tonumber(env.L(), 1), 1.0);
  EXPECT_STREQ(lua_tostring(env.L(), 2), "two");
  lua_settop(env.L(), 0);

  env.Run("print(1, 'a', nil, true) print() print(setmetatable({}, {__tostring = function() return 'T' end}))");
  EXPECT_EQ(CScriptEnv::Output(), "1\ta\tnil\ttrue\n\nT\n");

  EXPECT_EQ(env.Eval("select('#', ProfilerStart(1, 2))"), "0");
  EXPECT_EQ(env.Eval("select('#', ProfilerEnd())"), "0");
  EXPECT_EQ(env.Top(), 0);

  // The base library's pcall turns a program exception into a failure carrying its text,
  // and leaves the state usable.
  lua_register(env.L(), "thrower", CLuaGuard::Call<ThrowGameException>);
  env.Run("ok, err = pcall(thrower)");
  EXPECT_EQ(env.Eval("tostring(ok)"), "false");
  EXPECT_EQ(env.Eval("err").rfind("thrown by the program\n", 0), 0u);
  EXPECT_EQ(env.Eval("6 * 7"), "42");
}

TEST(VM, ScriptsRunFromTheArchive) {
  CScriptArchive archive({{"main.lua", CScriptArchive::Content("main.lua")},
                          {"lib/helper.lua", CScriptArchive::Content("lib/helper.lua")},
                          {"lib/counter.lua", CScriptArchive::Content("lib/counter.lua")},
                          {"noext", "NoExtension = 'yes'"}});
  CScriptEnv env;
  env.VM().DoFile("main");
  EXPECT_EQ(env.Top(), 0);
  EXPECT_EQ(env.Eval("Main.helper"), "42");
  // using("ignored", "lib/counter") runs the last argument, then using("lib/counter") again.
  EXPECT_EQ(env.Eval("Main.counter"), "2");
  env.VM().DoFile("LIB/Counter");  // names are looked up lower-cased
  EXPECT_EQ(env.Eval("Counter"), "3");
  env.VM().DoFileNoExtension("noext");
  EXPECT_EQ(env.Eval("NoExtension"), "yes");

  EXPECT_EQ(GameExceptionText([&] { env.VM().DoFile("absent"); }), "Не найден файл - absent.lua");
}

TEST(VM, DoFileFromLuaNeedsAName) {
  CScriptArchive archive({});
  {
    CScriptEnv env;
    EXPECT_EQ(GameExceptionText([&] { env.Run("DoFile('nothing')"); }), "Не найден файл - nothing.lua");
  }
  {
    CScriptEnv env;
    EXPECT_NE(GameExceptionText([&] { env.Run("using({})"); }).find("В DoFile не передали имя скрипта."),
              std::string::npos);
  }
}

TEST(VM, FindSaveFilesListsSavesWithThumbnailsNewestFirst) {
  TempDir dir;
  CSingleton<CConfig>::Instance()->m_sExeDir = dir.Dir();
  const std::filesystem::path saves = dir.Path() / "Saves";
  std::filesystem::create_directories(saves);
  const auto now = std::filesystem::file_time_type::clock::now();
  int age = 0;
  // Listed from the newest: game7, then game0, then game00.
  for (const char* name : {"game7", "game0", "game00"}) {
    for (const char* ext : {".sav", ".bmp"}) std::ofstream(saves / (std::string(name) + ext)) << "x";
    std::filesystem::last_write_time(saves / (std::string(name) + ".sav"), now - std::chrono::hours(++age));
  }
  std::ofstream(saves / "game3.sav") << "no thumbnail";
  std::ofstream(saves / "other.sav") << "x";
  std::ofstream(saves / "other.bmp") << "x";

  struct Case {
    const char* call;
    const char* listed;
  };
  const Case cases[] = {
      {"FindSaveFiles(true)", "|game7"},
      {"FindSaveFiles(false)", "game7|game0|game00"},
      {"FindSaveFiles()", "game7|game0|game00"},
      {"FindSaveFiles(true, false)", "game7|game0|game00"},  // the last argument decides
      {"FindSaveFiles(false, 1)", "|game7"},
  };
  CScriptEnv env;
  for (const Case& c : cases) EXPECT_EQ(env.Eval(std::string("table.concat(") + c.call + ", '|')"), c.listed) << c.call;

  std::filesystem::remove_all(saves);
  EXPECT_EQ(env.Eval("#FindSaveFiles(true) .. ':' .. FindSaveFiles(true)[1]"), "1:");
  EXPECT_EQ(env.Eval("#FindSaveFiles(false)"), "0");
  KillSingleton<CConfig>();
}

TEST(VMDeathTest, AnUnprotectedScriptErrorEndsTheProcessThroughThePanicMessage) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"error('boom')", "boom"},
      {"x = = 1", "unexpected symbol"},
      {"local t = nil; t.field = 1", "attempt to index"},
      {"error({})", "error object is not a string"},
      {"f = function() error('in a function') end; local g = f; g()", "in a function"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          CScriptEnv env;
          g_pfnConsoleOutput = WriteToStderr;
          env.Run(c.code);
        },
        testing::ExitedWithCode(1), std::string("PANIC: unprotected error in call to Lua API \\(.*") + c.message)
        << c.code;
  }
}

// A memory cap too small for the state or for Lua's own libraries ends the start with an
// error naming the setting.
TEST(VM, AMemoryCapTooSmallForTheLibrariesNamesItsSetting) {
  for (const char* value : {"0.001", "0.01"}) {  // the state itself; its libraries
    SCOPED_TRACE(value);
    const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", value);
    try {
      const nScript::VM vm;
      ADD_FAILURE() << "the state was made";
    } catch (const CGameException& e) {
      EXPECT_NE(e.find(std::string("The scripts' memory cap (CORVANEX_SCRIPT_MEGABYTES=\"") + value +
                       "\") is too small for the game's scripts"),
                std::string::npos)
          << e;
    }
    EXPECT_EQ(nScript::VM::Instance(), nullptr);
  }
  // The state that follows is whole.
  CScriptEnv env;
  EXPECT_EQ(env.Eval("type(string.format) .. type(error)"), "functionfunction");
}

TEST(VMDeathTest, ThePanicIsReportedWithoutAHook) {
  // No display: the "ERROR" box is a line on standard error. The error log is written in
  // the working directory.
  const TempDir dir;
  const ScopedCwd cwd(dir.Path());
  EXPECT_EXIT(
      {
        nScript::VM vm;
        vm.DoString("error('not quiet')");
      },
      testing::ExitedWithCode(1), "^\\[ERROR\\] PANIC: unprotected error in call to Lua API \\(.*not quiet\\)\n");
  EXPECT_NE(ReadWholeFile(dir.Path() / GetErrorLogName()).find("PANIC: unprotected error in call to Lua API ("),
            std::string::npos);
}

TEST(VMDeathTest, TheDebugPromptReadsStandardInputAndWritesThroughTheHook) {
  EXPECT_EXIT(
      {
        // The third line starts as a precompiled chunk does.
        TypeOnStandardInput("print('in the prompt')\nerror('bad line')\n\x1bLuaQ\ncont\nprint('never')\n");
        CScriptEnv env;
        g_pfnConsoleOutput = WriteToStderr;
        env.Run("debug.debug() print('after')");
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "lua_debug> in the prompt\nlua_debug> .*bad line\nlua_debug> precompiled chunks: not available to the game's "
      "scripts\nlua_debug> after\n");
}

TEST(VM, TheDebugConsoleRunsLinesUntilCont) {
  const char input[] = "x = 40 + 2\nprint(x)\r\nthrower()\ncont\nprint('never')\n";
  std::FILE* in = fmemopen(const_cast<char*>(input), sizeof input - 1, "r");
  char* written = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&written, &size);
  {
    CScriptEnv env;
    WinConsole console(in, out);
    lua_register(env.L(), "thrower", CLuaGuard::Call<ThrowGameException>);
    env.VM().RunConsole("hello", true);
    EXPECT_EQ(g_pfnConsoleOutput, ConsoleOutputNothing);
    EXPECT_FALSE(console.IsOpen());
  }
  std::fclose(out);
  std::fclose(in);
  const std::string text(written, size);
  std::free(written);
  EXPECT_EQ(text.rfind("hello\nlua> lua> 42\nlua> thrown by the program", 0), 0u) << text;
  EXPECT_NE(text.find("\nlua> \n"), std::string::npos) << text;  // the prompt before cont, then "\n"
  EXPECT_EQ(text.find("never"), std::string::npos);
}

TEST(VM, TheDebugConsoleSurvivesManyProgramErrors) {
  // Each program exception used to leave Lua's call depth one level deeper; a few hundred
  // ended the game with "C stack overflow".
  std::string input;
  for (int i = 0; i < 400; ++i) input += "thrower()\n";
  input += "z = 7\ncont\n";
  std::FILE* in = fmemopen(input.data(), input.size(), "r");
  std::FILE* out = std::tmpfile();
  CScriptEnv env;
  lua_register(env.L(), "thrower", ThrowGameException);
  {
    WinConsole console(in, out);
    env.VM().RunConsole(nullptr, false);
  }
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(env.Eval("z"), "7");
  EXPECT_EQ(lua_gettop(env.L()), 0);
}

TEST(VM, TheDebugConsoleClosesAtTheEndOfItsInput) {
  const char input[] = "y = 1\n";
  std::FILE* in = fmemopen(const_cast<char*>(input), sizeof input - 1, "r");
  std::FILE* out = std::tmpfile();
  CScriptEnv env;
  {
    WinConsole console(in, out);
    env.VM().RunConsole(nullptr, false);
  }
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(env.Eval("y"), "1");
}

// A script from the archives that is a precompiled chunk is not run.
TEST(VM, PrecompiledScriptsAreNotRun) {
  const std::string dumped = PrecompiledChunk();
  CScriptArchive archive({{"compiled.lua", dumped}});
  CScriptEnv env;
  EXPECT_EQ(env.Eval("select(2, pcall(DoFile, 'compiled'))"), "precompiled chunks: not available to the game's scripts");
  EXPECT_EQ(env.Eval("ran"), "nil");
}

// A script may come from a mod's archive: what reaches past the game is refused with an error
// naming it, a pcall around it lets the script go on, and nothing is run, loaded, written,
// removed or renamed.
TEST(VM, ScriptsCannotRunProgramsLoadNativeCodeOrWriteFiles) {
  const TempDir dir;
  const std::string kept = dir.Dir() + "kept.txt";
  std::ofstream(kept) << "kept";
  std::ofstream(dir.Dir() + "native.so") << "not a library";
  std::ofstream(dir.Dir() + "pure.lua") << "return 'pure'";
  const std::string made = dir.Dir() + "made";
  CScriptEnv env;
  lua_pushstring(env.L(), dir.Dir().c_str());
  lua_setglobal(env.L(), "D");
  const struct {
    const char* call;
    const char* error;
  } refused[] = {
      {"os.execute('touch ' .. D .. 'made')", "os.execute: not available to the game's scripts"},
      {"io.popen('touch ' .. D .. 'made')", "io.popen: not available"},
      {"os.exit(3)", "os.exit: not available"},
      {"package.loadlib('libc.so.6', 'system')", "package.loadlib: not available"},
      {"package.cpath = D .. '?.so' require('native')", "module 'native' not found"},
      {"io.open(D .. 'made', 'w')", "io.open for writing: not available"},
      {"io.open(D .. 'made', 'ab')", "io.open for writing: not available"},
      {"io.open(D .. 'kept.txt', 'r+')", "io.open for writing: not available"},
      {"io.open(D .. 'kept.txt', 'w+b')", "io.open for writing: not available"},
      {"io.output(D .. 'made')", "io.output to a file name: not available"},
      {"os.remove(D .. 'kept.txt')", "os.remove: not available"},
      {"os.rename(D .. 'kept.txt', D .. 'made')", "os.rename: not available"},
      {"os.tmpname()", "os.tmpname: not available"},
      // A temporary file would carry a precompiled chunk back in through /proc/self/fd.
      {"io.tmpfile()", "io.tmpfile: not available"},
      // The locale decides how every number is written and read.
      {"os.setlocale('de_DE.UTF-8')", "os.setlocale with a locale: not available"},
      {"os.setlocale('C', 'numeric')", "os.setlocale with a locale: not available"},
      {"os.setlocale('')", "os.setlocale with a locale: not available"},
      // The debug library's reach into the program's registry, handles and hooks.
      {"debug.getregistry()", "debug.getregistry: not available"},
      {"debug.setmetatable(io.stdout, {})", "debug.setmetatable: not available"},
      {"debug.getmetatable(io.stdout)", "debug.getmetatable: not available"},
      {"debug.setupvalue(print, 1, 0)", "debug.setupvalue: not available"},
      {"debug.getupvalue(print, 1)", "debug.getupvalue: not available"},
      {"debug.setlocal(1, 1, 0)", "debug.setlocal: not available"},
      {"debug.getlocal(1, 1)", "debug.getlocal: not available"},
      {"debug.sethook()", "debug.sethook: not available"},
      {"debug.gethook()", "debug.gethook: not available"},
      {"debug.setfenv(io.stdout, {})", "debug.setfenv: not available"},
      {"debug.getfenv(io.stdout)", "debug.getfenv: not available"},
      {"debug.getinfo(1)", "debug.getinfo: not available"},
      // A userdata of the script's own would carry a finaliser, which runs with the hooks off.
      {"newproxy(true)", "newproxy: not available"},
      // The libraries' metatables are not the scripts': no finaliser on io.stdout.
      {"getmetatable(io.stdout).__gc = function() end", "attempt to index a boolean value"},
      {"getmetatable('').__index = {}", "attempt to index a boolean value"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.call);
    const std::string error = env.Eval(std::string("select(2, pcall(function() ") + c.call + " end))");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find("native.so"), std::string::npos) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(ReadWholeFile(kept), "kept");
  // Precompiled chunks, which Lua's loader does not check, load from no script; text does.
  env.Run("dumped = string.dump(function() return 1 end)");
  EXPECT_EQ(env.Eval("select(2, loadstring(dumped))"), "precompiled chunks: not available to the game's scripts");
  EXPECT_EQ(env.Eval("select(2, load(function() local d = dumped dumped = nil return d end))"),
            "precompiled chunks: not available to the game's scripts");
  EXPECT_EQ(env.Eval("loadstring('return 6 * 7')()"), "42");
  EXPECT_EQ(env.Eval("load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('42') end))()"), "42");
  EXPECT_EQ(env.Eval("select(2, load(function() return {} end))"), "reader function must return a string");
  EXPECT_EQ(env.Eval("tostring(getmetatable('')) .. tostring(getmetatable(io.stdout))"), "falsefalse");
  EXPECT_EQ(env.Eval("('ab'):rep(2) .. tostring(io.stdout):sub(1, 4)"), "ababfile");
  // Reading, the clock, Lua modules and the standard output stay.
  EXPECT_EQ(env.Eval("io.open(D .. 'kept.txt'):read('*a') .. io.open(D .. 'kept.txt', 'rb'):read('*a')"), "keptkept");
  EXPECT_EQ(env.Eval("io.lines(D .. 'kept.txt')()"), "kept");
  EXPECT_EQ(env.Eval("type(os.time()) .. type(os.clock()) .. type(os.date('%Y'))"), "numbernumberstring");
  EXPECT_EQ(env.Eval("tostring(io.output() == io.stdout and io.output(io.stdout) == io.stdout)"), "true");
  EXPECT_EQ(env.Eval("(function() package.path = D .. '?.lua' return require('pure') end)()"), "pure");
  // The current locale may be asked for; the process keeps the classic numbers.
  EXPECT_EQ(env.Eval("os.setlocale() ~= nil and os.setlocale(nil, 'numeric')"), "C");
  EXPECT_EQ(env.Eval("tostring(1.5) .. ' ' .. tonumber('0.25')"), "1.5 0.25");
  EXPECT_NE(env.Eval("debug.traceback('here')").find("stack traceback"), std::string::npos);
}

// No loading path runs a precompiled chunk: Lua's file loader would take one from any file
// whose first byte (after a skipped '#' line) is ESC, and a mod can put such a file on the
// disk. Text files load as before, named after their file.
TEST(VM, PrecompiledFilesLoadOnNoPath) {
  const TempDir dir;
  const std::string dumped = PrecompiledChunk();
  std::ofstream(dir.Dir() + "bin.lua", std::ios::binary) << dumped;
  std::ofstream(dir.Dir() + "hashbin.lua", std::ios::binary) << "#!/usr/bin/lua\n" << dumped;
  std::ofstream(dir.Dir() + "text.lua") << "#!/usr/bin/lua\nlocal n = ...\nreturn 'text', n";
  std::ofstream(dir.Dir() + "broken.lua") << "\n\nlocal x = nil + 1\n";
  CScriptEnv env;
  lua_pushstring(env.L(), dir.Dir().c_str());
  lua_setglobal(env.L(), "D");
  env.Run("package.path = D .. '?.lua'");
  const std::string refused = "precompiled chunks: not available to the game's scripts";
  const struct {
    const char* call;
    std::string error;
  } cases[] = {
      {"assert(loadfile(D .. 'bin.lua'))", refused},
      {"assert(loadfile(D .. 'hashbin.lua'))", refused},
      {"dofile(D .. 'bin.lua')", refused},
      {"dofile(D .. 'hashbin.lua')", refused},
      {"require('bin')", "error loading module 'bin' from file '" + dir.Dir() + "bin.lua':\n\t" + refused},
      {"require('hashbin')", "error loading module 'hashbin' from file '" + dir.Dir() + "hashbin.lua':\n\t" + refused},
      {"dofile(D .. 'broken.lua')", dir.Dir() + "broken.lua:3: attempt to perform arithmetic on a nil value"},
      {"assert(loadfile(D .. 'absent.lua'))", "cannot open " + dir.Dir() + "absent.lua: No such file or directory"},
      {"require('absent')", "module 'absent' not found:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string error = env.Eval(std::string("select(2, pcall(function() ") + c.call + " end))");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  EXPECT_EQ(env.Eval("ran"), "nil");
  EXPECT_EQ(env.Eval("table.concat({loadfile(D .. 'text.lua')(7)}, ' ')"), "text 7");
  EXPECT_EQ(env.Eval("select(2, dofile(D .. 'text.lua'))"), "nil");
  EXPECT_EQ(env.Eval("require('text')"), "text");
  // The skipped first line still counts: the error is on the file's own line 3.
  std::ofstream(dir.Dir() + "text.lua") << "#!/usr/bin/lua\n\nerror('third line')";
  EXPECT_NE(env.Eval("select(2, pcall(dofile, D .. 'text.lua'))").find("text.lua:3: third line"), std::string::npos);
}

// Lines come whole, zero bytes included, in every way a script reads them; the other formats
// are the library's.
TEST(VM, ScriptsReadLinesWithEveryByte) {
  const TempDir dir;
  std::ofstream(dir.Dir() + "lines.txt", std::ios::binary) << std::string("a\0b\nsecond\n\n42 rest\nlast", 24);
  CScriptEnv env;
  lua_pushstring(env.L(), (dir.Dir() + "lines.txt").c_str());
  lua_setglobal(env.L(), "F");
  const struct {
    const char* code;
    const char* result;
  } cases[] = {
      {"local t = {} for l in io.lines(F) do t[#t + 1] = ('%q'):format(l) end return table.concat(t, ',')",
       "\"a\\000b\",\"second\",\"\",\"42 rest\",\"last\""},
      {"local f = io.open(F) local t = {} for l in f:lines() do t[#t + 1] = #l end f:close() return table.concat(t, ',')",
       "3,6,0,7,4"},
      {"local f = io.open(F) local a, b, c, n, r = f:read('*l', '*l', '*l', '*n', '*a') f:close() "
       "return #a .. b .. c .. n .. r", "3second42 rest\nlast"},
      {"local f = io.open(F) f:read('*a') local a, b = f:read('*l', '*l') f:close() return tostring(a) .. tostring(b)",
       "nilnil"},
      {"local f = io.open(F) local a = f:read(1) local b = f:read() f:close() return a .. #b", "a2"},
      {"io.input(io.open(F)) local a, b = io.read(), io.read('*l') io.input():close() io.input(io.stdin) return #a .. b",
       "3second"},
      {"local f = io.open(F) f:close() return select(2, pcall(f.read, f))", "attempt to use a closed file"},
      {"return select(2, pcall(io.lines, F .. '.absent'))", "No such file or directory"},
      {"local f = io.open(F) local it = f:lines() f:close() return select(2, pcall(it))", "file is already closed"},
      {"local f = io.open(F) return select(2, pcall(f.read, f, '*x'))", "invalid format"},
  };
  for (const auto& c : cases) {
    env.VM().DoString(c.code);
    const char* text = lua_tostring(env.L(), -1);
    const std::string result = text != nullptr ? text : "(not a string)";
    lua_settop(env.L(), 0);
    EXPECT_NE(result.find(c.result), std::string::npos) << c.code << "\n" << result;
  }
}

// A script's errors name the script: chunks from the archives carry their file's name, those
// the program runs under a name carry that name.
TEST(VM, ScriptErrorsNameTheirScript) {
  CScriptArchive archive({{"broken.lua", "local a = 1\nlocal b = a + nil\n"},
                          {"lib/syntax.lua", "x = = 1"},
                          {"calls.lua", "function Fail() error('failed here') end"}});
  CScriptEnv env;
  EXPECT_EQ(env.Eval("select(2, pcall(DoFile, 'broken'))"), "broken.lua:2: attempt to perform arithmetic on a nil value");
  EXPECT_EQ(env.Eval("select(2, pcall(DoFile, 'lib/syntax'))").rfind("lib/syntax.lua:1: unexpected symbol", 0), 0u);
  env.VM().DoFile("calls");
  EXPECT_EQ(env.Eval("select(2, pcall(Fail))"), "calls.lua:1: failed here");
  EXPECT_EQ(env.Eval("select(2, pcall(function() local f = loadstring('return nil + 1', 'chunk') return f() end))"),
            "[string \"chunk\"]:1: attempt to perform arithmetic on a nil value");
  lua_settop(env.L(), 0);
  const std::string named = "return select(2, pcall(function() error('inside') end))";
  env.VM().DoBuffer(named.data(), static_cast<int>(named.size()), "Serialize");
  EXPECT_STREQ(lua_tostring(env.L(), -1), "Serialize:1: inside");
  lua_settop(env.L(), 0);
}

// A chunk run under a name is named by it as given, even when the name is the chunk's own
// text (the same bytes); only DoString names a chunk by its text as Lua shows a string's.
TEST(VM, AChunkIsNamedAsItsCallerSays) {
  CScriptEnv env;
  const std::string code = "return select(2,pcall(function() error('x') end))";
  const struct {
    const char* how;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"a name of its own", [&] { env.VM().DoBuffer(code.data(), static_cast<int>(code.size()), "Serialize"); },
       "Serialize:1: x"},
      {"its text as the name", [&] { env.VM().DoBuffer(code.c_str(), static_cast<int>(code.size()), code.c_str()); },
       code + ":1: x"},
      {"no name", [&] { env.VM().DoBuffer(code.data(), static_cast<int>(code.size()), nullptr); }, "?:1: x"},
      {"DoString", [&] { env.VM().DoString(code.c_str()); },
       "[string \"return select(2,pcall(function() error('x')...\"]:1: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.run();
    const char* message = lua_tostring(env.L(), -1);
    EXPECT_EQ(message != nullptr ? std::string(message) : "(none)", c.message);
    lua_settop(env.L(), 0);
  }
}
