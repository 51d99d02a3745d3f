// Fuzzes the game's pattern matcher against the system's: string.find, match, gmatch and
// gsub run on a subject, a pattern and a replacement from the input, once in the game's own
// state (nScript::VM, whose functions are the game's) and once in a plain state with the
// system library's functions, and must give the same values or the same error. Where the
// game's side answers "pattern too complex" or runs out of its time budget the system's side
// is not run: its matcher would overflow the stack or run without a limit. The sizes stay
// small (255 bytes each), so within the game's depth bound the system's recursion is
// shallow, and what ends within the game's budget ends soon on the system's side.
//
// Input: byte 0 the call (bits 0-1: find, match, gmatch, gsub; bit 2: plain find; bit 3:
// an init or a count is given; bits 4-5: gsub's replacement: the text, a table, a function,
// a number), byte 1 the init or count (signed), bytes 2 and 3 the sizes of the subject and
// the pattern, then the subject, the pattern, and the replacement text (the rest).
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzEnv.h"
#include "script/ScriptLimits.h"
#include "script/VM.h"

namespace {

// The replacements and the gmatch loop, the same in both states.
constexpr const char* HELPERS = R"lua(
local replacements = {
  table = { a = "A", b = false, c = 7, ["("] = "paren", [1] = "one", d = {} },
  ["function"] = function(...)
    local n = select("#", ...)
    if n % 2 == 0 then return nil end
    return table.concat({ ... }, "|")
  end,
}
Replacement = function(kind, text)
  if kind == 0 then return text end
  if kind == 1 then return replacements.table end
  if kind == 2 then return replacements["function"] end
  return 42.5
end
Each = function(subject, pattern)
  local iterator = string.gmatch(subject, pattern)
  local results = {}
  for n = 1, 300 do
    local step = { iterator() }
    if step[1] == nil then break end
    results[n] = table.concat(step, "\0")
  end
  return results
end
)lua";

struct SCall {
  int op = 0;
  bool plain = false;
  bool argument = false;
  int replacementKind = 0;
  int number = 0;
  std::string subject;
  std::string pattern;
  std::string replacement;
};

// The values from index first up as text; a table is gmatch's steps, each its captures
// joined.
void Describe(lua_State* L, int first, std::string* out) {
  for (int i = first; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TNIL: *out += "nil"; break;
      case LUA_TBOOLEAN: *out += lua_toboolean(L, i) != 0 ? "true" : "false"; break;
      case LUA_TNUMBER: {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", lua_tonumber(L, i));
        *out += number;
        break;
      }
      case LUA_TSTRING: {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, i, &size);
        *out += '"';
        out->append(text, size);
        *out += '"';
        break;
      }
      case LUA_TTABLE: {
        *out += '{';
        for (int step = 1;; ++step) {
          lua_rawgeti(L, i, step);
          if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
          }
          Describe(L, lua_gettop(L), out);
          lua_pop(L, 1);
        }
        *out += '}';
        break;
      }
      default: *out += luaL_typename(L, i); break;
    }
    *out += ',';
  }
}

// Runs the call on the state and gives its outcome as text: "ok " and the values, or
// "error " and the message.
std::string Run(lua_State* L, const SCall& call) {
  lua_settop(L, 0);
  static const char* const NAMES[] = {"find", "match", nullptr, "gsub"};
  if (call.op == 2) {
    lua_getglobal(L, "Each");
  } else {
    lua_getglobal(L, "string");
    lua_getfield(L, -1, NAMES[call.op]);
    lua_remove(L, -2);
  }
  lua_pushlstring(L, call.subject.data(), call.subject.size());
  lua_pushlstring(L, call.pattern.data(), call.pattern.size());
  int arguments = 2;
  if (call.op == 3) {
    lua_getglobal(L, "Replacement");
    lua_pushinteger(L, call.replacementKind);
    lua_pushlstring(L, call.replacement.data(), call.replacement.size());
    FuzzCheck(lua_pcall(L, 2, 1, 0) == 0, "Replacement failed");
    ++arguments;
  }
  if (call.argument && call.op != 2) {
    lua_pushinteger(L, call.number);
    ++arguments;
  } else if (call.plain && call.op == 0) {
    lua_pushnil(L);
    ++arguments;
  }
  if (call.plain && call.op == 0) {
    lua_pushboolean(L, 1);
    ++arguments;
  }
  std::string outcome;
  if (lua_pcall(L, arguments, LUA_MULTRET, 0) != 0) {
    outcome = "error ";
    outcome += lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
  } else {
    outcome = "ok ";
    Describe(L, 1, &outcome);
  }
  lua_settop(L, 0);
  return outcome;
}

lua_State* StateWithHelpers(lua_State* L) {
  FuzzCheck(luaL_loadstring(L, HELPERS) == 0 && lua_pcall(L, 0, 0, 0) == 0, "the helpers do not load");
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lua_State* game = [] {
    // A short budget: a match that takes longer (a pattern that backtracks for long) is
    // not compared, and the run goes on to other inputs.
    setenv("CORVANEX_SCRIPT_SECONDS", "0.1", 1);
    return StateWithHelpers((new nScript::VM)->m_pState);
  }();
  static lua_State* system = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    return StateWithHelpers(L);
  }();
  if (size < 4) return 0;
  SCall call;
  call.op = data[0] & 3;
  call.plain = (data[0] & 4) != 0;
  call.argument = (data[0] & 8) != 0;
  call.replacementKind = (data[0] >> 4) & 3;
  call.number = static_cast<std::int8_t>(data[1]);
  std::size_t at = 4;
  const auto take = [&](std::size_t wanted) {
    const std::size_t n = std::min(wanted, size - at);
    std::string bytes(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return bytes;
  };
  call.subject = take(data[2]);
  call.pattern = take(data[3]);
  call.replacement = take(255);

  std::string ours;
  {
    const nScript::CScriptCall scope;
    ours = Run(game, call);
  }
  if (ours.find("pattern too complex") == std::string::npos && ours.find("ran longer than") == std::string::npos) {
    const std::string theirs = Run(system, call);
    if (ours != theirs) {
      std::fprintf(stderr, "game:   %s\nsystem: %s\n", ours.c_str(), theirs.c_str());
      std::abort();
    }
  }
  // The input's garbage goes with it (libFuzzer looks for leaks after a run that freed less
  // than it allocated).
  lua_gc(game, LUA_GCCOLLECT, 0);
  lua_gc(system, LUA_GCCOLLECT, 0);
  return 0;
}
