// Function handles, argument windows and pushed values: calls in both directions.
#include "script/Function.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "script/TableGet.h"
#include "script/TableGive.h"
#include "tests/script/ScriptTestEnv.h"

using nScript::Function;
using nScript::Table;
using nScript::TableGet;
using nScript::TableGive;

namespace {

// A C function that reads its arguments through a window and answers through TableGive.
int Describe(lua_State* /*L*/) {
  TableGet args("Describe", false);
  const float number = args[1];
  const int whole = args[1];
  const bool flag = args[2];
  const std::string text = args[3];
  const Table table = args[4];
  TableGive results;
  results << number << whole << flag << text << table.GetSize() << args.GetString(5, "none")
          << args.GetString(9, "beyond");
  return results.m_nCount;
}

}  // namespace

TEST(Function, BoundFunctionsReceiveTheirTableFirst) {
  CScriptEnv env;
  env.Run(
      "Obj = { name = 'obj' }\n"
      "function Obj.Who(self, extra) return self and self.name or 'none', extra end\n"
      "function Three() return 1, 2, 3 end");
  const Table obj("Obj");
  const Function who = obj.GetFunction("Who");
  EXPECT_TRUE(who.IsBound());
  {
    TableGet ret = who.Call(-1);
    EXPECT_EQ(ret.m_nCount, 2);
    EXPECT_EQ(ret.GetString(1), "obj");
    EXPECT_EQ(ret.GetString(2, "no extra"), "no extra");
  }
  {
    TableGet ret = who.CallUnbound(1);
    EXPECT_EQ(ret.m_nCount, 1);
    EXPECT_EQ(ret.GetString(1), "none");
  }
  {
    TableGive args;
    args << "more";
    TableGet ret = who.CallWith(args, -1);
    EXPECT_EQ(ret.GetString(2), "more");
  }
  {
    TableGive args;
    args << obj << "x";  // unbound: the caller passes the table itself
    TableGet ret = who.CallUnboundWith(args, 2);
    EXPECT_EQ(ret.GetString(1), "obj");
    EXPECT_EQ(ret.GetString(2), "x");
  }
  EXPECT_EQ(env.Top(), 0);

  const Function three("Three");
  lua_pushstring(env.L(), "below");
  {
    TableGet ret = three.Call(-1);
    EXPECT_EQ(ret.m_nCount, 3);
    EXPECT_EQ(env.Top(), 4);
  }
  EXPECT_EQ(env.Top(), 1);
  {
    // The window removes the top values, whoever pushed them.
    TableGet ret = three.Call(2);
    lua_pushstring(env.L(), "pushed later");
    EXPECT_EQ(env.Top(), 4);
  }
  ASSERT_EQ(env.Top(), 2);
  EXPECT_EQ(lua_tonumber(env.L(), 2), 1.0);
}

TEST(Function, HandlesAndEquality) {
  CScriptEnv env;
  env.Run("function F() end  G = F  function H() end  NotAFunction = 3  A = {} B = {}");
  EXPECT_EQ(GameExceptionText([] { Function("NotAFunction"); }).rfind(".NotAFunction - не Lua-функция.", 0), 0u);
  EXPECT_EQ(GameExceptionText([] { Function("Missing"); }).rfind(".Missing - не Lua-функция.", 0), 0u);

  const Function f("F");
  const Function g("G");
  const Function h("H");
  EXPECT_TRUE(f == g);
  EXPECT_FALSE(f == h);
  lua_getglobal(env.L(), "F");
  const Function boundToA(-1, Table("A"));
  const Function boundToB(-1, Table("B"));
  lua_pop(env.L(), 1);
  EXPECT_TRUE(boundToA == boundToB);  // the self tables are not compared
  Function copy(boundToA);
  EXPECT_TRUE(copy.IsBound());
  copy = h;
  EXPECT_FALSE(copy.IsBound());
  EXPECT_TRUE(copy == h);
  EXPECT_EQ(env.Top(), 0);
}

TEST(Function, ArgumentWindowsConvertTheirElements) {
  CScriptEnv env;
  lua_register(env.L(), "Describe", Describe);
  env.Run(
      "a, b, c, d, e, f, g = Describe(-2.75, 0, 12, {1, 2}, nil)\n"
      "r1 = table.concat({a, b, tostring(c), d, e, f, g}, '|')\n"
      "a, b, c, d, e, f, g = Describe('3', true, 'text', {}, 'five')\n"
      "r2 = table.concat({a, b, tostring(c), d, e, f, g}, '|')");
  EXPECT_EQ(env.Eval("r1"), "-2.75|-2|true|12|2|none|beyond");
  EXPECT_EQ(env.Eval("r2"), "3|3|true|text|0|five|beyond");
  // Any number reads as an int: NaN as 0, beyond the int range as its nearer end.
  const std::pair<const char*, const char*> wholes[] = {
      {"0/0", "0"},           {"1/0", "2147483647"},   {"-1/0", "-2147483648"},
      {"1e300", "2147483647"}, {"-3e9", "-2147483648"}, {"2147483647.9", "2147483647"},
  };
  for (const auto& [number, whole] : wholes) {
    env.Run((std::string("_, w = Describe(") + number + ", 0, '', {})").c_str());
    EXPECT_EQ(env.Eval("w"), whole) << number;
  }

  // A string read from anything but a string or a number names the window and element.
  const std::string text = GameExceptionText([&] { env.Run("Describe(1, 2, {})"); });
  EXPECT_EQ(text.rfind("Describe args: [3] - не строка.", 0), 0u) << text;
}

TEST(Function, WindowsTakenOverPopOnce) {
  CScriptEnv env;
  lua_pushnumber(env.L(), 1);
  lua_pushnumber(env.L(), 2);
  {
    TableGet first("first", 2, false);
    TableGet second(first);
    EXPECT_FALSE(first.m_bPop);
    EXPECT_TRUE(second.m_bPop);
    EXPECT_EQ(second.m_nBase, 0);
  }
  EXPECT_EQ(env.Top(), 0);
}

TEST(Function, ArgumentChecksDumpTheValues) {
  CScriptEnv env;
  env.Run(
      "utils = { GetTextTable = function(t, indent)\n"
      "  local parts = {} for i = 1, #t do parts[#parts + 1] = indent .. tostring(t[i]) .. '\\n' end\n"
      "  return table.concat(parts) end }\n"
      "debug.te = {}");
  lua_pushnumber(env.L(), 7);
  lua_pushstring(env.L(), "seven");
  {
    TableGet args("Check", 2, false);
    args.CheckCount();  // the window lies within the stack
    args.CheckArgument(1, LUA_TNUMBER);
    const std::string wrongType = GameExceptionText([&] { args.CheckArgument(2, LUA_TTABLE); });
    EXPECT_EQ(wrongType.rfind("Check args : несоответствие типов...\nПопытка получить [2] как table\n"
                              "debug.te =\n{\n  7\n  seven\n}\n",
                              0),
              0u)
        << wrongType;
    const std::string beyond = GameExceptionText([&] { args.CheckArgument(3, LUA_TNUMBER); });
    EXPECT_EQ(beyond.rfind("Check args: выход за пределы кол-ва аргументов\nПопытка чтения 3-го аргумента, а имеется 2\n",
                           0),
              0u)
        << beyond;
  }
  TableGet tooMany("Many", 5, false);
  const std::string count = GameExceptionText([&] { tooMany.CheckCount(); });
  EXPECT_EQ(count.rfind("Many args: Кол-во аргументов не соответствует реальному\n"
                        "Запрашивается 5 аргументов, а имеется 2\ndebug.te =\n{\n  7\n  seven\n}\n",
                        0),
            0u)
      << count;
}

TEST(Function, ProtectedCallReportsTheFunctionByName) {
  CScriptEnv env;
  env.Run(
      "utils = { GetFunctionName = function(f) return 'Failing' end }\n"
      "function Failing(x) error('failed with ' .. x, 0) end\n"
      "function Fine(x) return x + 1 end");
  const Function fine("Fine");
  fine.PushValue();
  lua_pushnumber(env.L(), 1);
  {
    TableGet ret = fine.ProtectedCall(1, 1);
    EXPECT_EQ(ret.GetString(1), "2");
  }
  const Function failing("Failing");
  failing.PushValue();
  lua_pushstring(env.L(), "x");
  EXPECT_EQ(GameExceptionText([&] { failing.ProtectedCall(1, 0); })
                .rfind("Ошибка при вызове функции - Failing\nfailed with x", 0),
            0u);
  EXPECT_EQ(env.Top(), 0);
}

TEST(FunctionDeathTest, AScriptErrorInACallEndsTheProcess) {
  EXPECT_EXIT(
      {
        CScriptEnv env;
        g_pfnConsoleOutput = WriteToStderr;
        env.Run("function Fails() error('inside a handle call') end");
        Function("Fails").Call(0);
      },
      testing::ExitedWithCode(1), "PANIC: unprotected error in call to Lua API \\(.*inside a handle call\\)");
}
