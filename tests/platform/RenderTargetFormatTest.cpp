// 16-bit colour render targets: the ground shadow of the hero choice draws its figures from
// the light into a 1024 x 1024 R5G6B5 texture through a render-to-surface object without a
// depth buffer, then samples that texture in the frame; the texture and the object are
// dropped before a device reset and made again after it.
#include <cmath>

#include "platform/D3DX9Core.h"
#include "platform/D3DX9Math.h"
#include "tests/platform/DeviceFixture.h"

namespace {

constexpr UINT kShadowSize = 1024;
constexpr float kPi = 3.14159265f;

// XYZ | DIFFUSE: a vertex in world space with its colour.
struct ColouredVertexInRenderTargetFormat {
  float x, y, z;
  D3DCOLOR colour;
};

class RenderTargetFormatTest : public DeviceTest {
 protected:
  // The shadow target and its render-to-surface object, made as the ground plane makes them.
  struct ShadowTarget {
    IDirect3DTexture9* texture = nullptr;
    ID3DXRenderToSurface* rts = nullptr;
  };

  ShadowTarget MakeShadowTarget() {
    ShadowTarget t;
    EXPECT_EQ(device_->CreateTexture(kShadowSize, kShadowSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5,
                                     D3DPOOL_DEFAULT, &t.texture, nullptr),
              D3D_OK);
    EXPECT_EQ(D3DXCreateRenderToSurface(device_, kShadowSize, kShadowSize, D3DFMT_R5G6B5, FALSE, D3DFMT_UNKNOWN,
                                        &t.rts),
              D3D_OK);
    return t;
  }

  static void DropShadowTarget(ShadowTarget& t) {
    if (t.rts != nullptr) {
      EXPECT_EQ(t.rts->OnLostDevice(), D3D_OK);
      t.rts->Release();
    }
    if (t.texture != nullptr) t.texture->Release();
    t = ShadowTarget{};
  }

  // The shadow pass in the middle of a frame: ends the device's scene, draws the square
  // x, y in [0, 10] of the plane z = 0 turned by `world` into the target, seen from -z with
  // a 20 x 20 orthographic camera, and begins the device's scene again.
  void ShadowPass(const ShadowTarget& t, const D3DXMATRIX& world, D3DCOLOR colour) {
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(t.texture->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(t.rts->BeginScene(surface, nullptr), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kShadowSize);
    EXPECT_EQ(viewport.Height, kShadowSize);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0), D3D_OK);
    // No depth buffer is bound inside: clearing one is refused, as Direct3D does.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);

    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -500), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 20.0f, 20.0f, 1.0f, 10000.0f);
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);  // nothing to test against: everything passes
    device_->SetTexture(0, nullptr);
    const ColouredVertexInRenderTargetFormat square[4] = {{0, 0, 0, colour}, {0, 10, 0, colour}, {10, 0, 0, colour}, {10, 10, 0, colour}};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ColouredVertexInRenderTargetFormat)), D3D_OK);
    ASSERT_EQ(t.rts->EndScene(D3DX_FILTER_NONE), D3D_OK);
    surface->Release();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }

  // One frame: clears the back buffer to blue, runs the shadow pass, then draws the shadow
  // texture over the whole back buffer and reads it back.
  std::vector<std::uint32_t> Frame(const ShadowTarget& t, const D3DXMATRIX& world, D3DCOLOR colour) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    ShadowPass(t, world, colour);
    // The back buffer is the target again, with its whole viewport.
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, static_cast<DWORD>(kWidth));
    Use2DState();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetTexture(0, t.texture);
    DrawScreenQuad(0, 0, kWidth, kHeight);
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return ReadBack();
  }

  // The colour of each quarter of the back buffer, sampled away from the edges.
  struct Quarters {
    std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
  };
  Quarters QuartersOf(const std::vector<std::uint32_t>& pixels) const {
    return {Pixel(pixels, kWidth / 4, kHeight / 4), Pixel(pixels, 3 * kWidth / 4, kHeight / 4),
            Pixel(pixels, kWidth / 4, 3 * kHeight / 4), Pixel(pixels, 3 * kWidth / 4, 3 * kHeight / 4)};
  }
};

TEST_F(RenderTargetFormatTest, SixteenBitColourIsOfferedForTexturesAndTargets) {
  struct Case {
    DWORD usage;
    D3DRESOURCETYPE type;
    HRESULT expected;
  };
  const Case cases[] = {
      {0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3D_OK},
      {0, D3DRTYPE_VERTEXBUFFER, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type,
                                      D3DFMT_R5G6B5),
              c.expected)
        << "usage " << c.usage << " type " << c.type;
  }
  // A render target only in the default pool.
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(16, 16, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  surface->Release();
}

TEST_F(RenderTargetFormatTest, ShadowTargetIsDrawnInTheFrameSampledAndMadeAgainAfterReset) {
  ShadowTarget shadow = MakeShadowTarget();
  ASSERT_NE(shadow.texture, nullptr);
  ASSERT_NE(shadow.rts, nullptr);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(shadow.texture->GetSurfaceLevel(0, &level), D3D_OK);
  D3DSURFACE_DESC desc{};
  level->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Width, kShadowSize);
  // The render-to-surface object begins the device's scene itself: the frame's scene must end first.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(shadow.rts->BeginScene(level, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  level->Release();

  // A quarter turn about z (x towards y) moves the square from the top right to the top left.
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, kPi / 2);
  Quarters q = QuartersOf(Frame(shadow, turn, 0xFFFF0000));
  EXPECT_THAT(q.topLeft, NearColour(0xFFFF0000u));
  EXPECT_THAT(q.topRight, NearColour(0xFF000000u));
  EXPECT_THAT(q.bottomLeft, NearColour(0xFF000000u));
  EXPECT_THAT(q.bottomRight, NearColour(0xFF000000u));

  // Read back in its own 16-bit layout: red is the top five bits.
  IDirect3DSurface9* copy = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kShadowSize, kShadowSize, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy,
                                                 nullptr),
            D3D_OK);
  ASSERT_EQ(shadow.texture->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(device_->GetRenderTargetData(level, copy), D3D_OK);
  level->Release();
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto texel = [&](int x, int y) {
    return reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
  };
  EXPECT_EQ(texel(256, 256), 0xF800u);
  EXPECT_EQ(texel(768, 256), 0u);
  copy->UnlockRect();
  copy->Release();

  // Device loss: the pass still runs and changes nothing; Reset waits for the default-pool
  // texture, then both are made again and the next frame is drawn as before.
  PlatformSimulateDeviceLoss(device_);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  ShadowPass(shadow, turn, 0xFF00FF00);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  shadow.rts->OnLostDevice();
  shadow.rts->Release();
  shadow.rts = nullptr;
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  DropShadowTarget(shadow);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  shadow = MakeShadowTarget();
  ASSERT_NE(shadow.texture, nullptr);
  ASSERT_NE(shadow.rts, nullptr);
  ASSERT_EQ(shadow.rts->OnResetDevice(), D3D_OK);
  // A half turn about y (x to -x) after a quarter turn back about z: the square ends at the
  // bottom left.
  D3DXMATRIX back, half;
  D3DXMatrixRotationZ(&back, -kPi / 2);
  D3DXMatrixRotationY(&half, kPi);
  const D3DXMATRIX world = back * half;
  q = QuartersOf(Frame(shadow, world, 0xFF00FF00));
  EXPECT_THAT(q.bottomLeft, NearColour(0xFF00FF00u));
  EXPECT_THAT(q.topLeft, NearColour(0xFF000000u));
  EXPECT_THAT(q.topRight, NearColour(0xFF000000u));
  EXPECT_THAT(q.bottomRight, NearColour(0xFF000000u));
  DropShadowTarget(shadow);
}

}  // namespace
