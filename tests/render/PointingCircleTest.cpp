// The pointing circle on the offscreen device, seen from above: its added planes are updated
// and drawn together (those not built draw nothing), a hidden circle neither updates nor
// draws them (its visibility left alone), it holds sixteen planes, and it draws again after
// a device reset.
#include "render/PointingCircle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "render/Effect.h"
#include "tests/render/FlatColourEffect.h"
#include "tests/render/RenderTestEnv.h"

namespace {

constexpr unsigned kSide = 64;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBluePointingCircle = 0xFF0000FFu;

class PointingCircleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("red.fx", FlatColourEffect(kRed)).Add("blue.fx", FlatColourEffect(kBluePointingCircle));
    m_Env.Mount();
    // From 10 above the origin, looking down with x to the right and z up the screen: the
    // point (x, 0, z) lands at (0.5 + x / 20, 0.5 - z / 20) of the target.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 10, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    m_pRed = EffectManager::Instance()->GetShared("red");
    m_pBlue = EffectManager::Instance()->GetShared("blue");
    m_pCircle = std::make_unique<CPointingCircle>();
  }
  void TearDown() override {
    m_pCircle.reset();
    if (m_pRed != nullptr) m_pRed->Release();
    if (m_pBlue != nullptr) m_pBlue->Release();
  }

  // Builds plane i 3 x 3 wide at (x, 0, z), flat at height 0.
  CGroundPlane& BuildPlane(std::size_t i, CEffect* effect, float x, float z) {
    CGroundPlane& plane = m_pCircle->GetPlane(i);
    plane.Build(effect, 2, 2, false);
    plane.SetScale(D3DXVECTOR3(3, 1, 3));
    plane.SetPositionXZ(x, z);
    plane.UpdateVertices();
    return plane;
  }

  // The pixel where (x, 0, z) lands.
  std::uint32_t Seen(float x, float z) const {
    return m_Pixels.At(static_cast<unsigned>((0.5f + x / 20.0f) * kSide),
                       static_cast<unsigned>((0.5f - z / 20.0f) * kSide));
  }

  void Draw() {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    m_pCircle->Render();
    g_pD3DDevice->EndScene();
    m_Pixels = m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{kSide, kSide};
  CEffect* m_pRed = nullptr;
  CEffect* m_pBlue = nullptr;
  std::unique_ptr<CPointingCircle> m_pCircle;
  ST_PIXELS m_Pixels;
};

}  // namespace

TEST_F(PointingCircleTest, ItsPlanesAreUpdatedAndDrawnTogetherWhileShown) {
  CGroundPlane& red = BuildPlane(0, m_pRed, -5, 0);
  BuildPlane(15, m_pBlue, 5, 0);
  Draw();
  EXPECT_EQ(Seen(-5, 0), kRed);
  EXPECT_EQ(Seen(5, 0), kBluePointingCircle);
  EXPECT_EQ(Seen(0, 0), kBlack);

  red.SetPositionXZ(-5, 5);
  m_pCircle->Update(0.0f);
  Draw();
  EXPECT_EQ(Seen(-5, 5), kRed);
  EXPECT_EQ(Seen(-5, 0), kBlack);
  EXPECT_EQ(Seen(5, 0), kBluePointingCircle);
}

TEST_F(PointingCircleTest, AHiddenCircleNeitherUpdatesNorDrawsItsPlanes) {
  CGroundPlane& red = BuildPlane(3, m_pRed, -5, 0);
  m_pCircle->Hide();
  EXPECT_TRUE(m_pCircle->IsVisible());  // the object's own visibility is not touched
  red.SetPositionXZ(-5, 5);
  m_pCircle->Update(0.0f);
  EXPECT_TRUE(red.m_bPositionChanged);  // not updated
  Draw();
  EXPECT_EQ(Seen(-5, 0), kBlack);
  EXPECT_EQ(Seen(-5, 5), kBlack);

  m_pCircle->m_bShown = true;
  m_pCircle->Update(0.0f);
  Draw();
  EXPECT_EQ(Seen(-5, 5), kRed);
}

TEST_F(PointingCircleTest, HoldsSixteenPlanesAndDrawsAgainAfterAReset) {
  BuildPlane(0, m_pRed, -5, 0);
  EXPECT_NO_THROW(m_pCircle->GetPlane(15));
  EXPECT_THROW(m_pCircle->GetPlane(16), CGameException);

  m_pCircle->OnLostDevice();
  EffectManager::Instance()->OnLostDevice();
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  EffectManager::Instance()->OnResetDevice();
  m_pCircle->OnResetDevice();
  CSingleton<CCamera>::Instance()->ResetMode();
  Draw();
  EXPECT_EQ(Seen(-5, 0), kRed);
  EXPECT_EQ(Seen(5, 0), kBlack);
}
