// Table handles: raw reads and writes with their defaults, nested fields through the
// proxies, walks, and the stack left as found.
#include "script/Table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "script/Function.h"
#include "tests/script/ScriptTestEnv.h"

using nScript::Table;

namespace {

class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    env.Run(
        "T = { num = 2.5, numstr = '7', abc = 'abc', f = false, t = true, one = 1, zero = 0.1,\n"
        "      sub = { deep = { leaf = 'green', n = 3 }, list = { 'a', 'b', 'c' } },\n"
        "      [1] = 10, [2] = 'second' }\n"
        "setmetatable(T, { __index = function() return 'from metatable' end,\n"
        "                  __newindex = function() error('metatable written') end })\n"
        "Number = 5");
  }

  CScriptEnv env;
};

}  // namespace

TEST_F(TableTest, GettersReadRawFieldsWithTheirDefaults) {
  const Table t("T");
  EXPECT_FLOAT_EQ(t.GetNumber("num"), 2.5f);
  EXPECT_FLOAT_EQ(t.GetNumber("numstr"), 7.0f);
  EXPECT_EQ(t.GetNumber("missing"), 0.0f);  // raw: the __index metamethod is not asked
  EXPECT_EQ(t.GetNumber("missing", 5.0f), 5.0f);
  EXPECT_EQ(t.GetNumber("abc", 5.0f), 0.0f);  // present but not numeric: 0, not the default
  EXPECT_EQ(t.GetNumber("sub", 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(t.GetNumber(1), 10.0f);

  EXPECT_FALSE(t.GetBool("f", true));
  EXPECT_TRUE(t.GetBool("missing", true));
  EXPECT_FALSE(t.GetBool("missing"));
  EXPECT_TRUE(t.GetBool("zero"));  // only nil and false are false
  EXPECT_TRUE(t.GetBool(2));

  EXPECT_EQ(t.GetString("abc"), "abc");
  EXPECT_EQ(t.GetString("one"), "1");
  EXPECT_EQ(t.GetString(2), "second");
  EXPECT_EQ(t.GetString("missing", "dflt"), "dflt");
  // Numbers are double in this Lua build: 0.1 reads back as 0.1.
  EXPECT_EQ(t.GetString("zero"), "0.1");

  EXPECT_EQ(t.GetType("sub"), LUA_TTABLE);
  EXPECT_EQ(t.GetType("missing"), LUA_TNIL);
  EXPECT_EQ(t.GetType(2), LUA_TSTRING);
  EXPECT_FALSE(t.IsFunction("abc"));
  EXPECT_EQ(t.GetSize(), 2);
  EXPECT_EQ(env.Top(), 0);
}

TEST_F(TableTest, StringsAreReadOnlyFromStringsAndNumbers) {
  const Table t("T");
  EXPECT_EQ(GameExceptionText([&] { t.GetString("sub"); }).rfind(".sub - не строка.", 0), 0u);
  EXPECT_EQ(GameExceptionText([&] { t.GetString("missing"); }).rfind(".missing - не строка.", 0), 0u);
  EXPECT_EQ(GameExceptionText([&] { t.GetString(3); }).rfind("[3] - не строка.", 0), 0u);
  EXPECT_EQ(GameExceptionText([&] { t.GetString("f", "dflt"); }).rfind(".f - не строка.", 0), 0u);
  EXPECT_EQ(env.Top(), 0);
}

TEST_F(TableTest, HandlesOfMissingOrNonTableValues) {
  EXPECT_EQ(GameExceptionText([] { Table("Number"); }).rfind(".Number - не Lua-таблица.", 0), 0u);
  EXPECT_EQ(GameExceptionText([] { Table("Nothing"); }).rfind(".Nothing - не Lua-таблица.", 0), 0u);

  const Table t("T");
  const Table missing = t.GetTable("missing");
  EXPECT_EQ(missing.m_nRef, LUA_REFNIL);
  const Table copy(missing);
  EXPECT_EQ(copy.m_nRef, LUA_REFNIL);
  const Table byDefault = t.GetTable("missing", t);
  EXPECT_TRUE(byDefault == t);

  // Reading through a handle that holds no table names the field instead of crashing.
  EXPECT_NE(GameExceptionText([&] { missing.GetNumber("x"); }).find(".x"), std::string::npos);
  const Table text = t.GetTable("abc");
  EXPECT_NE(GameExceptionText([&] { text.SetNumber(1, 2.0f); }).find("[1]"), std::string::npos);
  EXPECT_EQ(env.Top(), 0);
}

TEST_F(TableTest, SettersWriteRawAndKeepTheStack) {
  const Table t("T");
  const Table fresh(Table::ECreate::New);
  lua_pushstring(env.L(), "below");  // the stack below must survive every operation
  t.SetNumber("n", 0.25f);
  t.SetString("s", "text");
  t.SetBool("b", false);
  t.SetTable("fresh", fresh);
  t.SetNumber(std::string("idx"), 3.0f);
  t.SetString(3, "third");
  t.SetNil("abc");
  t.SetFunction("fn", nScript::Function("print"));
  ASSERT_EQ(env.Top(), 1);
  EXPECT_STREQ(lua_tostring(env.L(), 1), "below");
  lua_settop(env.L(), 0);

  EXPECT_EQ(env.Eval("rawget(T, 'n')"), "0.25");
  EXPECT_EQ(env.Eval("rawget(T, 's')"), "text");
  EXPECT_EQ(env.Eval("tostring(rawget(T, 'b'))"), "false");
  EXPECT_EQ(env.Eval("type(rawget(T, 'fresh'))"), "table");
  EXPECT_EQ(env.Eval("rawget(T, 3)"), "third");
  EXPECT_EQ(env.Eval("rawget(T, 'abc')"), "nil");
  EXPECT_EQ(env.Eval("#T"), "3");
  EXPECT_EQ(env.Eval("tostring(rawequal(rawget(T, 'fn'), print))"), "true");
  EXPECT_TRUE(t.GetTable("fresh") == fresh);
}

TEST_F(TableTest, ProxiesReadNestedFields) {
  const Table t("T");
  const std::string leaf = t["sub"]["deep"]["leaf"];
  EXPECT_EQ(leaf, "green");
  const Table deep = t["sub"]["deep"];
  EXPECT_FLOAT_EQ(deep.GetNumber("n"), 3.0f);
  const float number = t["num"];
  EXPECT_FLOAT_EQ(number, 2.5f);
  const std::string second = t[2];
  EXPECT_EQ(second, "second");
  const std::string listed = t["sub"]["list"][3];
  EXPECT_EQ(listed, "c");
  const Table list = t[std::string("sub")]["list"];
  EXPECT_EQ(list.GetSize(), 3);
  const Table viaString = t["sub"][std::string("deep")];
  EXPECT_EQ(viaString.GetString("leaf"), "green");
  t[4] = 4.5f;
  t[5] = std::string("five");
  EXPECT_EQ(env.Eval("rawget(T, 4) .. rawget(T, 5)"), "4.5five");
  EXPECT_EQ(env.Top(), 0);
}

TEST_F(TableTest, IteratorsWalkKeysAndTheArrayPart) {
  const Table sub = Table("T").GetTable("sub");
  std::map<std::string, int> seen;
  {
    Table::iterator it(sub.begin());
    for (; it != sub.end(); ++it) {
      EXPECT_EQ(env.Top(), 3);  // table, key, value
      const Table value = *it;
      seen[lua_tostring(env.L(), -2)] = value.GetSize();
    }
  }
  EXPECT_EQ(seen, (std::map<std::string, int>{{"deep", 0}, {"list", 3}}));
  EXPECT_EQ(env.Top(), 0);

  std::string letters;
  {
    const Table list = sub.GetTable("list");
    Table::i_iterator it(list.begin());
    for (; it != list.end(); ++it) letters += lua_tostring(env.L(), -1);
  }
  EXPECT_EQ(letters, "abc");
  EXPECT_EQ(env.Top(), 0);

  {
    const Table empty(Table::ECreate::New);
    Table::iterator it(empty.begin());
    EXPECT_FALSE(it != empty.end());
  }
  EXPECT_EQ(env.Top(), 0);

  EXPECT_EQ(GameExceptionText([] { Table::iterator it(7); }).rfind("Создание Table::iterator не из таблицы!", 0), 0u);
  EXPECT_EQ(GameExceptionText([] { Table::i_iterator it(7); }).rfind("Создание Table::i_iterator не из таблицы!", 0),
            0u);
  Table::iterator it(sub.begin());
  EXPECT_EQ(GameExceptionText([&] { (void)(it != 7); }).rfind("Сравнение Table::iterator не с Table::end()!", 0), 0u);
}

TEST_F(TableTest, CopiesShareTheValueAndEqualityIsRaw) {
  Table a("T");
  Table b = a.GetTable("sub");
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  const int ref = b.m_nRef;
  EXPECT_NE(ref, a.m_nRef);  // each handle holds its own reference
  a = Table();
  EXPECT_EQ(a.m_nRef, LUA_REFNIL);
  EXPECT_FLOAT_EQ(b.GetNumber("num"), 2.5f);
  Table moved(std::move(b));
  EXPECT_EQ(moved.m_nRef, ref);
  EXPECT_EQ(b.m_nRef, LUA_REFNIL);  // NOLINT: a moved-from handle is empty
  a = std::move(moved);
  EXPECT_EQ(a.m_nRef, ref);
}
