// The main menu scene: its fixed camera, taken at Load and put back at every activation, the
// hero choice it opens for "NewGame", and every other next-scene name answered as a plain
// GUI screen answers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Camera.h"
#include "render/TextManager.h"
#include "screens/ChooseHeroScene.h"
#include "screens/MainMenuScene.h"
#include "script/Table.h"
#include "tests/gui/GUIFixture.h"
#include "tests/support/FakeScreensHost.h"

namespace {

class MainMenuSceneTest : public CGUIFixture {
 protected:
  void SetUp() override {
    CGUIFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterMainMenuSceneClass();
    // A menu, a screen it may open, and a hero choice without a carousel.
    m_Script.Run(
        "GUIScene = {}\n"
        "GUIScene.MainMenu = {loads = 0, Load = function(self) self.loads = self.loads + 1 end}\n"
        "GUIScene.Credits = {isChild = true, Load = function(self) end}\n"
        "GUIScene.ChooseHeroScene = {loads = 0, clearColor = {10, 20, 30},\n"
        "  cameraInfo = {ax = 20, ay = 0, az = 0, cx = 0, cy = 1, cz = 0, dist = 12},\n"
        "  Load = function(self) self.loads = self.loads + 1 end}\n");
  }

  static CMainMenuScene* NewMenu() {
    nScript::TableGet none("none", 0, false);
    auto* menu = new CMainMenuScene(none);
    menu->Load("MainMenu", nScript::Table(), true);
    return menu;
  }

  static ST_CAMERA_STATE CameraNow() {
    ST_CAMERA_STATE state;
    CSingleton<CCamera>::Instance()->GetState(state);
    return state;
  }

  static void ExpectMenuCamera() {
    const ST_CAMERA_STATE s = CameraNow(), m = CMainMenuScene::MenuCameraState();
    EXPECT_EQ(s.m_vTgPosition, m.m_vTgPosition);
    EXPECT_EQ(s.m_vRotation, m.m_vRotation);
    EXPECT_EQ(s.m_fDistance, 10.0f);
    EXPECT_EQ(s.m_fFov, 50.0f);
    EXPECT_EQ(s.m_fZNear, 1.0f);
    EXPECT_EQ(s.m_fZFar, 30000.0f);
    EXPECT_FLOAT_EQ(s.m_fAspect, 4.0f / 3.0f);
    EXPECT_FALSE(s.m_bOnGround);
    EXPECT_FALSE(s.m_bNeedTgHeight);
  }

  // Another scene moves the camera somewhere else entirely.
  static void MoveCamera() {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetState(ST_CAMERA_STATE(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(5, 6, 7), D3DXVECTOR3(30, 40, 0), 99.0f, 80.0f,
                                     2.0f, 500.0f, 2.0f, true, 3.0f, true));
    camera->UpdateNow();
  }

  // The hero choice gives the engine its clear colour.
  CFakeScreensHost m_ScreensHost;
};

}  // namespace

TEST_F(MainMenuSceneTest, LoadFixesTheCameraAndEveryActivationPutsItBack) {
  MoveCamera();
  CMainMenuScene* menu = NewMenu();
  EXPECT_EQ(m_Script.Eval("GUIScene.MainMenu.loads"), "1");
  EXPECT_EQ(menu->m_sName, "MainMenu");
  EXPECT_TRUE(menu->m_bCapture);
  ExpectMenuCamera();

  for (int activation = 0; activation < 2; ++activation) {
    MoveCamera();
    CTextManager other;
    other.SetCurrent();
    menu->Activate(nullptr);
    ExpectMenuCamera();
    EXPECT_EQ(CTextManager::GetCurrent(), menu->m_pTextManager);
    EXPECT_EQ(GUIScene::s_pCurrent, menu);
  }
  delete menu;
}

TEST_F(MainMenuSceneTest, NewGameOpensAHeroChoiceAndASecondOneReplacesTheFirst) {
  CMainMenuScene* menu = NewMenu();
  EXPECT_EQ(menu->GetHeroChoice(), nullptr);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;
  GUIScene* previous = nullptr;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    m_Script.Run("GUIScene.MainMenu.scene:ChooseScene('NewGame')");
    EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::ReturnScene);
    const std::size_t requests = m_GUIHost.m_Requests.size();
    auto* choice = dynamic_cast<ChooseHeroScene*>(menu->GetNextScene());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice, menu->GetHeroChoice());
    EXPECT_EQ(choice->m_sName, "ChooseHeroScene");
    EXPECT_EQ(m_Script.Eval("GUIScene.ChooseHeroScene.loads"), std::to_string(round));
    EXPECT_EQ(m_GUIHost.m_Requests.size(), requests);  // nothing more asked of the engine
    // The pending name is kept: it still reads "NewGame" after the hero choice.
    EXPECT_EQ(menu->m_sNextScene, "NewGame");
    if (previous != nullptr) {
      EXPECT_FALSE(nScript::iScriptable::Exists(previous, slots.back().first, slots.back().second))
          << "the first hero choice outlived its replacement";
    }
    slots.emplace_back(choice->m_nScriptSlot, choice->m_nScriptGeneration);
    previous = choice;
  }
  // The menu lets its hero choice go with it.
  delete menu;
  EXPECT_FALSE(nScript::iScriptable::Exists(previous, slots.back().first, slots.back().second));
}

TEST_F(MainMenuSceneTest, OtherNamesAreAnsweredAsByAnyScreen) {
  CMainMenuScene* menu = NewMenu();
  CMainMenuScene* opener = NewMenu();
  menu->Activate(opener);

  // No name: the scene it was opened over; "WorldLevel": a new game and no scene; another
  // name: a child screen of that name. The name is forgotten in each case.
  const struct {
    const char* name;
    const char* child;  // the expected child screen, or null
    bool newGame;
  } cases[] = {{"", nullptr, false}, {"WorldLevel", nullptr, true}, {"Credits", "Credits", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_GUIHost.m_Requests.clear();
    menu->m_sNextScene = c.name;
    CScene* next = menu->GetNextScene();
    if (c.child != nullptr) {
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next, menu->GetChild());
      EXPECT_EQ(next->GetName(), c.child);
    } else {
      EXPECT_EQ(next, c.newGame ? nullptr : opener);
    }
    EXPECT_EQ(!m_GUIHost.m_Requests.empty() && m_GUIHost.m_Requests.back() == E_GUI_ENGINE_REQUEST::NewGame, c.newGame);
    EXPECT_TRUE(menu->m_sNextScene.empty());
    EXPECT_EQ(menu->GetHeroChoice(), nullptr);
  }
  delete menu;
  delete opener;
}

TEST_F(MainMenuSceneTest, ScriptsMakeMenusWithTheScreenMethods) {
  m_Script.Run(
      "local menu = MainMenuSceneClass:new('ignored', 3)\n"
      "made = tostring(menu)\n"
      "methods = ''\n"
      "for _, name in ipairs({'OnOk', 'OnCancel', 'SetPos', 'ChooseScene', 'SaveBackBuffer', 'SetNeedUpdate'}) do\n"
      "  if type(menu[name]) == 'function' then methods = methods .. name .. ' ' end\n"
      "end\n"
      "menu:SetPos(3, 4)\n"
      "menu:delete()\n");
  EXPECT_EQ(m_Script.Eval("made").rfind("MainMenuSceneClass (", 0), 0u) << m_Script.Eval("made");
  EXPECT_EQ(m_Script.Eval("methods"), "OnOk OnCancel SetPos ChooseScene SaveBackBuffer SetNeedUpdate ");
}
