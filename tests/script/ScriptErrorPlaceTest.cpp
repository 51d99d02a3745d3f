// The place of a script error that ends the game: an error without one (error({}),
// error("x", 0)) is shown after the place of the script that raised it, while a script
// that catches an error still gets exactly the value Lua 5.1 gives.
#include "script/ScriptErrorPlace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/WinConsole.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// The code's results as text: the type and value of each, a table shown as "table" (or "T"
// when it is the global T).
constexpr const char* SHOW =
    "local function show(...) local parts = {} for i = 1, select('#', ...) do local v = select(i, ...) "
    "parts[#parts + 1] = type(v) .. ':' .. (v == T and 'T' or type(v) == 'table' and 'table' or tostring(v)) end "
    "return table.concat(parts, '|') end T = {} return show((function()\n";

// Runs the code wrapped in SHOW on the state, chunk named by its text as DoString names it.
std::string Results(lua_State* L, const std::string& code) {
  const std::string chunk = SHOW + code + "\nend)())";
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    const char* error = lua_tostring(L, -1);
    std::string text = std::string("failed: ") + (error != nullptr ? error : "?");
    lua_settop(L, 0);
    return text;
  }
  std::string text = lua_tostring(L, -1);
  lua_settop(L, 0);
  return text;
}

// The text as a regular expression that matches it alone.
std::string Literal(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string("\\.[]()*+?{}|^$").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// A C function raising a new table: an error value error never raised.
int RaiseTable(lua_State* L) {
  lua_newtable(L);
  return lua_error(L);
}

}  // namespace

// What a script catches from error is what Lua 5.1's own error gives: the same values, the
// same places at every level, the same complaints about the level.
TEST(ScriptErrorPlace, ScriptsCatchWhatLuasOwnErrorGives) {
  const char* const calls[] = {
      "return pcall(error)",
      "return pcall(error, nil)",
      "return pcall(error, T)",
      "return pcall(error, true)",
      "return pcall(error, 'x')",
      "return pcall(error, 'x', 0)",
      "return pcall(error, 'x', 2)",
      "return pcall(error, 42)",
      "return pcall(error, 42, 0)",
      "return pcall(error, 'x', 'two')",
      "return pcall(error, 'x', '2')",
      "return pcall(error, 'x', -1)",
      "return pcall(function() error('x') end)",
      "return pcall(function() error(T) end)",
      "return pcall(function() error('x', 0) end)",
      "return pcall(function() error('x', 2) end)",
      "return pcall(function() error('x', 9) end)",
      "return pcall(function() return error('x') end)",
      "local function f() error('x', 2) end return pcall(function()\n f()\n end)",
      "local function f() error('x', 3) end local function g()\n f()\n end return pcall(function()\n\n g()\n end)",
      "local t = setmetatable({}, {__index = function() error('x', 2) end}) return pcall(function()\n return t.y end)",
      "return xpcall(function() error('x') end, function(e) return 'handled ' .. e end)",
      "return xpcall(function() error(T) end, function(e) return e end)",
      "return coroutine.resume(coroutine.create(function() error('x') end))",
      "return coroutine.resume(coroutine.create(function() error(T) end))",
      "return pcall(coroutine.wrap(function() error('x') end))",
      "return pcall(coroutine.wrap(function() error(T) end))",
      "return pcall(string.gsub, 'a', 'a', function() error('x', 2) end)",
      "return select('#', pcall(error, 'x', 1, 'more'))",
  };
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  CScriptEnv env;
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    const std::string expected = Results(plain, call);
    EXPECT_EQ(expected.find("failed"), std::string::npos) << expected;
    EXPECT_EQ(Results(env.L(), call), expected);
  }
  lua_close(plain);
}

// An error that ends the game names the script and line that raised it: its own place when it
// has one, else the place of the call of error, also when the program or a library raises
// the same value again.
TEST(ScriptErrorPlaceDeathTest, AnErrorEndsTheGameNamingWhereItWasRaised) {
  const struct {
    const char* script;
    const char* shown;  // between the panic's parentheses
  } cases[] = {
      {"local t = {}\nerror(t)", "worldlevel.lua:2: (error object is not a string)"},
      {"\n\nerror()", "worldlevel.lua:3: (error object is not a string)"},
      {"error('x', 0)", "worldlevel.lua:1: x"},
      {"error(42, 0)", "worldlevel.lua:1: 42"},
      {"local function f()\n  error('x', 2)\nend\nf()", "worldlevel.lua:4: x"},
      {"local function f()\n  error('x', 1)\nend\nf()", "worldlevel.lua:2: x"},
      // Level 2 is the program, which Lua gives no place.
      {"\nerror('x', 2)", "worldlevel.lua:2: x"},
      {"local a\nlocal b = a.field", "worldlevel.lua:2: attempt to index local 'a' (a nil value)"},
      {"error('mods/other.lua:7: placed', 0)", "mods/other.lua:7: placed"},
      {"local function f()\n  error({})\nend\nlocal ok, e = pcall(f)\n\nerror(e, 0)",
       "worldlevel.lua:6: (error object is not a string)"},
      {"local ok, e = pcall(error, 'x', 0)\n\nerror(e, 0)", "worldlevel.lua:3: x"},
      {"table.sort({1, 2, 3}, function(a, b)\n  error({})\nend)", "worldlevel.lua:2: (error object is not a string)"},
      // Raised again by C code: coroutine.wrap gives the coroutine's error to its caller.
      {"coroutine.wrap(function()\n  error({})\nend)()", "worldlevel.lua:2: (error object is not a string)"},
      // A value error did not raise gets no place, not that of an error caught before.
      {"pcall(error, {})\nRaiseTable()", "(error object is not a string)"},
      {"pcall(error, 'x', 0)\nerror('x', 0)", "worldlevel.lua:2: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const CScriptArchive archive({{"worldlevel.lua", c.script}});
    EXPECT_EXIT(
        {
          CScriptEnv env;
          g_pfnConsoleOutput = WriteToStderr;
          lua_register(env.L(), "RaiseTable", RaiseTable);
          env.VM().DoFile("worldlevel");
        },
        testing::ExitedWithCode(1), "PANIC: unprotected error in call to Lua API \\(" + Literal(c.shown) + "\\)\n");
  }
}

// A console line's error ends the game as any script error, raised again by the console.
TEST(ScriptErrorPlaceDeathTest, AConsoleLinesErrorNamesTheConsole) {
  EXPECT_EXIT(
      {
        const char input[] = "x = 1\nerror({})\n";
        std::FILE* in = fmemopen(const_cast<char*>(input), sizeof input - 1, "r");
        CScriptEnv env;
        WinConsole console(in, std::tmpfile());
        env.VM().RunConsole(nullptr, false);
      },
      testing::ExitedWithCode(1),
      "PANIC: unprotected error in call to Lua API \\(\\(console\\):1: \\(error object is not a string\\)\\)\n");
}

TEST(ScriptErrorPlace, APlaceIsAChunkNameALineAndAColonOnTheFirstLine) {
  const struct {
    const char* text;
    bool place;
  } cases[] = {
      {"worldlevel.lua:12: x", true},
      {"[string \"local a: b\"]:1: x", true},
      {"...long/path/of/a/mod/script.lua:3: x", true},
      {"Serialize:1:", true},
      {"x", false},
      {"", false},
      {nullptr, false},
      {":1: x", false},
      {"worldlevel.lua:: x", false},
      {"worldlevel.lua:1x: x", false},
      {"worldlevel.lua:-1: x", false},
      {"worldlevel.lua:12", false},
      {"worldlevel.lua: 12: x", false},
      {"first line\nworldlevel.lua:12: x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
    EXPECT_EQ(nScript::StartsWithPlace(c.text), c.place);
  }
}
