// Fuzzes every function the game hands the scripts (the base, string, table, math, os, io
// and coroutine libraries as the sandbox leaves them, the game's own wrappers among them,
// and the methods of files) with arguments from a table of extreme values: nil, booleans,
// the ints' and doubles' ends (±2^31, ±2^53, ±2^63, ±1e308), NaN, the infinities, format
// and pattern strings, a long string, tables (one whose length is 167772160 with thirty
// entries, a date of extreme fields), functions, coroutines, open and closed files, and
// text and numbers taken from the input. Each input runs up to 16 calls in a fresh state made
// as the game makes it (NewLimitedState with a small budget and cap, the libraries, then
// LimitScriptsToTheGame), each a protected call: a call must end in a result or a Lua error,
// never in a crash, undefined behaviour (the sanitizers watch, float casts included) or a
// call that runs past the libFuzzer's timeout (the budget is 0.05 s).
//
// Input: per call, a byte choosing the function, a byte the count of arguments (0-4), and
// per argument a byte choosing it from the table (some take further bytes). A byte 0xFF in
// place of the function is followed by its name, one in place of an argument by a Lua
// expression (each a length byte and the text): the seeds name the calls they make.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzEnv.h"
#include "fuzz/FuzzSteps.h"
#include "script/LuaGate.h"
#include "script/ScriptLimits.h"
#include "script/ScriptSandbox.h"

namespace {

// What is left out: functions that write to the standard output or wait on the standard
// input (their faults are not of this kind, and the fuzzer would block or flood).
const char* const LEFT_OUT[] = {"print", "io.write", "dofile", "loadfile", "require", "debug.debug", "module"};

// The extreme values (Lua expressions) the arguments are drawn from; FILE stands for the path
// of a file of numbers and text.
const char* const VALUES[] = {
    "nil", "false", "true", "0", "-0", "1", "-1", "2", "0.5", "-2.5", "2^31 - 1", "2^31", "-2^31", "-2^31 - 1",
    "2^32", "2^32 + 1", "2^53", "-2^53", "2^63", "-2^63", "1e308", "-1e308", "1e-310", "0/0", "1/0", "-1/0", "''",
    "'a'", "'abc'", "'%d'", "'%s%s'", "'%99.99f'", "'%-099.99d'", "'%q'", "'%c'", "'%5'", "'%'", "'*n'", "'*l'",
    "'*a'", "'*t'", "'!*t'", "'%c%x%Ez%'", "'#'", "'0x10'", "' 12 '", "'1e400'", "'nan'", "'collect'", "'step'",
    "'count'", "'setpause'", "'stop'", "'set'", "'cur'", "'end'", "'full'", "'(%w+)'", "'%b()'", "'[%a-z]'",
    "string.rep('x', 1000)", "string.rep('9', 300)", "FILE", "{}", "{1, 2, 3}", "{'a', 'b', n = 2}",
    "SPARSE", "{year = 2^31, month = -2^31, day = 0/0, hour = 1/0, min = -2^53, sec = 2^63, isdst = true}",
    "setmetatable({}, {__index = function(t, k) return k end, __lt = function() return true end})",
    "function(...) return ... end", "function() end", "string.len", "math.randomseed",
    "coroutine.create(function(...) coroutine.yield(...) return 1 end)", "DEAD", "OPEN", "CLOSED",
};
constexpr int TEXT_VALUE = -1;    // text from the input
constexpr int NUMBER_VALUE = -2;  // a double from the input's bits

// The chunk that makes the values: V[1..] in the order of VALUES. The default input becomes
// the file (io.read must not wait on the standard input).
std::string ValuesChunk(const std::string& file) {
  std::string chunk = "local FILE = '" + file + "'\n";
  chunk += "SPARSE = {1, 2} SPARSE[4] = 4 do local k = 5 while k < 2^28 do SPARSE[k] = k k = k * 2 end end\n";
  chunk += "DEAD = coroutine.create(function() end) coroutine.resume(DEAD)\n";
  chunk += "OPEN = io.open(FILE) CLOSED = io.open(FILE) CLOSED:close() io.input(FILE)\n";
  chunk += "V = {n = 0}\nlocal function add(v) V.n = V.n + 1 V[V.n] = v end\n";
  for (const char* value : VALUES) chunk += std::string("add(") + value + ")\n";
  return chunk;
}

// Runs a set-up chunk as a call of its own, with the whole budget. The budget is the clock's,
// so a machine busy enough to hold this process off for the whole budget ends the set-up:
// false then, and the input is left untried; any other failure of the set-up is one.
bool RunSetUp(lua_State* L, const std::string& chunk, const char* what) {
  FuzzCheck(luaL_loadstring(L, chunk.c_str()) == 0, what);
  if (nScript::CLuaGate::PCall(L, 0, 0, 0) == 0) return true;
  const char* error = lua_tostring(L, -1);
  FuzzCheck(error != nullptr && std::strstr(error, "ran longer than") != nullptr, what);
  return false;
}

// Every function of the libraries' tables and of the files, with its name, into the global
// table F (F[1..n]); the names sorted so that a byte names the same function every run. False
// when the set-up ran out of its time.
bool GatherFunctions(lua_State* L) {
  std::vector<std::string> names;
  for (const char* library : {"_G", "string", "table", "math", "os", "io", "coroutine", "debug"}) {
    lua_getglobal(L, library);
    for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
      if (lua_type(L, -2) != LUA_TSTRING || !lua_isfunction(L, -1)) continue;
      const std::string prefix = std::string(library) == "_G" ? "" : std::string(library) + ".";
      names.push_back(prefix + lua_tostring(L, -2));
    }
    lua_pop(L, 1);
  }
  // The methods of files (their metatable is the program's to read).
  luaL_getmetatable(L, LUA_FILEHANDLE);
  for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1))
    if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) names.push_back(std::string("file:") + lua_tostring(L, -2));
  lua_pop(L, 1);
  std::sort(names.begin(), names.end());
  std::string chunk = "F = {}\n";
  int count = 0;
  for (const std::string& name : names) {
    if (std::find(std::begin(LEFT_OUT), std::end(LEFT_OUT), name) != std::end(LEFT_OUT)) continue;
    if (name.rfind("file:", 0) == 0) continue;
    chunk += "F[" + std::to_string(++count) + "] = " + name + "\n";
  }
  chunk += "NAMED = {} for name, f in pairs(_G) do if type(f) == 'function' then NAMED[name] = f end end\n";
  chunk += "for _, l in ipairs({'string', 'table', 'math', 'os', 'io', 'coroutine'}) do\n"
           "  for name, f in pairs(_G[l]) do NAMED[l .. '.' .. name] = f end\nend\n";
  if (!RunSetUp(L, chunk, "the function list does not load")) return false;
  lua_getglobal(L, "F");
  lua_getglobal(L, "NAMED");
  luaL_getmetatable(L, LUA_FILEHANDLE);
  for (const std::string& name : names) {
    if (name.rfind("file:", 0) != 0 || name == "file:__gc") continue;
    lua_getfield(L, -1, name.c_str() + 5);
    lua_pushvalue(L, -1);
    lua_setfield(L, -4, name.c_str());
    lua_rawseti(L, -4, ++count);
  }
  lua_pop(L, 3);
  return true;
}

int OpenLibraries(lua_State* L) {
  luaL_openlibs(L);
  nScript::LimitScriptsToTheGame(L);
  return 0;
}

// A text of the length the next byte gives.
std::string LongText(CFuzzSteps& steps) {
  std::string text;
  for (int n = steps.Byte(); n > 0; --n) text += static_cast<char>(steps.Byte());
  return text;
}

// Pushes one argument.
void PushArgument(lua_State* L, CFuzzSteps& steps, int valueCount) {
  const std::uint8_t byte = steps.Byte();
  if (byte == 0xFF) {
    const std::string expression = "return " + LongText(steps);
    if (luaL_loadstring(L, expression.c_str()) != 0 || nScript::CLuaGate::PCall(L, 0, 1, 0) != 0) {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
    return;
  }
  const int choice = byte % (valueCount + 2) - 2;
  if (choice == TEXT_VALUE) {
    const std::string text = steps.Text();
    lua_pushlstring(L, text.data(), text.size());
  } else if (choice == NUMBER_VALUE) {
    lua_pushnumber(L, static_cast<double>(steps.Float()));
  } else {
    lua_getfield(L, LUA_REGISTRYINDEX, "V");
    lua_rawgeti(L, -1, 1 + choice);
    lua_remove(L, -2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("library");
  static const std::string file = [] {
    const std::string path = env.Dir() + "numbers.txt";
    std::ofstream(path) << "  12 -3.5e2 0x1F nan inf 1e+ 0xg\nline two\n" << std::string(250, '7') << " end";
    return path;
  }();
  if (size > 512) return 0;
  nScript::ST_SCRIPT_LIMITS limits;
  limits.timeBudgetSeconds = 0.05;
  limits.memoryCapBytes = std::size_t{32} << 20;
  lua_State* L = nScript::NewLimitedState(limits);
  FuzzCheck(L != nullptr, "no state");
  FuzzCheck(nScript::CLuaGate::CPCall(L, OpenLibraries, nullptr) == 0, "the libraries do not open");
  const std::string values = ValuesChunk(file);
  if (!GatherFunctions(L) || !RunSetUp(L, values, "the values do not load")) {
    nScript::CloseLimitedState(L);
    return 0;
  }
  // Kept in the registry: a call may replace the globals (setfenv(0, t)).
  for (const char* name : {"F", "V", "NAMED"}) {
    lua_getglobal(L, name);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
  }
  lua_getfield(L, LUA_REGISTRYINDEX, "F");
  const int functionCount = static_cast<int>(lua_objlen(L, -1));
  lua_pop(L, 1);
  const int valueCount = static_cast<int>(std::size(VALUES));

  CFuzzSteps steps(data, size);
  for (int call = 0; call < 16 && steps.More(); ++call) {
    const std::uint8_t function = steps.Byte();
    if (function == 0xFF) {
      lua_getfield(L, LUA_REGISTRYINDEX, "NAMED");
      lua_getfield(L, -1, LongText(steps).c_str());
    } else {
      lua_getfield(L, LUA_REGISTRYINDEX, "F");
      lua_rawgeti(L, -1, 1 + function % functionCount);
    }
    lua_remove(L, -2);
    const int arguments = steps.Byte() % 5;
    for (int i = 0; i < arguments; ++i) PushArgument(L, steps, valueCount);
    // A result or an error; the values it returns are dropped.
    nScript::CLuaGate::PCall(L, arguments, 0, 0);
    lua_settop(L, 0);
  }
  nScript::TakeScriptMemoryRefusal();
  nScript::CloseLimitedState(L);
  return 0;
}
