// The engine's global Lua functions on a started engine.
#include <gtest/gtest.h>

#include <fstream>

#include "core/GraphicSettings.h"
#include "engine/Engine.h"
#include "tests/e2e/support/EngineHarness.h"

TEST(EngineLua, TreeDistanceStepsQuarterByQuarterAndClamps) {
  CEngineHarness game;
  game.Start();
  CEngine* engine = game.Engine();
  // From the minimum fade distance (GUIScene.Options: 200 to 1000, visible 1000 to 4000).
  engine->m_fTreeDist[0] = 200.0f;
  engine->m_fTreeDist[2] = 1000.0f;
  EXPECT_EQ(game.LuaNumber("GetTreeDistCoef()"), 0);
  for (int expected : {25, 50, 75, 100, 100}) EXPECT_EQ(game.LuaNumber("TreeDistanceUp()"), expected);
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[0], 1000.0f);
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[1], 1200.0f);
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[2], 4000.0f);
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[3], 200.0f);

  game.LuaRun("SaveTreeDist()");
  for (int expected : {75, 50, 25, 0, 0}) EXPECT_EQ(game.LuaNumber("TreeDistanceDown()"), expected);
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[0], 200.0f);
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[2], 1000.0f);
  game.LuaRun("CancelTreeDist()");
  EXPECT_FLOAT_EQ(engine->m_fTreeDist[0], 1000.0f);
  EXPECT_EQ(game.LuaNumber("GetTreeDistCoef()"), 100);
}

TEST(EngineLua, ChangeSettingsRewritesTheSettingsFileForTheNextStart) {
  CEngineHarness game;
  game.Start();
  game.LuaRun(R"(
    GUIScene.Options.Resolution = 3
    GUIScene.Options.TexQuality = 2.7
    GUIScene.Options.Param.Grass = false
    GUIScene.Options.Param.IsFullScreen = true
    ChangeSettings()
  )");
  EXPECT_EQ(game.LuaNumber("GetTexQuality()"), 2);
  ST_GRAPHIC_SETTINGS written;
  ASSERT_TRUE(written.ReadFile(game.GameDir() + "graphic.cfg"));
  EXPECT_EQ(written.m_nWidth, 1280u);
  EXPECT_EQ(written.m_nHeight, 1024u);
  EXPECT_EQ(written.m_nTexQuality, 2u);
  EXPECT_EQ(written.m_bGrass, 0);
  EXPECT_EQ(written.m_bFullScreen, 1);
  EXPECT_EQ(written.m_dwBackBufferFormat, 22u);
  EXPECT_EQ(written.m_dwDepthFormat, 75u);  // kept
  EXPECT_DOUBLE_EQ(written.m_dGamma, 1.0);
  EXPECT_TRUE(written.IsValid());

  // Numbers no choice gives: an unknown resolution writes 800 x 600, the texture quality is
  // held to what the settings file accepts.
  game.LuaRun("GUIScene.Options.Resolution = 0/0 GUIScene.Options.TexQuality = 1e300 ChangeSettings()");
  EXPECT_EQ(game.LuaNumber("GetTexQuality()"), MAX_TEX_QUALITY);
  ASSERT_TRUE(written.ReadFile(game.GameDir() + "graphic.cfg"));
  EXPECT_EQ(written.m_nWidth, 800u);
  EXPECT_EQ(written.m_nHeight, 600u);
  EXPECT_EQ(written.m_nTexQuality, MAX_TEX_QUALITY);
  EXPECT_TRUE(written.IsValid());
}

// On the world map the world level writes the settings file itself; the engine's own settings
// (gamma, tree distances, texture quality) reach it through the world's host.
TEST(EngineLua, ChangeSettingsOnTheWorldMapKeepsTheEnginesGammaTreesAndTextures) {
  CEngineHarness game(WorldRunHeroStanding());
  game.Start();
  ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
  CEngine* engine = game.Engine();
  const float fadeBefore = engine->m_fTreeDist[0];
  game.LuaRun(R"(
    DecGammaRamp() DecGammaRamp()
    TreeDistanceUp()
    GUIScene.Options.TexQuality = 1
    ChangeSettings()
  )");
  EXPECT_EQ(game.LuaNumber("GetTexQuality()"), 1);
  ASSERT_NE(engine->m_fTreeDist[0], fadeBefore) << "the step moved the trees farther";
  ST_GRAPHIC_SETTINGS written;
  ASSERT_TRUE(written.ReadFile(game.GameDir() + "graphic.cfg"));
  EXPECT_EQ(written.m_nTexQuality, 1u);
  EXPECT_DOUBLE_EQ(written.m_dGamma, engine->m_dGamma);
  EXPECT_NEAR(written.m_dGamma, 1.2, 1e-9);  // the settings' 1.0, two steps darker
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(written.m_fTreeDist[i], engine->m_fTreeDist[i]) << i;
  EXPECT_TRUE(written.IsValid());
}

TEST(EngineLua, ScriptsHaveTheVectorHelpersAndTableDrivenRenderObjects) {
  CEngineHarness game;
  game.Start();
  game.LuaRun("w = LuaWrapper()");
  EXPECT_EQ(game.LuaNumber("w:Vec3Length({x = 3, y = 4, z = 0})"), 5);
  EXPECT_NEAR(game.LuaNumber("w:MatrixRotationY(90)[3][1]"), 1.0, 1e-6);
  EXPECT_EQ(game.LuaNumber("w:GetHeight(1, 1)"), -10000);  // no terrain at the main menu

  // The render object copies its prototype with the content's clone.
  game.LuaRun(R"(
    steps = 0
    obj = RenderObject:new({timeToUpdate = 10, Update = function(self) steps = steps + 1 end})
    obj:Table().tag = 'mine'
  )");
  EXPECT_EQ(game.LuaString("obj:Table().tag"), "mine");
  game.LuaRun("obj:delete()");
  EXPECT_EQ(game.LuaString("pcall(obj.Table, obj)"), "false");
}
