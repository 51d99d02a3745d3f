// The game's string.find, match, gmatch and gsub: the same results and errors as the system's
// Lua 5.1 library for every feature of its patterns, and a catchable "pattern too complex"
// where the library's matcher would recurse until the stack is gone.
#include "script/PatternMatcher.h"

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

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
  void TearDown() override { lua_close(L); }

  void Run(const char* code) const {
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      FAIL() << lua_tostring(L, -1);
    }
  }

  struct SOutcome {
    std::string text;
    bool succeeded;
  };
  SOutcome Evaluate(const char* expression, const char* lib) const {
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

  lua_State* L = luaL_newstate();
};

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
