// The game's string.find, match, gmatch and gsub: the same results and errors as the system's
// Lua 5.1 library for every feature of its patterns, a catchable "pattern too complex"
// where the library's matcher would recurse until the stack is gone, and the time limit's
// error where a match would run for long.
#include "script/PatternMatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <lua.hpp>

#include "script/LuaGuard.h"
#include "script/PatternMatch.h"
#include "script/ScriptLimits.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Run while the library's own functions are in place: ORIGINAL keeps them (GAME gets the
// game's once they are replaced). Outcome(expression, lib) evaluates the expression with lib bound
// to one of them, under pcall, and describes every value it gave (or its error) as text.
// each(iterator) gathers all steps of a gmatch iterator; overClasses(f) calls f with every
// class letter.
constexpr const char* PATTERN_HARNESS = R"lua(
ORIGINAL = { find = string.find, match = string.match, gmatch = string.gmatch, gsub = string.gsub }

local function pack(...) return { n = select("#", ...), ... } end

local function show(value)
  if type(value) == "string" then return string.format("%q", value) end
  if type(value) ~= "table" then return type(value) .. " " .. tostring(value) end
  local parts = {}
  for i = 1, value.n do parts[i] = show(value[i]) end
  return "{" .. table.concat(parts, ", ") .. "}"
end

function each(iterator)
  local steps = { n = 0 }
  repeat
    local step = pack(iterator())
    steps.n = steps.n + 1
    steps[steps.n] = step
  until step[1] == nil or steps.n == 1000
  return steps
end

ALL_BYTES = {}
for byte = 0, 255 do ALL_BYTES[#ALL_BYTES + 1] = string.char(byte) end
ALL_BYTES = table.concat(ALL_BYTES)

function overClasses(f)
  local letters = "acdlpsuwxzACDLPSUWXZ"
  local results = { n = #letters }
  for i = 1, #letters do results[i] = pack(f(string.sub(letters, i, i))) end
  return results
end

function Outcome(expression, lib)
  local chunk = assert(loadstring("local lib = ... return " .. expression, "case"))
  local results = pack(pcall(chunk, lib))
  return show(results), results[1]
end
)lua";

// A limited state as the game's (the matcher looks at the time budget), each chunk run as a
// call of the program, but with the library's functions at hand beside the game's.
class PatternMatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    luaL_openlibs(L);
    Run(PATTERN_HARNESS);
    nScript::BoundPatternDepth(L);
    Run(R"lua(
      GAME = { find = string.find, match = string.match, gmatch = string.gmatch, gsub = string.gsub }
      for name, game in pairs(GAME) do
        assert(game ~= ORIGINAL[name] and ("")[name] == game, name .. " was not replaced")
      end
    )lua");
  }
  void TearDown() override { nScript::CloseLimitedState(L); }

  void Run(const char* code) const {
    const nScript::CScriptCall call;
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      FAIL() << lua_tostring(L, -1);
    }
  }

  struct SOutcome {
    std::string text;
    bool succeeded;
  };
  SOutcome Evaluate(const char* expression, const char* lib) const {
    const nScript::CScriptCall call;
    lua_getglobal(L, "Outcome");
    lua_pushstring(L, expression);
    lua_getglobal(L, lib);
    if (lua_pcall(L, 2, 2, 0) != 0) {
      ADD_FAILURE() << expression << "\n  " << lua_tostring(L, -1);
      lua_pop(L, 1);
      return {};
    }
    SOutcome outcome{lua_tostring(L, -2), lua_toboolean(L, -1) != 0};
    lua_pop(L, 2);
    return outcome;
  }

  lua_State* L = nScript::NewLimitedState(nScript::ParseScriptLimits(nullptr, nullptr));
};

// Runs the code as a call of the program, protected: "" when it returned, else its error;
// and the seconds it took.
std::string RunMeasured(const CScriptEnv& env, const std::string& code, double* seconds) {
  lua_State* L = env.L();
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, code.data(), code.size(), "=long") != 0) return "does not compile";
  const auto start = std::chrono::steady_clock::now();
  const int status = CLuaGuard::ProtectedCall(L, 0, 0, 0);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string error = status == 0 ? "" : lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
  lua_settop(L, top);
  return error;
}

// Short matches, each a few hundred units of work, made until the time error stops them;
// how many were made is left in g_nShortMatches.
int g_nShortMatches = 0;
int MatchShortUntilStopped(lua_State* L) {
  const std::string subject(100, 'a');
  for (g_nShortMatches = 0; g_nShortMatches < 100000; ++g_nShortMatches) {
    nScript::CPatternMatch match(L, subject.data(), subject.size());
    if (match.MatchAt(subject.data(), ".-b") != nullptr) return luaL_error(L, "matched");
  }
  return 0;
}

}  // namespace

TEST_F(PatternMatcherTest, GivesTheSameResultsAndErrorsAsTheSystemLibrary) {
  struct Case {
    const char* expression;  // over lib: the library's functions or the game's
    const char* error;       // a part of Lua 5.1's error message, nullptr when it succeeds
  };
  const Case cases[] = {
      // Classes, escapes and sets, over every byte.
      {R"~(overClasses(function(c) return lib.gsub(ALL_BYTES, "%" .. c, "") end))~", nullptr},
      {R"~(lib.gsub(ALL_BYTES, "[%.%%%]%(%[]", "#"))~", nullptr},
      {R"~(lib.gsub(ALL_BYTES, "[a-f%d_]", ""))~", nullptr},
      {R"~(lib.gsub(ALL_BYTES, "[^a-f%d_]", ""))~", nullptr},
      {R"~(lib.gsub(ALL_BYTES, "[\200-\255]+", "<%0>"))~", nullptr},
      {R"~(lib.gsub(ALL_BYTES, "[^%z]", ""))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[]]", "#"))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[^]]", "#"))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[a-]", "#"))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[-a]", "#"))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[%a-z]", "#"))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[z-a]", "#"))~", nullptr},
      {R"~(lib.gsub("a]b^c-d", "[%]%-^]", "#"))~", nullptr},
      {R"~(lib.gsub("a.b", "[.]", "#"))~", nullptr},
      {R"~(lib.find("abc", "[a"))~", "missing ']'"},
      {R"~(lib.find("abc", "[a\0]"))~", "missing ']'"},
      {R"~(lib.find("abc", "[%"))~", "missing ']'"},
      {R"~(lib.match("abc", "[^"))~", "missing ']'"},
      {R"~(lib.find("abc", "c%"))~", "ends with '%'"},
      {R"~(lib.match("abc", "%"))~", "ends with '%'"},
      {R"~(lib.find("abc", "%\0"))~", "ends with '%'"},
      {R"~(lib.gsub("abc", "%", ""))~", "ends with '%'"},
      // Anchors and '$'.
      {R"~(lib.match("hello", "^h."))~", nullptr},
      {R"~(lib.match("hello", "^e"))~", nullptr},
      {R"~(lib.find("hello", "^l", 3))~", nullptr},
      {R"~(lib.find("hello", "^l", 5))~", nullptr},
      {R"~(lib.match("hello", "lo$"))~", nullptr},
      {R"~(lib.match("hel$lo", "l$l"))~", nullptr},
      {R"~(lib.find("a$", "$$"))~", nullptr},
      {R"~(lib.find("a^b", "a^b"))~", nullptr},
      {R"~(lib.match("ab", "^$"))~", nullptr},
      {R"~(lib.match("", "^$"))~", nullptr},
      {R"~(lib.find("abc", "$"))~", nullptr},
      {R"~(lib.gsub("aaa", "^a", "b"))~", nullptr},
      {R"~(lib.gsub("hello", "^", ">"))~", nullptr},
      {R"~(lib.gsub("hello", "$", "<"))~", nullptr},
      {R"~(each(lib.gmatch("a^a^ab", "^a")))~", nullptr},
      // Quantifiers.
      {R"~(lib.match("aaab", "a*"))~", nullptr},
      {R"~(lib.match("aaab", "a+b"))~", nullptr},
      {R"~(lib.match("b", "a+b"))~", nullptr},
      {R"~(lib.match("aaab", "a-b"))~", nullptr},
      {R"~(lib.match("aaa", "^(a-)(a*)$"))~", nullptr},
      {R"~(lib.match("<<a>> <b>", "<(.*)>"))~", nullptr},
      {R"~(lib.match("<<a>> <b>", "<(.-)>"))~", nullptr},
      {R"~(lib.match("color colour", "colou?r"))~", nullptr},
      {R"~(lib.match("ab?", "%a+?"))~", nullptr},
      {R"~(lib.find("xyz", "x*"))~", nullptr},
      {R"~(lib.find("xyz", "q*"))~", nullptr},
      {R"~(lib.match("", ".*"))~", nullptr},
      {R"~(lib.find("  trim me  ", "^%s*(.-)%s*$"))~", nullptr},
      {R"~(lib.match("2024-01-15", "(%d+)-(%d%d)-(%d+)"))~", nullptr},
      {R"~(lib.find("a+b", "+"))~", nullptr},
      {R"~(lib.match(string.rep("a", 150), string.rep("a?", 150)))~", nullptr},
      {R"~(lib.find(string.rep("a", 3000), ".-b"))~", nullptr},
      // Captures.
      {R"~(lib.match("hello world", "(h)(e)(l)"))~", nullptr},
      {R"~(lib.find("hello world", "(o)(r)"))~", nullptr},
      {R"~(lib.match("hello", "()ll()"))~", nullptr},
      {R"~(lib.find("hello", "()ll()"))~", nullptr},
      {R"~(lib.match("abcd", "((a)(b)((c)d))"))~", nullptr},
      {R"~(lib.match("abc", "()"))~", nullptr},
      {R"~(lib.match(string.rep("a", 40), string.rep("(a)", 32)))~", nullptr},
      {R"~(lib.match("abc", "(a"))~", "unfinished capture"},
      {R"~(lib.find("abc", "(a"))~", "unfinished capture"},
      {R"~(lib.match("abc", "a)"))~", "invalid pattern capture"},
      {R"~(lib.match(string.rep("a", 40), string.rep("(a)", 33)))~", "too many captures"},
      {R"~(lib.find("a", string.rep("(", 100000) .. "a" .. string.rep(")", 100000)))~", "too many captures"},
      // Back-references.
      {R"~(lib.match([[say "hi" and 'bye']], "([\"'])(.-)%1"))~", nullptr},
      {R"~(lib.find("xabcabc", "(abc)%1"))~", nullptr},
      {R"~(lib.match("aXbXc", "(%u).-%1"))~", nullptr},
      {R"~(lib.match("abb?", "(a)(b)%2?"))~", nullptr},
      {R"~(lib.match("aa", "()a%1"))~", nullptr},
      {R"~(lib.gsub("hello", "(l)%1", "[%1]"))~", nullptr},
      {R"~(lib.match("abc", "(a)%0"))~", "invalid capture index"},
      {R"~(lib.match("abc", "(a)%2"))~", "invalid capture index"},
      {R"~(lib.match("aa", "(a%1)"))~", "invalid capture index"},
      // Balanced pairs.
      {R"~(lib.match("x(a(b)c)y", "%b()"))~", nullptr},
      {R"~(lib.find("((())", "%b()"))~", nullptr},
      {R"~(lib.gsub("f(a(b)) g(c)", "%b()", ""))~", nullptr},
      {R"~(lib.match("[[x]]", "%b[]"))~", nullptr},
      {R"~(lib.match("axxbxx", "%bxx"))~", nullptr},
      {R"~(lib.match("(", "%b()"))~", nullptr},
      {R"~(lib.match("abc", "%b"))~", "unbalanced pattern"},
      {R"~(lib.match("abc", "%b("))~", "unbalanced pattern"},
      // Frontiers.
      {R"~(lib.gsub("THE (quick) fox", "%f[%a]%a+", "W"))~", nullptr},
      {R"~(lib.gsub("hello world", "%f[%w]", "|"))~", nullptr},
      {R"~(lib.gsub("hello world", "%f[%W]", "|"))~", nullptr},
      {R"~(lib.find("abc", "%f[%z]"))~", nullptr},
      {R"~(lib.find("x", "%f[^x]"))~", nullptr},
      {R"~(lib.match("abc", "%fa"))~", "missing '[' after '%f' in pattern"},
      {R"~(lib.match("abc", "%f[a"))~", "missing ']'"},
      {R"~(lib.match("abc", "%f"))~", "missing '[' after '%f' in pattern"},
      // Plain find, and patterns without specials.
      {R"~(lib.find("a.b", ".", 1, true))~", nullptr},
      {R"~(lib.find("a.c", ".", nil, 1))~", nullptr},
      {R"~(lib.find("hello", "ll"))~", nullptr},
      {R"~(lib.find("abcabc", "c", 4, true))~", nullptr},
      {R"~(lib.find("abc", "", 10))~", nullptr},
      {R"~(lib.find("abc", "", 10, true))~", nullptr},
      {R"~(lib.find("abc", "", 4))~", nullptr},
      {R"~(lib.find("", ""))~", nullptr},
      {R"~(lib.find(12345, 3))~", nullptr},
      // Start positions.
      {R"~(lib.find("abc", "c", -1))~", nullptr},
      {R"~(lib.find("abc", "a", -10))~", nullptr},
      {R"~(lib.find("abc", "a", 0))~", nullptr},
      {R"~(lib.find("abc", "c", 4))~", nullptr},
      {R"~(lib.find("abc", "c", 3.7))~", nullptr},
      {R"~(lib.match("hello", "l+", -3))~", nullptr},
      {R"~(lib.match("hello", "()", 100))~", nullptr},
      {R"~(lib.match("hello", "()", -100))~", nullptr},
      {R"~(lib.match("abc", ".", "2"))~", nullptr},
      {R"~(lib.find("abc", "b", "x"))~", "bad argument #3 to 'find' (number expected, got string)"},
      // '\0' in subjects; in a pattern it ends the pattern, but not plain text.
      {R"~(lib.match("a\0b", "%z"))~", nullptr},
      {R"~(lib.gsub("a\0b\0", "%z", "0"))~", nullptr},
      {R"~(lib.match("a\0b", ".+"))~", nullptr},
      {R"~(lib.find("a\0b", "[%z]"))~", nullptr},
      {R"~(lib.match("a\0b\0c", "(%Z+)%z(%Z+)"))~", nullptr},
      {R"~(each(lib.gmatch("a\0b", "[^%z]")))~", nullptr},
      {R"~(lib.find("a\0b\0c", "\0c"))~", nullptr},
      {R"~(lib.find("a\0b", "\0", 1, true))~", nullptr},
      {R"~(lib.find("a\0b", "b\0*"))~", nullptr},
      {R"~(lib.match("ab", "b\0*"))~", nullptr},
      {R"~(lib.match("a\0b", "a\0x"))~", nullptr},
      {R"~(lib.gsub("ab", "\0", "-"))~", nullptr},
      // gsub with replacement strings.
      {R"~(lib.gsub("hello world", "(o)", "[%1%1]"))~", nullptr},
      {R"~(lib.gsub("hello world", "%w+", "<%0>"))~", nullptr},
      {R"~(lib.gsub("abc", "b", "%%"))~", nullptr},
      {R"~(lib.gsub("abc", "b", "%x"))~", nullptr},
      {R"~(lib.gsub("abc", "b", "%"))~", nullptr},
      {R"~(lib.gsub("abc", "b", "%1"))~", nullptr},
      {R"~(lib.gsub("abc", "(b)()", "%2"))~", nullptr},
      {R"~(lib.gsub("abc", "b", 5))~", nullptr},
      {R"~(lib.gsub(string.rep("ab", 10000), "b", "xyz"))~", nullptr},
      {R"~(lib.gsub("abc", "b", "%2"))~", "invalid capture index"},
      {R"~(lib.gsub("abc", "(b", "%1"))~", "unfinished capture"},
      // gsub with tables and functions.
      {R"~(lib.gsub("$name is $age", "%$(%w+)", { name = "Bob", age = 42 }))~", nullptr},
      {R"~(lib.gsub("$a $b", "%$(%w+)", { a = false }))~", nullptr},
      {R"~(lib.gsub("abc", "%w", { b = "B" }))~", nullptr},
      {R"~(lib.gsub("$a", "%$(%w+)", { a = {} }))~", "invalid replacement value (a table)"},
      {R"~(lib.gsub("abc", "%w", { a = 1, c = true }))~", "invalid replacement value (a boolean)"},
      {R"~(lib.gsub("hello world", "(o)()", function(...) return "<" .. table.concat({ ... }, ",") .. ">" end))~",
       nullptr},
      {R"~(lib.gsub("abc", "%w", function(c) if c ~= "b" then return c:upper() end end))~", nullptr},
      {R"~(lib.gsub("abc", "%w", function() return false end))~", nullptr},
      {R"~(lib.gsub("abc", "%w", function() return 7 end))~", nullptr},
      {R"~(lib.gsub("abc", "%w", function(c) return lib.gsub(c, ".", "%0%0") end))~", nullptr},
      {R"~(lib.gsub("abc", "b", function() return {} end))~", "invalid replacement value (a table)"},
      {R"~(lib.gsub("abc", "b", function() error("inner") end))~", ":1: inner"},
      // gsub's count and empty matches.
      {R"~(lib.gsub("aaaa", "a", "b", 2))~", nullptr},
      {R"~(lib.gsub("aaaa", "a", "b", 0))~", nullptr},
      {R"~(lib.gsub("aaaa", "a", "b", -1))~", nullptr},
      {R"~(lib.gsub("abc", ".", "%0%0", 2.9))~", nullptr},
      {R"~(lib.gsub("abc", "", "-"))~", nullptr},
      {R"~(lib.gsub("abc", "", "-", 2))~", nullptr},
      {R"~(lib.gsub("hello world", "x*", "-"))~", nullptr},
      {R"~(lib.gsub("", "", "x"))~", nullptr},
      {R"~(lib.gsub("abc", "b", true))~", "bad argument #3 to 'gsub' (string/function/table expected)"},
      {R"~(lib.gsub("abc", "b"))~", "bad argument #3 to 'gsub' (string/function/table expected)"},
      {R"~(lib.gsub("abc", "b", nil, "x"))~", "bad argument #4 to 'gsub' (number expected, got string)"},
      // gmatch.
      {R"~(each(lib.gmatch("hello world from lua", "%a+")))~", nullptr},
      {R"~(each(lib.gmatch("a=1, b=2", "(%w+)=(%w+)")))~", nullptr},
      {R"~(each(lib.gmatch("baaac", "a*")))~", nullptr},
      {R"~(each(lib.gmatch("abc", "()")))~", nullptr},
      {R"~(each(lib.gmatch("", "x*")))~", nullptr},
      {R"~(each(lib.gmatch(12345, "%d%d")))~", nullptr},
      {R"~((function() local it = lib.gmatch("ab", "%a") return it(), it(), it(), it() end)())~", nullptr},
      {R"~(each(lib.gmatch("abc", "%")))~", "ends with '%'"},
      {R"~(each(lib.gmatch("abc", "(a")))~", "unfinished capture"},
      // Arguments.
      {R"~(lib.find(nil, "a"))~", "bad argument #1 to 'find' (string expected, got nil)"},
      {R"~(lib.find("a"))~", "bad argument #2 to 'find' (string expected, got no value)"},
      {R"~(lib.match({}, "a"))~", "bad argument #1 to 'match' (string expected, got table)"},
      {R"~(lib.match(3.5, "%d"))~", nullptr},
      {R"~(lib.gmatch(nil, "a"))~", "bad argument #1 to 'gmatch' (string expected, got nil)"},
  };
  for (const Case& c : cases) {
    const SOutcome original = Evaluate(c.expression, "ORIGINAL");
    if (c.error == nullptr) {
      EXPECT_TRUE(original.succeeded) << c.expression << "\n  gave " << original.text;
    } else {
      EXPECT_FALSE(original.succeeded) << c.expression;
      EXPECT_NE(original.text.find(c.error), std::string::npos) << c.expression << "\n  gave " << original.text;
    }
    EXPECT_EQ(Evaluate(c.expression, "GAME").text, original.text) << c.expression;
  }
}

// Each of these recurses a million calls deep in the system library's matcher and ends the
// process with a stack overflow (quantified items each match the rest of the pattern
// recursively: '?' and '-' always, '*' even when nothing matches). The game raises a Lua
// error instead, which pcall catches, and the state goes on working.
TEST_F(PatternMatcherTest, DeepPatternsRaiseACatchableErrorInsteadOfOverflowingTheStack) {
  Run(R"lua(
    SUBJECT = string.rep("a", 1000000)
    OPTIONAL = string.rep("a?", 1000000)
  )lua");
  const char* const cases[] = {
      "string.find(SUBJECT, OPTIONAL)",
      "string.match(SUBJECT, OPTIONAL)",
      "for _ in string.gmatch(SUBJECT, OPTIONAL) do end",
      "string.gsub(SUBJECT, OPTIONAL, '')",
      "SUBJECT:find(OPTIONAL)",  // through the strings' metatable
      "string.find('', string.rep('a*', 1000000))",
      "string.match(SUBJECT, string.rep('a-', 1000000))",
      "string.gsub(SUBJECT, string.rep('[%a]?', 1000000), function() end)",
      // Captures alone nest at most 32 deep ("too many captures", in the table above).
      "string.find(SUBJECT, string.rep('(', 32) .. OPTIONAL .. string.rep(')', 32))",
  };
  for (const char* code : cases) {
    const std::string chunk = std::string("local ok, message = pcall(function() ") + code +
                              " end) return ok, message, string.find('abc', '(b)')";
    ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_gettop(L), 5) << code;
    EXPECT_FALSE(lua_toboolean(L, 1)) << code;
    EXPECT_NE(std::string(lua_tostring(L, 2)).find("pattern too complex"), std::string::npos) << code;
    EXPECT_EQ(lua_tointeger(L, 3), 2) << code;
    EXPECT_STREQ(lua_tostring(L, 5), "b") << code;
    lua_settop(L, 0);
  }
}

// Balanced pairs and sets, short and long, against the results of Lua 5.1's library (each
// checked on the library as well).
TEST_F(PatternMatcherTest, BalancedPairsAndSetsGiveLua51sResults) {
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {R"~(lib.find("x(a(b)c)y", "%b()"))~", "{boolean true, number 2, number 8}"},
      {R"~(lib.match("f(a)(b(c))g", "%b()%b()"))~", R"~({boolean true, "(a)(b(c))"})~"},
      {R"~(lib.gsub("((a)) ((b", "%b()", "#"))~", R"~({boolean true, "# ((b", number 1})~"},
      {R"~(lib.match("if [x[y]z] then", "(%b[])"))~", R"~({boolean true, "[x[y]z]"})~"},
      {R"~(lib.find("))((", "%b()"))~", "{boolean true, nil nil}"},
      {R"~(lib.match("<<>><>", "%b<>"))~", R"~({boolean true, "<<>>"})~"},
      {R"~(lib.match("'a'b'c'", "%b''"))~", R"~({boolean true, "'a'"})~"},
      {R"~(lib.match("(a)", "^%b()$"))~", R"~({boolean true, "(a)"})~"},
      {R"~(lib.match("((x)", "%b()"))~", R"~({boolean true, "(x)"})~"},
      {R"~(lib.gsub("a(b)c(d(e))f", "%b()", "[%0]"))~", R"~({boolean true, "a[(b)]c[(d(e))]f", number 2})~"},
      {R"~(lib.match("f(x) g(y)", "(%a)(%b())"))~", R"~({boolean true, "f", "(x)"})~"},
      {R"~(each(lib.gmatch("(a)(b(c))d(", "%b()")))~", R"~({boolean true, {{"(a)"}, {"(b(c))"}, {}}})~"},
      {R"~(lib.find(string.rep("(", 50) .. string.rep(")", 49), "%b()"))~", "{boolean true, number 2, number 99}"},
      {R"~(lib.find(string.rep("(", 50) .. string.rep(")", 50), "%b()", 2))~", "{boolean true, number 2, number 99}"},
      {R"~(lib.match("x(a)y", "%b()*"))~", "{boolean true, nil nil}"},
      {R"~(lib.match("Hello World 42", "[%u%d]+"))~", R"~({boolean true, "H"})~"},
      {R"~(each(lib.gmatch("_a1 b_2 3c", "[%a_][%w_]*")))~", R"~({boolean true, {{"_a1"}, {"b_2"}, {"c"}, {}}})~"},
      {R"~(lib.gsub("a-b-c-d-e", "[a-c-e]", "#"))~", R"~({boolean true, "######d##", number 8})~"},
      {R"~(lib.gsub("a+b-c", "[%-+]", "#"))~", R"~({boolean true, "a#b#c", number 2})~"},
      {R"~(lib.gsub("a]b-c^d", "[]-a]", "#"))~", R"~({boolean true, "##b-c#d", number 3})~"},
      {R"~(lib.gsub("\1\2 a\31 ~", "[\1-\31]", "."))~", R"~({boolean true, ".. a. ~", number 3})~"},
      {R"~(lib.match("]]]x", "[^]]+"))~", R"~({boolean true, "x"})~"},
      {R"~(lib.gsub("a.b%c", "[%.%%]", ""))~", R"~({boolean true, "abc", number 2})~"},
      {R"~(lib.match("abc123", "^[^%d]*"))~", R"~({boolean true, "abc"})~"},
      {R"~(lib.find(string.rep("b", 1000) .. "a", "[" .. string.rep("c", 5000) .. "a]"))~",
       "{boolean true, number 1001, number 1001}"},
      {R"~(lib.gsub(string.rep("ab", 500) .. "c", "[" .. string.rep("xy", 3000) .. "ab]+", "<>"))~",
       R"~({boolean true, "<>c", number 1})~"},
      {R"~(lib.gsub("one two", "%f[" .. string.rep("x", 3000) .. "%a]", "|"))~", R"~({boolean true, "|one |two", number 2})~"},
      {R"~(lib.match("abcabc", "(a.c)%1"))~", R"~({boolean true, "abc"})~"},
      {R"~(lib.match("xyzaaaab", "(a*)%1b"))~", R"~({boolean true, "aa"})~"},
      {R"~(lib.find("aXbXc", "(%u).-%1()"))~", R"~({boolean true, number 2, number 4, "X", number 5})~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Evaluate(c.expression, "ORIGINAL").text, c.expected) << c.expression;
    EXPECT_EQ(Evaluate(c.expression, "GAME").text, c.expected) << c.expression;
  }
}

// Work the library does inside one matching step (a %b scan to the subject's end, a set read
// through, a back-reference compared, a replacement text read, tried again at every offset)
// counts against the time budget: each call below would run for minutes or more, and ends
// with the time limit's error instead. A plain find takes time linear in its sizes.
TEST(PatternMatcherTime, LongScansEndWithTheTimeErrorWithinTheBudget) {
  const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", "0.5");
  CScriptEnv env;
  const struct {
    const char* code;
    const char* error;  // "" when the call returns
  } cases[] = {
      {"string.find(('('):rep(3e6), '%b()')", "long:1: ran longer than 0.5 s"},
      {"string.find(('b'):rep(70000), '[' .. ('a'):rep(2e6) .. ']')", "long:1: ran longer than 0.5 s"},
      {"string.match(('b'):rep(1e5), '[' .. ('a'):rep(2e6) .. 'b]*c')", "long:1: ran longer than 0.5 s"},
      {"string.match(('b'):rep(1e5), '[' .. ('a'):rep(2e6) .. 'b]-c')", "long:1: ran longer than 0.5 s"},
      {"string.gsub(('b'):rep(1e5), '%f[' .. ('a'):rep(2e6) .. ']', '')", "long:1: ran longer than 0.5 s"},
      // The set is read at the subject's end only (where no character is tried on it), by
      // millions of ways of backtracking.
      {"string.find(('a'):rep(30), ('a-'):rep(8) .. '%f[%z][' .. ('b'):rep(1e7) .. ']')", "long:1: ran longer than 0.5 s"},
      {"for _ in ('b'):rep(70000):gmatch('[' .. ('a'):rep(2e6) .. ']') do end", "long:1: ran longer than 0.5 s"},
      {"string.find(('a'):rep(4e6), '(a*)%1b')", "long:1: ran longer than 0.5 s"},
      {"string.gsub(('x'):rep(1e6), '(x-)', ('%1'):rep(1e6))", "long:1: ran longer than 0.5 s"},
      {"assert(not string.find(('a'):rep(1e6), ('a'):rep(5e5) .. 'b', 1, true))", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    double elapsed = 0.0;
    const std::string error = RunMeasured(env, c.code, &elapsed);
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Generous: the budget is a tenth of it.
    EXPECT_LT(elapsed, 5.0);
    EXPECT_EQ(env.Eval("('(x)'):match('%b()')"), "(x)");
  }
}

// The work is counted across calls: a script calling a matcher in a tight loop, each call
// short of a look at the clock, still gets one within WORK_PER_TIME_CHECK units. (The time
// hook, which counts a call as one instruction, could otherwise leave seconds between looks.)
TEST(PatternMatcherTime, WorkIsCountedAcrossCalls) {
  lua_State* L = nScript::NewLimitedState(nScript::ParseScriptLimits("0.05", nullptr));
  {
    const nScript::CScriptCall call;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lua_pushcfunction(L, MatchShortUntilStopped);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("ran longer than 0.05 s"), std::string::npos) << lua_tostring(L, -1);
    // Each match is some 300 units.
    EXPECT_LT(g_nShortMatches, 1000);
  }
  nScript::CloseLimitedState(L);
}
