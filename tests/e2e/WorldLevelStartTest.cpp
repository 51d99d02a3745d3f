// The world level as the engine makes it: without the menu ("-nologo"), for a new game from
// the hero choice (the chosen hero kept across the rebuilt scripts, the battle's move markers
// made and deleted with it), twice in a row, back to the menu, and through a lost device while
// it is current.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CoreHost.h"
#include "core/GameExceptionFilter.h"
#include "core/HostSlot.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/GUIScene.h"
#include "platform/D3D9Device.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "screens/MainMenuScene.h"
#include "script/Serializator.h"
#include "tactic/ViewMove.h"
#include "tactic/ViewMovePoint.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

// The engine's current scene is its world level, which is the current one of the world.
void ExpectWorldLevelCurrent(CEngineHarness& game, const char* when) {
  CWorldLevel* level = CEngine::GetWorldLevel();
  ASSERT_NE(level, nullptr) << when;
  EXPECT_EQ(game.Engine()->GetCurrentScene(), static_cast<CScene*>(level)) << when;
  EXPECT_EQ(CWorldLevel::GetCurrent(), level) << when;
  EXPECT_EQ(level->GetName(), "Мировой уровень") << when;
}

// What the hero choice does: the class in heroType, then a new game.
void StartNewGame(CEngineHarness& game, const char* heroClass) {
  game.LuaRun(std::string("heroType = '") + heroClass + "'");
  game.Engine()->SetState(ES_NEW_GAME);
  ASSERT_TRUE(game.RunFrames(4));
}

}  // namespace

TEST(WorldLevelStart, WithoutTheMenuTheWorldLevelIsTheFirstSceneAndRunsItsScript) {
  CEngineHarness game(ContentRun("-nologo"));
  game.Start();
  ExpectWorldLevelCurrent(game, "at the start");
  ASSERT_TRUE(game.RunFrames(6));
  ExpectWorldLevelCurrent(game, "after some frames");
  // No hero was chosen: the warrior, as WorldLevel.Init was told.
  EXPECT_EQ(CEngine::GetWorldLevel()->GetHeroType(), Warrior);
  EXPECT_EQ(game.LuaString("WorldLevel.heroClass"), "Warrior");
  EXPECT_EQ(game.LuaString("type(TacticLevel)"), "table");
  // A screen cancelled over the world goes back to it.
  EXPECT_EQ(CHostSlot<IGUIHost>::Get().GetCancelTarget(), static_cast<CScene*>(CEngine::GetWorldLevel()));
  // TODO(world objects): the continent's pixels once the level builds its objects.
}

TEST(WorldLevelStart, ANewGameKeepsTheChosenHeroAndASecondOneReplacesTheLevel) {
  CEngineHarness game(ContentRun(""));
  game.Start();
  EXPECT_EQ(CEngine::GetWorldLevel(), nullptr) << "the menu comes first";

  StartNewGame(game, "Mage");
  ExpectWorldLevelCurrent(game, "after the first new game");
  EXPECT_EQ(CEngine::GetWorldLevel()->GetHeroType(), Mage) << "the chosen hero was lost with the old scripts";
  EXPECT_EQ(game.LuaString("heroType"), "Mage");
  EXPECT_EQ(game.LuaString("WorldLevel.heroClass"), "Mage");
  EXPECT_EQ(game.Engine()->GetMainMenu(), nullptr);
  EXPECT_TRUE(game.Engine()->m_bNewGame);
  game.LuaRun("WorldLevel.marker = 1");
  // The battle's move markers are made with the level, before any battle.
  EXPECT_NE(Singleton<ViewMove>::m_instance, nullptr);
  EXPECT_NE(Singleton<ViewMovePoint>::m_instance, nullptr);

  StartNewGame(game, "Valkyr");
  ExpectWorldLevelCurrent(game, "after the second new game");
  EXPECT_EQ(CEngine::GetWorldLevel()->GetHeroType(), Valkyr);
  EXPECT_EQ(game.LuaString("type(WorldLevel.marker)"), "nil") << "the scripts were not built again";
  ASSERT_TRUE(game.RunFrames(4));

  // Back to the menu: the level goes.
  game.Engine()->GoToMainMenu(false);
  ASSERT_TRUE(game.RunFrames(4));
  EXPECT_EQ(CEngine::GetWorldLevel(), nullptr);
  EXPECT_EQ(CWorldLevel::GetCurrent(), nullptr);
  EXPECT_EQ(game.Engine()->GetCurrentScene(), static_cast<CScene*>(game.Engine()->GetMainMenu()));
  EXPECT_EQ(Singleton<ViewMove>::m_instance, nullptr) << "the move markers outlived the level";
  EXPECT_EQ(Singleton<ViewMovePoint>::m_instance, nullptr);
}

TEST(WorldLevelStart, TheWorldLevelSurvivesALostDeviceWhileItIsCurrent) {
  CEngineHarness game(ContentRun("-nologo"));
  game.Start();
  ASSERT_TRUE(game.RunFrames(4));
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  ASSERT_TRUE(game.RunFrames(6));
  EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
  ExpectWorldLevelCurrent(game, "after the reset");
}

TEST(WorldLevelStart, TheEmergencySaveWritesTheGameOnlyWhileAWorldLevelExists) {
  CEngineHarness game(ContentRun("-nologo"));
  game.Start();
  ASSERT_TRUE(game.RunFrames(2));
  // The exception filter's save: the engine's core host saves the running game.
  EmergencySave();
  EXPECT_TRUE(std::filesystem::exists(Serializator::SavePath("g_log"))) << Serializator::SavePath("g_log");
  // The ground objects are aligned to is the continent's.
  const D3DXVECTOR3 hero = CEngine::GetWorldLevel()->GetHero()->m_vPosition;
  EXPECT_EQ(CHostSlot<ICoreHost>::Get().GetTerrainHeight(hero.x, hero.z), iHeightMap::GetTerrainHeight(hero.x, hero.z));
}

TEST(WorldLevelStart, TheLevelsLuaFaceChecksItsArguments) {
  CEngineHarness game(ContentRun("-nologo"));
  game.Start();
  CWorldLevel* engineLevel = CEngine::GetWorldLevel();
  // A level made by a script is not the engine's and goes with its delete.
  game.LuaRun("local w = GUISceneClassWorld:new() w:delete()");
  EXPECT_EQ(CEngine::GetWorldLevel(), engineLevel);
  EXPECT_EQ(CWorldLevel::GetCurrent(), engineLevel);
  EXPECT_EQ(game.LuaString("select('#', ContinentTessalateNow(1, 'x', {}))"), "0");
  for (const char* call : {"CreateScreenForSave, 'not a number'", "CreateScreenForSave"}) {
    game.LuaRun(std::string("local ok, e = pcall(") + call + ") saveError = tostring(e)");
    const std::string error = game.LuaString("saveError");
    EXPECT_NE(error.find("CreateScreenForSave args"), std::string::npos) << call << ": " << error;
  }
  game.LuaRun("CreateScreenForSave(1)");
}

TEST(WorldLevelStart, AContinentChangeBuildsANewLevelAndKeepsTheRunningGamesState) {
  CEngineHarness game(ContentRun(""));
  game.Start();
  StartNewGame(game, "Mage");
  ASSERT_NE(CEngine::GetWorldLevel(), nullptr);
  // As ChangeContinent does: the running game into Serialize, then the switch.
  Serializator::Instance()->Serialize();
  game.LuaRun("Serialize.marker = 'kept' WorldLevel.marker = 1");

  CEngine* engine = game.Engine();
  engine->m_nContinent = 1;
  engine->m_sSaveName.clear();
  engine->SetState(ES_CHANGE_CONTINENT);
  ASSERT_TRUE(game.RunFrames(4));
  ExpectWorldLevelCurrent(game, "after the continent change");
  EXPECT_FALSE(engine->m_bNewGame);
  EXPECT_EQ(game.LuaString("type(WorldLevel.marker)"), "nil") << "the scripts were not built again";
  EXPECT_EQ(game.LuaString("Serialize.marker"), "kept");
  EXPECT_EQ(game.LuaString("Serialize.curContinent"), "1");
  EXPECT_EQ(CEngine::GetWorldLevel()->GetHeroType(), Mage);
}
