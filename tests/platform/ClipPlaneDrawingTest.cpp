// User clip planes: the device offers two; a plane given in world space cuts what is drawn
// once its bit of D3DRS_CLIPPLANEENABLE is set, wherever the view looks from, and nothing
// is cut while the bits are clear.
#include <initializer_list>

#include "platform/D3DX9Math.h"
#include "tests/platform/DeviceFixture.h"

namespace {

constexpr std::uint32_t kClipWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kClipBlack = 0xFF000000u;

class ClipPlaneDrawingTest : public DeviceTest {
 protected:
  // An orthographic camera along +z over x, y in [-1, 1] (shifted by viewShiftX), white
  // from the texture factor.
  void UseCamera(float viewShiftX) {
    D3DXMATRIX identity, view, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&view, -viewShiftX, 0.0f, 0.0f);
    D3DXMatrixOrthoLH(&projection, 2.0f, 2.0f, 0.0f, 10.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, kClipWhite);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  }

  // A quad over the world's x, y in [-3, 3] at depth 1, drawn on black.
  std::vector<std::uint32_t> DrawQuad() {
    const D3DXVECTOR3 quad[4] = {{-3, -3, 1}, {3, -3, 1}, {-3, 3, 1}, {3, 3, 1}};
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kClipBlack, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetFVF(D3DFVF_XYZ);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(D3DXVECTOR3)), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return ReadBack();
  }
};

TEST_F(ClipPlaneDrawingTest, TheDeviceOffersTwoPlanesAndKeepsThem) {
  D3DCAPS9 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxUserClipPlanes, 2u);
  const float plane[4] = {1, 2, 3, 4};
  EXPECT_EQ(device_->SetClipPlane(1, plane), D3D_OK);
  float back[4] = {};
  EXPECT_EQ(device_->GetClipPlane(1, back), D3D_OK);
  EXPECT_EQ(back[2], 3.0f);
  EXPECT_EQ(device_->SetClipPlane(2, plane), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetClipPlane(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetClipPlane(2, back), D3DERR_INVALIDCALL);
}

TEST_F(ClipPlaneDrawingTest, EnabledPlanesCutTheQuadWhereTheWorldSaysSo) {
  struct Case {
    const char* what;
    DWORD enable;
    float viewShiftX;
    // Expected colours at (x, y) pixel samples: left-top, right-top, left-bottom, right-bottom.
    std::uint32_t leftTop, rightTop, leftBottom, rightBottom;
  };
  // Plane 0 keeps x >= 0, plane 1 keeps y >= 0 (the image's upper half).
  const Case cases[] = {
      {"none enabled", 0, 0.0f, kClipWhite, kClipWhite, kClipWhite, kClipWhite},
      {"plane 0", 1, 0.0f, kClipBlack, kClipWhite, kClipBlack, kClipWhite},
      {"plane 1", 2, 0.0f, kClipWhite, kClipWhite, kClipBlack, kClipBlack},
      {"both", 3, 0.0f, kClipBlack, kClipWhite, kClipBlack, kClipBlack},
      // The view looks from x = 0.9: the left quarter samples show the world's x = 0.4 and
      // are kept; looking from x = -0.9 the right quarter shows x = -0.4 and is cut.
      {"plane 0 seen from the side", 1, 0.9f, kClipWhite, kClipWhite, kClipWhite, kClipWhite},
      {"plane 0 seen from the other side", 1, -0.9f, kClipBlack, kClipBlack, kClipBlack, kClipBlack},
      {"none enabled again", 0, 0.0f, kClipWhite, kClipWhite, kClipWhite, kClipWhite},
  };
  const float keepRight[4] = {1, 0, 0, 0};
  const float keepTop[4] = {0, 1, 0, 0};
  ASSERT_EQ(device_->SetClipPlane(0, keepRight), D3D_OK);
  ASSERT_EQ(device_->SetClipPlane(1, keepTop), D3D_OK);
  for (const Case& c : cases) {
    UseCamera(c.viewShiftX);
    device_->SetRenderState(D3DRS_CLIPPLANEENABLE, c.enable);
    const std::vector<std::uint32_t> pixels = DrawQuad();
    ASSERT_FALSE(pixels.empty());
    // Samples at a quarter of the width and height in from each corner.
    EXPECT_THAT(Pixel(pixels, kWidth / 4, kHeight / 4), NearColour(c.leftTop)) << c.what;
    EXPECT_THAT(Pixel(pixels, 3 * kWidth / 4, kHeight / 4), NearColour(c.rightTop)) << c.what;
    EXPECT_THAT(Pixel(pixels, kWidth / 4, 3 * kHeight / 4), NearColour(c.leftBottom)) << c.what;
    EXPECT_THAT(Pixel(pixels, 3 * kWidth / 4, 3 * kHeight / 4), NearColour(c.rightBottom)) << c.what;
  }
}

}  // namespace
