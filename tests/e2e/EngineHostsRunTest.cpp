// The layers' hosts in the running game: the engine started as the game starts it puts its
// own answerer in every layer's slot, answers there what only a running game knows (the hero
// on the world map, the engine's settings, the current scene), and empties every slot when it
// shuts down.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"
#include "core/CoreHost.h"
#include "core/GraphicSettings.h"
#include "core/HostSlot.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "engine/EngineHosts.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/iHeightMap.h"
#include "sound/Sound3D.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tests/e2e/support/BattleDriver.h"
#include "tests/e2e/support/EngineHarness.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace {

// One layer's slot: its host's name, whether it holds a host and whether that host is the
// engine's answerer.
struct ST_HOST_SLOT {
  const char* name;
  bool (*isInstalled)();
  bool (*holdsEngineHost)();
};

template <class THost, class TEngineHost>
ST_HOST_SLOT Slot() {
  return {THost::HOST_NAME, &CHostSlot<THost>::IsInstalled, [] {
            return CHostSlot<THost>::IsInstalled() &&
                   dynamic_cast<TEngineHost*>(&CHostSlot<THost>::Get()) != nullptr;
          }};
}

// Every slot the engine fills (engine/EngineHosts.h), in its order of installation.
const ST_HOST_SLOT SLOTS[] = {
    Slot<ICoreHost, CEngineCoreHost>(),        Slot<IScriptHost, CEngineScriptHost>(),
    Slot<ISoundHost, CEngineSoundHost>(),      Slot<IRenderHost, CEngineRenderHost>(),
    Slot<IEditorHost, CEngineEditorHost>(),    Slot<IGUIHost, CEngineGUIHost>(),
    Slot<ITerrainHost, CEngineHosts>(),        Slot<IWorldHost, CEngineWorldHost>(),
    Slot<IScreensHost, CEngineScreensHost>(),
};

void ExpectAllEmpty(const char* when) {
  for (const ST_HOST_SLOT& slot : SLOTS) EXPECT_FALSE(slot.isInstalled()) << slot.name << " " << when;
}

}  // namespace

TEST(EngineHostsRun, TheRunningEngineAnswersInEveryLayersSlotAndEmptiesThemAtShutdown) {
  ExpectAllEmpty("before the engine started");
  {
    CEngineHarness game(WorldRunHeroStanding());
    game.Start();
    for (const ST_HOST_SLOT& slot : SLOTS) EXPECT_TRUE(slot.holdsEngineHost()) << slot.name;
    ASSERT_TRUE(game.RunFrames(4));
    for (const ST_HOST_SLOT& slot : SLOTS) EXPECT_TRUE(slot.holdsEngineHost()) << slot.name << " while it runs";
  }
  ExpectAllEmpty("after the engine shut down");
}

// On the world map ("-nologo") the hosts answer from the running game.
TEST(EngineHostsRun, OnTheWorldMapTheHostsAnswerFromTheRunningGame) {
  CEngineHarness game(WorldRunHeroStanding());
  game.Start();
  ASSERT_TRUE(game.RunFrames(4));
  CWorldLevel* level = CEngine::GetWorldLevel();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(CHero::Exists());

  // Terrain and render: the hero where the game set him down and as it turned him, on the
  // ground there, wherever he stood before; not in a battle.
  const struct {
    float x, z, yaw;
  } places[] = {{-500.0f, 100.0f, 75.0f}, {200.0f, -200.0f, 290.0f}};
  ASSERT_NE(iHeightMap::GetInstance(), nullptr);
  for (const auto& place : places) {
    SCOPED_TRACE(std::to_string(place.x) + ", " + std::to_string(place.z));
    game.LuaRun("WorldHero:SetPos(" + std::to_string(place.x) + ", " + std::to_string(place.z) + ", " +
                std::to_string(place.yaw) + ")");
    ASSERT_TRUE(game.RunFrames(2));
    D3DXVECTOR3 position(0, 0, 0), rotation(0, 0, 0);
    ASSERT_TRUE(CHostSlot<ITerrainHost>::Get().GetHeroPosition(position));
    EXPECT_NEAR(position.x, place.x, 0.01f);
    EXPECT_NEAR(position.z, place.z, 0.01f);
    ASSERT_TRUE(CHostSlot<IRenderHost>::Get().GetHeroRotation(rotation));
    EXPECT_NEAR(rotation.y, place.yaw, 0.001f);
    // Core: the ground under the hero is the height objects are aligned to: he stands on it.
    EXPECT_NEAR(CHostSlot<ICoreHost>::Get().GetTerrainHeight(place.x, place.z), position.y, 0.01f);
    EXPECT_FALSE(CHostSlot<ITerrainHost>::Get().IsInBattle());
    EXPECT_FALSE(CHostSlot<IRenderHost>::Get().IsInBattle());
  }

  // Script: the running engine draws the current scene into a JPEG thumbnail.
  std::string jpeg;
  ASSERT_TRUE(CHostSlot<IScriptHost>::Get().MakeThumbnail(64, 48, &jpeg));
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 2), std::string("\xFF\xD8", 2)) << "not a JPEG";

  // World: the player's gamma and tree-distance steps and the texture choice, applied, are
  // what the settings file holds: a step darker, the trees farther, the quality chosen.
  CConfig* config = CSingleton<CConfig>::m_instance;
  ASSERT_NE(config, nullptr);
  const double gammaBefore = game.Engine()->m_dGamma;
  const float fadeBefore = game.Engine()->m_fTreeDist[0];
  ASSERT_LT(game.LuaNumber("GetTreeDistCoef()"), 100) << "the trees are as far as they go";
  game.LuaRun("DecGammaRamp(); TreeDistanceUp(); GUIScene.Options.TexQuality = 1; ChangeSettings()");
  ST_GRAPHIC_SETTINGS written;
  ASSERT_TRUE(written.ReadFile(config->GetSettingsPath())) << "Apply wrote no settings";
  EXPECT_NEAR(written.m_dGamma, gammaBefore + 0.1, 1e-9);
  EXPECT_GT(written.m_fTreeDist[0], fadeBefore);
  EXPECT_LT(written.m_fTreeDist[0], written.m_fTreeDist[2]);
  EXPECT_EQ(written.m_nTexQuality, 1u);

  // GUI and screens: a screen opened over the world map stands over the world level, and
  // Escape closes it back to the map.
  EXPECT_EQ(CHostSlot<IGUIHost>::Get().GetCancelTarget(), static_cast<CScene*>(level));
  EXPECT_TRUE(CHostSlot<IScreensHost>::Get().IsWorldLevel(level));
  ASSERT_TRUE(game.PressKey("J"));
  ASSERT_TRUE(game.RunUntil([&] { return game.ScreenIsCurrent("Notes"); }, 30)) << "J opened no notes";
  EXPECT_TRUE(CHostSlot<IScreensHost>::Get().IsWorldLevel(game.Engine()->GetCurrentScene()));
  ASSERT_TRUE(game.PressKey("Escape"));
  EXPECT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 30)) << "Escape did not go back to the map";

  // Sound: the game hears from its camera: once the camera has come to rest (the cursor in
  // the middle of the screen, where it turns nothing), the audio listener stands at its eye
  // and faces where it looks, and it goes where the camera goes.
  int width = 0, height = 0;
  game.BackBuffer(&width, &height);
  ASSERT_TRUE(game.MoveCursorTo(width / 2, height / 2));
  const auto cameraRests = [&game] {
    const CCamera* camera = CSingleton<CCamera>::m_instance;
    D3DXVECTOR3 eye = camera->m_vPosition;
    for (int frame = 0; frame < 600; ++frame) {
      if (!game.RunFrames(2)) return false;
      const D3DXVECTOR3 moved = camera->m_vPosition - eye;
      if (D3DXVec3Length(&moved) < 1e-4f) return true;
      eye = camera->m_vPosition;
    }
    return false;
  };
  const auto expectListenerAtCamera = [](const char* where) {
    const CCamera* camera = CSingleton<CCamera>::m_instance;
    const D3DXVECTOR3 listener = NSound::Sound3D::GetListenerPosition();
    const D3DXVECTOR3 apart = listener - camera->m_vPosition;
    EXPECT_LT(D3DXVec3Length(&apart), 0.01f) << "the listener is not at the eye " << where;
    D3DXVECTOR3 front(0, 0, 0), top(0, 0, 0), look = camera->m_vLookAt - camera->m_vPosition;
    NSound::Sound3D::GetListenerOrientation(front, top);
    D3DXVec3Normalize(&front, &front);
    D3DXVec3Normalize(&look, &look);
    EXPECT_GT(D3DXVec3Dot(&front, &look), 0.999f) << "the listener does not face the view " << where;
  };
  ASSERT_NE(CSingleton<CCamera>::m_instance, nullptr);
  ASSERT_TRUE(cameraRests()) << "the camera does not come to rest";
  expectListenerAtCamera("on the map");
  const D3DXVECTOR3 heardFrom = NSound::Sound3D::GetListenerPosition();
  game.LuaRun("WorldHero:SetPos(-500, 100, 75)");
  ASSERT_TRUE(cameraRests()) << "the camera does not come to rest by the hero";
  expectListenerAtCamera("once the hero stands elsewhere");
  const D3DXVECTOR3 moved = NSound::Sound3D::GetListenerPosition() - heardFrom;
  EXPECT_GT(D3DXVec3Length(&moved), 100.0f) << "the listener stayed where the camera was";

  // Editor: with the editor off, no window.
  ASSERT_FALSE(IsWorldEditorEnabled());
  EXPECT_EQ(CHostSlot<IEditorHost>::Get().CreateDialog(), nullptr);
}

// In a battle the battle's questions are answered by the battle that runs: the hero and the
// camera are the battle's, Escape in the player's turn opens the game menu over it and
// Continue goes back to it; the pack's last wolf gone, the turn's end shows the victory
// window; the hero fallen, the defeat screen with the fallen hero's picture.
class EngineHostsBattle : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartOnTheWorldMap(m_pGame, 41));
    m_pBattle = std::make_unique<CBattleDriver>(*m_pGame);
    ASSERT_NO_FATAL_FAILURE(m_pBattle->AcceptBattleOf("ForestWolves"));
    ASSERT_NO_FATAL_FAILURE(m_pBattle->RunOpening());
  }
  void TearDown() override {
    m_pBattle.reset();
    m_pGame.reset();
  }

  CEngineHarness& Game() { return *m_pGame; }
  // Space passes the acting troop's turn; the next turn's start looks at the field.
  bool PassTurn() { return Game().PressKey("Space"); }

  std::unique_ptr<CEngineHarness> m_pGame;
  std::unique_ptr<CBattleDriver> m_pBattle;
};

TEST_F(EngineHostsBattle, EscapeOpensTheGameMenuOverTheBattleAndTheLastWolfGoneShowsTheVictory) {
  CTacticAI* ai = m_pBattle->AI();
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(CHostSlot<ITerrainHost>::Get().IsInBattle());
  EXPECT_TRUE(CHostSlot<IRenderHost>::Get().IsInBattle());

  ASSERT_TRUE(Game().PressKey("Escape"));
  ASSERT_TRUE(Game().RunUntil([&] { return Game().ScreenIsCurrent("GameMenu"); }, 30)) << "Escape opened no menu";
  EXPECT_FALSE(CHostSlot<IScreensHost>::Get().IsWorldLevel(Game().Engine()->GetCurrentScene()))
      << "the menu over the battle counts as over the world map";
  ASSERT_TRUE(Game().RunFrames(2));
  ASSERT_TRUE(Game().ClickButton("Continue")) << "the menu has no Continue";
  ASSERT_TRUE(Game().RunUntil([&] { return m_pBattle->Level() != nullptr; }, 30)) << "Continue did not go back";
  ASSERT_EQ(m_pBattle->AI(), ai) << "the menu ended the battle";

  for (CTacticCreature* wolf : LiveEnemies(ai)) wolf->Kill();
  ASSERT_TRUE(PassTurn());
  EXPECT_TRUE(Game().RunUndrawnUntil([&] { return Game().ScreenIsCurrent("TacticalEndVictory"); }, 600))
      << "no victory window";
}

TEST_F(EngineHostsBattle, TheHeroFallenTheTurnsEndShowsTheDefeat) {
  CTacticAI* ai = m_pBattle->AI();
  ASSERT_NE(ai, nullptr);
  ASSERT_NE(ai->m_pHeroCreature, nullptr);
  ai->m_pHeroCreature->Kill();
  ASSERT_TRUE(PassTurn());
  ASSERT_TRUE(Game().RunUndrawnUntil([&] { return Game().ScreenIsCurrent("Defeat"); }, 600)) << "no defeat screen";
  EXPECT_EQ(Game().LuaString("GUIScene.Defeat.picture"), "scrYouAreDead.tga");
}
