// The engine's hosts outside a running game: installed, they answer for what runs; with no
// world level and no test scene there is no hero and no battle, and that is an answer, not
// an error. Removed, asking for them is the set-up error that names the host.
#include "engine/EngineHosts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "core/HostSlot.h"
#include "engine/Engine.h"
#include "engine/EngineRenderHost.h"
#include "engine/EngineScriptHost.h"
#include "engine/TestScene.h"
#include "render/RenderHost.h"
#include "script/ScriptHost.h"
#include "sound/AmbientSoundManager.h"
#include "terrain/FindFace.h"
#include "world/Hero.h"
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
