// The engine's hosts outside a running game: installed, they answer for what runs; with no
// world level and no test scene there is no hero and no battle, and that is an answer, not
// an error. Removed, asking for them is the set-up error that names the host.
#include "engine/EngineHosts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "core/HostSlot.h"
#include "editor/EditorDialog.h"
#include "editor/EditorUtils.h"
#include "engine/EngineEditorHost.h"
#include "engine/TestScene.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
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
