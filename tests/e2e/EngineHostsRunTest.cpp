// The layers' hosts in the running game: the engine started as the game starts it puts its
// own answerer in every layer's slot, answers there what only a running game knows (the hero
// on the world map, the engine's settings, the current scene), and empties every slot when it
// shuts down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/CoreHost.h"
#include "core/GraphicSettings.h"
#include "core/HostSlot.h"
#include "core/Singleton.h"
#include "editor/EditorUtils.h"
#include "engine/Engine.h"
#include "engine/EngineHosts.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/iHeightMap.h"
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
  const CHero& hero = *CHero::Instance();

  // Terrain and render: the hero where he stands and as he is turned, not in a battle.
  D3DXVECTOR3 position(0, 0, 0), rotation(0, 0, 0);
  ASSERT_TRUE(CHostSlot<ITerrainHost>::Get().GetHeroPosition(position));
  EXPECT_EQ(position, hero.m_vPosition);
  EXPECT_FALSE(CHostSlot<ITerrainHost>::Get().IsInBattle());
  ASSERT_TRUE(CHostSlot<IRenderHost>::Get().GetHeroRotation(rotation));
  EXPECT_EQ(rotation, hero.m_vRotation);
  EXPECT_FALSE(CHostSlot<IRenderHost>::Get().IsInBattle());
  // Core: the ground under the hero is the height objects are aligned to.
  ASSERT_NE(iHeightMap::GetInstance(), nullptr);
  EXPECT_FLOAT_EQ(CHostSlot<ICoreHost>::Get().GetTerrainHeight(position.x, position.z),
                  iHeightMap::GetTerrainHeight(position.x, position.z));

  // Script: the running engine draws the current scene into a JPEG thumbnail.
  std::string jpeg;
  ASSERT_TRUE(CHostSlot<IScriptHost>::Get().MakeThumbnail(64, 48, &jpeg));
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 2), std::string("\xFF\xD8", 2)) << "not a JPEG";

  // World: the engine's own gamma, tree distances and texture quality in the record.
  CEngine* engine = game.Engine();
  ST_GRAPHIC_SETTINGS record;
  record.m_dGamma = -1.0;
  CHostSlot<IWorldHost>::Get().FillEngineSettings(record, engine->m_nTexQuality);
  EXPECT_DOUBLE_EQ(record.m_dGamma, engine->m_dGamma);
  EXPECT_EQ(record.m_nTexQuality, static_cast<std::uint32_t>(engine->m_nTexQuality));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(record.m_fTreeDist[i], engine->m_fTreeDist[i]) << i;

  // GUI and screens: a cancelled screen goes back to the world level, which is the world map.
  EXPECT_EQ(CHostSlot<IGUIHost>::Get().GetCancelTarget(), static_cast<CScene*>(level));
  EXPECT_TRUE(CHostSlot<IScreensHost>::Get().IsWorldLevel(level));

  // Sound: the listener stands at the running camera's eye and looks at its look-at point.
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  ASSERT_NE(camera, nullptr);
  D3DXVECTOR3 eye(0, 0, 0), lookAt(0, 0, 0);
  ASSERT_TRUE(CHostSlot<ISoundHost>::Get().GetListener(eye, lookAt));
  EXPECT_EQ(eye, camera->m_vPosition);
  EXPECT_EQ(lookAt, camera->m_vLookAt);
  EXPECT_NE(eye, lookAt);

  // Editor: the utilities the engine made with the scripts; with the editor off, no window.
  ASSERT_NE(EditorUtils::Instance(), nullptr);
  EXPECT_EQ(CHostSlot<IEditorHost>::Get().Utilities(), EditorUtils::Instance());
  ASSERT_FALSE(IsWorldEditorEnabled());
  EXPECT_EQ(CHostSlot<IEditorHost>::Get().CreateDialog(), nullptr);
}
