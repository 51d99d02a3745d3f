// Program exceptions raised by code that Lua calls: a Lua catcher (pcall, xpcall, a
// coroutine) receives them as ordinary errors carrying their text; with no catcher they
// reach the program code that called into Lua, or end the game through the panic.
#include "script/LuaGuard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/UsualCollector.h"
#include "script/Function.h"
#include "script/LuaClass.h"
#include "script/LuaLayer.h"
#include "script/LuaTableObject.h"
#include "script/TableGive.h"
#include "tests/script/ScriptTestEnv.h"

using nScript::TableGet;

namespace {

// Class:new('fail') and obj:Fail() throw; obj:Twice(f) calls f twice.
class CGuardUnit : public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CGuardUnit>* LuaMethods();

  explicit CGuardUnit(TableGet& args) {
    if (args.GetString(1, "") == "fail") THROW_GAME_EXCEPTION("the constructor failed");
  }
  void Push() override { CLuaClass<CGuardUnit>::Push(this); }

  int Fail(TableGet& /*args*/) { THROW_GAME_EXCEPTION("the method failed"); }
};

const ST_LUA_METHOD<CGuardUnit>* CGuardUnit::LuaMethods() {
  static const ST_LUA_METHOD<CGuardUnit> methods[] = {{"Fail", &CGuardUnit::Fail}, {nullptr, nullptr}};
  return methods;
}

// Gauge():Fail() throws.
class CGuardGauge : public CUpdateObject {
 public:
  static const ST_LUA_TABLE_METHOD<CGuardGauge>* LuaTableMethods();
  CGuardGauge(lua_State* /*L*/, CCollector* collector) : CUpdateObject("Gauge", collector) {}
  int Fail(lua_State* /*L*/) { THROW_GAME_EXCEPTION("the table method failed"); }
};

const ST_LUA_TABLE_METHOD<CGuardGauge>* CGuardGauge::LuaTableMethods() {
  static const ST_LUA_TABLE_METHOD<CGuardGauge> methods[] = {{"Fail", &CGuardGauge::Fail}, {nullptr, nullptr}};
  return methods;
}

void ThrowingOutput(const char* /*text*/) { THROW_GAME_EXCEPTION("the output failed"); }

class LuaGuardTest : public testing::Test {
 protected:
  void SetUp() override {
    CLuaClass<CGuardUnit>::Register("GuardUnit");
    CLuaTableObject<CGuardGauge>::Register("Gauge", m_pGauges.get());
    lua_register(env.L(), "luaDoFile", lua::luaDoFile);
    env.Run("unit = GuardUnit:new() gauge = Gauge()");
  }
  void TearDown() override {
    EXPECT_EQ(env.Top(), 0);
    env.Run("unit:delete()");
  }

  CScriptEnv env;
  std::unique_ptr<CUsualCollector> m_pGauges = std::make_unique<CUsualCollector>();
};

}  // namespace

// Each way a script catches an error receives the program's message, and the state stays
// usable afterwards.
TEST_F(LuaGuardTest, LuaCatchersReceiveProgramExceptionsAsErrorsWithTheirText) {
  struct Case {
    const char* call;  // a function body that raises a program exception
    const char* text;
  };
  const Case raisers[] = {
      {"DoFile({})", "В DoFile не передали имя скрипта."},
      {"using()", "В DoFile не передали имя скрипта."},
      {"luaDoFile({})", "В luaDoFile передали не строку."},
      {"unit:Fail()", "the method failed"},
      {"unit.Fail(5)", "В функцию [GuardUnit::Fail] передали self == 0"},
      {"GuardUnit:new('fail')", "the constructor failed"},
      {"gauge:Fail()", "the table method failed"},
      {"gauge.Fail({})", "В функцию [Gauge::Fail] передали self == 0"},
  };
  // How a script catches: each gives back "false|<message>".
  const char* const catchers[] = {
      "local ok, e = pcall(function() %s end) return tostring(ok) .. '|' .. tostring(e)",
      "local ok, e = xpcall(function() %s end, function(m) return m end) return tostring(ok) .. '|' .. tostring(e)",
      "local ok, e = coroutine.resume(coroutine.create(function() %s end)) return tostring(ok) .. '|' .. tostring(e)",
      "local ok, e = pcall(coroutine.wrap(function() %s end)) return tostring(ok) .. '|' .. tostring(e)",
      // Under a pcall, with a library C function (string.gsub) between it and the raiser.
      "local ok, e = pcall(function() string.gsub('a', 'a', function() %s end) end) return tostring(ok) .. '|' .. "
      "tostring(e)",
  };
  for (const Case& r : raisers) {
    for (const char* catcher : catchers) {
      char code[512];
      std::snprintf(code, sizeof code, catcher, r.call);
      env.VM().DoString(code);
      const char* result = lua_tostring(env.L(), -1);
      const std::string text = result != nullptr ? result : "(not a string)";
      lua_settop(env.L(), 0);
      EXPECT_EQ(text.rfind(std::string("false|") + r.text, 0), 0u) << code << "\n" << text;
    }
  }
  EXPECT_EQ(env.Eval("6 * 7"), "42");
}

TEST_F(LuaGuardTest, AProgramExceptionInPrintReachesPcall) {
  g_pfnConsoleOutput = ThrowingOutput;
  env.Run("ok, e = pcall(print, 'x')");
  g_pfnConsoleOutput = ConsoleOutputNothing;
  EXPECT_EQ(env.Eval("tostring(ok)"), "false");
  EXPECT_EQ(env.Eval("e").rfind("the output failed", 0), 0u);
}

// Each conversion must leave Lua's call depth and stack as they were: an exception that
// unwound Lua's frames without Lua restoring them used to end the game with "C stack
// overflow" after a few hundred.
TEST_F(LuaGuardTest, ManyCaughtProgramExceptionsLeaveTheStateWhole) {
  env.Run(
      "n = 0 for i = 1, 500 do"
      "  if not pcall(DoFile, {}) then n = n + 1 end"
      "  if not coroutine.resume(coroutine.create(function() unit:Fail() end)) then n = n + 1 end "
      "end");
  EXPECT_EQ(env.Eval("n"), "1000");
  EXPECT_EQ(env.Eval("select(2, pcall(function() error('plain', 0) end))"), "plain");
}

// With no catcher inside Lua, the exception goes on unchanged to the program code that
// called into Lua, also from inside a script file run by DoFile.
TEST_F(LuaGuardTest, WithoutALuaCatcherTheExceptionReachesTheProgram) {
  CScriptArchive archive({{"inner.lua", "unit:Fail()"}});
  struct Case {
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"unit:Fail()", "the method failed"},
      {"local f = function() gauge:Fail() end f()", "the table method failed"},
      {"DoFile('inner')", "the method failed"},
  };
  for (const Case& c : cases) {
    CScriptEnv fresh;  // an exception that passes through Lua leaves the state fit only for closing
    CLuaClass<CGuardUnit>::Register("GuardUnit");
    CLuaTableObject<CGuardGauge>::Register("Gauge", m_pGauges.get());
    fresh.Run("unit = GuardUnit:new() gauge = Gauge()");
    std::unique_ptr<CGuardUnit> unit(nScript::Table("_G").GetObject<CGuardUnit>("unit"));
    const std::string text = GameExceptionText([&] { fresh.Run(c.code); });
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.code << "\n" << text;
    lua_settop(fresh.L(), 0);
  }
}

TEST_F(LuaGuardTest, TheProgramsProtectedCallReportsAProgramException) {
  env.Run("utils = { GetFunctionName = function() return 'Loader' end } function Loader() DoFile({}) end");
  const nScript::Function loader("Loader");
  loader.PushValue();
  EXPECT_EQ(GameExceptionText([&] { loader.ProtectedCall(0, 0); })
                .rfind("Ошибка при вызове функции - Loader\nВ DoFile не передали имя скрипта.", 0),
            0u);
}

TEST(LuaGuardDeathTest, AnUncaughtErrorFromACoroutineEndsTheGameWithTheProgramsText) {
  EXPECT_EXIT(
      {
        CScriptEnv env;
        g_pfnConsoleOutput = WriteToStderr;
        env.Run("coroutine.wrap(function() DoFile({}) end)()");
      },
      testing::ExitedWithCode(1),
      "PANIC: unprotected error in call to Lua API \\(.*В DoFile не передали имя скрипта\\.");
}

TEST(LuaGuardDeathTest, TheDebugPromptShowsAProgramExceptionAndGoesOn) {
  EXPECT_EXIT(
      {
        TypeOnStandardInput("DoFile({})\nprint('still here')\ncont\n");
        CScriptEnv env;
        g_pfnConsoleOutput = WriteToStderr;
        env.Run("debug.debug()");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "lua_debug> В DoFile не передали имя скрипта\\.(.|\n)*lua_debug> still here\n");
}
