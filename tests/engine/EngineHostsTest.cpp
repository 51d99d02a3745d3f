// The engine's hosts outside a running game: installed, they answer for what runs; with no
// world level, no battle and no test scene there is no hero and no battle, and that is an
// answer, not an error. Removed, asking for them is the set-up error that names the host.
#include "engine/EngineHosts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Singleton.h"
#include "engine/TestScene.h"
#include "tactic/TacticLevel.h"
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

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<ITerrainHost>::IsInstalled());
  try {
    CHostSlot<ITerrainHost>::Get();
    ADD_FAILURE() << "an absent terrain host was handed out";
  } catch (const CGameException& error) {
    EXPECT_NE(std::string(error.what()).find("terrain host (ITerrainHost) is not installed"), std::string::npos);
  }
}

TEST(EngineHostsTest, WithoutABattleTheTacticHostKnowsNoHeroAndReadsTheCameraOption) {
  ASSERT_EQ(CTacticLevel::Current(), nullptr);
  CEngineHosts::Install();
  ITacticHost& host = CHostSlot<ITacticHost>::Get();
  EXPECT_NE(dynamic_cast<CEngineTacticHost*>(&host), nullptr);
  EXPECT_FALSE(host.IsPlayerHero(nullptr));
  // A turn engine without a level has no screens: nothing happens.
  host.Defeat(nullptr, "scrYouAreDead.tga");
  host.Victory(nullptr);
  host.OpenGameMenu(nullptr);
  // The automatic camera is the settings' option; without settings it is off.
  ASSERT_EQ(CSingleton<CConfig>::m_instance, nullptr);
  EXPECT_FALSE(host.IsAutoCamera());
  for (const std::uint8_t option : {0, 1}) {
    CSingleton<CConfig>::Instance()->m_bAutoCamera = option;
    EXPECT_EQ(host.IsAutoCamera(), option != 0);
  }
  KillSingleton<CConfig>();

  CEngineHosts::Remove();
  EXPECT_FALSE(CHostSlot<ITacticHost>::IsInstalled());
}
