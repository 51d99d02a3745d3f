// The older value layer: counted value objects, typed getters with path-named errors, the
// sibling walk of the data readers.
#include "script/LuaLayer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "core/RefPtr.h"
#include "script/LOLuaFunction.h"
#include "script/LONumber.h"
#include "tests/script/ScriptTestEnv.h"

using lua::CLOTable;
using lua::CLuaObject;

namespace {

// Gives a test a Lua state with four sample tables, then sets up the CLua singleton the value
// layer works through. The state is a member, so it exists before the singleton and outlives it.
// Tests share one stack with the layer and must leave it empty.
class ValueLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    env.Run(
        "Actions = { 'first', { count = 3, name = 'second', flag = 1, yes = true, text = 'x',\n"
        "                       fn = function(self) return self.name end } }\n"
        "Config = { speed = 2.5, speedText = '4', label = 'fast', enabled = false, list = {},\n"
        "           act = function(self) return self.label, 2 end, mark = Marker }\n"
        "Walk = { 1, { a = 1 }, b = {} }\n"
        "Mixed = { [true] = {}, n = 0 }");
    // Marker is still nil when the first script runs, so mark = Marker stores nothing there; the
    // second script fills the field once the global exists.
    lua_pushlightuserdata(env.L(), &m_nMarker);
    lua_setglobal(env.L(), "Marker");
    env.Run("Config.mark = Marker  Config.file = io.stdout");
    CSingleton<lua::CLua>::Instance();
  }
  void TearDown() override {
    KillSingleton<lua::CLua>();
    EXPECT_EQ(env.Top(), 0);
  }

  // The message line and the source line of a CGameException (source "CLua").
  static std::string Message(const std::string& text) { return text.substr(0, text.find('\n')); }
  static std::string Source(const std::string& text) {
    const std::string::size_type at = text.find('\n');
    return at == std::string::npos ? std::string() : text.substr(at + 1);
  }

  CScriptEnv env;
  int m_nMarker = 0;
};

}  // namespace

TEST_F(ValueLayerTest, TypedGettersByKeyNameTheirPath) {
  CLOTable* root = lua::GetGlobalTable();
  EXPECT_EQ(root->GetPath(), "GLOBAL");
  const CRefPtr<CLOTable> actions = root->GetTable("Actions");
  const CRefPtr<CLOTable> second = actions->GetTable(2.0f);
  EXPECT_EQ(second->GetPath(), "GLOBAL.Actions[2.0000]");
  EXPECT_FLOAT_EQ(second->GetNumber("count"), 3.0f);
  EXPECT_EQ(second->GetString("name"), "second");
  // Lua's number and string conversions are accepted: the number 3 reads as the text 3, and
  // further down the text 4 reads as 4.0. Booleans take no part in this, so yes is refused as a
  // string and flag = 1 as a bool.
  EXPECT_EQ(second->GetString("count"), "3");
  EXPECT_TRUE(second->GetBool("yes"));

  struct Case {
    std::function<void()> get;
    const char* message;
    int line;
  };
  // The expected source line depends on the getter and on the kind of key: GetFunction reports 628
  // for a name and 643 for an index. The numbers are matched exactly as part of the exception
  // text.
  const Case cases[] = {
      {[&] { second->GetNumber("missing"); }, "GLOBAL.Actions[2.0000][\"missing\"] - не число.", 508},
      {[&] { second->GetNumber("name"); }, "GLOBAL.Actions[2.0000][\"name\"] - не число.", 508},
      {[&] { second->GetString("yes"); }, "GLOBAL.Actions[2.0000][\"yes\"] - не строка.", 538},
      {[&] { second->GetBool("flag"); }, "GLOBAL.Actions[2.0000][\"flag\"] - не bool.", 568},
      {[&] { second->GetTable("text"); }, "GLOBAL.Actions[2.0000][\"text\"] - не таблица.", 598},
      {[&] { second->GetFunction("count"); }, "GLOBAL.Actions[2.0000][\"count\"] - не функция.", 628},
      {[&] { second->GetLightUserData("text"); }, "GLOBAL.Actions[2.0000][\"text\"] - не lightUserData.", 656},
      {[&] { actions->GetFunction(1.0f); }, "GLOBAL.Actions[1.0000] - не функция.", 643},
  };
  for (const Case& c : cases) {
    const std::string text = GameExceptionText(c.get);
    EXPECT_EQ(Message(text), c.message);
    EXPECT_EQ(Source(text), "---in file - 'CLua'\n---line = " + std::to_string(c.line));
  }
  // By index nothing is checked.
  EXPECT_TRUE(second->GetBool("yes"));
  const CRefPtr<CLOTable> config = root->GetTable("Config");
  EXPECT_EQ(config->GetPath(), "GLOBAL.Config");
  EXPECT_FLOAT_EQ(config->GetNumber("speedText"), 4.0f);
  EXPECT_EQ(config->GetLightUserData("mark"), &m_nMarker);
  EXPECT_EQ(actions->GetString(1.0f), "first");
  // Wrong types give plain conversions here: a table reads as an empty string, the text first as 0
  // and as true, and the absent slot 9 as false. GetFunction differs, since its index form throws
  // in the cases above.
  EXPECT_EQ(actions->GetString(2.0f), "");
  EXPECT_EQ(actions->GetNumber(1.0f), 0.0f);
  EXPECT_TRUE(actions->GetBool(1.0f));
  EXPECT_FALSE(actions->GetBool(9.0f));
  EXPECT_EQ(actions->GetLightUserData(2.0f), nullptr);
}

TEST_F(ValueLayerTest, FreeTablesAndBooleansByKeyAndByIndex) {
  lua_newtable(env.L());
  lua_pushstring(env.L(), "not a number");
  lua_setfield(env.L(), -2, "x");
  lua_pushnumber(env.L(), 1);
  lua_rawseti(env.L(), -2, 1);
  const CRefPtr<CLOTable> vector = new CLOTable(-1, "VectorIn");
  EXPECT_EQ(env.Top(), 0);  // taken off the stack
  EXPECT_EQ(Message(GameExceptionText([&] { vector->GetNumber("x"); })), "VectorIn[\"x\"] - не число.");
  // The value 1 is stored under a name as well as under index 1 to set the two rules side by side:
  // by name GetBool insists on a boolean, by index the number counts as true.
  vector->SetNumber("one", 1.0f);
  EXPECT_EQ(Message(GameExceptionText([&] { vector->GetBool("one"); })), "VectorIn[\"one\"] - не bool.");
  EXPECT_TRUE(vector->GetBool(1.0f));

  const CRefPtr<CLOTable> fresh = new CLOTable("Fresh");
  fresh->SetString(1.0f, "a");
  fresh->SetBool("b", true);
  // The table holds itself, so the object read back is a second view of one table. Its path
  // records the route taken, Fresh.self, while index 1 still reads a.
  fresh->SetTable("self", fresh.Get());
  fresh->SetLightUserData(2.0f, &m_nMarker);
  EXPECT_EQ(fresh->GetSize(), 2);
  EXPECT_EQ(fresh->GetType(2.0f), LUA_TLIGHTUSERDATA);
  const CRefPtr<CLOTable> self = fresh->GetTable("self");
  EXPECT_EQ(self->GetPath(), "Fresh.self");
  EXPECT_EQ(self->GetString(1.0f), "a");
  fresh->SetNil("b");
  EXPECT_EQ(fresh->GetType("b"), LUA_TNIL);
}

// A slot beyond the stack (a missing argument) reads as nil and moves nothing.
TEST_F(ValueLayerTest, ASlotTheStackDoesNotHaveReadsAsNil) {
  // One value on the stack puts slot 3 past the top. The constructor must not take the 7 instead,
  // as it would take a slot that exists.
  lua_pushnumber(env.L(), 7);
  const CRefPtr<CLOTable> missing = new CLOTable(3, "VectorIn");
  EXPECT_EQ(env.Top(), 1);
  EXPECT_EQ(lua_tonumber(env.L(), 1), 7);
  // The object itself is nil, so the error names its path alone, without the key x that was asked
  // for.
  EXPECT_EQ(Message(GameExceptionText([&] { missing->GetNumber("x"); })), "VectorIn - не таблица.");
  EXPECT_EQ(Message(GameExceptionText([&] { lua::CLOLuaFunction(-5, "fn", nullptr); })),
            "Ошибка при создании CLOLuaFunction - нет функции");
  EXPECT_EQ(env.Top(), 1);
  lua_pop(env.L(), 1);
}

TEST_F(ValueLayerTest, GetMakesAValueObjectOfTheFieldsType) {
  const CRefPtr<CLOTable> config = lua::GetGlobalTable()->GetTable("Config");
  struct Case {
    const char* key;
    int type;
  };
  const Case cases[] = {{"missing", LUA_TNIL},       {"enabled", LUA_TBOOLEAN}, {"mark", LUA_TLIGHTUSERDATA},
                        {"speed", LUA_TNUMBER},      {"label", LUA_TSTRING},    {"list", LUA_TTABLE},
                        {"act", LUA_TFUNCTION}};
  for (const Case& c : cases) {
    const CRefPtr<CLuaObject> value = config->Get(c.key);
    ASSERT_NE(value.Get(), nullptr) << c.key;
    EXPECT_EQ(value->m_nType, c.type) << c.key;
  }
  EXPECT_FLOAT_EQ(CRefPtr<CLuaObject>(config->Get("speed"))->GetNumber(), 2.5f);
  EXPECT_EQ(CRefPtr<CLuaObject>(config->Get("label"))->GetString(), "fast");
  EXPECT_EQ(CRefPtr<CLuaObject>(config->Get("label"))->GetTable(), nullptr);
  EXPECT_EQ(CRefPtr<CLuaObject>(config->Get("list"))->GetTable()->GetPath(), "GLOBAL.Config.list");
  // Null is not the answer for a missing field, which gives an object of type nil, so a caller
  // that may meet full userdata has to test the pointer.
  EXPECT_EQ(config->Get("file"), nullptr);  // a full userdata
  const CRefPtr<CLOTable> actions = lua::GetGlobalTable()->GetTable("Actions");
  const CRefPtr<CLuaObject> byIndex = actions->Get(1.0f);
  EXPECT_EQ(byIndex->GetString(), "first");
}

TEST_F(ValueLayerTest, FunctionsAreCalledWithTheirTable) {
  const CRefPtr<CLOTable> config = lua::GetGlobalTable()->GetTable("Config");
  const CRefPtr<lua::CLOLuaFunction> act = config->GetFunction("act");
  // act returns self.label and 2, and both results stay on the stack for the caller to clear. The
  // label in slot 1 proves that Config was passed as self.
  act->CallWithSelf();
  ASSERT_EQ(env.Top(), 2);
  EXPECT_STREQ(lua_tostring(env.L(), 1), "fast");
  lua_settop(env.L(), 0);

  lua_pushnumber(env.L(), 1);
  EXPECT_EQ(Message(GameExceptionText([&] { lua::CLOLuaFunction("f", config.Get()); })),
            "Ошибка при создании CLOLuaFunction - нет функции");
  lua_settop(env.L(), 0);

  lua_getglobal(env.L(), "print");
  lua::CallFunction(0);
  EXPECT_EQ(CScriptEnv::Output(), "\n");
}

TEST_F(ValueLayerTest, TheSiblingWalkVisitsTableValuesInNextOrder) {
  const CRefPtr<CLOTable> walk = lua::GetGlobalTable()->GetTable("Walk");
  // The number at index 1 is skipped, so the walk starts at index 2.
  CRefPtr<CLOTable> child = walk->GetFirstChild();
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetPath(), "GLOBAL.Walk[2.0000]");
  EXPECT_FLOAT_EQ(child->GetNumber("a"), 1.0f);
  // Moves this same object on: its path and type change in place, and no new object is returned.
  child->NextSibling();
  EXPECT_EQ(child->m_nType, LUA_TTABLE);
  EXPECT_EQ(child->GetPath(), "GLOBAL.Walk.b");
  child->NextSibling();
  // The end is shown by the type turning nil while the pointer stays set, so a loop has to test
  // m_nType.
  EXPECT_EQ(child->m_nType, LUA_TNIL);

  EXPECT_EQ(lua::GetGlobalTable()->GetFirstChild(), nullptr);  // a root has no parent
  const CRefPtr<CLOTable> mixed = lua::GetGlobalTable()->GetTable("Mixed");
  EXPECT_EQ(mixed->GetFirstChild(), nullptr);  // its only table value has a boolean key

  const CRefPtr<CLOTable> b = walk->GetTable("b");
  // Removal clears the parent's field, so the script sees Walk.b as nil although b still holds its
  // object.
  b->RemoveFromParent();
  EXPECT_EQ(env.Eval("tostring(Walk.b)"), "nil");
}

TEST_F(ValueLayerTest, luaDoFileRunsANamedScript) {
  CScriptArchive archive({{"loaded.lua", "Loaded = (Loaded or 0) + 1"}});
  lua_register(env.L(), "luaDoFile", lua::luaDoFile);
  // The script name is taken from the second argument, and the archive entry is found without its
  // extension being given.
  env.Run("luaDoFile('ignored', 'loaded')");
  EXPECT_EQ(env.Eval("Loaded"), "1");
  lua::DoFile("loaded");
  // 20 is the byte length of the chunk. Loaded goes from 1 to 2 in DoFile and then to 20, so a
  // skipped or repeated run would show.
  lua::DoBuffer("Loaded = Loaded * 10", 20);
  EXPECT_EQ(env.Eval("Loaded"), "20");
}

TEST(ValueLayer, luaDoFileNeedsAString) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {{"luaDoFile()", "В luaDoFile не передали строку."},
                        {"luaDoFile({})", "В luaDoFile передали не строку."}};
  for (const Case& c : cases) {
    CScriptEnv env;
    lua_register(env.L(), "luaDoFile", lua::luaDoFile);
    const std::string text = GameExceptionText([&] { env.Run(c.code); });
    EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
  }
}

// The paths name number keys with four decimals and a point, whatever the locale.
TEST(ValueLayer, NumberKeysAreWrittenWithAPointUnderACommaLocale) {
  // Passing null only asks for the current locale; the answer is copied because a later setlocale
  // call may overwrite it.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // scripts/install-deps generates de_DE.UTF-8: without it this test would prove nothing.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // The keys must be built while the comma locale is active. The last one shows rounding:
  // 1234.56789 gives 1234.5679, where cutting would give 1234.5678.
  const std::string keys = lua::FormatKey(2.0f) + " " + lua::FormatKey(-0.125f) + " " + lua::FormatKey(1234.56789f);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(keys, "2.0000 -0.1250 1234.5679");
}
