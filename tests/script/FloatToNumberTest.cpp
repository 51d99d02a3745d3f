// Floats handed to Lua: a script comparing with its own literal (v == 0.1) must see the
// number it wrote, whichever way the program pushed the float, and reading the number back
// must give the program's float again.
#include "script/FloatToNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "core/RefPtr.h"
#include "script/LuaLayer.h"
#include "script/Table.h"
#include "script/TableGive.h"
#include "tests/script/ScriptTestEnv.h"

using nScript::FloatToNumber;
using nScript::Table;
using nScript::TableGive;

namespace {

std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Values that the game's scripts compare with literals of their own.
struct ST_LITERAL_CASE {
  float value;
  const char* literal;
};

const ST_LITERAL_CASE g_Literals[] = {
    {0.1f, "0.1"},
    {0.2f, "0.2"},
    {1.0f / 3.0f, "0.33333334"},
    {33.333332f, "33.333332"},  // the fixed step of the game's logic
    {1.5f, "1.5"},
    {0.05f, "0.05"},
    {3.1415927f, "3.1415927"},
    {1.5707964f, "1.5707964"},
    {-2.7f, "-2.7"},
    {1e30f, "1e30"},
    {16777216.0f, "16777216"},
    {123456.79f, "123456.79"},
    {1e-45f, "1e-45"},  // the smallest subnormal
    {0.0f, "0"},
};

}  // namespace

TEST(FloatToNumber, GivesTheDoubleOfTheShortestDecimal) {
  for (const ST_LITERAL_CASE& c : g_Literals) {
    EXPECT_EQ(FloatToNumber(c.value), std::stod(c.literal)) << c.literal;
  }
  EXPECT_EQ(FloatToNumber(0.1f), 0.1);
  EXPECT_NE(FloatToNumber(0.1f), static_cast<double>(0.1f));

  // -0 keeps its sign.
  EXPECT_EQ(Bits(FloatToNumber(-0.0f)), Bits(-0.0));

  // Values without a decimal text, or whose decimal's double would not narrow back to them,
  // are widened as they stand: the largest float (its text 3.4028235e38 lies beyond the
  // float range as a double) and 7.038531e-26 (its double narrows to the next float).
  const float widened[] = {FLT_MAX, -FLT_MAX, 7.038531e-26f, -7.038531e-26f};
  for (const float value : widened) {
    EXPECT_EQ(Bits(FloatToNumber(value)), Bits(static_cast<double>(value))) << value;
  }
  EXPECT_EQ(FloatToNumber(std::numeric_limits<float>::infinity()), std::numeric_limits<double>::infinity());
  EXPECT_EQ(FloatToNumber(-std::numeric_limits<float>::infinity()), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(FloatToNumber(std::numeric_limits<float>::quiet_NaN())));
}

// A spread of bit patterns over the whole float range, each of which must narrow back to
// itself; every finite float was checked once this way.
TEST(FloatToNumber, NarrowingTheNumberGivesTheSameFloat) {
  int checked = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    float value = 0.0f;
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isfinite(value)) continue;
    const double number = FloatToNumber(value);
    ASSERT_EQ(Bits(static_cast<float>(number)), pattern) << value;
    ++checked;
  }
  EXPECT_GT(checked, 1000000);
}

namespace {

// The plain form of the conversion: the float's shortest text read back as a double.
double TextRoundTrip(float value) {
  if (!std::isfinite(value)) return value;
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  double decimal = 0.0;
  std::from_chars(text, written.ptr, decimal);
  if (std::fabs(decimal) > FLT_MAX || static_cast<float>(decimal) != value) return value;
  return decimal;
}

}  // namespace

// Integers skip the text, and short decimals are read without the general reader: both
// must give exactly what the text round trip gives (every float was compared once).
TEST(FloatToNumber, TheQuickPathsGiveWhatTheTextGives) {
  const float edges[] = {16777216.0f, -16777216.0f, 16777215.0f, 16777218.0f, -16777218.0f, 3e10f, 1e22f,
                         1e23f,       8388607.5f,   0.5f,        -0.25f,      1e-5f,        123456.79f, 1.17549435e-38f,
                         4e-45f,      2147483648.0f, -2147483904.0f, 9.999999e21f, 1.0000001e22f, 0.1f};
  for (const float value : edges) {
    EXPECT_EQ(Bits(FloatToNumber(value)), Bits(TextRoundTrip(value))) << value;
  }
  int checked = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    float value = 0.0f;
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isnan(value)) continue;
    ASSERT_EQ(Bits(FloatToNumber(value)), Bits(TextRoundTrip(value))) << value;
    ++checked;
  }
  EXPECT_GT(checked, 1000000);
}

namespace {

// One way in which the program writes a float into Lua: Write stores it where the chunk
// Where reads it, Read reads it back the way the program would.
struct ST_PUSH_SITE {
  const char* name;
  std::function<void(float)> write;
  const char* where;
  std::function<float()> read;
};

class FloatPushTest : public testing::Test {
 protected:
  void SetUp() override {
    env.Run("T = {}");
    CSingleton<lua::CLua>::Instance();
    m_Sites = {
        {"TableGive", [](float v) {
           TableGive out;
           out << v;
           lua_setglobal(nScript::g_pLuaState, "V");
         },
         "V", [] { return Table("_G").GetNumber("V"); }},
        {"Table::SetNumber by key", [](float v) { Table("T").SetNumber("v", v); }, "T.v",
         [] { return Table("T").GetNumber("v"); }},
        {"Table::SetNumber by index", [](float v) { Table("T").SetNumber(3, v); }, "T[3]",
         [] { return Table("T").GetNumber(3); }},
        {"Table index proxy", [](float v) { Table("T")[4] = v; }, "T[4]", [] { return Table("T").GetNumber(4); }},
        {"CLOTable::SetNumber by key",
         [](float v) {
           const CRefPtr<lua::CLOTable> t = lua::GetGlobalTable()->GetTable("T");
           t->SetNumber("layer", v);
         },
         "T.layer",
         [] {
           const CRefPtr<lua::CLOTable> t = lua::GetGlobalTable()->GetTable("T");
           return t->GetNumber("layer");
         }},
        {"CLOTable::SetNumber by index",
         [](float v) {
           const CRefPtr<lua::CLOTable> t = lua::GetGlobalTable()->GetTable("T");
           t->SetNumber(5.0f, v);
         },
         "T[5]",
         [] {
           const CRefPtr<lua::CLOTable> t = lua::GetGlobalTable()->GetTable("T");
           return t->GetNumber(5.0f);
         }},
    };
  }
  void TearDown() override {
    KillSingleton<lua::CLua>();
    EXPECT_EQ(env.Top(), 0);
  }

  CScriptEnv env;
  std::vector<ST_PUSH_SITE> m_Sites;
};

}  // namespace

TEST_F(FloatPushTest, EverySiteGivesTheScriptsOwnLiteral) {
  for (const ST_PUSH_SITE& site : m_Sites) {
    for (const ST_LITERAL_CASE& c : g_Literals) {
      site.write(c.value);
      EXPECT_EQ(env.Eval(std::string("tostring(") + site.where + " == " + c.literal + ")"), "true")
          << site.name << ": " << c.literal << " arrived as "
          << env.Eval(std::string("string.format('%.17g', ") + site.where + ")");
      EXPECT_EQ(Bits(site.read()), Bits(c.value)) << site.name << ": " << c.literal;
    }
    // -0 arrives as -0: 1 / -0 is minus infinity.
    site.write(-0.0f);
    EXPECT_EQ(env.Eval(std::string("tostring(1 / ") + site.where + " == -math.huge)"), "true") << site.name;
    EXPECT_EQ(Bits(site.read()), Bits(-0.0f)) << site.name;
  }
}

TEST_F(FloatPushTest, EverySiteHandsOverExtremesAsTheyAre) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const ST_PUSH_SITE& site : m_Sites) {
    const std::string v = site.where;
    site.write(inf);
    EXPECT_EQ(env.Eval("tostring(" + v + " == math.huge)"), "true") << site.name;
    EXPECT_EQ(site.read(), inf) << site.name;
    site.write(-inf);
    EXPECT_EQ(env.Eval("tostring(" + v + " == -math.huge)"), "true") << site.name;
    site.write(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(env.Eval("tostring(" + v + " ~= " + v + ")"), "true") << site.name;
    EXPECT_TRUE(std::isnan(site.read())) << site.name;

    // Floats whose decimal cannot be used still read back unchanged.
    for (const float value : {FLT_MAX, -FLT_MAX, 7.038531e-26f, FLT_MIN}) {
      site.write(value);
      EXPECT_EQ(Bits(site.read()), Bits(value)) << site.name << ": " << value;
    }
  }
}

// The value layer's number keys are floats too: the script's t[0.1] is the program's 0.1f.
TEST_F(FloatPushTest, ValueLayerNumberKeysMatchTheScriptsKeys) {
  env.Run("T[0.1] = 'tenth'  T[1.5] = { n = 2 }  T[33.333332] = 7");
  const CRefPtr<lua::CLOTable> t = lua::GetGlobalTable()->GetTable("T");
  EXPECT_EQ(t->GetString(0.1f), "tenth");
  EXPECT_EQ(t->GetNumber(33.333332f), 7.0f);
  EXPECT_EQ(t->GetType(1.5f), LUA_TTABLE);

  t->SetString(0.05f, "twentieth");
  EXPECT_EQ(env.Eval("T[0.05]"), "twentieth");

  // A child keyed by a float finds its own field again.
  {
    const CRefPtr<lua::CLOTable> child = t->GetTable(1.5f);
    EXPECT_EQ(child->GetNumber("n"), 2.0f);
    child->RemoveFromParent();
  }
  EXPECT_EQ(env.Eval("tostring(T[1.5])"), "nil");
}
