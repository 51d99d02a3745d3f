// Drawing on the offscreen device: a textured 2D object on the virtual 800 x 600 screen
// lands on the right pixels of a 1024 x 768 back buffer, a pixel object maps its texture
// one texel to one pixel, and the camera sets the device transforms only when the kind of
// drawing changes. With CORVANEX_SCREENSHOT_DIR set, the scene is also written as
// "draw2d_scene.png" there.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/EventInjection.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderObject2D.h"
#include "render/RenderObject2DRes.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

// Point-sampled texture on stage 0, no blending: texels reach the pixels unchanged.
constexpr const char* kQuadEffect = R"(
technique T0 {
  pass P0 {
    ZEnable = False; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
    ColorOp[1] = Disable;
    MinFilter[0] = Point; MagFilter[0] = Point; MipFilter[0] = None;
    AddressU[0] = Clamp; AddressV[0] = Clamp;
  }
}
)";

constexpr std::uint32_t kClear = 0xFF202020u;
const ST_QUADRANTS kPicture{{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}};

struct ST_VERTEX {
  float x, y, z, u, v;
};
constexpr ST_VERTEX kUnitQuad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};

// Draws the unit quad through the object's effect with its texture on stage 0.
template <class Base>
class CTexturedQuad : public Base {
 public:
  void Render() override {
    this->UpdateTransform();
    this->SetWorldTransform();
    g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    UINT passes = 0;
    this->m_pEffect->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      this->m_pEffect->BeginPass(p);
      g_pD3DDevice->SetTexture(0, this->m_pTexture->GetD3DBaseTexture());
      g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kUnitQuad, sizeof(ST_VERTEX));
      this->m_pEffect->EndPass();
    }
    this->m_pEffect->End();
  }
};

class Draw2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("quad.fx", kQuadEffect).Add("picture.tga", MakeTga(64, 64, kPicture));
    m_Env.Mount();
  }

  CRenderTestEnv m_Env{1024, 768};
};

}  // namespace

TEST_F(Draw2DTest, ObjectsLandOnTheirPixels) {
  // Virtual units: (100, 100) to (300, 250) is pixels (128, 128) to (384, 320) here.
  CTexturedQuad<CRenderObject2D> virtualQuad;
  virtualQuad.LoadEffect("quad", false);
  virtualQuad.LoadTexture("picture.tga", 0);
  virtualQuad.SetPosition(100, 100);
  virtualQuad.SetSize(200, 150);
  // Pixels: 64 x 64 at (600, 500), one texel per pixel.
  CTexturedQuad<CRenderObject2DRes> pixelQuad;
  pixelQuad.SetEffect(virtualQuad.GetEffect());
  pixelQuad.SetTexture(virtualQuad.GetTexture());
  pixelQuad.SetPosition(600, 500);
  pixelQuad.SetSize(64, 64);

  ASSERT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  CRenderObject::s_pCamera->ResetMode();
  virtualQuad.Render();
  pixelQuad.Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS shot = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("draw2d_scene");
  ASSERT_EQ(shot.m_nWidth, 1024u);
  ASSERT_EQ(shot.m_nHeight, 768u);

  struct Probe {
    unsigned x, y;
    std::uint32_t colour;
  };
  const std::uint32_t tl = kPicture.m_Colours[0], tr = kPicture.m_Colours[1], bl = kPicture.m_Colours[2],
                      br = kPicture.m_Colours[3];
  const Probe probes[] = {
      // The virtual quad: corners, the pixels just outside, the quadrant centres.
      {128, 128, tl}, {127, 128, kClear}, {128, 127, kClear}, {383, 319, br}, {384, 319, kClear},
      {383, 320, kClear}, {383, 128, tr}, {128, 319, bl}, {192, 176, tl}, {320, 176, tr}, {192, 272, bl},
      {320, 272, br},
      // The pixel quad: exact edges and the texel boundary in its middle.
      {600, 500, tl}, {599, 500, kClear}, {600, 499, kClear}, {663, 563, br}, {664, 563, kClear},
      {663, 564, kClear}, {631, 500, tl}, {632, 500, tr}, {600, 531, tl}, {600, 532, bl},
      // Elsewhere.
      {10, 10, kClear}, {1023, 767, kClear}};
  for (const Probe& p : probes)
    EXPECT_TRUE(RgbNear(shot.At(p.x, p.y), p.colour, 2))
        << "pixel (" << p.x << ", " << p.y << ") is " << std::hex << shot.At(p.x, p.y) << ", expected " << p.colour;
}

TEST_F(Draw2DTest, TheCameraSetsDeviceTransformsOncePerKindOfDrawing) {
  CCamera* camera = CSingleton<CCamera>::Instance();
  D3DXMATRIX device, other;
  D3DXMatrixScaling(&other, 9, 9, 9);
  auto deviceProjection = [&] {
    g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &device);
    return device;
  };

  camera->ResetMode();
  camera->Apply2D();
  EXPECT_EQ(deviceProjection(), camera->m_m2DProjection);
  EXPECT_EQ(camera->GetMode(), CM_2D);
  // Someone else changes the device: a second Apply2D does not look.
  g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &other);
  camera->Apply2D();
  EXPECT_EQ(deviceProjection(), other);
  camera->ResetMode();
  camera->Apply2D();
  EXPECT_EQ(deviceProjection(), camera->m_m2DProjection);

  camera->Apply2DRes();
  EXPECT_EQ(deviceProjection(), camera->m_mResProjection);
  camera->m_fFov = 80;
  camera->m_fAspect = 4.0f / 3.0f;
  camera->m_fZNear = 1;
  camera->m_fZFar = 30000;
  camera->m_bProjectionChanged = true;
  camera->UpdateNow();  // a rebuilt matrix resets the mode
  EXPECT_EQ(camera->GetMode(), CM_NONE);
  camera->Apply3D();
  EXPECT_EQ(deviceProjection(), camera->GetProjection());
  g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &other);
  camera->Apply3D();
  EXPECT_EQ(deviceProjection(), other);

  // Keypad 0 held: the top-down inspection view.
  ASSERT_TRUE(InjectKey("Keypad 0", true));
  MSG msg{};
  while (PeekMessage(&msg, PM_REMOVE)) {
  }
  ASSERT_LT(GetKeyState(VK_NUMPAD0), 0);
  camera->ResetMode();
  camera->Apply3D();
  D3DXMATRIX topDown;
  D3DXMatrixOrthoLH(&topDown, 15000, 15000, 1, 10000);
  EXPECT_EQ(deviceProjection(), topDown);
  InjectKey("Keypad 0", false);
  while (PeekMessage(&msg, PM_REMOVE)) {
  }
  camera->ResetMode();
  camera->Apply3D();
  EXPECT_EQ(deviceProjection(), camera->GetProjection());

  // Matrices of another point of view reset the mode.
  camera->SetProjectionMatrix(other);
  EXPECT_EQ(camera->GetMode(), CM_NONE);
}
