// Stage 0's texture matrix: with D3DTTFF_COUNT2 the coordinates (u, v, 1) are multiplied by
// it (the offset in the third row picks another tile of a sheet); D3DTTFF_DISABLE, the
// default, leaves them as they are whatever matrix is set.
#include "platform/D3D9TextureTransform.h"
#include "platform/D3DX9Math.h"
#include "tests/platform/DeviceFixture.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

class TextureTransformDrawingTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    // A 2 x 2 sheet of tiles: red, green on top; blue, white below.
    sheet_ = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(sheet_, nullptr);
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixOrthoLH(&projection, 2.0f, 2.0f, 0.0f, 10.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    Use2DState();
    device_->SetTexture(0, sheet_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }
  void TearDown() override {
    if (device_ != nullptr) device_->SetTexture(0, nullptr);
    if (sheet_ != nullptr) sheet_->Release();
    DeviceTest::TearDown();
  }

  // A quad over x in [x0, x1] (the view spans [-1, 1]) showing the sheet's top-left tile
  // (u, v in [0, 0.5]) through the texture matrix offset by (du, dv).
  void DrawTile(float x0, float x1, float du, float dv) {
    D3DXMATRIX tile;
    D3DXMatrixIdentity(&tile);
    tile._31 = du;
    tile._32 = dv;
    device_->SetTransform(D3DTS_TEXTURE0, &tile);
    const TexturedVertex quad[4] = {
        {x0, -1, 1, 0.0f, 0.5f}, {x0, 1, 1, 0.0f, 0.0f}, {x1, -1, 1, 0.5f, 0.5f}, {x1, 1, 1, 0.5f, 0.0f}};
    device_->SetFVF(kTexturedFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
  }

  IDirect3DTexture9* sheet_ = nullptr;
};

TEST_F(TextureTransformDrawingTest, TheOffsetInTheThirdRowPicksTheTile) {
  struct Case {
    const char* what;
    DWORD flags;
    float du, dv;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"off by default: the matrix is ignored", D3DTTFF_DISABLE, 0.5f, 0.5f, kRed},
      {"no offset", D3DTTFF_COUNT2, 0.0f, 0.0f, kRed},
      {"one tile right", D3DTTFF_COUNT2, 0.5f, 0.0f, kGreen},
      {"one tile down", D3DTTFF_COUNT2, 0.0f, 0.5f, kBlue},
      {"right and down", D3DTTFF_COUNT2, 0.5f, 0.5f, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawTile(-1, 1, c.du, c.dv);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const std::vector<std::uint32_t> pixels = ReadBack();
    EXPECT_THAT(Pixel(pixels, kWidth / 4, kHeight / 2), NearColour(c.expected));
    EXPECT_THAT(Pixel(pixels, 3 * kWidth / 4, kHeight / 2), NearColour(c.expected));
  }
}

TEST_F(TextureTransformDrawingTest, ConsecutiveDrawsKeepTheirOwnMatrix) {
  // Draws that could otherwise be merged into one GL draw each keep their tile.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  DrawTile(-1, 0, 0.5f, 0.0f);
  DrawTile(0, 1, 0.0f, 0.5f);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::vector<std::uint32_t> pixels = ReadBack();
  EXPECT_THAT(Pixel(pixels, kWidth / 4, kHeight / 2), NearColour(kGreen));
  EXPECT_THAT(Pixel(pixels, 3 * kWidth / 4, kHeight / 2), NearColour(kBlue));
  D3DXMATRIX back;
  ASSERT_EQ(device_->GetTransform(D3DTS_TEXTURE0, &back), D3D_OK);
  EXPECT_EQ(back._32, 0.5f);
}

}  // namespace
