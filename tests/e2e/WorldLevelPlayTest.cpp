// Playing the world map as a player does: the bar of screen buttons lies along the bottom of the
// map, W held walks the hero where the camera looks,
// Escape opens the game menu over the level and closes it again, and walking into the
// aggressive wolves' circle asks for battle, naming them; retreating puts the hero just outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/Texture.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

class WorldLevelPlay : public testing::Test {
 protected:
  void SetUp() override {
    m_pGame = std::make_unique<CEngineHarness>(WorldRunHeroStanding());
    m_pGame->Start();
    ASSERT_TRUE(m_pGame->RunFrames(6));
    ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
    ASSERT_TRUE(CHero::Instance() != nullptr && CHero::Instance()->IsVisible());
  }

  CEngineHarness& Game() { return *m_pGame; }

  std::unique_ptr<CEngineHarness> m_pGame;
};

float DistanceXZ(const D3DXVECTOR3& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

}  // namespace

// One game for all four: starting a level is the slow part of these tests.
TEST_F(WorldLevelPlay, TheBarWalkingTheGameMenuAndTheWolvesThenNothingIsLeft) {
  // The bar's buttons are drawn.
  {
    // The first of the bar's five buttons (content/gui/WorldLevel.lua: 44 pixels high, buttons
    // 6 below its top, centred in a row of 128-pixel steps), seen on its face's middle row once
    // the loading picture has faded from the screen.
    std::uint32_t face = 0;
    const auto barDrawn = [&] {
      int width = 0, height = 0;
      const std::vector<std::uint32_t> screen = Game().BackBuffer(&width, &height);
      const int x = (width - 5 * 128) / 2 + 10, row = 16, y = height - 44 + 6 + row;
      face = screen[static_cast<size_t>(y) * width + x];
      return NearColour(face, FaceColour(nGuiArt::BUTTON_TOP, nGuiArt::BUTTON_BOTTOM, row), 24);
    };
    EXPECT_TRUE(Game().RunUntil(barDrawn, 90)) << "the bar's button is not drawn: " << std::hex << face;
  }
  // W held walks the hero and the camera follows.
  {
    CHero* hero = CHero::Instance();
    const D3DXVECTOR3 start = hero->m_vPosition;
    InjectKey("W", true);
    ASSERT_TRUE(Game().RunFrames(40));
    InjectKey("W", false);
    ASSERT_TRUE(Game().RunFrames(4));
    EXPECT_GT(DistanceXZ(hero->m_vPosition, start.x, start.z), 1.0f) << "the hero did not walk";
    // The camera's target follows the hero on the ground.
    const D3DXVECTOR3& target = Game().Engine()->m_pCamera->m_vTgPosition;
    EXPECT_LT(DistanceXZ(hero->m_vPosition, target.x, target.z), 0.5f);
  }
  // Escape opens the game menu and Escape comes back.
  {
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 20)) << "no game menu";
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 20)) << "the game menu did not close";
  }
  // The aggressive wolves ask for battle; retreating leaves their circle.
  {
    // ForestWolves' circle (content/worldlevel.lua); the hero steps in 5 units from its centre.
    const float x = static_cast<float>(Game().LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[1]"));
    const float z = static_cast<float>(Game().LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[2]"));
    const float radius = static_cast<float>(Game().LuaNumber("WorldLevel.Armys.ForestWolves.armyPos[3]"));
    ASSERT_GT(radius, 5.0f);
    Game().LuaRun("WorldHero:SetPos(" + std::to_string(x) + ", " + std::to_string(z + 5.0f) + ", 0)");
    ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("RequestBeforeBattle"); }, 60))
        << "the wolves did not ask";
    EXPECT_EQ(Game().LuaString("TacticLevel.armyWhoAttack.Name"), "ForestWolves");
    // The question names the army as the player reads it, never by its key.
    ASSERT_TRUE(Game().RunFrames(2));
    const std::vector<std::string> texts = Game().ScreenTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ForestWolves"), 0) << "the army's key is shown";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Wolves of the old forest"), 1) << "the army's name is not shown";
    ASSERT_TRUE(Game().PressKey("Escape"));
    ASSERT_TRUE(Game().RunUntil([&] { return Game().WorldLevelIsCurrent(); }, 20)) << "the request did not close";
    // Retreating puts the hero at radius + 5 (radius + 0.5 where that would be under water).
    const float d = DistanceXZ(CHero::Instance()->m_vPosition, x, z);
    EXPECT_GT(d, radius);
    EXPECT_LT(d, radius + 6.0f);
  }
  // Nothing the level made holds a texture once the game is over.
  m_pGame.reset();
  EXPECT_EQ(CTexture::GetLiveCount(), 0);
}
