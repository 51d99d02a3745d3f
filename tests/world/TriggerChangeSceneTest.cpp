// The cross-fade trigger on the offscreen device: the captured, saved or drawn picture, the
// overlay it lends the owner scene, the alpha going 250 -> 5 in steps of 5 and the end at
// the 51st step, and two fades in one list.
#include "world/TrChangeScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Scene.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/MeshObject2DRes.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/render/SurfacePixels.h"
#include "world/TriggersManager.h"
#include "tests/support/ContentFile.h"

namespace {

// Each test puts a red, green or blue picture on an offscreen device, makes a fade with new, steps
// it through the manager and compares pixels or counters with worked-out values. A new fade finds
// the current manager by itself, joins its list 2 and places its overlay in that manager's scene,
// so the fixture must have made a manager current first. One manager update of FIXED_STEP_MS is
// one step and adds 5 to the counter. A fade that reaches its end leaves the list and takes its
// overlay out of the scene, so the pointer a test holds is valid only until then.
constexpr std::uint32_t kGreen = 0xFF00C000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr unsigned kWidth = 256, kHeight = 192;

// The colour that alpha a of `over` blended onto `under` gives.
std::uint32_t Blend(std::uint32_t over, std::uint32_t under, unsigned a) {
  std::uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const unsigned o = (over >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    // Adding 127 before the division rounds to the nearest value. Green C0 at alpha 250 gives (192
    // * 250 + 127) / 255 = 188, and the red below gives (255 * 5 + 127) / 255 = 5, so the result
    // is 0xFF05BC00.
    out |= ((o * a + u * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

class TriggerChangeSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("changescene.fx", ContentFile("ChangeScene.fx"))
        .Add("solid.fx", TEXTURE_ONLY_EFFECT)
        .Add("green.tga", MakeSolidTga(4, 4, kGreen));
    m_Env.Mount();
    CSingleton<CBackBufferTexture>::Instance()->Init();
    m_pScene = std::make_unique<CScene>();
    m_pManager = std::make_unique<CTriggersManager>(m_pScene.get());
    m_pManager->MakeCurrent();
  }
  void TearDown() override {
    // The manager goes before the scene: it deletes the fades still running, and their overlays
    // then leave a scene that must still exist.
    m_pManager.reset();
    m_pScene.reset();
    KillSingleton<CBackBufferTexture>();
  }

  // The alpha sits in the top byte, so values from 128 up come back negative as an int; callers
  // cast to unsigned before comparing.
  static int Transparent(TrChangeScene* fade) {
    int value = 0;
    fade->GetOverlay()->GetEffect()->GetInt("dwTransparent", &value);
    return value;
  }
  // The overlay drawn over a red back buffer.
  ST_PIXELS DrawOverRed(TrChangeScene* fade) {
    fade->GetOverlay()->UpdateNow();
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    // Red differs from the pictures used here, so the share of the back buffer that shows through
    // can be measured.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
    fade->GetOverlay()->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{kWidth, kHeight};
  std::unique_ptr<CScene> m_pScene;
  std::unique_ptr<CTriggersManager> m_pManager;
};

}  // namespace

TEST_F(TriggerChangeSceneTest, CapturesTheScreenAndLendsTheOverlayToTheOwnerScene) {
  // The fade captures the back buffer while it is constructed, so the green has to be there first.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  auto* fade = new TrChangeScene();
  ASSERT_EQ(m_pManager->m_Lists[2].size(), 1u);
  EXPECT_EQ(m_pManager->m_Lists[2].front(), fade);
  EXPECT_EQ(fade->GetCounter(), 0u);

  CMeshObject2DRes* overlay = fade->GetOverlay();
  EXPECT_EQ(overlay->m_sName, "ChangeScene");
  EXPECT_TRUE(overlay->m_bEffectOwned);
  EXPECT_EQ(overlay->GetEffect()->GetName(), "ChangeScene");
  CTexture* picture = CSingleton<CBackBufferTexture>::Instance()->GetTexture();
  ASSERT_EQ(overlay->GetEffect()->GetBindingCount(), 1u);
  // The overlay samples the singleton's own texture, not a copy of it.
  EXPECT_EQ(overlay->GetEffect()->GetBinding(0).m_pTexture, picture);
  ASSERT_EQ(m_pScene->GetCount(), 1u);
  EXPECT_EQ(m_pScene->GetObjects().front(), overlay);
  // The scene lists the overlay without owning it; removing it is left to the fade.
  EXPECT_FALSE(overlay->IsOwned());

  // The captured green fades over the red scene.
  m_pManager->Update(FIXED_STEP_MS);
  const ST_PIXELS pixels = DrawOverRed(fade);
  // Probes near two opposite corners show that the picture covers the whole screen.
  ExpectProbes(pixels, {{10, 10, Blend(kGreen, kRed, 250)}, {kWidth - 5, kHeight - 5, Blend(kGreen, kRed, 250)}});
  CRenderTestEnv::SaveScreenshot("change_scene_capture");
}

TEST_F(TriggerChangeSceneTest, TheSavedFormFadesFromThePictureDrawnBeforeAndCapturesNothing) {
  constexpr std::uint32_t kBlue = 0xFF0000C0u;
  const struct {
    TrChangeScene::E_PICTURE picture;
    std::uint32_t shown;
  } cases[] = {{TrChangeScene::E_PICTURE::Saved, kGreen}, {TrChangeScene::E_PICTURE::Capture, kBlue}};
  for (const auto& c : cases) {
    // The picture saved when the level was left is green; the screen shows blue since.
    CBackBufferTexture* texture = CSingleton<CBackBufferTexture>::Instance();
    // Between this call and EndScene the clear goes into the picture; the blue clear after it goes
    // to the back buffer. The two sources thus differ, and the colour drawn tells which one was
    // used.
    texture->BeginScene();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    texture->EndScene();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    auto* fade = new TrChangeScene(c.picture);
    m_pManager->Update(FIXED_STEP_MS);
    ExpectProbes(DrawOverRed(fade), {{10, 10, Blend(c.shown, kRed, 250)}, {kWidth - 5, kHeight - 5, Blend(c.shown, kRed, 250)}});
    // Takes this fade out of the list and the scene, so the next case starts with neither.
    delete fade;
  }
}

TEST_F(TriggerChangeSceneTest, FadesFrom250To5AndEndsAtThe51stStep) {
  auto* fade = new TrChangeScene();
  for (unsigned step = 1; step <= 50; ++step) {
    m_pManager->Update(FIXED_STEP_MS);
    // Checked before the fade is read, since a fade that ended early would leave a dangling
    // pointer.
    ASSERT_EQ(m_pManager->m_Lists[2].size(), 1u) << step;
    EXPECT_EQ(fade->GetCounter(), 5 * step);
    // Step 1 gives 250, or 0xFA000000, and step 50 gives 5, or 0x05000000.
    EXPECT_EQ(static_cast<std::uint32_t>(Transparent(fade)), (255u - 5 * step) << 24) << step;
  }
  EXPECT_EQ(static_cast<std::uint32_t>(Transparent(fade)), 0x05000000u);
  ExpectProbes(DrawOverRed(fade), {{20, 20, Blend(0, kRed, 5)}});
  // The counter stands at 250 before this update; the fade ends here instead of going on to alpha
  // 0, and must not be used afterwards.
  m_pManager->Update(FIXED_STEP_MS);
  EXPECT_TRUE(m_pManager->m_Lists[2].empty());
  EXPECT_EQ(m_pScene->GetCount(), 0u);
}

TEST_F(TriggerChangeSceneTest, DrawsARenderObjectIntoThePicture) {
  struct CCounted : CMeshObject2DRes {
    explicit CCounted(const std::string& effect) : CMeshObject2DRes(effect) {}
    void Render() override {
      ++m_nRenders;
      CMeshObject2DRes::Render();
    }
    int m_nRenders = 0;
  } left("solid");
  left.LoadTexture("green.tga", 0);
  left.SetPosition(0, 0);
  left.SetSize(kWidth / 2.0f, static_cast<float>(kHeight));
  // The constructor below draws the object at once, so its placement and the camera mode are
  // settled beforehand.
  left.UpdateNow();
  CRenderObject::s_pCamera->ResetMode();

  auto* fade = new TrChangeScene(&left);
  // One render in the constructor is enough: the fade then shows the stored picture.
  EXPECT_EQ(left.m_nRenders, 1);
  m_pManager->Update(FIXED_STEP_MS);
  // Left: the drawn green; right: the clear (black) of the picture, both at alpha 250.
  ExpectProbes(DrawOverRed(fade),
               {{10, 96, Blend(kGreen, kRed, 250)}, {kWidth - 10, 96, Blend(0, kRed, 250)}});
}

TEST_F(TriggerChangeSceneTest, TwoFadesRunTogetherAndTheSecondWaitsOneUpdateWhenTheFirstEnds) {
  auto* first = new TrChangeScene();
  for (int i = 0; i < 10; ++i) m_pManager->Update(FIXED_STEP_MS);
  auto* second = new TrChangeScene();
  EXPECT_EQ(m_pScene->GetCount(), 2u);
  // The first fade has 10 + 40 steps, so 250; the second joined after 10 and has 40, so 200.
  for (int i = 0; i < 40; ++i) m_pManager->Update(FIXED_STEP_MS);
  EXPECT_EQ(first->GetCounter(), 250u);
  EXPECT_EQ(second->GetCounter(), 200u);
  // The first ends: the second, after it in the list, is not updated in this update.
  m_pManager->Update(FIXED_STEP_MS);
  ASSERT_EQ(m_pManager->m_Lists[2].size(), 1u);
  EXPECT_EQ(m_pManager->m_Lists[2].front(), second);
  EXPECT_EQ(second->GetCounter(), 200u);
  m_pManager->Update(FIXED_STEP_MS);
  EXPECT_EQ(second->GetCounter(), 205u);
  EXPECT_EQ(m_pScene->GetCount(), 1u);
  // A manager that goes deletes the fade still running, and its overlay leaves the scene.
  m_pManager.reset();
  EXPECT_EQ(m_pScene->GetCount(), 0u);
}

TEST_F(TriggerChangeSceneTest, WithoutACurrentManagerNothingIsMade) {
  m_pManager.reset();
  // The count after the throw shows that the failed constructor left no overlay in the scene.
  EXPECT_THROW(TrChangeScene(), CGameException);
  EXPECT_EQ(m_pScene->GetCount(), 0u);
}
