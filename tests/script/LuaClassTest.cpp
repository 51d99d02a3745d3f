// The class binding: a test class created, called and deleted from Lua, its base class's
// methods, global objects, and calls on deleted or wrong objects.
#include "script/LuaClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "script/TableGive.h"
#include "tests/script/ScriptTestEnv.h"

using nScript::Table;
using nScript::TableGet;
using nScript::TableGive;

namespace {

// Every live test object, so that a test can free what its scripts left behind.
class CTracked : public nScript::iScriptable {
 public:
  CTracked() { All().insert(this); }
  ~CTracked() override { All().erase(this); }

  static std::set<CTracked*>& All() {
    static std::set<CTracked*> all;
    return all;
  }
  static int Live() { return static_cast<int>(All().size()); }
  static void FreeAll() {
    while (!All().empty()) delete *All().begin();
  }
};

class CTestUnit : public CTracked {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CTestUnit>* LuaMethods();

  explicit CTestUnit(TableGet& args) : m_sName(args.GetString(1, "unnamed")), m_fHealth(args[2]), m_nArgs(args.m_nCount) {}
  explicit CTestUnit(const std::string& name) : m_sName(name) {}
  void Push() override { CLuaClass<CTestUnit>::Push(this); }

  int Name(TableGet& /*args*/) {
    TableGive out;
    out << m_sName;
    return out.m_nCount;
  }
  // A new value for this object, as the program pushes it.
  int Again(TableGet& /*args*/) {
    TableGive out;
    out << static_cast<nScript::iScriptable*>(this);
    return out.m_nCount;
  }
  int Damage(TableGet& args) {
    m_fHealth -= static_cast<float>(args[1]);
    TableGive out;
    out << m_fHealth;
    return out.m_nCount;
  }
  // Three arguments in, two results out: their sum and how many arrived.
  int Sum(TableGet& args) {
    TableGive out;
    out << static_cast<float>(args[1]) + static_cast<float>(args[2]) + static_cast<float>(args[3]) << args.m_nCount;
    return out.m_nCount;
  }
  int Width(TableGet& /*args*/) {
    TableGive out;
    out << "unit width";
    return out.m_nCount;
  }
  // Reads another object from its window.
  int Same(TableGet& args) {
    TableGive out;
    out << (args.GetObject<CTestUnit>(1) == this);
    return out.m_nCount;
  }
  int Args(TableGet& /*args*/) {
    TableGive out;
    out << m_nArgs;
    return out.m_nCount;
  }
  // Call(f): calls f, then renames the object and returns the new name; the object is used
  // after the script's function has run.
  int Call(TableGet& args) {
    args.GetFunction(1).CallUnbound(0);
    m_sName += " after the call";
    TableGive out;
    out << m_sName;
    return out.m_nCount;
  }

  std::string m_sName;
  float m_fHealth = 0.0f;
  int m_nArgs = 0;
};

const ST_LUA_METHOD<CTestUnit>* CTestUnit::LuaMethods() {
  static const ST_LUA_METHOD<CTestUnit> methods[] = {
      {"Name", &CTestUnit::Name}, {"Damage", &CTestUnit::Damage}, {"Sum", &CTestUnit::Sum},
      {"Width", &CTestUnit::Width}, {"Same", &CTestUnit::Same},  {"Args", &CTestUnit::Args},
      {"Call", &CTestUnit::Call},   {"Again", &CTestUnit::Again}, {nullptr, nullptr}};
  return methods;
}

class CTestHero : public CTestUnit {
 public:
  using LuaBase = CTestUnit;
  static const ST_LUA_METHOD<CTestHero>* LuaMethods();

  explicit CTestHero(TableGet& args) : CTestUnit(args) {}
  void Push() override { CLuaClass<CTestHero>::Push(this); }

  int Width(TableGet& /*args*/) {
    TableGive out;
    out << "hero width";
    return out.m_nCount;
  }
  int Rank(TableGet& /*args*/) {
    TableGive out;
    out << 3;
    return out.m_nCount;
  }
};

const ST_LUA_METHOD<CTestHero>* CTestHero::LuaMethods() {
  static const ST_LUA_METHOD<CTestHero> methods[] = {
      {"Width", &CTestHero::Width}, {"Rank", &CTestHero::Rank}, {nullptr, nullptr}};
  return methods;
}

// An unrelated class, for calls with the wrong object.
class CTestItem : public CTracked {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CTestItem>* LuaMethods();

  CTestItem() = default;
  explicit CTestItem(TableGet& /*args*/) {}
  void Push() override { CLuaClass<CTestItem>::Push(this); }
  int Weight(TableGet& /*args*/) {
    TableGive out;
    out << 2;
    return out.m_nCount;
  }
};

const ST_LUA_METHOD<CTestItem>* CTestItem::LuaMethods() {
  static const ST_LUA_METHOD<CTestItem> methods[] = {{"Weight", &CTestItem::Weight}, {nullptr, nullptr}};
  return methods;
}

std::string PointerText(const void* pointer) {
  char text[64];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

class LuaClassTest : public testing::Test {
 protected:
  void SetUp() override {
    CLuaClass<CTestUnit>::Register("Unit");
    CLuaClass<CTestHero>::Register("Hero");
    CLuaClass<CTestItem>::Register("Item");
  }
  void TearDown() override {
    EXPECT_EQ(env.Top(), 0);
    CTracked::FreeAll();
  }

  std::string SelfError(const char* cls, const char* method) {
    return std::string("В функцию [") + cls + "::" + method + "] передали self == 0";
  }
  // Runs code that must fail and returns the error's message line; the state is not used
  // afterwards beyond closing it.
  std::string Failure(const char* code) {
    const std::string text = GameExceptionText([&] { env.Run(code); });
    lua_settop(env.L(), 0);
    return text.substr(0, text.find('\n'));
  }

  CScriptEnv env;
};

}  // namespace

TEST_F(LuaClassTest, ScriptsCreateCallAndDeleteObjects) {
  env.Run("u = Unit:new('scout', 10)  h = Hero:new('knight', 30)");
  EXPECT_EQ(CTracked::Live(), 2);
  EXPECT_EQ(env.Eval("u:Name()"), "scout");
  EXPECT_EQ(env.Eval("u:Damage(2.5)"), "7.5");
  EXPECT_EQ(env.Eval("u:Damage(0.5)"), "7");
  env.Run("s, n = u:Sum(1, 2, 3)");
  EXPECT_EQ(env.Eval("s .. ' ' .. n"), "6 3");
  EXPECT_EQ(env.Eval("select('#', u:Sum(1, 2, 3))"), "2");

  // The derived class has the base's methods; its own Width wins.
  EXPECT_EQ(env.Eval("h:Name()"), "knight");
  EXPECT_EQ(env.Eval("h:Width()"), "hero width");
  EXPECT_EQ(env.Eval("u:Width()"), "unit width");
  EXPECT_EQ(env.Eval("h:Rank()"), "3");
  EXPECT_EQ(env.Eval("tostring(u.Rank)"), "nil");

  // A dot call passes its first argument where the class table would be.
  env.Run("d = Unit.new('skipped', 'named', 4)");
  EXPECT_EQ(env.Eval("d:Name()"), "named");
  EXPECT_EQ(env.Eval("d:Args()"), "2");

  auto* unit = Table("_G").GetObject<CTestUnit>("u");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(env.Eval("tostring(u)"), "Unit (" + PointerText(static_cast<nScript::iScriptable*>(unit)) + ")");
  EXPECT_EQ(env.Eval("tostring(u:Same(u))"), "true");
  EXPECT_EQ(env.Eval("tostring(u:Same(h))"), "false");

  env.Run("u:delete() u:delete() h:delete() d:delete()");
  EXPECT_EQ(CTracked::Live(), 0);
  EXPECT_EQ(env.Eval("tostring(u)"), "Unit (" + PointerText(nullptr) + ")");
  EXPECT_EQ(Table("_G").GetObject<CTestUnit>("u"), nullptr);
}

TEST_F(LuaClassTest, ValuesOfOneObjectCompareEqual) {
  CTestUnit unit("pushed");
  const Table globals("_G");
  globals.SetObject("a", &unit);
  globals.SetObject("b", &unit);
  env.Run("c = Unit:new('other')");
  EXPECT_EQ(env.Eval("tostring(a == b)"), "true");
  EXPECT_EQ(env.Eval("tostring(rawequal(a, b))"), "false");
  EXPECT_EQ(env.Eval("tostring(a == c)"), "false");
  EXPECT_EQ(env.Eval("b:Name()"), "pushed");

  // Deleting through one value clears that value only.
  globals.SetObject("c2", globals.GetObject<CTestUnit>("c"));
  EXPECT_EQ(env.Eval("tostring(c == c2)"), "true");
  const std::string before = env.Eval("tostring(c)");
  env.Run("c2:delete()");
  EXPECT_EQ(env.Eval("tostring(c)"), before);
  EXPECT_EQ(env.Eval("tostring(c2)"), "Unit (" + PointerText(nullptr) + ")");
  EXPECT_EQ(globals.GetObject<CTestUnit>("c"), nullptr);  // the object is gone
}

TEST(LuaClass, CallsOnDeletedOrWrongObjectsRaiseTheSelfError) {
  struct Case {
    const char* code;
    const char* cls;
    const char* method;
  };
  const Case cases[] = {
      {"u = Unit:new('a') u:delete() u:Name()", "Unit", "Name"},              // deleted through this value
      {"u = Unit:new('a') v = u u:delete() v:Damage(1)", "Unit", "Damage"},  // the same value, copied
      {"q:delete() p:Name()", "Unit", "Name"},                                // deleted through another value
      {"gone:Name()", "Unit", "Name"},                                        // deleted by the program
      {"u = Unit:new('a') u.Name()", "Unit", "Name"},                         // a dot call: no self
      {"u = Unit:new('a') u.Name(Unit)", "Unit", "Name"},                     // the class table as self
      {"u = Unit:new('a') u.Name(io.stdout)", "Unit", "Name"},                // a foreign userdata
      {"u = Unit:new('a') i = Item:new() u.Name(i)", "Unit", "Name"},         // an object of another class
      {"h = Hero:new('a') i = Item:new() h.Rank(i)", "Hero", "Rank"},         // a derived class's method
      {"u = Unit:new('a') h = Hero:new('b') h.Rank(u)", "Hero", "Rank"},      // a base object for a derived method
      {"h = Hero:new('a') h.Name(5)", "Unit", "Name"},                        // the declaring class is named
  };
  for (const Case& c : cases) {
    // An exception that escapes through Lua leaves the state fit only for closing.
    CScriptEnv env;
    CLuaClass<CTestUnit>::Register("Unit");
    CLuaClass<CTestHero>::Register("Hero");
    CLuaClass<CTestItem>::Register("Item");
    env.Run("p = Unit:new('made by a script')");
    Table("_G").SetObject("q", Table("_G").GetObject<CTestUnit>("p"));  // a second value for p's object
    auto* programOwned = new CTestUnit("owned by the program");
    Table("_G").SetObject("gone", programOwned);
    delete programOwned;  // the program deletes an object that Lua still holds
    const std::string text = GameExceptionText([&] { env.Run(c.code); });
    EXPECT_EQ(text.substr(0, text.find('\n')),
              std::string("В функцию [") + c.cls + "::" + c.method + "] передали self == 0")
        << c.code;
    CTracked::FreeAll();
  }
}

TEST_F(LuaClassTest, ABaseMethodAcceptsADerivedObjectAndDeleteNeedsAnObject) {
  env.Run("h = Hero:new('a') n = h:Name() h:delete()");
  EXPECT_EQ(env.Eval("n"), "a");
  EXPECT_EQ(Failure("u = Unit:new('x') u.delete(5)"), SelfError("", "delete"));
}

TEST_F(LuaClassTest, ScriptsMayNotDeleteObjectsOfTheProgram) {
  CTestUnit unit("kept");
  Table("_G").SetObject("p", &unit);
  env.Run("p:delete() name = p:Name()");
  EXPECT_EQ(env.Eval("name"), "kept");
  EXPECT_EQ(CTracked::Live(), 1);
}

// A delete of an object that no script made is refused on the console, naming the class;
// the object and the value stay usable. A script's own object is deleted without a word.
TEST_F(LuaClassTest, DeleteOfAProgramObjectIsRefusedOnTheConsole) {
  CTestUnit pushed("pushed");
  CTestHero* hero = nullptr;
  {
    TableGet none("none", 0, false);
    hero = new CTestHero(none);
  }
  hero->m_sName = "held by the program";
  CTestItem item;
  CLuaClass<CTestItem>::RegisterObject("TheItem", &item);
  CLuaClass<CTestItem>::Register("Item");
  const Table globals("_G");
  globals.SetObject("p", &pushed);
  globals.SetObject("h", hero);
  globals.SetObject("i", &item);  // a global object, pushed again with the class's methods

  struct Case {
    const char* code;
    const char* cls;
    const void* object;
    const char* check;  // evaluates to "ok" when the value still works
  };
  const Case cases[] = {
      {"p:delete()", "Unit", static_cast<nScript::iScriptable*>(&pushed), "p:Name() == 'pushed' and 'ok'"},
      {"h:delete()", "Hero", static_cast<nScript::iScriptable*>(hero), "h:Rank() == 3 and 'ok'"},
      {"i:delete()", "Item", static_cast<nScript::iScriptable*>(&item),
       "i:Weight() == 2 and TheItem:Weight() == 2 and 'ok'"},
  };
  for (const Case& c : cases) {
    CScriptEnv::Output().clear();
    env.Run(c.code);
    EXPECT_EQ(CScriptEnv::Output(), std::string("delete: ") + c.cls + " (" + PointerText(c.object) +
                                        ") was not created by a script and is not deleted\n")
        << c.code;
    EXPECT_EQ(env.Eval(c.check), "ok") << c.code;
  }
  EXPECT_EQ(CTracked::Live(), 3);

  CScriptEnv::Output().clear();
  env.Run("u = Unit:new('mine') u:delete()");
  EXPECT_EQ(CScriptEnv::Output(), "");
  EXPECT_EQ(CTracked::Live(), 3);
  delete hero;
}

TEST_F(LuaClassTest, CollectionClearsTheValueButKeepsTheObject) {
  env.Run("u = Unit:new('collected') keep = u u = nil collectgarbage() collectgarbage()");
  CTestUnit* unit = Table("_G").GetObject<CTestUnit>("keep");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->m_sName, "collected");
  env.Run("keep = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(CTracked::Live(), 1);  // Lua never deletes an object
  delete unit;
}

TEST_F(LuaClassTest, GlobalObjectsAndRepeatedNames) {
  CTestItem item;
  CLuaClass<CTestItem>::RegisterObject("TheItem", &item);
  EXPECT_EQ(env.Eval("TheItem:Weight()"), "2");
  EXPECT_EQ(env.Eval("tostring(TheItem.delete)"), "nil");
  EXPECT_EQ(env.Eval("tostring(Item)"), env.Eval("tostring(Item)"));

  // The later registration of a name owns the global; objects keep their own class's methods.
  CLuaClass<CTestHero>::Register("Unit");
  env.Run("x = Unit:new('made by the later class')");
  EXPECT_EQ(env.Eval("x:Rank()"), "3");
  CTestUnit plain("plain");
  Table("_G").SetObject("plain", &plain);
  EXPECT_EQ(env.Eval("tostring(plain.Rank)"), "nil");
  EXPECT_EQ(env.Eval("plain:Width()"), "unit width");
  env.Run("x:delete()");
}

// Err(f, ...): the first line of the error that calling f raises, or "no error".
const char* const ERR_HELPER =
    "function Err(f, ...) local ok, e = pcall(f, ...) return ok and 'no error' or tostring(e):match('^[^\\n]*') end";

// A script may delete an object from inside a function that one of the object's own
// methods calls: the object counts as deleted at once and goes when the method returns.
TEST_F(LuaClassTest, ADeleteDuringTheObjectsOwnMethodWaitsForTheMethod) {
  env.Run(ERR_HELPER);
  struct Case {
    const char* code;
    const char* result;  // the value of r afterwards
  };
  const Case cases[] = {
      {"u = Unit:new('a') r = u:Call(function() u:delete() end)", "a after the call"},
      {"u = Unit:new('a') r = u:Call(function() u:Call(function() u:delete() end) end)",
       "a after the call after the call"},
      // Another value of the object sees it deleted while the method still runs.
      {"u = Unit:new('a') u2 = u:Again() u:Call(function() u:delete() r = Err(u2.Name, u2) end)",
       "В функцию [Unit::Name] передали self == 0"},
      {"u = Unit:new('a') u2 = u:Again() u:Call(function() u:delete() u2:delete() end) r = Err(u2.Name, u2)",
       "В функцию [Unit::Name] передали self == 0"},
      // An error after the delete still lets the object go.
      {"u = Unit:new('a') r = Err(u.Call, u, function() u:delete() error('after', 0) end)", "after"},
  };
  for (const Case& c : cases) {
    env.Run(c.code);
    EXPECT_EQ(env.Eval("r"), c.result) << c.code;
    EXPECT_EQ(CTracked::Live(), 0) << c.code;
    EXPECT_EQ(env.Eval("Err(u.Name, u)"), SelfError("Unit", "Name")) << c.code;
  }
}

// Userdata that carry a class's metatable without being one of its objects: the game's
// scripts have no debug.setmetatable, but the program's own Lua code (and this test, which
// gives the library back) can give any userdata any metatable. None is read as an object.
TEST_F(LuaClassTest, ForeignUserdataWithAClassMetatableAreNotObjects) {
  EXPECT_NE(env.Eval("select(2, pcall(debug.setmetatable, io.stdout, {}))").find("not available"), std::string::npos);
  // luaopen_debug fills the library's table again; the class base watches its setmetatable.
  lua_pushcfunction(env.L(), luaopen_debug);
  lua_call(env.L(), 0, 0);
  CLuaClassBase::WatchMetatables(env.L());
  env.Run(ERR_HELPER);
  // A userdata of no class (scripts have no newproxy).
  lua_newuserdata(env.L(), 0);
  lua_setglobal(env.L(), "p");
  const TempDir dir;
  std::ofstream(dir.Dir() + "file.txt") << "a file";
  lua_pushstring(env.L(), (dir.Dir() + "file.txt").c_str());
  lua_setglobal(env.L(), "FILE");
  env.Run(
      "u = Unit:new('real') i = Item:new() h = Hero:new('hero')\n"
      "um = debug.getmetatable(u) debug.setmetatable(p, um)\n"
      "f = io.open(FILE) fm = debug.getmetatable(f) debug.setmetatable(f, um)\n"
      // An object of another class under Unit's metatable, and a hero under Unit's.
      "debug.setmetatable(i, um) debug.setmetatable(h, um)\n"
      // A unit whose metatable is no class's, and one that got its own back.
      "x = Unit:new('x') debug.setmetatable(x, {})  y = Unit:new('y') debug.setmetatable(y, {})\n"
      "debug.setmetatable(y, um)");
  struct Case {
    const char* code;
    std::string result;
  };
  const Case cases[] = {
      {"Err(u.Name, p)", SelfError("Unit", "Name")},
      {"Err(p.Name, p)", SelfError("Unit", "Name")},
      {"Err(f.Damage, f, 1)", SelfError("Unit", "Damage")},
      {"Err(i.Name, i)", SelfError("Unit", "Name")},
      {"h:Name()", "hero"},  // still a Unit: the base class's method reads it
      {"Err(u.Name, x)", SelfError("Unit", "Name")},
      {"y:Name()", "y"},
      {"Err(p.delete, p)", SelfError("", "delete")},
      {"tostring(p == u)", "false"},
      {"tostring(u == p)", "false"},
      {"tostring(p)", "Unit (" + PointerText(nullptr) + ")"},
      {"Err(u.Same, u, p)", "Same args: [1] - не объект нужного класса."},
  };
  for (const Case& c : cases) EXPECT_EQ(env.Eval(c.code), c.result) << c.code;
  EXPECT_NE(GameExceptionText([&] { Table("_G").GetObject<CTestUnit>("p"); }).find("не объект нужного класса"),
            std::string::npos);
  env.Run("debug.setmetatable(f, fm) f:close() p = nil f = nil collectgarbage() collectgarbage()");  // __gc of p
  EXPECT_EQ(env.Eval("u:Name()"), "real");
  env.Run("u:delete() i:delete() h:delete() y:delete()");
}
