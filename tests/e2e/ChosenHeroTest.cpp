// The hero the player chose is the one the game shows: the talk's portrait draws his figure
// while he speaks, the spell book of the world map names his class and gives the numbers he
// goes into battle with (as the battle's book does), and the army screen names his class as
// the hero choice does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/Viewport.h"
#include "mesh/SimpleAnimation.h"
#include "render/RenderString.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/Talker.h"

namespace {

// The name of the figure the talk's portrait shows ("" for none).
std::string PortraitFigure(const CTalker* talker) {
  const nGUI::Viewport* portrait = talker->GetPortrait();
  const CSimpleAnimation* figure = portrait != nullptr ? portrait->GetShownModel() : nullptr;
  return figure != nullptr ? figure->GetName() : std::string();
}

// The pixels of the portrait's rectangle that change when its figure is taken away: what of
// the figure is drawn. rows, when given, takes how many rows of the rectangle, from the
// figure's highest changed row to its lowest, the figure spans.
int PortraitFigurePixels(CEngineHarness& game, const CTalker* talker, int* rows = nullptr) {
  CSimpleAnimation* figure = talker->GetPortrait()->GetShownModel();
  const D3DVIEWPORT9 area = talker->GetPortrait()->GetDeviceViewport();
  if (!game.DrawAgain()) return -1;
  int width = 0;
  const std::vector<std::uint32_t> shown = game.BackBuffer(&width);
  figure->Hide();
  const bool drawn = game.DrawAgain();
  const std::vector<std::uint32_t> hidden = game.BackBuffer();
  figure->Show();
  // The picture as the game shows it again.
  if (!game.DrawAgain() || !drawn) return -1;
  int changed = 0, top = -1, bottom = -1;
  for (DWORD y = area.Y; y < area.Y + area.Height; ++y)
    for (DWORD x = area.X; x < area.X + area.Width; ++x)
      if ((shown[y * width + x] & 0xFFFFFF) != (hidden[y * width + x] & 0xFFFFFF)) {
        ++changed;
        if (top < 0) top = static_cast<int>(y);
        bottom = static_cast<int>(y);
      }
  if (rows != nullptr) *rows = top < 0 ? 0 : bottom - top + 1;
  return changed;
}

bool ShowsText(const CEngineHarness& game, const std::string& wanted) {
  for (const std::string& text : game.ScreenTexts())
    if (text.find(wanted) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(ChosenHero, TheTalksPortraitTheSpellBookAndTheArmyShowTheHeroChosen) {
  ST_ENGINE_RUN run;
  run.standInWorld = false;
  CEngineHarness game(run);
  game.Start();
  const struct {
    const char* hero;
    const char* figure;  // of the portrait while the hero speaks
    const char* book;    // the first line of the map's spell book, as the battle's book reads
    const char* army;
  } cases[] = {
      {"Valkyr", "heroValkyrie.ska", "Valkyrie - Magic: 0   Intelligence: 8", "The hero: Valkyrie"},
      {"Mage", "heroMage.ska", "Mage - Magic: 0   Intelligence: 12", "The hero: Mage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hero);
    // A new game with that hero, as the hero choice's "Choose" starts it.
    game.LuaRun(std::string("heroType = '") + c.hero + "' if WorldLevel then WorldLevel.old = true end");
    game.Engine()->SetState(ES_NEW_GAME);
    ASSERT_TRUE(game.RunUntil(
        [&] { return game.WorldLevelIsCurrent() && game.LuaString("tostring(WorldLevel.old)") == "nil"; }, 60))
        << "no new game";
    ASSERT_TRUE(game.RunFrames(4));

    ASSERT_TRUE(game.PressKey("B"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("SpellBook"); }, 20)) << "B opened no spell book";
    EXPECT_TRUE(ShowsText(game, c.book)) << "the map's spell book does not read " << c.book;
    game.KeepScreenshot(std::string("SpellBookOnTheMap") + c.hero);
    ASSERT_TRUE(game.PressKey("Escape"));
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 20));

    ASSERT_TRUE(game.PressKey("U"));
    ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("ArmyScreen"); }, 20)) << "U opened no army screen";
    EXPECT_TRUE(ShowsText(game, c.army)) << "the army screen does not read " << c.army;
    ASSERT_TRUE(game.PressKey("Escape"));
    ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 20));

    // Brenna's greeting: her first line in her own figure, then the hero's line in his.
    CTalker* talker = CTalker::Get();
    ASSERT_NE(talker, nullptr);
    game.LuaRun("Dialog:Begin('Brenna')");
    ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60)) << "no first line";
    EXPECT_EQ(PortraitFigure(talker), "npcCaptain.ska");
    ASSERT_TRUE(game.PressKey("Space"));
    ASSERT_TRUE(game.RunUntil(
        [&] { return !talker->GetLines().empty() && talker->GetLines().front()->GetText() == "What walks there?"; }, 30))
        << "the hero's line did not come";
    EXPECT_EQ(PortraitFigure(talker), c.figure) << "the portrait shows another figure than the hero's";
    int rows = 0;
    EXPECT_GT(PortraitFigurePixels(game, talker, &rows), 200) << "the portrait draws no figure";
    // Head and shoulders fill the frame from top to bottom; a whole small figure stands in
    // about half of its height.
    const int frameRows = static_cast<int>(talker->GetPortrait()->GetDeviceViewport().Height);
    EXPECT_GE(rows * 5, frameRows * 4) << "the figure takes " << rows << " of the portrait's " << frameRows << " rows";
    game.KeepScreenshot(std::string("TalkPortrait") + c.hero);
    // The next new game ends the talk with its world.
  }
}
