// The world level coming back from its screens on a bare level: the battle request's answer
// (a declined battle sets the hero beside the army, an accepted one asks for the battle) and
// the options screen's choices applied to the shadows and written to "graphic.cfg", and a lost
// battle giving the border camera back to the level.
#include <gtest/gtest.h>

#include <memory>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/GraphicSettings.h"
#include "render/BorderCamera.h"
#include "render/Camera.h"
#include "core/Singleton.h"
#include "render/ShadowManager.h"
#include "render/iHeightMap.h"
#include "script/Table.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeGUIHost.h"
#include "tests/support/FakeRenderHost.h"
#include "tests/support/FakeWorldHost.h"
#include "tests/support/TempDir.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"
#include "world/iTacticLevel.h"

namespace {

// Flat ground at a fixed height over the whole plane.
class WorldReturnFlatGround : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return 2.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

// A battle that ends as told and records that it was cleared.
class WorldReturnBattle : public iTacticLevel {
 public:
  void Init(const std::list<CUpdateObject*>& /*worldObjects*/) override {}
  void ShowGlowViewAll(bool /*show*/) override {}
  void ClearBattle() override { m_bCleared = true; }
  bool IsVictory() const override { return m_bVictory; }
  CScene* GetScene() override { return &m_Scene; }

  CScene m_Scene;
  bool m_bVictory = false;
  bool m_bCleared = false;
};

class WorldLevelReturnTest : public testing::Test {
 protected:
  void TearDown() override {
    m_pLevel.reset();
    KillSingleton<CCamera>();
    KillSingleton<CConfig>();
  }

  CFakeRenderHost m_RenderHost;
  CScriptEnv m_Lua;
  CFakeGUIHost m_GUIHost;
  // The engine's side: its gamma and tree distances, and the texture quality it was given.
  std::unique_ptr<CFakeWorldHost> m_pHost = MakeHost();
  std::unique_ptr<CWorldLevel> m_pLevel = std::make_unique<CWorldLevel>();

  static std::unique_ptr<CFakeWorldHost> MakeHost() {
    auto host = std::make_unique<CFakeWorldHost>();
    host->m_dGamma = 1.75;
    for (int i = 0; i < 4; ++i) host->m_fTreeDist[i] = 100.0f * static_cast<float>(i + 1);
    return host;
  }
};

}  // namespace

TEST_F(WorldLevelReturnTest, DeclinedBattleSetsTheHeroBesideTheArmyOnTheGround) {
  WorldReturnFlatGround ground;
  iHeightMap::SetInstance(&ground);
  CHero hero("Warrior");
  hero.SetPosition(D3DXVECTOR3(100.0f, 0.0f, 40.0f));
  m_pLevel->m_pHero = &hero;
  m_Lua.Run(
      "GUIScene = { RequestBeforeBattle = { select = false } }"
      "TacticLevel = { armyWhoAttack = { Name = 'ForestWolves', armyPos = { 100, 0, 20 } } }");
  m_pLevel->m_nNextScene = CWorldLevel::NS_REQUEST_BATTLE;
  m_pLevel->Resume();
  // Below 4.5 at radius + 5, the hero stands at radius + 0.5 on the ground.
  EXPECT_NEAR(hero.m_vPosition.x, 100.0f, 1e-4f);
  EXPECT_NEAR(hero.m_vPosition.z, 20.5f, 1e-4f);
  EXPECT_EQ(hero.m_vPosition.y, 2.0f);
  EXPECT_NEAR(hero.m_vPreviousPosition.z, 25.0f, 1e-4f);
  EXPECT_EQ(m_pLevel->GetNextSceneCode(), CWorldLevel::NS_REQUEST_BATTLE);
  m_pLevel->m_pHero = nullptr;
  iHeightMap::SetInstance(nullptr);
}

TEST_F(WorldLevelReturnTest, AcceptedBattleAsksForTheBattle) {
  m_Lua.Run(
      "GUIScene = { RequestBeforeBattle = { select = true } }"
      "TacticLevel = { armyWhoAttack = { Name = '', armyPos = { 0, 0, 20 } } }");
  m_pLevel->m_nNextScene = CWorldLevel::NS_REQUEST_BATTLE;
  m_pLevel->Resume();
  EXPECT_EQ(m_pLevel->GetNextSceneCode(), CWorldLevel::NS_BATTLE);
  // Without a battle layer the level stays when the engine asks for the next scene.
  m_Lua.Run(
      "GUIScene.Options = { Param = {} }"
      "GUIScene.WorldLevel = { HideAll = function(self) hidden = true end,"
      "  ShowAll = function(self) shown = true end }");
  EXPECT_EQ(m_pLevel->GetNextScene(), nullptr);
  EXPECT_EQ(m_Lua.Eval("tostring(hidden and shown)"), "true");
}

TEST_F(WorldLevelReturnTest, OptionsAreWrittenToTheSettingsFileAndReadBack) {
  TempDir dir;
  CSingleton<CConfig>::Instance()->m_sExeDir = dir.Dir();
  const struct {
    int layout;
    std::uint32_t width, height;
    bool autoCamera;
  } cases[] = {{3, 1280, 1024, true}, {2, 1280, 960, false}, {0, 800, 600, true}, {9, 800, 600, false}};
  for (const auto& c : cases) {
    m_Lua.Run(("GUIScene = { Options = { Resolution = " + std::to_string(c.layout) +
               ", TexQuality = 2.7, Param = { Grass = true, Shadow = false, Shadow_Units = true,"
               " Reflection = true, Grid = true, AutoCamera = " + (c.autoCamera ? "true" : "false") +
               ", IsFullScreen = false } } }")
                  .c_str());
    ASSERT_TRUE(m_pLevel->SaveOptions()) << c.layout;
    ST_GRAPHIC_SETTINGS read;
    ASSERT_TRUE(read.ReadFile(dir.Dir() + "graphic.cfg"));
    EXPECT_EQ(read.m_nWidth, c.width) << c.layout;
    EXPECT_EQ(read.m_nHeight, c.height) << c.layout;
    EXPECT_EQ(read.m_dwBackBufferFormat, 22u);
    EXPECT_EQ(read.m_nTexQuality, 2u);
    EXPECT_EQ(read.m_bGrass, 0) << "grass on in a level without node grass stays off";
    EXPECT_EQ(read.m_bShadow, 0);
    EXPECT_EQ(read.m_bShadowUnits, 1);
    EXPECT_EQ(read.m_bReflection, 1);
    EXPECT_EQ(read.m_bGrid, 1);
    EXPECT_EQ(read.m_bAutoCamera, c.autoCamera ? 1 : 0);
    EXPECT_EQ(read.m_bFullScreen, 0);
    EXPECT_EQ(m_pLevel->GetLayoutIndex(), c.layout);
    // The engine's own settings go into the file; the battle's camera follows the choice now.
    EXPECT_EQ(m_pHost->m_nTexQualityGiven, 2);
    EXPECT_EQ(read.m_dGamma, 1.75);
    EXPECT_EQ(read.m_fTreeDist[2], 300.0f);
    EXPECT_EQ(CSingleton<CConfig>::Instance()->m_bAutoCamera, c.autoCamera ? 1 : 0) << c.layout;
  }
}

TEST_F(WorldLevelReturnTest, OptionsReportASettingsFileThatCannotBeWritten) {
  TempDir dir;
  m_Lua.Run(
      "GUIScene = { Options = { Resolution = 1, TexQuality = 0, Param = { Grass = false, Shadow = true,"
      " Shadow_Units = false, Reflection = false, Grid = false, AutoCamera = true, IsFullScreen = true } } }");
  CSingleton<CConfig>::Instance()->m_sExeDir = dir.Dir();
  EXPECT_TRUE(m_pLevel->SaveOptions());
  CSingleton<CConfig>::Instance()->m_sExeDir = dir.Dir() + "missing/";
  EXPECT_FALSE(m_pLevel->SaveOptions());
  // Without the engine's side the options are refused, not written half.
  m_pHost.reset();
  EXPECT_THROW(m_pLevel->SaveOptions(), CGameException);
  m_pHost = MakeHost();  // the level goes with a host
}

TEST_F(WorldLevelReturnTest, ACoveredLevelAsksForNothingUntilItResumes) {
  // Under a screen (a device reset still updates the level as the backdrop) an army that
  // asks for battle must not replace the screen on show.
  m_pLevel->m_bCovered = true;
  m_pLevel->m_nNextScene = CWorldLevel::NS_REQUEST_BATTLE;
  for (bool confirm : {true, false}) {
    m_pLevel->RequestBattle(confirm);
    EXPECT_EQ(m_pLevel->GetNextSceneCode(), CWorldLevel::NS_REQUEST_BATTLE) << confirm;
    EXPECT_EQ(m_pLevel->m_pNextScreen, nullptr) << confirm;
  }
  m_pLevel->m_nNextScene = CWorldLevel::NS_NONE;
  m_pLevel->Resume();
  EXPECT_FALSE(m_pLevel->m_bCovered);
  m_pLevel->RequestBattle(false);
  EXPECT_EQ(m_pLevel->GetNextSceneCode(), CWorldLevel::NS_BATTLE);
}

// Shadow reaches the static shadows and Shadow_Units the unit shadows, each on its own;
// with unit shadows off the manager draws none of its plain casters.
TEST_F(WorldLevelReturnTest, OptionsSwitchStaticAndUnitShadowsApart) {
  TempDir dir;
  CSingleton<CConfig>::Instance()->m_sExeDir = dir.Dir();
  ASSERT_NE(m_pLevel->m_pShadowManager, nullptr);
  CShadowManager& shadows = *m_pLevel->m_pShadowManager;
  const struct {
    bool shadow, units;
  } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    m_Lua.Run((std::string("GUIScene = { Options = { Resolution = 0, TexQuality = 0, Param = { Grass = false,") +
               " Shadow = " + (c.shadow ? "true" : "false") + ", Shadow_Units = " + (c.units ? "true" : "false") +
               ", Reflection = false, Grid = false, AutoCamera = false, IsFullScreen = false } } }")
                  .c_str());
    ASSERT_TRUE(m_pLevel->SaveOptions());
    EXPECT_EQ(shadows.AreStaticShadowsOn(), c.shadow) << c.shadow << c.units;
    EXPECT_EQ(shadows.AreUnitShadowsOn(), c.units) << c.shadow << c.units;
    shadows.SetCurrent();
    EXPECT_EQ(UnitShadowsOn(), c.units);
  }
  shadows.SetEnabled(false);
  EXPECT_FALSE(shadows.AreStaticShadowsOn() || shadows.AreUnitShadowsOn());
}

// While the battle covers the level the camera holds the map's view for a game saved then;
// the level takes it back when it resumes, and a level that goes while covered leaves none.
TEST_F(WorldLevelReturnTest, WhileCoveredTheCameraHoldsTheMapsView) {
  m_Lua.Run(
      "GUIScene = { Options = { Param = {} }, WorldLevel = { HideAll = function() end, ShowAll = function() end } }"
      "WorldLevel = { SaveLoad = function() end }");
  WorldReturnBattle battle;
  m_pHost->m_pTacticLevel = &battle;
  CCamera* camera = CSingleton<CCamera>::Instance();
  const D3DXVECTOR3 map(-570.0f, 0.0f, 60.0f);
  for (bool resume : {true, false}) {
    camera->SetOrbit(map, D3DXVECTOR3(-12.0f, 110.0f, 0.0f), 26.0f);
    m_pLevel->m_nNextScene = CWorldLevel::NS_BATTLE;
    ASSERT_EQ(m_pLevel->GetNextScene(), &battle.m_Scene) << resume;
    camera->SetOrbit(D3DXVECTOR3(5.0f, 0.0f, 5.0f), D3DXVECTOR3(-45.0f, 0.0f, 0.0f), 40.0f);  // the battle's view
    EXPECT_TRUE(camera->HoldsMapView()) << resume;
    nScript::Table saved(nScript::Table::ECreate::New);
    camera->Save(saved);
    EXPECT_EQ(saved.GetTable("Camera").GetTable("tgPosition").GetNumber("x"), map.x) << resume;
    if (resume)
      m_pLevel->Resume();
    else
      m_pLevel.reset();
    EXPECT_FALSE(camera->HoldsMapView()) << resume;
  }
}

TEST_F(WorldLevelReturnTest, ALostBattleGivesTheBorderCameraBackToTheLevel) {
  CFileSystemEnv files;
  CArchiveFixture archive;
  archive.Add("bordercamera.lua", "BorderCamera = { invX = false, invY = false, speed = 90 }");
  files.WriteArchive(0, archive.Build());
  new fs::FileSystemArchive;
  m_pLevel->m_pBorderCamera = new BorderCamera(&m_pLevel->m_BorderCursor);
  WorldReturnBattle battle;
  m_pHost->m_pTacticLevel = &battle;
  // The battle took the border camera into its own list.
  battle.m_Scene.AddObjectNotOwned(m_pLevel->m_pBorderCamera);
  m_Lua.Run("WorldLevel = { SaveLoad = function() end }\n"
            "GUIScene = { WorldLevel = { ShowAll = function() HudShown = true end } }");
  m_pLevel->m_nNextScene = CWorldLevel::NS_BATTLE;
  m_pLevel->Resume();
  EXPECT_TRUE(battle.m_bCleared);
  // The bar, hidden for the battle, is back on the map.
  EXPECT_EQ(m_Lua.Eval("tostring(HudShown)"), "true");
  EXPECT_EQ(m_pLevel->m_pBorderCamera->m_pCollector, m_pLevel.get());
  EXPECT_EQ(battle.m_Scene.GetCount(), 0u);
  ASSERT_EQ(m_pLevel->GetCount(), 1u);
  EXPECT_EQ(m_pLevel->GetObjects().front(), m_pLevel->m_pBorderCamera);
  m_pLevel.reset();  // deletes the border camera before the archive goes
}
