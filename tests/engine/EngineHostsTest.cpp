// The engine's hosts outside a running game: installed, they answer for what runs; with no
// world level, no battle and no test scene there is no hero and no battle, and that is an
// answer, not an error; with no engine a screen's request and a clear colour change nothing.
// Removed, asking for them is the set-up error that names the host.
#include "engine/EngineHosts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/CoreHost.h"
#include "core/GameException.h"
#include "core/GraphicSettings.h"
#include "core/HostSlot.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "core/UtilityFunctions.h"
#include "editor/EditorDialog.h"
#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "engine/EngineCoreHost.h"
#include "engine/EngineEditorHost.h"
#include "engine/EngineRenderHost.h"
#include "engine/EngineScriptHost.h"
#include "engine/EngineSoundHost.h"
#include "engine/TestScene.h"
#include "gui/GUIHost.h"
#include "gui/GUIScene.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "render/Camera.h"
#include "render/RenderHost.h"
#include "render/iHeightMap.h"
#include "screens/ScreensHost.h"
#include "script/ScriptHost.h"
#include "sound/SoundHost.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/support/FakeEditorHost.h"
#include "tests/support/FakeGUIHost.h"
#include "tests/support/FakeRenderHost.h"
#include "tests/support/FakeScreensHost.h"
#include "tests/support/FakeScriptHost.h"
#include "tests/support/FakeSoundHost.h"
#include "tests/support/FakeTerrainHost.h"
#include "tests/support/FakeWorldHost.h"
#include "sound/AmbientSoundManager.h"
#include "terrain/FindFace.h"
#include "world/Hero.h"
#include "world/WorldHost.h"
#include "world/WorldLevel.h"

TEST(EngineHostsTest, WithoutAWorldLevelTheTerrainHostHasNoHeroAndNoBattle) {
  ASSERT_FALSE(CHero::Exists());
  ASSERT_EQ(CWorldLevel::s_pEngineLevel, nullptr);
  ASSERT_FALSE(CTestScene::HasWalker());
  CEngineHosts::Install();
  const ITerrainHost& host = CHostSlot<ITerrainHost>::Get();
  EXPECT_NE(dynamic_cast<const CEngineHosts*>(&host), nullptr);
  D3DXVECTOR3 hero(7, 7, 7);
  EXPECT_FALSE(host.GetHeroPosition(hero));
  EXPECT_EQ(hero, D3DXVECTOR3(7, 7, 7));
  EXPECT_FALSE(host.IsHeroMoving());
  EXPECT_FALSE(host.IsInBattle());
  // Without a running sound the ambient manager of a continent that goes is just deleted.
  CHostSlot<ITerrainHost>::Get().ReleaseAmbientSound(new NSound::AmbientSoundManager());
  EXPECT_EQ(NSound::AmbientSoundManager::Instance(), nullptr);

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<ITerrainHost>::IsInstalled());
  try {
    CHostSlot<ITerrainHost>::Get();
    ADD_FAILURE() << "an absent terrain host was handed out";
  } catch (const CGameException& error) {
    EXPECT_NE(std::string(error.what()).find("terrain host (ITerrainHost) is not installed"), std::string::npos);
  }
}

// The sound host: the listener stands where the camera is; without a camera it stays where
// it was.
TEST(EngineHostsTest, TheSoundHostPutsTheListenerAtTheCamera) {
  ASSERT_EQ(CSingleton<CCamera>::m_instance, nullptr);
  CEngineHosts::Install();
  const ISoundHost& host = CHostSlot<ISoundHost>::Get();
  EXPECT_NE(dynamic_cast<const CEngineSoundHost*>(&host), nullptr);
  D3DXVECTOR3 eye(7, 7, 7), lookAt(8, 8, 8);
  EXPECT_FALSE(host.GetListener(eye, lookAt));
  EXPECT_EQ(eye, D3DXVECTOR3(7, 7, 7));
  EXPECT_EQ(lookAt, D3DXVECTOR3(8, 8, 8));

  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->m_vPosition = D3DXVECTOR3(10, 5, -20);
  camera->m_vLookAt = D3DXVECTOR3(10, 5, -10);
  ASSERT_TRUE(host.GetListener(eye, lookAt));
  EXPECT_EQ(eye, D3DXVECTOR3(10, 5, -20));
  EXPECT_EQ(lookAt, D3DXVECTOR3(10, 5, -10));
  KillSingleton<CCamera>();

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<ISoundHost>::IsInstalled());
}

TEST(EngineHostsTest, TheGUIWorldAndScreensHostsAnswerForWhatRunsAndGoWithTheEngine) {
  ASSERT_EQ(CSingleton<CEngine>::m_instance, nullptr);
  ASSERT_EQ(CWorldLevel::s_pEngineLevel, nullptr);
  CEngineHosts::Install();
  ASSERT_TRUE(CHostSlot<IGUIHost>::IsInstalled());
  ASSERT_TRUE(CHostSlot<IWorldHost>::IsInstalled());
  ASSERT_TRUE(CHostSlot<IScreensHost>::IsInstalled());

  // The GUI host: no world level, nothing to cancel back to; a name that is no screen built
  // in code opens none; without an engine a request changes nothing.
  IGUIHost& gui = CHostSlot<IGUIHost>::Get();
  EXPECT_EQ(gui.GetCancelTarget(), nullptr);
  bool owned = true;
  EXPECT_EQ(gui.OpenCodeScene(nullptr, "NoSuchScreen", &owned), nullptr);
  EXPECT_FALSE(owned);
  gui.Request(E_GUI_ENGINE_REQUEST::NextScene);

  // The world host: without an engine the record keeps its settings.
  IWorldHost& world = CHostSlot<IWorldHost>::Get();
  ST_GRAPHIC_SETTINGS record;
  record.m_dGamma = 1.5;
  record.m_nTexQuality = 2;
  world.FillEngineSettings(record, 0);
  EXPECT_EQ(record.m_dGamma, 1.5);
  EXPECT_EQ(record.m_nTexQuality, 2u);

  // The screens host: no scene, a plain scene and screens over it are not the world level.
  IScreensHost& screens = CHostSlot<IScreensHost>::Get();
  CScene plain;
  EXPECT_FALSE(screens.IsWorldLevel(nullptr));
  EXPECT_FALSE(screens.IsWorldLevel(&plain));
  screens.SetClearColor(0xFF102030u);

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<IGUIHost>::IsInstalled());
  EXPECT_FALSE(CHostSlot<IWorldHost>::IsInstalled());
  EXPECT_FALSE(CHostSlot<IScreensHost>::IsInstalled());
}

// Without editor utilities (the game, or the editor not yet made) the editor host is there
// and says there is no editor: no utilities, no window, no message taken.
TEST(EngineHostsTest, TheEditorHostIsInstalledAndHasNoEditorWithoutTheUtilities) {
  ASSERT_EQ(EditorUtils::Instance(), nullptr);
  ASSERT_EQ(EditorDialog::Instance(), nullptr);
  ASSERT_FALSE(IsWorldEditorEnabled());
  CEngineHosts::Install();
  ASSERT_TRUE(CHostSlot<IEditorHost>::IsInstalled());
  IEditorHost& host = CHostSlot<IEditorHost>::Get();
  EXPECT_NE(dynamic_cast<CEngineEditorHost*>(&host), nullptr);
  EXPECT_EQ(host.Utilities(), nullptr);
  EXPECT_EQ(host.CreateDialog(), nullptr) << "no window while the editor is off";
  EXPECT_EQ(EditorDialog::Instance(), nullptr);
  EXPECT_FALSE(host.DialogMsgProc(nullptr, 0x201, 0, 0));
  host.DeleteDialog();  // nothing to delete
  host.Select(nullptr);
  host.ForgetObject(nullptr);

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<IEditorHost>::IsInstalled());
}

// The script and render hosts outside a running game: no engine to draw a thumbnail or change
// the continent, no hero, no battle, no face finder; the attacking army's name is kept.
TEST(EngineHostsTest, WithoutARunningGameTheScriptAndRenderHostsAnswerNone) {
  ASSERT_EQ(CSingleton<CEngine>::m_instance, nullptr);
  ASSERT_FALSE(CHero::Exists());
  ASSERT_EQ(CSingleton<CFindFace>::m_instance, nullptr);
  CEngineHosts::Install();
  IScriptHost& script = CHostSlot<IScriptHost>::Get();
  EXPECT_NE(dynamic_cast<CEngineScriptHost*>(&script), nullptr);
  std::string jpeg = "kept";
  EXPECT_FALSE(script.MakeThumbnail(64, 48, &jpeg));
  EXPECT_EQ(jpeg, "kept");
  script.ChangeContinent(2, "game");
  script.ClearMessages();
  script.SetAttackingArmyName("Orcs");
  EXPECT_EQ(CEngine::GetAttackingArmyName(), "Orcs");
  script.SetAttackingArmyName("");

  IRenderHost& render = CHostSlot<IRenderHost>::Get();
  EXPECT_NE(dynamic_cast<CEngineRenderHost*>(&render), nullptr);
  D3DXVECTOR3 rotation(7, 7, 7);
  EXPECT_FALSE(render.GetHeroRotation(rotation));
  EXPECT_EQ(rotation, D3DXVECTOR3(7, 7, 7));
  EXPECT_FALSE(render.IsInBattle());
  EXPECT_EQ(render.GetMovingTroopCell(), D3DXVECTOR3(0, 0, 0));  // no battle field
  render.LocateFace(D3DXVECTOR3(1, 2, 3));

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<IScriptHost>::IsInstalled());
  EXPECT_FALSE(CHostSlot<IRenderHost>::IsInstalled());
}

namespace {

// A height map rising along x by 1 in 100 over [0, 1000] x [0, 1000].
class CRisingMap final : public iHeightMap {
 public:
  ~CRisingMap() noexcept override = default;
  float GetHeight(float x, float z) override {
    return x < 0 || x > 1000 || z < 0 || z > 1000 ? OUTSIDE : x / 100.0f;
  }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = 0;
    maxX = maxZ = 1000;
    return true;
  }
};

}  // namespace

// The core host: the ground is the installed height map's (so objects aligned to the terrain
// lie on it), 0 without one; the emergency save without an engine has no game to save.
TEST(EngineHostsTest, TheCoreHostAnswersTheInstalledHeightMapAndHasNoGameToSaveWithoutAnEngine) {
  ASSERT_EQ(CSingleton<CEngine>::m_instance, nullptr);
  ASSERT_EQ(iHeightMap::GetInstance(), nullptr);
  CEngineHosts::Install();
  ASSERT_TRUE(CHostSlot<ICoreHost>::IsInstalled());
  ICoreHost& core = CHostSlot<ICoreHost>::Get();
  EXPECT_NE(dynamic_cast<CEngineCoreHost*>(&core), nullptr);
  EXPECT_EQ(core.GetTerrainHeight(800, 5), ICoreHost::NO_TERRAIN_HEIGHT);

  CRisingMap map;
  iHeightMap::SetInstance(&map);
  EXPECT_FLOAT_EQ(core.GetTerrainHeight(800, 5), 8.0f);
  EXPECT_EQ(core.GetTerrainHeight(-10, 5), iHeightMap::OUTSIDE) << "beyond the map, the map's own answer";
  // A footprint 2 wide across the slope tilts by its rise over its width.
  D3DXVECTOR3 footprint[4] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 500, 0, 500);
  float pitch = 0, roll = 0, height = 0;
  AlignToTerrain(footprint, D3DXVECTOR3(500, 0, 500), world, &pitch, &roll, &height);
  EXPECT_NEAR(std::fabs(roll), 0.573f, 0.01f);
  EXPECT_NEAR(height, 5.0f, 0.011f);
  iHeightMap::SetInstance(nullptr);
  EXPECT_EQ(core.GetTerrainHeight(800, 5), ICoreHost::NO_TERRAIN_HEIGHT);

  EXPECT_NO_THROW(core.EmergencySave());

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<ICoreHost>::IsInstalled());
}

namespace {

// While the fake lives the slot answers with it; when it goes the engine's host answers
// again, as a test's stand-in inside an environment that installed the engine's hosts needs.
template <class THost, class TFake>
void FakeGivesTheEngineHostBack(const char* name) {
  SCOPED_TRACE(name);
  THost* engine = &CHostSlot<THost>::Get();
  {
    TFake fake;
    EXPECT_EQ(&CHostSlot<THost>::Get(), static_cast<THost*>(&fake));
  }
  ASSERT_TRUE(CHostSlot<THost>::IsInstalled()) << "the fake emptied the slot";
  EXPECT_EQ(&CHostSlot<THost>::Get(), engine);
}

}  // namespace

TEST(EngineHostsTest, EveryTestFakeGivesTheSlotBackToTheEngineHostItReplaced) {
  CEngineHosts::Install();
  const struct {
    const char* name;
    void (*check)(const char*);
  } fakes[] = {
      {"core", &FakeGivesTheEngineHostBack<ICoreHost, CFakeCoreHost>},
      {"script", &FakeGivesTheEngineHostBack<IScriptHost, CFakeScriptHost>},
      {"sound", &FakeGivesTheEngineHostBack<ISoundHost, CFakeSoundHost>},
      {"render", &FakeGivesTheEngineHostBack<IRenderHost, CFakeRenderHost>},
      {"editor", &FakeGivesTheEngineHostBack<IEditorHost, CFakeEditorHost>},
      {"gui", &FakeGivesTheEngineHostBack<IGUIHost, CFakeGUIHost>},
      {"terrain", &FakeGivesTheEngineHostBack<ITerrainHost, CFakeTerrainHost>},
      {"world", &FakeGivesTheEngineHostBack<IWorldHost, CFakeWorldHost>},
      {"screens", &FakeGivesTheEngineHostBack<IScreensHost, CFakeScreensHost>},
  };
  for (const auto& fake : fakes) fake.check(fake.name);
  CEngineHosts::Remove();
}
