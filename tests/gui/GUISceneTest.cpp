// GUI scenes: a screen built from its GUIScene table, its fixed-rate Update, the dismissal of a
// child screen, the switches between screens, and script errors turned into exceptions.
#include <gtest/gtest.h>

#include <vector>

#include "core/GameException.h"
#include "render/TextManager.h"
#include "script/ScriptObjectScene.h"
#include "script/Table.h"
#include "tests/gui/GUIFixture.h"

namespace {

class GUISceneTest : public CGUIFixture {
 protected:
  void SetUp() override {
    CGUIFixture::SetUp();
    if (HasFatalFailure()) return;
    m_Script.Run(
        "GUIScene = {}\n"
        "GUIScene.Menu = {ticks = 0,\n"
        "  Load = function(self, args) self.arg = args and args.x or 'none' "
        "end,\n"
        "  Update = function(self) self.ticks = self.ticks + 1 end,\n"
        "  Return = function(self, name) self.back = name end}\n"
        "GUIScene.Child = {isChild = true, background = 'cur/default.tga', "
        "exitColor = 'Red', cancels = 0,\n"
        "  Load = function(self, args) self.a = args and args.a end,\n"
        "  _OnCancel = function(self) self.cancels = self.cancels + 1 end}\n");
  }

  static GUIScene* Load(const char* name) {
    auto* scene = new GUIScene(1);
    scene->Load(name, nScript::Table(), false);
    return scene;
  }
};

}  // namespace

TEST_F(GUISceneTest, BuildsFromItsTableAndRunsItsUpdateAtTheFixedRate) {
  m_Script.Run("args = {x = 5}");
  auto* scene = new GUIScene(1);
  scene->Load("Menu", nScript::Table("args"), false);
  EXPECT_EQ(scene->m_sName, "Menu");
  EXPECT_EQ(m_Script.Eval("GUIScene.Menu.arg"), "5");
  EXPECT_EQ(nScript::Table("GUIScene").GetTable("Menu").GetObject<GUIScene>("scene"), scene);
  EXPECT_EQ(GUIScene::s_pCurrent, scene);
  EXPECT_EQ(g_pScriptObjectScene, scene);
  EXPECT_EQ(CTextManager::GetCurrent(), scene->m_pTextManager);
  EXPECT_EQ(m_pCursor->GetCursorTexture(), scene->m_pCursorTexture.Get());
  EXPECT_EQ(scene->m_pBackground, nullptr);
  EXPECT_EQ(scene->GetOffset(), D3DXVECTOR2(0, 0));

  Input(5, 5, {NInput::BC_LEFT_DOWN});
  scene->Update(100);  // three steps of 33.33 ms
  EXPECT_EQ(m_Script.Eval("GUIScene.Menu.ticks"), "3");
  EXPECT_EQ(m_pCursor->GetState(), "Default");  // no background: never outside
  EXPECT_FALSE(scene->IsCursorOutside());

  m_Script.Run("GUIScene.Menu.scene:SetPos(12, 34)");
  EXPECT_EQ(scene->GetOffset(), D3DXVECTOR2(12, 34));
  delete scene;
  EXPECT_EQ(GUIScene::s_pCurrent, nullptr);
  EXPECT_EQ(g_pScriptObjectScene, nullptr);

  // An empty name takes the global testSceneName; no argument table gives Load none.
  m_Script.Run("testSceneName = 'Menu'");
  scene = Load("");
  EXPECT_EQ(scene->m_sName, "Menu");
  EXPECT_EQ(m_Script.Eval("GUIScene.Menu.arg"), "none");
  delete scene;
}

TEST_F(GUISceneTest, AChildScreenIsDismissedByEscapeOrAClickOutsideItsBackground) {
  GUIScene* scene = Load("Child");
  ASSERT_NE(scene->m_pBackground, nullptr);
  // 16 x 16 centred on 320 x 240.
  EXPECT_EQ(scene->GetOffset(), D3DXVECTOR2(152, 112));
  struct {
    float x, y;
    bool escape;
    const char* state;
    int cancels;
  } const cases[] = {
      {160, 120, false, "Default", 0},  // a click inside
      {168, 128, false, "Default", 0},  // the far corner is inside
      {10, 10, false, "ExitRed", 1},    // a click outside
      {169, 120, false, "ExitRed", 1},  // just right of the background
      {160, 120, true, "Default", 1},   // Escape, wherever the cursor is
  };
  int cancels = 0;
  for (const auto& c : cases) {
    Input(c.x, c.y, {NInput::BC_LEFT_DOWN});
    if (c.escape) m_pInput->m_Keys.Push({1, 1});
    scene->Update(0);
    cancels += c.cancels;
    EXPECT_EQ(m_pCursor->GetState(), c.state) << c.x << "," << c.y;
    EXPECT_EQ(m_Script.Eval("GUIScene.Child.cancels"), std::to_string(cancels)) << c.x << "," << c.y;
  }
  delete scene;
}

TEST_F(GUISceneTest, ChooseSceneOpensAChildThatReturnsThroughOnOk) {
  GUIScene* menu = Load("Menu");
  m_Script.Run("GUIScene.Menu.scene:ChooseScene('Child', {a = 7})");
  ASSERT_EQ(m_GUIHost.m_Requests, std::vector<E_GUI_ENGINE_REQUEST>{E_GUI_ENGINE_REQUEST::ReturnScene});
  auto* child = dynamic_cast<GUIScene*>(menu->GetNextScene());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child, menu->GetChild());
  EXPECT_EQ(child->m_sName, "Child");
  EXPECT_TRUE(child->m_bCapture);
  EXPECT_EQ(m_Script.Eval("GUIScene.Child.a"), "7");
  child->Activate(menu);
  EXPECT_EQ(GUIScene::s_pCurrent, child);

  m_Script.Run("GUIScene.Child.scene:OnOk()");
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::NextScene);
  EXPECT_EQ(child->GetNextScene(), menu);
  menu->Resume();
  EXPECT_EQ(GUIScene::s_pCurrent, menu);
  EXPECT_EQ(m_Script.Eval("GUIScene.Menu.back"), "Child");

  // A second child releases the first.
  const std::uint32_t slot = child->m_nScriptSlot, generation = child->m_nScriptGeneration;
  menu->OpenScene("Child");
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::ReturnScene);
  GUIScene* second = dynamic_cast<GUIScene*>(menu->GetNextScene());
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(nScript::iScriptable::Exists(child, slot, generation));
  EXPECT_EQ(m_Script.Eval("GUIScene.Child.a"),
            "nil");  // OpenScene gives no arguments

  // "WorldLevel" starts a new game instead of opening a screen.
  m_Script.Run("GUIScene.Menu.scene:ChooseScene('WorldLevel')");
  EXPECT_EQ(menu->GetNextScene(), nullptr);
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::NewGame);

  // A name the host knows as a screen built in code opens that screen, borrowed, instead of a
  // Lua screen; the opener hears its name when it comes back.
  CScene book;
  book.m_sName = "Book";
  m_GUIHost.m_sCodeSceneName = "Book";
  m_GUIHost.m_pCodeScene = &book;
  m_Script.Run("GUIScene.Menu.scene:ChooseScene('Book')");
  EXPECT_EQ(menu->GetNextScene(), &book);
  EXPECT_EQ(menu->GetChild(), second);
  menu->Resume();
  EXPECT_EQ(m_Script.Eval("GUIScene.Menu.back"), "Book");

  // OnCancel goes back to where the engine's host says, not to the previous screen.
  CScene world;
  m_GUIHost.m_pCancelTarget = &world;
  second->Activate(menu);
  m_Script.Run("GUIScene.Child.scene:OnCancel()");
  EXPECT_EQ(second->GetNextScene(), &world);
  delete menu;  // releases the second child too
}

TEST_F(GUISceneTest, ScriptErrorsAndMissingFunctionsBecomeGameExceptions) {
  m_Script.Run(
      "GUIScene.NoLoad = {}\n"
      "GUIScene.Broken = {Load = function(self) error('broken') end}\n"
      "GUIScene.NoCancel = {isChild = true, Load = function(self) end}");
  for (const char* name : {"NoLoad", "Broken", "Missing"}) {
    auto* scene = new GUIScene(1);
    EXPECT_THROW(scene->Load(name, nScript::Table(), false), CGameException) << name;
    delete scene;
  }
  GUIScene* scene = Load("NoCancel");
  Input(5, 5);
  m_pInput->m_Keys.Push({1, 1});
  EXPECT_THROW(scene->Update(0), CGameException);
  delete scene;
}

TEST_F(GUISceneTest, SkipRenderHidesTheWholeSceneWhileItsUpdateRuns) {
  m_Script.Run(
      "GUIScene.Pic = {background = 'cur/default.tga', ticks = 0, "
      "Load = function(self) end,\n"
      "  Update = function(self) self.ticks = self.ticks + 1 end}");
  GUIScene* scene = Load("Pic");
  for (bool skip : {false, true}) {
    m_Script.Run(skip ? "GUIScene.Pic.skipRender = true" : "GUIScene.Pic.skipRender = false");
    Input(5, 5);
    scene->Update(40);
    BeginFrame();
    scene->Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS shot = m_Env.ReadBack();
    // The 16 x 16 background sits centred at (152, 112).
    EXPECT_TRUE(RgbNear(shot.At(160, 120), skip ? kCursorClear : kDefaultColour, 2)) << skip;
    EXPECT_TRUE(RgbNear(shot.At(150, 120), kCursorClear, 2)) << skip;
  }
  EXPECT_EQ(m_Script.Eval("GUIScene.Pic.ticks"), "2");
  delete scene;
}
