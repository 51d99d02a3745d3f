// The Lua class "RenderObject": an object over clone(proto) that runs the table's functions
// (UpdateRender every update, Update every fixed step of timeToUpdate, Render, DeInit when
// it goes), deletes itself at its next update once Delete or canDelete asks, joins the
// battle's scene while one is set up, and is never touched again once deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Scene.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/LuaRenderObject.h"
#include "script/ScriptObjectScene.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

int g_nLuaCalls = 0;

void CountCall(lua_State* /*L*/, lua_Debug* /*ar*/) { ++g_nLuaCalls; }

class LuaRenderObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderObjectClass();
    env.Run(
        "function clone(t)\n"
        "  local c = {}\n"
        "  for k, v in pairs(t) do c[k] = v end\n"
        "  return c\n"
        "end\n"
        "log = ''\n");
  }
  void TearDown() override {
    g_pBattleScriptScene = nullptr;
    delete m_pBattle;  // deletes the objects the tests left in it
    lua_sethook(env.L(), nullptr, 0, 0);
    EXPECT_EQ(env.Top(), 0);
    KillSingleton<CFrustum>();
    KillSingleton<CCamera>();
  }

  // A battle scene that new objects join.
  CScene& Battle() {
    if (m_pBattle == nullptr) {
      m_pBattle = new CScene;
      g_pBattleScriptScene = m_pBattle;
    }
    return *m_pBattle;
  }
  void UpdateBattle(float elapsedMs) { Battle().UpdateAll(&elapsedMs); }

  // The object that the Lua global holds (null once it is deleted).
  CLuaRenderObject* Object(const std::string& global) {
    env.Run(("holder = {obj = " + global + "}").c_str());
    return nScript::Table("holder").GetObject<CLuaRenderObject>("obj");
  }
  std::string Error(const std::string& call) const {
    const std::string text = env.Eval("select(2, pcall(" + call + "))");
    return text.substr(0, text.find('\n'));
  }

  CScriptEnv env;
  CScene* m_pBattle = nullptr;
};

}  // namespace

TEST_F(LuaRenderObjectTest, ObjectWithoutFunctionsNeverCallsLuaAndGoesWhenItsTableAllows) {
  Battle();
  env.Run("obj = RenderObject:new({})");
  CLuaRenderObject* object = Object("obj");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->m_fStep, FIXED_STEP_MS);
  EXPECT_EQ(Battle().GetCount(), 1u);

  g_nLuaCalls = 0;
  lua_sethook(env.L(), CountCall, LUA_MASKCALL, 0);
  for (int i = 0; i < 10; ++i) UpdateBattle(50.0f);
  Battle().RenderAll();
  EXPECT_EQ(g_nLuaCalls, 0);
  lua_sethook(env.L(), nullptr, 0, 0);

  env.Run("obj:Table().canDelete = true");
  UpdateBattle(10.0f);
  EXPECT_EQ(Battle().GetCount(), 0u);
  EXPECT_EQ(Object("obj"), nullptr);
  EXPECT_EQ(Error("obj.Table, obj"), "В функцию [RenderObject::Table] передали self == 0");
}

TEST_F(LuaRenderObjectTest, UpdateRunsOncePerWholeTimeToUpdate) {
  env.Run(
      "obj = RenderObject:new({timeToUpdate = 100, n = 0, Update = "
      "function(self) self.n = self.n + 1 end})");
  CLuaRenderObject* object = Object("obj");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->m_fStep, 100.0f);
  struct Step {
    float elapsed;
    int runs;
  };
  const std::vector<Step> steps = {{50, 0}, {49, 0}, {1, 1}, {250, 3}, {49, 3}, {1, 4}, {0, 4}};
  for (const Step& step : steps) {
    object->Update(step.elapsed);
    EXPECT_EQ(env.Eval("obj:Table().n"), std::to_string(step.runs)) << "after " << step.elapsed;
  }
  env.Run("obj:delete()");  // outside a battle the script owns it
}

TEST_F(LuaRenderObjectTest, TableFunctionsRunWithTheTableAsSelf) {
  Battle();
  env.Run(
      "proto = {name = 'p'}\n"
      "function proto:Init() log = log .. 'init(' .. self.name .. ')' end\n"
      "function proto:UpdateRender(dt) log = log .. 'frame(' .. dt .. ')' end\n"
      "function proto:Update() log = log .. 'step' end\n"
      "function proto:Render() log = log .. 'draw' end\n"
      "function proto:DeInit() log = log .. 'deinit(' .. self.name .. ')' end\n"
      "obj = RenderObject:new(proto)\n"
      "obj:Table().name = 'copy'");
  EXPECT_EQ(env.Eval("obj:Table() ~= proto and proto.name"),
            "p");  // a clone, not the prototype
  env.Run("obj:Init()");
  UpdateBattle(40.0f);
  Battle().RenderAll();
  EXPECT_EQ(env.Eval("log"), "init(copy)frame(40)stepdraw");
  env.Run("log = ''");
  delete m_pBattle;  // the battle goes and deletes its objects
  m_pBattle = nullptr;
  g_pBattleScriptScene = nullptr;
  EXPECT_EQ(env.Eval("log"), "deinit(copy)");
  EXPECT_EQ(Error("obj.Init, obj"), "В функцию [RenderObject::Init] передали self == 0");
}

TEST_F(LuaRenderObjectTest, DeleteStopsTheStepsAndTheNextUpdateDeletesOnce) {
  Battle();
  env.Run(
      "proto = {n = 0}\n"
      "function proto:Update() self.n = self.n + 1 if self.n == 2 then "
      "self.me:Delete() end end\n"
      "function proto:DeInit() log = log .. 'deinit' end\n"
      "obj = RenderObject:new(proto)\n"
      "obj:Table().me = obj\n"
      "t = obj:Table()");
  UpdateBattle(500.0f);  // fifteen steps' worth: the second asks for the deletion
  EXPECT_EQ(env.Eval("t.n"), "2");
  CLuaRenderObject* object = Object("obj");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsDeleteRequested());
  EXPECT_EQ(env.Eval("log"), "");
  UpdateBattle(500.0f);
  EXPECT_EQ(env.Eval("t.n .. log"), "2deinit");
  EXPECT_EQ(Battle().GetCount(), 0u);
  EXPECT_EQ(Object("obj"), nullptr);
}

TEST_F(LuaRenderObjectTest, CanDeleteAfterAStepEndsTheBatch) {
  Battle();
  env.Run(
      "proto = {n = 0, timeToUpdate = 10}\n"
      "function proto:Update() self.n = self.n + 1 if self.n == 3 then "
      "self.canDelete = true end end\n"
      "obj = RenderObject:new(proto)\n"
      "t = obj:Table()");
  UpdateBattle(100.0f);
  EXPECT_EQ(env.Eval("t.n"), "3");
  EXPECT_EQ(Battle().GetCount(), 1u);
  UpdateBattle(100.0f);
  EXPECT_EQ(env.Eval("t.n"), "3");
  EXPECT_EQ(Battle().GetCount(), 0u);
}

// A script's own delete of the object from inside one of its functions waits until the
// object is no longer in use: the end of that update, or the next update after a render.
TEST_F(LuaRenderObjectTest, ScriptDeleteFromInsideItsFunctionsWaitsForASafePoint) {
  Battle();
  env.Run(
      "a = RenderObject:new({UpdateRender = function(self) log = log .. 'a' "
      "self.me:delete() end,\n"
      "                      Update = function(self) log = log .. 'step' end,\n"
      "                      DeInit = function(self) log = log .. '~a' end})\n"
      "a:Table().me = a\n"
      "b = RenderObject:new({Render = function(self) log = log .. 'b' "
      "self.me:delete() end,\n"
      "                      DeInit = function(self) log = log .. '~b' end})\n"
      "b:Table().me = b");
  UpdateBattle(100.0f);
  EXPECT_EQ(env.Eval("log"), "a~a");  // no steps once deleted
  EXPECT_EQ(Battle().GetCount(), 1u);
  Battle().RenderAll();
  Battle().RenderAll();  // the deleted object is not drawn again
  EXPECT_EQ(env.Eval("log"), "a~ab");
  EXPECT_EQ(Object("b"), nullptr);
  UpdateBattle(10.0f);
  EXPECT_EQ(env.Eval("log"), "a~ab~b");
  EXPECT_EQ(Battle().GetCount(), 0u);
}

TEST_F(LuaRenderObjectTest, OnlyABattleTakesTheObject) {
  env.Run("loose = RenderObject:new({})");
  CLuaRenderObject* loose = Object("loose");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->m_pCollector, nullptr);
  Battle();
  env.Run("held = RenderObject:new({})");
  CLuaRenderObject* held = Object("held");
  EXPECT_EQ(held->m_pCollector, static_cast<CCollector*>(&Battle()));
  EXPECT_TRUE(held->m_bOwned);
  env.Run("loose:delete()");
  EXPECT_EQ(Object("loose"), nullptr);
}

TEST_F(LuaRenderObjectTest, BadCreationsAndCallsAreScriptErrors) {
  env.Run("bad = function(t) return 5 end");
  env.Run("obj = RenderObject:new({})");
  EXPECT_EQ(Error("obj.Table, {}"), "В функцию [RenderObject::Table] передали self == 0");
  EXPECT_EQ(Error("obj.Delete, 5"), "В функцию [RenderObject::Delete] передали self == 0");
  env.Run("obj:delete()");

  env.Run("real = clone clone = bad");
  EXPECT_EQ(Error("RenderObject.new, RenderObject, {}"), "RenderObject: clone вернула не таблицу.");
  env.Run("clone = nil");
  EXPECT_EQ(Error("RenderObject.new, RenderObject, {}"), ".clone - не Lua-функция.");
  env.Run("clone = real");
  // A script error inside clone is an ordinary script error: no object is made.
  EXPECT_EQ(env.Eval("tostring(pcall(RenderObject.new, RenderObject, 5))"), "false");
}
