// Present at the window's own size: the window gets exactly the back buffer's pixels, rows
// turned over (the window's rows run bottom up), and the draws after it see the device's own
// state again (the copy into the window sets GL state of its own).
#include <cstdint>
#include <vector>

#include "tests/platform/DeviceFixture.h"

namespace {

// A different colour at every pixel, so that a row or column out of place shows.
std::vector<std::uint32_t> Pattern(int width, int height) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texels[static_cast<std::size_t>(y) * width + x] =
          0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 3) << 8 |
          static_cast<std::uint32_t>((x * 7 + y * 5) & 0xFF);
  return texels;
}

TEST_F(DeviceTest, PresentShowsEveryBackBufferPixelInPlace) {
  const std::vector<std::uint32_t> texels = Pattern(kWidth, kHeight);
  IDirect3DTexture9* pattern = MakeTexture(kWidth, kHeight, texels);
  ASSERT_NE(pattern, nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
    device_->SetTexture(0, pattern);
    DrawScreenQuad(0, 0, kWidth, kHeight);
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    const std::vector<std::uint32_t> back = ReadBack();
    ASSERT_EQ(back.size(), texels.size());
    EXPECT_EQ(back[kWidth + 3] & 0xFFFFFF, texels[kWidth + 3] & 0xFFFFFF) << "the pattern was not drawn";
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<std::uint32_t> window = ReadWindow(kWidth, kHeight);
    int wrong = 0;
    for (std::size_t i = 0; i < window.size(); ++i) wrong += (window[i] & 0xFFFFFF) != (back[i] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0) << "frame " << frame << ": pixels of the window that differ from the back buffer";
  }
  pattern->Release();
}

TEST_F(DeviceTest, DrawsAfterPresentKeepTheDevicesScissorBlendingAndTexture) {
  // Set once: each frame's quad must be drawn the same, the first (after the device's own
  // first copy into the window) as the ones after each Present.
  IDirect3DTexture9* green = MakeTexture(1, 1, {0xFF00FF00});
  ASSERT_NE(green, nullptr);
  Use2DState();
  device_->SetTexture(0, green);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  const RECT scissor{8, 8, 16, 12};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  for (int frame = 0; frame < 3; ++frame) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawScreenQuad(0, 0, kWidth, kHeight);
    device_->EndScene();
    const std::vector<std::uint32_t> back = ReadBack();
    EXPECT_THAT(Pixel(back, 10, 9), NearColour(0xFF00FF80)) << "frame " << frame << ": in the scissor, added";
    EXPECT_THAT(Pixel(back, 10, 13), NearColour(0xFF000080)) << "frame " << frame << ": outside the scissor";
    EXPECT_THAT(Pixel(back, 40, 40), NearColour(0xFF000080)) << "frame " << frame << ": outside the scissor";
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  device_->SetTexture(0, nullptr);
  green->Release();
}

}  // namespace
