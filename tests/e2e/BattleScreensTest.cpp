// The battle's screens built by the real interface classes from the built archive, opened one
// after the other over the game menu of a running world map: the defeat screen shows its
// generated picture and a click closes it, the victory window and the spell book close with
// Escape, the unit panel and the battle's bar take the calls the battle makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/EventInjection.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"

namespace {

class BattleScreens : public testing::Test {
 protected:
  void SetUp() override {
    ST_ENGINE_RUN run;
    m_nWidth = run.width;
    m_nHeight = run.height;
    run.commandLine = "-nologo";
    run.standInWorld = false;
    m_pGame = std::make_unique<CEngineHarness>(run);
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunFrames(6));
    ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
    ASSERT_TRUE(m_pGame->PressKey("Escape"));
    ASSERT_TRUE(m_pGame->RunUntil([&] { return m_pGame->ScreenIsCurrent("GameMenu"); }, 20));
  }

  // Opens the screen from the game menu with the Lua argument table.
  void Open(const std::string& screen, const std::string& args) {
    m_pGame->LuaRun("GUIScene.GameMenu.scene:ChooseScene('" + screen + "', " + args + ")");
    ASSERT_TRUE(m_pGame->RunUntil([&] { return m_pGame->ScreenIsCurrent(screen); }, 20)) << screen;
  }
  void BackToMenu(const std::string& screen) {
    ASSERT_TRUE(m_pGame->RunUntil([&] { return m_pGame->ScreenIsCurrent("GameMenu"); }, 20))
        << screen << " did not close";
  }
  std::vector<std::uint32_t> Shot() {
    EXPECT_TRUE(m_pGame->Step());
    return m_pGame->BackBuffer(&m_nWidth, &m_nHeight);
  }
  std::uint32_t At(const std::vector<std::uint32_t>& picture, int x, int y) const {
    return picture[static_cast<std::size_t>(y) * m_nWidth + x];
  }

  std::unique_ptr<CEngineHarness> m_pGame;
  int m_nWidth = 0, m_nHeight = 0;
};

}  // namespace

TEST_F(BattleScreens, EachScreenOpensTakesTheBattlesCallsAndCloses) {
  // Defeat: the dusk-red picture over the whole screen, the sword's bright blade in the
  // middle; a click goes on.
  Open("Defeat", "{ bgnd = 'scrYouAreDead.tga' }");
  const std::vector<std::uint32_t> defeat = Shot();
  ASSERT_FALSE(defeat.empty());
  const std::uint32_t sky = At(defeat, m_nWidth / 4, 6);  // the cursor stands in the corner
  EXPECT_GT(Channel(sky, 16), Channel(sky, 0) + 8) << std::hex << sky;
  EXPECT_LT(Channel(sky, 16), 0x60) << std::hex << sky;
  const std::uint32_t blade = At(defeat, m_nWidth / 2, m_nHeight * 55 / 100);
  for (int shift : {0, 8, 16}) EXPECT_GT(Channel(blade, shift), 0x90) << std::hex << blade;
  ASSERT_TRUE(InjectMouseButton(InjectedButton::Left, true, m_nWidth / 3, m_nHeight / 3));
  ASSERT_TRUE(m_pGame->RunFrames(2));
  ASSERT_TRUE(InjectMouseButton(InjectedButton::Left, false, m_nWidth / 3, m_nHeight / 3));
  BackToMenu("Defeat");

  // Victory and the spell book: windows that Escape closes.
  m_pGame->LuaRun("TacticLevel.Scene = nil");
  for (const auto& [screen, args] :
       {std::pair<std::string, std::string>{"TacticalEndVictory", "nil"},
        {"SpellBook", "{ Magic = 3, Scene = 'Tactic', CurIntelligence = 7, UnitName = 'Warrior' }"}}) {
    Open(screen, args);
    ASSERT_TRUE(m_pGame->PressKey("Escape"));
    BackToMenu(screen);
  }
  EXPECT_EQ(m_pGame->LuaString("type(GUIScene.SpellBook.SelectedSpell)"), "nil");

  // The unit panel and the battle's bar, called as the battle calls them.
  Open("UnitInfo", "{}");
  m_pGame->LuaRun(
      "local u = GUIScene.UnitInfo\n"
      "u:SetUnit('Archer', Unit.Archer.BattleParams, 40)\n"
      "u:SetInfo({ name = 'Archer', qn = 5, bp = Unit.Archer.BattleParams, spells = {} })");
  ASSERT_TRUE(m_pGame->RunFrames(2));
  EXPECT_EQ(m_pGame->LuaString("tostring(GUIScene.UnitInfo.shown)"), "true");
  m_pGame->LuaRun("GUIScene.UnitInfo:Hide()");
  ASSERT_TRUE(m_pGame->RunFrames(2));
  m_pGame->LuaRun("GUIScene.UnitInfo.scene:OnOk()");
  BackToMenu("UnitInfo");

  Open("TacticLevel", "nil");
  m_pGame->LuaRun(
      "local s = GUIScene.TacticLevel\n"
      "s:NextTroop('Wolf', 8) s:SetNumTurn(2) s.isEnemyTurn = true s:Update()");
  ASSERT_TRUE(m_pGame->RunFrames(2));
  EXPECT_EQ(m_pGame->LuaString("GUIScene.TacticLevel.troopText:GetText()"), "Wolves (8)");
  EXPECT_EQ(m_pGame->LuaString("GUIScene.TacticLevel.turnText:GetText()"), "Turn 2");
  m_pGame->LuaRun("GUIScene.TacticLevel.isEnemyTurn = false GUIScene.TacticLevel.scene:OnOk()");
  BackToMenu("TacticLevel");
}
