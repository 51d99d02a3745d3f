// The shipped battle against the pack of the old forest, played by input only: a player who
// fights plainly (each troop strikes what it reaches, else walks toward the nearest wolf; the
// hero stays back and strikes only what comes to him) wins and reads "Victory!"; a player
// who only presses Space loses and sees the fallen hero's picture. Nothing of the content is
// changed and no script is run in the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "gui/Text.h"
#include "screens/TLEndVictoryScene.h"
#include "platform/CRuntime.h"
#include "render/RenderString.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"

namespace {

// The text of the current screen that reads so; null when there is none.
nGUI::Text* CaptionOnScreen(CEngineHarness& game, const std::string& caption) {
  auto* screen = dynamic_cast<GUIScene*>(game.Engine()->GetCurrentScene());
  if (screen == nullptr) return nullptr;
  for (CUpdateObject* object : screen->GetObjects()) {
    auto* text = dynamic_cast<nGUI::Text*>(object);
    if (text != nullptr && text->GetString() != nullptr && text->GetString()->GetText() == caption) return text;
  }
  return nullptr;
}

// Whether the caption draws: the picture changes when its text is taken away.
bool CaptionDraws(CEngineHarness& game, nGUI::Text* text) {
  if (!game.RunFrames(2)) return false;
  const std::vector<std::uint32_t> shown = game.BackBuffer();
  const std::string caption = text->GetString()->GetText();
  text->GetString()->SetText("");
  const bool ran = game.RunFrames(2);
  const std::vector<std::uint32_t> hidden = game.BackBuffer();
  text->GetString()->SetText(caption);
  return ran && !shown.empty() && 1.0 - SameShare(shown, hidden, 10) > 0.0005;
}

// The battle's chances (the creatures' idle poses, the order of equal troops) are seeded: the
// plain fight is won on another seed than the whole demo's (7), which wins it too.
class BattleOutcome : public testing::Test {
 protected:
  void Begin(unsigned seed) {
    m_nSeed = seed;
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, seed));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
    m_pBattle->AcceptBattleOf("ForestWolves");
    ASSERT_FALSE(HasFatalFailure());
    m_pBattle->RunOpening();
  }

  unsigned m_nSeed = 0;
  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
};

TEST_F(BattleOutcome, APlainFightBeatsThePack) {
  ASSERT_NO_FATAL_FAILURE(Begin(23));
  const E_BATTLE_END end = m_pBattle->PlayPlainStrategy();
  std::printf("[ plain fight ] seed %u: %s after %d rounds\n", m_nSeed,
              end == E_BATTLE_END::Victory ? "won" : end == E_BATTLE_END::Defeat ? "lost" : "unfinished",
              m_pBattle->m_nRounds);
  ASSERT_EQ(end, E_BATTLE_END::Victory) << "after " << m_pBattle->m_nRounds << " rounds: " << m_pBattle->m_sLog;
  nGUI::Text* title = CaptionOnScreen(*m_pGame, "Victory!");
  ASSERT_NE(title, nullptr) << "the victory window has no title";
  EXPECT_TRUE(CaptionDraws(*m_pGame, title)) << "\"Victory!\" is not drawn";
  // The account of the battle opens from the window; it says how to leave it, and a left click
  // anywhere (its way back, with Escape) returns to the window.
  ASSERT_TRUE(m_pGame->ClickLink("Results")) << "no Results link";
  const auto account = [&] { return dynamic_cast<CTLEndVictoryScene*>(m_pGame->Engine()->GetCurrentScene()); };
  ASSERT_TRUE(m_pGame->RunUntil([&] { return account() != nullptr; }, 30)) << "no battle account";
  bool told = false;
  for (std::size_t i = 0; i < account()->GetStringCount(); ++i)
    told = told || account()->GetString(i)->GetText() == "Click or press Escape to go back";
  EXPECT_TRUE(told) << "the account does not say how to leave it";
  ASSERT_TRUE(m_pGame->ClickAt(200, 200));
  ASSERT_TRUE(m_pGame->RunUntil([&] { return m_pGame->ScreenIsCurrent("TacticalEndVictory"); }, 30))
      << "a click did not close the account";
}

TEST_F(BattleOutcome, OnlyPassingLosesTheHero) {
  ASSERT_NO_FATAL_FAILURE(Begin(7));
  const E_BATTLE_END end = m_pBattle->PassEveryTurn();
  std::printf("[ only Space ] seed %u: %s after %d rounds\n", m_nSeed,
              end == E_BATTLE_END::Victory ? "won" : end == E_BATTLE_END::Defeat ? "lost" : "unfinished",
              m_pBattle->m_nRounds);
  ASSERT_EQ(end, E_BATTLE_END::Defeat) << "after " << m_pBattle->m_nRounds << " rounds";
  ASSERT_TRUE(m_pGame->RunFrames(4));
  EXPECT_EQ(m_pGame->LuaString("GUIScene.Defeat.picture"), "scrYouAreDead.tga");
  nGUI::Text* line = CaptionOnScreen(*m_pGame, "Click to go on");
  ASSERT_NE(line, nullptr) << "the defeat screen says nothing";
  EXPECT_TRUE(CaptionDraws(*m_pGame, line)) << "the defeat screen's line is not drawn";
}

}  // namespace
