// The adapter query on Mesa's software rasteriser, offscreen.
#include <gtest/gtest.h>

#include "platform/D3D9.h"
#include "platform/Platform.h"

namespace {

// Brings the platform up and creates a fresh adapter object for each test, then takes both down in
// reverse order.
class D3D9Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformInit());
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }
  void TearDown() override {
    // A fatal failure in SetUp skips the test body but still runs TearDown, so d3d_ can be null
    // here. The object goes before PlatformShutdown because it was made after PlatformInit.
    if (d3d_ != nullptr) d3d_->Release();
    PlatformShutdown();
  }
  IDirect3D9* d3d_ = nullptr;
};

TEST_F(D3D9Test, OnlyTheKnownVersionGetsAnAdapter) { EXPECT_EQ(Direct3DCreate9(31), nullptr); }

TEST_F(D3D9Test, FormatsMatchWhatGl33Offers) {
  // The third and fourth arguments are the display and back buffer formats, and the last one is
  // windowed. An alpha back buffer passes on an X8R8G8B8 display, while 24-bit R8G8B8 is refused
  // in either place.
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);

  struct Case {
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
  };
  // llvmpipe exposes S3TC, so the compressed formats are there.
  const Case cases[] = {
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT2, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT3, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT4, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
  };
  // D24S8 is accepted as a depth surface and refused as a plain texture, so the answer depends on
  // usage and resource type as well as on the format.
  for (const Case& c : cases) {
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
        << "format " << c.format;
  }
}

TEST_F(D3D9Test, CapsAllowAnyTextureShapeAndTweening) {
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  // Each of these bits announces a restriction, so both must be clear for a size such as 640 by
  // 480 to be allowed.
  EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), 0u);
  EXPECT_NE(caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING, 0u);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureHeight, caps.MaxTextureWidth);
}

}  // namespace
