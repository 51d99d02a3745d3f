// The hero's gold in the content's save (Serialize.lua): written as the hero has it, given
// back to the hero a load builds (within what his purse holds), a save without it leaving
// the new hero's, and values that are no amount refused before anything is applied.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// A hero with the purse of the game's: whole amounts, added and taken; arguments outside
// what it holds are errors.
constexpr const char* kPurse = R"(
function NewHero(gold)
  local purse = gold
  local function amount(n)
    assert(type(n) == "number" and n == n and n > -2147483649 and n < 2147483648, "argument is outside the range of gold")
    return n >= 0 and math.floor(n) or -math.floor(-n)
  end
  return {
    GetGold = function(self) return purse end,
    AddGold = function(self, n) purse = math.max(-2147483648, math.min(2147483647, purse + amount(n))) end,
    SubGold = function(self, n) purse = math.max(-2147483648, math.min(2147483647, purse - amount(n))) end,
  }
end
)";

class HeroGoldContentTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Lua.Run("DoFile = function() end");
    m_Lua.Run(ContentFile("utils.lua").c_str());
    m_Lua.Run(ContentFile("Serialize.lua").c_str());
    m_Lua.Run(kPurse);
  }
  std::string Eval(const std::string& expression) const { return m_Lua.Eval(expression); }
  void Run(const std::string& code) const { m_Lua.Run(code.c_str()); }

  // The game saved as the game saves it (as text) with the hero holding `gold`, the save
  // read back and damaged by `damage`, then checked and loaded into a new hero: the check's
  // error, or the new hero's gold.
  std::string SaveAndLoad(const std::string& gold, const std::string& damage) const {
    Run("WorldHero = NewHero(" + gold + ") Serialize = {} SerializeTables:Save(Serialize)");
    const std::string text = Eval("utils.GetTextTable(Serialize, '', true)");
    Run("WorldHero = NewHero(1000) Serialize = assert(loadstring('return {' .. [==[" + text + "]==] .. '}'))() " +
        damage);
    const std::string refused =
        Eval("select(2, pcall(SerializeTables.Check, SerializeTables, Serialize)) or 'ok'");
    if (refused != "ok") return refused;
    Run("SerializeTables:Load(Serialize)");
    return Eval("string.format('%d', WorldHero:GetGold())");
  }

  CScriptEnv m_Lua;
};

}  // namespace

TEST_F(HeroGoldContentTest, TheLoadedHeroHasTheGoldSavedWithHim) {
  const struct {
    const char* gold;
    const char* loaded;
  } cases[] = {
      {"1500", "1500"}, {"0", "0"}, {"-40", "-40"}, {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveAndLoad(c.gold, ""), c.loaded) << c.gold;
  // A save keeps numbers as floats: the fullest purse comes back as 2^31, and gold past
  // either end of the purse is the most it holds.
  const struct {
    const char* saved;
    const char* loaded;
  } beyond[] = {{"2147483648", "2147483647"}, {"1e12", "2147483647"}, {"-1e12", "-2147483648"}, {"10.75", "10"}};
  for (const auto& c : beyond)
    EXPECT_EQ(SaveAndLoad("5", std::string("Serialize.HeroGold = ") + c.saved), c.loaded) << c.saved;
}

TEST_F(HeroGoldContentTest, ASaveWithoutGoldOrWithoutAHeroLeavesTheNewHerosPurse) {
  EXPECT_EQ(SaveAndLoad("1500", "Serialize.HeroGold = nil"), "1000") << "a save from before the gold was kept";
  // Saved where no hero runs: nothing is written for him.
  Run("WorldHero = nil Serialize = {} SerializeTables:Save(Serialize)");
  EXPECT_EQ(Eval("type(Serialize.HeroGold)"), "nil");
  // A hero whose object has gone answers with an error: the save goes on without his gold.
  Run("WorldHero = { GetGold = function() error('CHero is gone') end } Serialize = {} SerializeTables:Save(Serialize)");
  EXPECT_EQ(Eval("type(Serialize.HeroGold)"), "nil");
}

TEST_F(HeroGoldContentTest, GoldThatIsNoAmountIsRefusedBeforeAnythingIsApplied) {
  for (const char* gold : {"'1500'", "{}", "0/0", "1/0", "-1/0", "true", "function() end"}) {
    EXPECT_EQ(SaveAndLoad("1500", std::string("Serialize.HeroGold = ") + gold), "Serialize.HeroGold is not an amount of gold")
        << gold;
    EXPECT_EQ(Eval("WorldHero:GetGold()"), "1000") << gold;
  }
}
