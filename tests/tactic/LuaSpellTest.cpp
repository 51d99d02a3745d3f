// The one-shot Lua spell over the real Lua VM: what each target type accepts, the second
// click, the order of the script's functions, the ground point handed to the script, and
// scripts that do not keep the contract.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>
#include <string>

#include "render/iHeightMap.h"
#include "tactic/LuaSpell.h"
#include "tactic/SpellsManager.h"
#include "tests/tactic/TroopTestEnv.h"

namespace {

// Flat ground at a height that two decimals round (12.345 -> 12.35 would be "12,35" in a
// German locale's printf).
class CFlatGround : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return m_fHeight; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
  float m_fHeight = 12.346f;
};

// Archive names are lower case, as the pak tool stores them.
// A script defining SpellAct[name] with the given Type expression; the functions write the
// order they ran in into the global `Log`.
std::string SpellScript(const std::string& name, const std::string& type) {
  return "SpellAct = SpellAct or {}\n"
         "SpellAct." + name + " = { Type = " + type + ",\n"
         "  PreBegin = function(self) Log = (Log or '') .. 'PreBegin;' end,\n"
         "  Begin = function(self) Log = (Log or '') .. 'Begin;' end,\n"
         "  PostEnd = function(self) Log = (Log or '') .. 'PostEnd;' end,\n"
         "  SetHealthBar = function(self) Log = (Log or '') .. 'SetHealthBar;' end }\n";
}

class LuaSpellTest : public testing::Test {
 protected:
  LuaSpellTest()
      : m_Archive({
            {"spf01_enemy.lua", SpellScript("spF01_Enemy", "1.9")},
            {"spf04_own.lua", SpellScript("spF04_Own", "3")},
            {"spf08_point.lua", SpellScript("spF08_Point", "4")},
            {"spf09_any.lua", SpellScript("spF09_Any", "5")},
            {"spf10_none.lua", SpellScript("spF10_None", "2")},
            {"spa08_huge.lua", SpellScript("spA08_Huge", "1e30")},
            {"spa09_nan.lua", SpellScript("spA09_NaN", "0/0")},
            {"spa10_text.lua", SpellScript("spA10_Text", "'4'")},
            {"spw01_beginnumber.lua", "SpellAct = { spW01_BeginNumber = { Type = 1, Begin = 5 } }"},
            {"spw10_noentry.lua", "SpellAct = { Other = { Type = 1, Begin = function() end } }"},
            {"spf05_notable.lua", "SpellAct = 3"},
        }) {
    m_Env.m_Lua.Run("Spell = {}");
    m_pEnemy = m_Env.MakeSide(1, {"MakeTroop('Wolf', 1)"})[0].m_live[0];
    m_pOwn = m_Env.MakeSide(0, {"MakeTroop('Wolf', 1)"})[0].m_live[0];
  }
  ~LuaSpellTest() override { KillSingleton<nSpell::SpellsManager>(); }

  // Lua spells are made directly: some ids here are lasting spells in the manager's table.
  std::unique_ptr<nSpell::LuaSpell> Make(const std::string& name) {
    return std::make_unique<nSpell::LuaSpell>(nScript::Table("Spell"), name);
  }
  std::string Eval(const std::string& expression) { return m_Env.m_Lua.Eval(expression); }

  CTroopTestEnv m_Env;
  CScriptArchive m_Archive;
  CTacticCreature* m_pEnemy = nullptr;
  CTacticCreature* m_pOwn = nullptr;
};

}  // namespace

TEST_F(LuaSpellTest, TargetsFollowTheTypeAndTheCreaturesSide) {
  const struct {
    const char* name;
    int type;
    bool enemy, own, point;
  } cases[] = {
      {"spF01_Enemy", 1, true, false, false},  // 1.9 truncates to 1
      {"spF04_Own", 3, false, true, false},
      {"spF08_Point", 4, false, false, true},
      {"spF09_Any", 5, true, true, false},
      {"spF10_None", 2, false, false, false},
      {"spA08_Huge", 0, false, false, false},  // out of int range: no target
      {"spA09_NaN", 0, false, false, false},
      {"spA10_Text", 0, false, false, false},  // a string is no Type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = Make(c.name);
    EXPECT_EQ(spell->GetType(), c.type);
    EXPECT_EQ(spell->CanTargetCreature(m_pEnemy), c.enemy);
    EXPECT_EQ(spell->CanTargetCreature(m_pOwn), c.own);
    EXPECT_EQ(spell->CanTargetPoint(1.0f, 2.0f, 3.0f), c.point);
  }
}

TEST_F(LuaSpellTest, SecondClickTakesEveryPointAndNoCreatureAndKeepsTheStoredPoint) {
  auto any = Make("spF09_Any");
  m_Env.m_Lua.Run("SpellAct.spF09_Any.isSecondClick = true");
  EXPECT_FALSE(any->CanTargetCreature(m_pEnemy));
  EXPECT_TRUE(any->CanTargetPoint(0.0f, 0.0f, 0.0f));
  m_Env.m_Lua.Run("SpellAct.spF09_Any.isSecondClick = false");
  EXPECT_TRUE(any->CanTargetCreature(m_pEnemy));

  // The point stored before the second click is the one the spell casts at.
  auto point = Make("spF08_Point");
  ASSERT_TRUE(point->CanTargetPoint(10.0f, 99.0f, -20.0f));
  m_Env.m_Lua.Run("SpellAct.spF08_Point.isSecondClick = true");
  EXPECT_TRUE(point->CanTargetPoint(55.0f, 0.0f, 66.0f));
  EXPECT_FALSE(point->CanTargetCreature(m_pOwn));
  point.release()->Cast();
  EXPECT_EQ(Eval("SpellGroundInfo.x"), "10");
  EXPECT_EQ(Eval("SpellGroundInfo.z"), "-20");
}

TEST_F(LuaSpellTest, PreBeginRunsAtCreationAndPostEndWhenCastDeletesTheSpell) {
  nSpell::LuaSpell* spell = Make("spF01_Enemy").release();
  EXPECT_EQ(Eval("Log"), "PreBegin;");
  spell->SetHealthBar();
  EXPECT_EQ(Eval("Log"), "PreBegin;SetHealthBar;");
  spell->Cast();  // deletes the spell: ASan reports any later use
  EXPECT_EQ(Eval("Log"), "PreBegin;SetHealthBar;Begin;PostEnd;");
}

TEST_F(LuaSpellTest, GroundPointCarriesTheTerrainHeightWithTwoDecimalsInAnyLocale) {
  // A value that is no number would make the chunk invalid Lua ("-inf"): it is written as 0.
  EXPECT_EQ(nSpell::LuaSpell::FormatGroundInfo(std::nanf(""), -INFINITY, 2.0f),
            "SpellGroundInfo = { x = 0.00, y = 0.00, z = 2.00 };");
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr) {
    GTEST_SKIP() << "no German locale";
  }
  EXPECT_EQ(nSpell::LuaSpell::FormatGroundInfo(1.0f, 12.346f, -3.5f),
            "SpellGroundInfo = { x = 1.00, y = 12.35, z = -3.50 };");
  CFlatGround ground;
  iHeightMap::SetInstance(&ground);
  nSpell::LuaSpell* spell = Make("spF08_Point").release();
  ASSERT_TRUE(spell->CanTargetPoint(4.126f, 500.0f, 8.0f));
  spell->Cast();
  iHeightMap::SetInstance(nullptr);
  std::setlocale(LC_ALL, saved.c_str());
  // The clicked height (500) is not used; the written numbers have two decimals.
  EXPECT_EQ(Eval("SpellGroundInfo.y == 12.35 and SpellGroundInfo.x == 4.13 and 'ok'"), "ok");
}

TEST_F(LuaSpellTest, BrokenScriptsAreErrorsNamingTheSpell) {
  const struct {
    const char* name;
  } cases[] = {{"spW01_BeginNumber"}, {"spW10_NoEntry"}, {"spF05_NoTable"}, {"spZ99_NoScript"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Make(c.name);
      ADD_FAILURE() << "no error";
    } catch (const CGameException& error) {
      EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
  }
  // Through the manager too: the caller gets the error, not a half-made spell; a name that
  // is no script name never reaches the file layer.
  for (const char* name : {"spZ99_NoScript", "", "../spF01_Enemy", "spF01_Enemy.lua", "spF01 Enemy", "sp/F01"}) {
    EXPECT_THROW(nSpell::SpellsManager::Instance()->CreateSpell(name), CGameException) << name;
  }
  EXPECT_THROW(nSpell::SpellsManager::Instance()->CreateSpell(std::string(121, 'a')), CGameException);
  EXPECT_EQ(Eval("Log"), "nil");
}
