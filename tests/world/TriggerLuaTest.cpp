// Triggers made by scripts: LuaTrigger:new(f) joins the current update-render list and runs
// until f returns a true value; deletion by the script, by the list, and arguments or
// states that must be refused.
#include "world/LuaTrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/UpdateRenderList.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

class TriggerLuaTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLuaTriggerClass();
    iTrigger::SetCurrentList(m_pList.get());
  }
  void TearDown() override {
    iTrigger::SetCurrentList(nullptr);
    m_pList.reset();
  }

  int Calls() const { return std::stoi(m_Lua.Eval("calls")); }

  CScriptEnv m_Lua;
  std::unique_ptr<UpdateRenderList> m_pList = std::make_unique<UpdateRenderList>();
};

}  // namespace

TEST_F(TriggerLuaTest, NothingNilAndFalseKeepItRunningEveryOtherValueEndsIt) {
  const struct {
    const char* result;
    bool ends;
  } cases[] = {{"", false},   {"nil", false},    {"false", false}, {"nil, true", false}, {"true", true},
               {"0", true},   {"''", true},      {"'x'", true},    {"{}", true},         {"print", true},
               {"false, false", false}};
  for (const auto& c : cases) {
    m_Lua.Run(("calls = 0 t = LuaTrigger:new(function(...) calls = calls + 1 nargs = select('#', ...) return " +
               std::string(c.result) + " end)")
                  .c_str());
    ASSERT_EQ(m_pList->GetCount(), 1u) << c.result;
    const int top = m_Lua.Top();
    m_pList->Update(33.0f);
    EXPECT_EQ(m_Lua.Top(), top) << c.result;
    EXPECT_EQ(Calls(), 1) << c.result;
    EXPECT_EQ(m_Lua.Eval("nargs"), "0") << "the elapsed time is not passed";
    EXPECT_EQ(m_pList->GetCount(), c.ends ? 0u : 1u) << c.result;
    if (!c.ends) {
      m_pList->Update(33.0f);
      EXPECT_EQ(Calls(), 2) << c.result;
      m_pList->DeleteOwnedObjects();
    }
    // The script's value of a trigger that is gone reads as deleted: delete does nothing.
    m_Lua.Run("t:delete()");
  }
}

TEST_F(TriggerLuaTest, RunsUntilTheFunctionSaysSoAmongOtherObjects) {
  m_Lua.Run(
      "order = '' n = 0\n"
      "LuaTrigger:new(function() order = order .. 'a' n = n + 1 return n >= 3 end)\n"
      "LuaTrigger:new(function() order = order .. 'b' end)");
  for (int i = 0; i < 4; ++i) m_pList->Update(10.0f);
  // The first ends in the third update; the second goes on being updated in the same walk.
  EXPECT_EQ(m_Lua.Eval("order"), "ababab" "b");
  EXPECT_EQ(m_pList->GetCount(), 1u);
}

TEST_F(TriggerLuaTest, AScriptMayDeleteTheTriggerFromInsideItsOwnFunction) {
  m_Lua.Run(
      "calls = 0\n"
      "t = LuaTrigger:new(function() calls = calls + 1 t:delete() return false end)\n"
      "u = LuaTrigger:new(function() calls = calls + 1 u:delete() return true end)");
  const int top = m_Lua.Top();
  m_pList->Update(33.0f);
  EXPECT_EQ(m_Lua.Top(), top);
  EXPECT_EQ(Calls(), 2);
  EXPECT_EQ(m_pList->GetCount(), 0u);
  m_pList->Update(33.0f);
  EXPECT_EQ(Calls(), 2);
}

TEST_F(TriggerLuaTest, TheListDeletesTriggersItStillHolds) {
  m_Lua.Run("calls = 0 t = LuaTrigger:new(function() calls = calls + 1 end)");
  m_pList.reset();
  m_Lua.Run("t:delete()");  // the value is dead: nothing happens
  EXPECT_EQ(Calls(), 0);
}

TEST_F(TriggerLuaTest, RefusesAnArgumentThatIsNoFunctionAndAMissingList) {
  for (const char* argument : {"", ", nil", ", 5", ", 'f'", ", {}"}) {
    m_Lua.Run(("ok, err = pcall(LuaTrigger.new, LuaTrigger" + std::string(argument) + ")").c_str());
    EXPECT_EQ(m_Lua.Eval("tostring(ok)"), "false") << argument;
    EXPECT_NE(m_Lua.Eval("err").find("not a function"), std::string::npos) << m_Lua.Eval("err");
  }
  EXPECT_EQ(m_pList->GetCount(), 0u);

  iTrigger::SetCurrentList(nullptr);
  m_Lua.Run("ok, err = pcall(LuaTrigger.new, LuaTrigger, function() end)");
  EXPECT_EQ(m_Lua.Eval("tostring(ok)"), "false");
  EXPECT_NE(m_Lua.Eval("err").find("no update-render list"), std::string::npos) << m_Lua.Eval("err");
}
