// The table-object form: a creation function returning a plain table whose element 0 holds
// a new program object and whose fields call its methods; the object belongs to a collector.
#include "script/LuaTableObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/UsualCollector.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// A gauge made from its creation call's arguments: Gauge(level).
class CTestGauge : public CUpdateObject {
 public:
  static const ST_LUA_TABLE_METHOD<CTestGauge>* LuaTableMethods();

  CTestGauge(lua_State* L, CCollector* collector)
      : CUpdateObject("Gauge", collector), m_fLevel(static_cast<float>(lua_tonumber(L, 1))) {}

  int Get(lua_State* L) {
    lua_pushnumber(L, m_fLevel);
    return 1;
  }
  // Add(n): arguments follow the table, from stack index 2.
  int Add(lua_State* L) {
    m_fLevel += static_cast<float>(lua_tonumber(L, 2));
    return 0;
  }
  // Bounds() -> low, high
  int Bounds(lua_State* L) {
    lua_pushnumber(L, m_fLevel - 1);
    lua_pushnumber(L, m_fLevel + 1);
    return 2;
  }

  float m_fLevel;
};

const ST_LUA_TABLE_METHOD<CTestGauge>* CTestGauge::LuaTableMethods() {
  static const ST_LUA_TABLE_METHOD<CTestGauge> methods[] = {
      {"Get", &CTestGauge::Get}, {"Add", &CTestGauge::Add}, {"Bounds", &CTestGauge::Bounds}, {nullptr, nullptr}};
  return methods;
}

// A form without methods (as String is): the table holds only element 0.
class CTestLabel : public CUpdateObject {
 public:
  CTestLabel(lua_State* /*L*/, CCollector* collector) : CUpdateObject("Label", collector) {}
};

// A form that is never registered.
class CTestUnregistered : public CUpdateObject {
 public:
  CTestUnregistered(lua_State* /*L*/, CCollector* collector) : CUpdateObject("Unregistered", collector) {}
};

class LuaTableObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    CLuaTableObject<CTestGauge>::Register("Gauge");
    CLuaTableObject<CTestLabel>::Register("Label", m_pLabels.get());
  }
  void TearDown() override {
    EXPECT_EQ(env.Top(), 0);
    KillSingleton<CGlobalCollector>();
  }

  static CUsualCollector& Global() { return *CSingleton<CGlobalCollector>::Instance(); }

  CScriptEnv env;
  // Held by pointer: a collector's destructor may throw, a test fixture's may not.
  std::unique_ptr<CUsualCollector> m_pLabels = std::make_unique<CUsualCollector>();
};

}  // namespace

TEST_F(LuaTableObjectTest, EachCallMakesAnObjectWhoseMethodsTheTableCalls) {
  env.Run("a = Gauge(5)  b = Gauge(10)");
  EXPECT_EQ(Global().GetCount(), 2u);
  EXPECT_EQ(env.Eval("type(a[0])"), "userdata");
  EXPECT_EQ(env.Eval("tostring(a[0] ~= b[0])"), "true");

  EXPECT_EQ(env.Eval("a:Get()"), "5");
  env.Run("a:Add(2.5)");
  EXPECT_EQ(env.Eval("a:Get()"), "7.5");
  EXPECT_EQ(env.Eval("b:Get()"), "10");
  env.Run("low, high = b:Bounds()");
  EXPECT_EQ(env.Eval("low .. ' ' .. high"), "9 11");
  EXPECT_EQ(env.Eval("select('#', a:Add(1))"), "0");

  // The element 0 of a table is the object in the collector.
  auto* first = static_cast<CTestGauge*>(Global().GetObjects().front());
  lua_getglobal(env.L(), "a");
  lua_rawgeti(env.L(), -1, 0);
  EXPECT_EQ(lua_touserdata(env.L(), -1), first);
  lua_settop(env.L(), 0);
  EXPECT_EQ(first->m_fLevel, 8.5f);

  // A plain table: no metatable, no delete.
  EXPECT_EQ(env.Eval("tostring(getmetatable(a))"), "nil");
  EXPECT_EQ(env.Eval("tostring(a.delete)"), "nil");
}

TEST_F(LuaTableObjectTest, AFormWithoutMethodsHoldsOnlyItsObject) {
  env.Run("l = Label('ignored')");
  EXPECT_EQ(m_pLabels->GetCount(), 1u);
  EXPECT_EQ(env.Eval("tostring(next(l))"), "0");
  EXPECT_EQ(env.Eval("tostring(next(l, 0))"), "nil");
  EXPECT_EQ(Global().GetCount(), 0u);
}

TEST_F(LuaTableObjectTest, ALaterRegistrationTakesTheNewCollector) {
  CUsualCollector other;
  env.Run("a = Gauge(1)");
  CLuaTableObject<CTestGauge>::Register("Gauge", &other);
  env.Run("b = Gauge(2)");
  EXPECT_EQ(Global().GetCount(), 1u);
  EXPECT_EQ(other.GetCount(), 1u);
  EXPECT_EQ(env.Eval("a:Get() + b:Get()"), "3");  // objects made before still answer

  // A new Lua state registers again; objects of the old state stay in their collector.
  CScriptEnv next;
  CLuaTableObject<CTestGauge>::Register("Gauge");
  next.Run("c = Gauge(4)");
  EXPECT_EQ(next.Eval("c:Get()"), "4");
  EXPECT_EQ(Global().GetCount(), 2u);
}

TEST(LuaTableObject, ACreatorWithoutARegistrationGivesNil) {
  CScriptEnv env;
  lua_pushcfunction(env.L(), CLuaTableObject<CTestUnregistered>::Create);
  lua_setglobal(env.L(), "Unregistered");
  EXPECT_EQ(env.Eval("type(Unregistered())"), "nil");
}

// What a script may hand a method as its table; each is refused with the binding's message
// before the object is touched.
TEST(LuaTableObject, MethodsRefuseAnythingButALiveTableObject) {
  const char* const cases[] = {
      "a.Get()",                          // a dot call: no table
      "a.Get(5)",                         // not a table
      "a.Get('text')",                    // not a table
      "a.Get({})",                        // no element 0
      "a.Get({[0] = 5})",                 // element 0 is not an object
      "a.Get({[0] = io.stdout})",         // a full userdata
      "a.Get(l)",                         // a table object of another form
      "a.Get({[0] = l[0]})",              // another form's object
      "a.Get(setmetatable({}, {__index = a}))",  // element 0 reached only through a metatable
      "gone:Get()",                       // its collector has deleted the object
      "a.Add({[0] = gone[0]}, 1)",        // the same, through a copy of element 0
  };
  for (const char* code : cases) {
    // An exception that leaves through Lua leaves the state fit only for closing.
    CScriptEnv env;
    CUsualCollector doomed;
    CUsualCollector labels;
    CLuaTableObject<CTestGauge>::Register("Gauge", &doomed);
    env.Run("gone = Gauge(1)");
    doomed.DeleteOwnedObjects();
    CLuaTableObject<CTestGauge>::Register("Gauge");
    CLuaTableObject<CTestLabel>::Register("Label", &labels);
    env.Run("a = Gauge(3)  l = Label()");
    const std::string text = GameExceptionText([&] { env.Run(code); });
    const std::string method = std::string(code).find("Add") != std::string::npos ? "Add" : "Get";
    EXPECT_EQ(text.substr(0, text.find('\n')), "В функцию [Gauge::" + method + "] передали self == 0")
        << code;
    EXPECT_EQ(CSingleton<CGlobalCollector>::Instance()->GetCount(), 1u) << code;
    lua_settop(env.L(), 0);
    KillSingleton<CGlobalCollector>();
  }
}
