// The hero choice: the carousel's choice and end-of-turn listeners, the figures' facing, the
// shadow texture matrix, the screen's clear colour and camera, and the ground shadow drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/Text.h"
#include "mesh/MO3DManager.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/TextureManager.h"
#include "render/TextureNode.h"
#include "screens/ChooseAnim.h"
#include "screens/ChooseHero.h"
#include "screens/ChoosePlaneShadow.h"
#include "tests/screens/ChooseHeroFixture.h"
#include "world/Hero.h"
#include "world/TownAnims.h"

namespace {

class ChooseHeroTest : public ChooseHeroFixture {};

// (u, v) through a texture matrix as the ground effect uses it: (u, v, 1, 0) * m.
D3DXVECTOR2 MapUv(const D3DXMATRIX& m, float u, float v) {
  return D3DXVECTOR2(u * m._11 + v * m._21 + m._31, u * m._12 + v * m._22 + m._32);
}

}  // namespace

TEST_F(ChooseHeroTest, TurnsChooseTheNeighbourAndCallTheListenersOncePerTurn) {
  LoadScene();
  ASSERT_EQ(m_pRotator->GetHeroCount(), 3);
  EXPECT_EQ(m_pRotator->GetChoosed(), "Warrior");
  EXPECT_TRUE(m_pRotator->GetHero(0)->IsSelected());

  struct ST_STEP {
    const char* call;
    const char* chosen;
  };
  const ST_STEP steps[] = {{"ChooseRight", "Valkyr"}, {"ChooseRight", "Mage"}, {"ChooseLeft", "Valkyr"}};
  int turns = 0;
  for (const ST_STEP& step : steps) {
    const std::string before = m_pRotator->GetChoosed();
    m_Script.Run(("GUIScene.ChooseHeroScene.rotator:" + std::string(step.call) + "()").c_str());
    Run(250.0f);
    // Half way the chosen hero is still the one from before, and every figure shows "Inactive".
    EXPECT_EQ(m_Script.Eval("GUIScene.ChooseHeroScene.rotator:GetChoosed()"), before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_pRotator->GetHero(i)->GetShownModel(), m_pRotator->GetHero(i)->GetInactiveModel());
    Run(300.0f);
    ++turns;
    EXPECT_EQ(m_Script.Eval("GUIScene.ChooseHeroScene.rotator:GetChoosed()"), step.chosen) << step.call;
    EXPECT_EQ(m_Script.Eval("EndRotations"), std::to_string(turns));
    for (int i = 0; i < 3; ++i) {
      ChooseHero* hero = m_pRotator->GetHero(i);
      EXPECT_FALSE(hero->IsTurning());
      EXPECT_EQ(hero->IsSelected(), i == m_pRotator->GetCurrent()) << i;
    }
  }
  // Right, right, left: every figure stands 120 degrees on from where it began.
  EXPECT_NEAR(m_pRotator->GetHero(1)->m_vRotation.y, 120.0f, 0.01f);
}

TEST_F(ChooseHeroTest, ARequestDuringATurnChangesTheTargetButNotTheTurn) {
  LoadScene();
  m_pRotator->ChooseRight();
  Run(100.0f);
  m_pRotator->ChooseLeft();  // target: the hero after the current one (still the Warrior)
  EXPECT_EQ(m_pRotator->GetTarget(), 1);
  Run(500.0f);
  EXPECT_EQ(m_pRotator->GetChoosed(), "Mage");
  EXPECT_EQ(m_Script.Eval("EndRotations"), "1");
  EXPECT_NEAR(m_pRotator->GetHero(0)->m_vRotation.y, 120.0f, 0.01f);
}

TEST_F(ChooseHeroTest, TheWorldHeroFormStandsTheHeroAloneAndKeepsIt) {
  LoadScene();
  try {
    ChooseHeroRotator alone(nScript::Table("ChooseDesc"), true);
    FAIL() << "made without a world hero";
  } catch (const CGameException& e) {
    EXPECT_EQ(static_cast<const std::string&>(e).find("CHero еще не создан") != std::string::npos, true) << e.what();
  }
  m_pScene.reset();

  m_Script.Run("WorldHeroOnly = true");
  CHero hero("Mage");
  LoadScene();
  ASSERT_EQ(m_pRotator->GetHeroCount(), 1);
  EXPECT_EQ(m_pRotator->GetChoosed(), "Mage");
  EXPECT_EQ(m_pRotator->GetHero(0)->m_vPosition, D3DXVECTOR3(-3.5f, 0, -2));
  m_pRotator->ChooseLeft();
  Run(600.0f);
  m_pRotator->ChooseRight();
  Run(600.0f);
  EXPECT_EQ(m_pRotator->GetChoosed(), "Mage");
  EXPECT_EQ(m_Script.Eval("EndRotations"), "2");
  EXPECT_TRUE(m_pRotator->GetHero(0)->IsSelected());
  m_pScene.reset();
}

TEST_F(ChooseHeroTest, FiguresKeepFacingTheStageCentreWhileTheStageTurns) {
  LoadScene();
  // The Mage stands at (0, 0, 4): facing 180 - 60 degrees with addAngle 0.
  EXPECT_NEAR(ChooseAnim::FacingYaw(D3DXVECTOR3(0, 0, 4), 60.0f), D3DXToRadian(120.0f), 1e-5f);
  EXPECT_NEAR(ChooseAnim::FacingYaw(D3DXVECTOR3(-4, 0, 0), 60.0f), D3DXToRadian(270.0f + 120.0f), 1e-4f);

  ChooseHero* mage = m_pRotator->GetHero(1);
  m_pRotator->ChooseRight();
  Run(600.0f);
  ChooseAnim* model = mage->GetShownModel();
  model->UpdateNow();
  const D3DXMATRIX& world = model->GetLocalWorld();
  // Stage turned by 120 degrees: (0, 0, 4) goes to (4 sin 120, 0, 4 cos 120).
  EXPECT_NEAR(world._41, 4.0f * std::sin(D3DXToRadian(120.0f)), 1e-4f);
  EXPECT_NEAR(world._43, 4.0f * std::cos(D3DXToRadian(120.0f)), 1e-4f);
  // The figure's forward axis turned by 120 + 120 degrees in all.
  EXPECT_NEAR(world._31, std::sin(D3DXToRadian(240.0f)), 1e-4f);
  EXPECT_NEAR(world._33, std::cos(D3DXToRadian(240.0f)), 1e-4f);
}

TEST(ChoosePlaneShadowMatrix, TurnsAndSqueezesTheTextureAboutItsCentre) {
  struct ST_CASE {
    D3DXVECTOR3 light;
    float u, v, expectU, expectV;
  };
  const float k = std::sqrt(0.5f);
  const ST_CASE cases[] = {
      {{0, 500, 500}, 0.5f, 0.5f, 0.5f, 0.5f},        // the centre stays
      {{0, 500, 500}, 1.0f, 0.5f, 0.0f, 0.5f},        // half a turn
      {{0, 500, 500}, 0.5f, 1.0f, 0.5f, 0.5f - 0.5f * k},  // ... then squeezed along v
      {{0, 500, 0}, 0.5f, 0.0f, 0.5f, 1.0f},          // straight above: only the half turn
      {{500, 500, 0}, 1.0f, 0.5f, 0.5f, 0.5f + 0.5f * k},  // theta = 90: a quarter turn
  };
  for (const ST_CASE& c : cases) {
    const D3DXVECTOR2 uv = MapUv(ChoosePlaneShadow::ShadowTextureMatrix(c.light), c.u, c.v);
    EXPECT_NEAR(uv.x, c.expectU, 1e-5f) << c.light.x << " " << c.light.z;
    EXPECT_NEAR(uv.y, c.expectV, 1e-5f) << c.light.x << " " << c.light.z;
  }
}

TEST_F(ChooseHeroTest, TheScreenTakesItsClearColourAndCameraFromItsTable) {
  LoadScene();
  EXPECT_EQ(m_pScene->GetClearColor(), 0xFF2C0000u);  // 300 keeps its low 8 bits: 44
  EXPECT_EQ(m_ScreensHost.m_dwClearColor, 0xFF2C0000u);
  const ST_CAMERA_STATE& state = m_pScene->GetCameraState();
  EXPECT_EQ(state.m_vTgPosition, D3DXVECTOR3(0, 1, 0));
  EXPECT_FLOAT_EQ(state.m_vRotation.x, -30.0f);
  EXPECT_FLOAT_EQ(state.m_fDistance, 16.0f);
  EXPECT_FLOAT_EQ(state.m_fFov, 45.0f);
  EXPECT_FALSE(state.m_bOnGround);

  // Another scene moves the camera; activation puts the screen's camera back.
  CSingleton<CCamera>::Instance()->SetOrbit(D3DXVECTOR3(5, 5, 5), D3DXVECTOR3(0, 0, 0), 3.0f);
  m_pScene->Activate(nullptr);
  ST_CAMERA_STATE now;
  CSingleton<CCamera>::Instance()->GetState(now);
  EXPECT_EQ(now.m_vTgPosition, D3DXVECTOR3(0, 1, 0));
  EXPECT_FLOAT_EQ(now.m_fDistance, 16.0f);

  // Missing tables read as zeros.
  m_Script.Run("GUIScene.ChooseHeroScene.clearColor = nil; GUIScene.ChooseHeroScene.cameraInfo = {dist = 2}");
  LoadScene();
  EXPECT_EQ(m_pScene->GetClearColor(), 0xFF000000u);
  EXPECT_EQ(m_ScreensHost.m_dwClearColor, 0xFF000000u);
  EXPECT_EQ(m_pScene->GetCameraState().m_vTgPosition, D3DXVECTOR3(0, 0, 0));
}

TEST_F(ChooseHeroTest, CancellingAsksForTheNextSceneAndKeepsThePendingName) {
  LoadScene();
  m_pScene->m_sNextScene = "Credits";
  m_Script.Run("GUIScene.ChooseHeroScene.scene:OnCancel()");
  ASSERT_EQ(m_GUIHost.m_Requests.size(), 1u);
  EXPECT_EQ(m_GUIHost.m_Requests[0], E_GUI_ENGINE_REQUEST::NextScene);
  EXPECT_EQ(m_pScene->m_sNextScene, "Credits");
}

namespace {

// The mean of red + green + blue over the 5 x 5 pixels round (x, y).
float Brightness(const ST_PIXELS& pixels, int x, int y) {
  float sum = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const std::uint32_t c = pixels.At(static_cast<unsigned>(x + dx), static_cast<unsigned>(y + dy));
      sum += static_cast<float>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
    }
  return sum / 25.0f;
}

// The Warrior (with a clip) stands at (-3.5, 0, -2); the others have none.
class ChooseHeroDrawTest : public ChooseHeroFixture {
 protected:
  void LoadWithLight(const char* light) {
    m_Script.Run(
        "local clip = {{'heroWarrior.skm;1;heroWarrior.ska', 0, 60, 1}}\n"
        "ChooseDesc.Warrior = {Active = clip, Inactive = clip}\n");
    m_Script.Run((std::string("ChooseDesc.ligthDir = ") + light).c_str());
    // As the main menu leaves it: the camera's target does not follow a terrain.
    CSingleton<CCamera>::Instance()->m_bNeedTgHeight = false;
    LoadScene();
    m_pScene->Activate(nullptr);
    m_pScene->Update(10.0f);
  }

  // Draws the screen and gives the brightness of the ground at each point.
  std::vector<float> Draw(const std::vector<D3DXVECTOR3>& points, const char* screenshot) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->Recalculate(true);
    const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
    BeginFrame();
    m_pScene->Render();
    EXPECT_EQ(g_pD3DDevice->EndScene(), D3D_OK);
    CRenderTestEnv::SaveScreenshot(screenshot);
    const ST_PIXELS pixels = m_Env.ReadBack();
    std::vector<float> out;
    for (const D3DXVECTOR3& p : points) {
      D3DXVECTOR3 ndc;
      D3DXVec3TransformCoord(&ndc, &p, &viewProjection);
      const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(pixels.m_nWidth));
      const int y = static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(pixels.m_nHeight));
      const bool inside = x > 2 && y > 2 && x + 3 < static_cast<int>(pixels.m_nWidth) &&
                          y + 3 < static_cast<int>(pixels.m_nHeight);
      EXPECT_TRUE(inside) << x << "," << y;
      out.push_back(inside ? Brightness(pixels, x, y) : 0.0f);
    }
    return out;
  }

  const D3DXVECTOR3 m_vShadowed{-3.5f, 0.0f, -3.0f};
  const D3DXVECTOR3 m_vBeside{-2.0f, 0.0f, -3.0f};
};

}  // namespace

// With the light behind the Warrior (+z) his shadow falls towards the camera, over the ground
// at z = -3; with the light in front of him it falls the other way and leaves that ground
// lit. The same ground spot is compared under both lights.
TEST_F(ChooseHeroDrawTest, TheGroundUnderAFigureIsDarkerThanBesideIt) {
  LoadWithLight("{0, 1, 1}");
  const std::vector<float> behind = Draw({m_vShadowed, m_vBeside}, "ChooseHeroShadowBehind");
  m_pScene.reset();
  LoadWithLight("{0, 1, -1}");
  const std::vector<float> front = Draw({m_vShadowed, m_vBeside}, "ChooseHeroShadowFront");
  EXPECT_GT(front[0], 100.0f) << "the ground is drawn";
  EXPECT_LT(behind[0], 0.75f * front[0]) << "shadowed " << behind[0] << ", lit " << front[0];
  // Beside the figure the ground is the same under both lights.
  EXPECT_NEAR(behind[1], front[1], 0.05f * front[1] + 2.0f);
}

// The device is reset as the engine resets it: the shadow's render target and texture come
// back and the shadow is drawn as before.
TEST_F(ChooseHeroDrawTest, TheShadowComesBackAfterADeviceReset) {
  LoadWithLight("{0, 1, 1}");
  const std::vector<float> before = Draw({m_vShadowed, m_vBeside}, "ChooseHeroBeforeReset");
  ChoosePlaneShadow* plane = m_pRotator->GetPlane();

  m_pScene->OnLostDevice();
  EXPECT_EQ(plane->GetRenderToSurface(), nullptr);
  CMO3DManager::Instance()->OnLostDevice();
  NSkinAnimation::CSkeletonMO3DManager::m_instance->OnLostDevice();
  EffectManager::Instance()->OnLostDevice();
  CManager<CTextureNode>::m_instance->OnLostDevice();
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  CMO3DManager::Instance()->OnResetDevice();
  NSkinAnimation::CSkeletonMO3DManager::m_instance->OnResetDevice();
  CManager<CTextureNode>::m_instance->OnResetDevice();
  EffectManager::Instance()->OnResetDevice();
  m_pScene->OnResetDevice();

  ASSERT_NE(plane->GetRenderToSurface(), nullptr);
  ASSERT_NE(plane->GetShadowTexture()->GetD3DTexture(), nullptr);
  const std::vector<float> after = Draw({m_vShadowed, m_vBeside}, "ChooseHeroAfterReset");
  EXPECT_NEAR(after[0], before[0], 6.0f);
  EXPECT_NEAR(after[1], before[1], 6.0f);
  EXPECT_LT(after[0], 0.75f * after[1]);
}

// The figures are town animations: each has its own unit shadow over its current clip, a
// reflection pass that draws the figure, and answers the unit sounds with its clip.
TEST_F(ChooseHeroDrawTest, FiguresAreTownAnimationsWithTheirOwnShadowAndReflection) {
  LoadWithLight("{0, 1, 1}");
  ChooseAnim* figure = m_pRotator->GetHero(0)->GetShownModel();
  TownAnims* town = figure;
  CSimpleAnimation* clip = town->GetCurrent();
  ASSERT_NE(clip, nullptr);
  ASSERT_NE(town->GetUnitShadow(), nullptr);
  EXPECT_EQ(town->GetUnitShadow()->GetModel(), clip->GetMesh());
  EXPECT_EQ(town->GetUnitShadow()->GetAnimated(), static_cast<CRenderObject3D*>(figure));
  EXPECT_EQ(town->GetAnimName(), clip->GetName());
  EXPECT_GT(town->GetAnimDuration(), 0.0f);

  // Each pass on its own over a cleared frame: something of the figure is drawn, in the clip's
  // first pose (the pose it has reached depends on how long the process has been running).
  clip->GetMesh()->m_nCurrentFrame = 0;
  const auto inked = [this](const std::function<void()>& pass) {
    BeginFrame();
    pass();
    EXPECT_EQ(g_pD3DDevice->EndScene(), D3D_OK);
    const ST_PIXELS pixels = m_Env.ReadBack();
    int count = 0;
    for (std::uint32_t p : pixels.m_Data) count += RgbNear(p, kCursorClear, 8) ? 0 : 1;
    return count;
  };
  CSingleton<CCamera>::Instance()->Recalculate(true);
  EXPECT_GT(inked([figure] { static_cast<CReflRenderObject*>(figure)->RenderReflection(); }), 50);
  EXPECT_GT(inked([figure] { static_cast<CShadowObject*>(figure)->RenderShadow(); }), 50);
}

namespace {

// What a click on the button tells its listeners (without the click sound).
void Click(nGUI::iGUIElement* button) {
  ASSERT_NE(button, nullptr);
  nGUI::ElementEventInfo info(button);
  button->m_ClickListeners.Raise(info);
}

}  // namespace

// The game's own hero choice script: the stage it describes is built, a turn shows the new
// name, and "Choose" leaves for the world level with heroType set.
TEST_F(ChooseHeroTest, TheGameScriptBuildsTheStageAndChoosesAHero) {
  nGUI::RegisterButtonClass();
  nGUI::RegisterTextClass();
  nGUI::RegisterImageClass();
  m_Script.Run("Config = {ScreenWidth = 320, ScreenHeight = 240}");
  const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
  // The names the game reads, loaded before every script as the game loads them.
  m_Script.Run(ReadWholeFile(content / "LocalTexts.lua").c_str());
  m_Script.Run(ReadWholeFile(content / "gui" / "ChooseHeroScene.lua").c_str());
  CSingleton<CCamera>::Instance()->m_bNeedTgHeight = false;
  LoadScene();
  ASSERT_EQ(m_pRotator->GetHeroCount(), 3);
  EXPECT_NE(m_pRotator->GetHero(0)->GetActiveModel()->GetCurrent(), nullptr);
  EXPECT_EQ(m_Script.Eval("GUIScene.ChooseHeroScene.name:GetText()"), "Warrior");

  const nScript::Table screen = nScript::Table("GUIScene").GetTable("ChooseHeroScene");
  Click(screen.GetObject<nGUI::Button>("right"));
  Run(600.0f);
  EXPECT_EQ(m_Script.Eval("ChooseHeroState.turns"), "1");
  EXPECT_EQ(m_Script.Eval("GUIScene.ChooseHeroScene.name:GetText()"), "Valkyrie");

  m_pScene->Activate(nullptr);
  m_pScene->Update(10.0f);
  BeginFrame();
  m_pScene->Render();
  EXPECT_EQ(g_pD3DDevice->EndScene(), D3D_OK);
  CRenderTestEnv::SaveScreenshot("ChooseHeroScreen");

  Click(screen.GetObject<nGUI::Button>("accept"));
  EXPECT_EQ(m_Script.Eval("heroType"), "Valkyr");
  EXPECT_EQ(m_pScene->m_sNextScene, "WorldLevel");
  ASSERT_FALSE(m_GUIHost.m_Requests.empty());
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::ReturnScene);
}
