// The calls the continent's ground makes of the device: a mesh of 32-byte XYZ | NORMAL | TEX1
// vertices in dynamic default-pool buffers rewritten with discard locks, drawn indexed from
// a base vertex; a colour-write mask of RGB for a pass that must keep the target's alpha
// and then all channels again; a render-to-surface object with a D24S8 depth buffer; and the
// direction of light 0 read back from the device.
#include <cstring>

#include "platform/D3DX9Core.h"
#include "platform/D3DX9Math.h"
#include "tests/platform/DeviceFixture.h"

namespace {

struct GroundMeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(GroundMeshVertex) == 32);
constexpr DWORD kGroundMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class GroundDrawingTest : public DeviceTest {
 protected:
  // An orthographic camera along +z over x, y in [-1, 1], depth 0..10; colour from the
  // texture factor.
  void UseFlatCamera() {
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixOrthoLH(&projection, 2.0f, 2.0f, 0.0f, 10.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  }

  // Writes, with a discard lock, `count` quads: quad q covers x in [x0 + q, x0 + q + 1) of
  // clip space at depth z, all of y; its 4 vertices follow `lead` unused ones.
  static void FillQuads(IDirect3DVertexBuffer9* vb, int lead, int count, float x0, float z) {
    GroundMeshVertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < lead; ++i) v[i] = GroundMeshVertex{9, 9, 9, 0, 1, 0, 0, 0};
    for (int q = 0; q < count; ++q) {
      const float a = x0 + static_cast<float>(q), b = a + 1.0f;
      GroundMeshVertex* quad = v + lead + 4 * q;
      quad[0] = {a, -1, z, 0, 1, 0, 0, 0};
      quad[1] = {b, -1, z, 0, 1, 0, 1, 0};
      quad[2] = {a, 1, z, 0, 1, 0, 0, 1};
      quad[3] = {b, 1, z, 0, 1, 0, 1, 1};
    }
    ASSERT_EQ(vb->Unlock(), D3D_OK);
  }

  // Discard-locks the index buffer and writes the two triangles of each of `count` quads.
  static void FillQuadIndices(IDirect3DIndexBuffer9* ib, int count) {
    WORD* indices = nullptr;
    ASSERT_EQ(ib->Lock(0, static_cast<UINT>(count) * 6 * sizeof(WORD), reinterpret_cast<void**>(&indices),
                       D3DLOCK_DISCARD),
              D3D_OK);
    ASSERT_NE(indices, nullptr);
    for (int q = 0; q < count; ++q) {
      const WORD b = static_cast<WORD>(4 * q);
      const WORD quad[6] = {b, static_cast<WORD>(b + 1), static_cast<WORD>(b + 2),
                            static_cast<WORD>(b + 2), static_cast<WORD>(b + 1), static_cast<WORD>(b + 3)};
      std::memcpy(indices + 6 * q, quad, sizeof quad);
    }
    ASSERT_EQ(ib->Unlock(), D3D_OK);
  }

  void DrawQuads(IDirect3DVertexBuffer9* vb, IDirect3DIndexBuffer9* ib, int baseVertex, int count, D3DCOLOR colour) {
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
    ASSERT_EQ(device_->SetFVF(kGroundMeshFvf), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vb, 0, sizeof(GroundMeshVertex)), D3D_OK);
    ASSERT_EQ(device_->SetIndices(ib), D3D_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, static_cast<UINT>(4 * count), 0,
                                            static_cast<UINT>(2 * count)),
              D3D_OK);
  }

  // Dynamic, write-only default-pool buffers of `count` ground vertices or 16-bit indices,
  // as the continent makes them.
  HRESULT CreateDynamicVertices(UINT count, IDirect3DVertexBuffer9** vb) {
    return device_->CreateVertexBuffer(count * sizeof(GroundMeshVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                       kGroundMeshFvf, D3DPOOL_DEFAULT, vb, nullptr);
  }
  HRESULT CreateDynamicIndices(UINT count, IDirect3DIndexBuffer9** ib) {
    return device_->CreateIndexBuffer(count * sizeof(WORD), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_DEFAULT, ib, nullptr);
  }

  void Unbind() {
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
  }
};

TEST_F(GroundDrawingTest, DiscardLockedDynamicBuffersDrawTheirLatestContentFromABaseVertex) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(CreateDynamicVertices(16, &vb), D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(CreateDynamicIndices(12, &ib), D3D_OK);
  // Rewritten twice within one frame: each draw shows the vertices of its own lock.
  struct Step {
    const char* name;
    int lead, quads;
    float x0;
    D3DCOLOR colour;
  };
  const Step steps[] = {{"left half, base vertex 0", 0, 1, -1.0f, 0xFFFF0000},
                        {"right half, base vertex 5", 5, 1, 0.0f, 0xFF00FF00}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  UseFlatCamera();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    FillQuads(vb, s.lead, s.quads, s.x0, 0.5f);
    FillQuadIndices(ib, s.quads);
    DrawQuads(vb, ib, s.lead, s.quads, s.colour);
  }
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::vector<std::uint32_t> p = ReadBack();
  EXPECT_THAT(Pixel(p, kWidth / 4, kHeight / 2), NearColour(0xFFFF0000));
  EXPECT_THAT(Pixel(p, 3 * kWidth / 4, kHeight / 2), NearColour(0xFF00FF00));
  Unbind();
  // Default-pool buffers must go before a reset and can be made again after it.
  vb->Release();
  ib->Release();
  ASSERT_EQ(device_->Reset(&parameters_), D3D_OK);
  ASSERT_EQ(CreateDynamicVertices(16, &vb), D3D_OK);
  vb->Release();
}

TEST_F(GroundDrawingTest, AnRgbColourMaskKeepsTheTargetsAlphaUntilAllChannelsAreOpenAgain) {
  Target target = MakeTarget(16, 16);
  ASSERT_NE(target.surface, nullptr);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(CreateDynamicVertices(4, &vb), D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(CreateDynamicIndices(6, &ib), D3D_OK);
  FillQuads(vb, 0, 1, -1.0f, 0.5f);
  FillQuadIndices(ib, 1);
  ASSERT_EQ(device_->SetRenderTarget(0, target.surface), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0x40, 0, 0, 0), 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  UseFlatCamera();
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE,
                          D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
  DrawQuads(vb, ib, 0, 1, D3DCOLOR_ARGB(0xC0, 0x20, 0x80, 0xF0));
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_THAT(ReadTarget(target).at(8 * 16 + 4), NearColour(D3DCOLOR_ARGB(0x40, 0x20, 0x80, 0xF0)))
      << "colour written, alpha kept";

  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  DrawQuads(vb, ib, 0, 1, D3DCOLOR_ARGB(0xC0, 0x10, 0x20, 0x30));
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_THAT(ReadTarget(target).at(8 * 16 + 4), NearColour(D3DCOLOR_ARGB(0xC0, 0x10, 0x20, 0x30)));
  Unbind();
  vb->Release();
  ib->Release();
  UseBackBuffer();
  ReleaseTarget(target);
}

TEST_F(GroundDrawingTest, RenderToSurfaceWithADepthBufferTestsDepthInsideAndRestoresTheFrame) {
  constexpr UINT kSize = 32;
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture,
                                   nullptr),
            D3D_OK);
  ID3DXRenderToSurface* rts = nullptr;
  ASSERT_EQ(D3DXCreateRenderToSurface(device_, kSize, kSize, D3DFMT_R5G6B5, TRUE, D3DFMT_D24S8, &rts), D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(CreateDynamicVertices(8, &vb), D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(CreateDynamicIndices(6, &ib), D3D_OK);
  FillQuadIndices(ib, 1);

  // Twice, with the object dropped and remade between (as around a device reset).
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    UseFlatCamera();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Near red over the whole width, then far green: the green must lose everywhere.
    FillQuads(vb, 0, 2, -1.0f, 2.0f);
    DrawQuads(vb, ib, 0, 1, 0xFFFF0000);
    DrawQuads(vb, ib, 4, 1, 0xFFFF0000);
    FillQuads(vb, 0, 2, -1.0f, 8.0f);
    DrawQuads(vb, ib, 0, 1, 0xFF00FF00);
    DrawQuads(vb, ib, 4, 1, 0xFF00FF00);
    ASSERT_EQ(rts->EndScene(D3DX_FILTER_NONE), D3D_OK);
    surface->Release();

    // Back on the back buffer: show the target over it.
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, static_cast<DWORD>(kWidth));
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTexture(0, texture);
    DrawScreenQuad(0, 0, kWidth / 2, kHeight);
    device_->SetTexture(0, nullptr);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const std::vector<std::uint32_t> p = ReadBack();
    EXPECT_THAT(Pixel(p, kWidth / 8, kHeight / 2), NearColourWithin(0xFFFF0000, 8));
    EXPECT_THAT(Pixel(p, 3 * kWidth / 8, kHeight / 2), NearColourWithin(0xFFFF0000, 8));
    EXPECT_THAT(Pixel(p, 3 * kWidth / 4, kHeight / 2), NearColour(0xFF0000FF)) << "the frame is untouched";

    EXPECT_EQ(rts->OnLostDevice(), D3D_OK);
    EXPECT_EQ(rts->OnResetDevice(), D3D_OK);
  }
  Unbind();
  rts->Release();
  texture->Release();
  vb->Release();
  ib->Release();
}

TEST_F(GroundDrawingTest, LightZeroReadsBackAsSet) {
  D3DLIGHT9 light{};
  EXPECT_EQ(device_->GetLight(0, &light), D3DERR_INVALIDCALL) << "never set";
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = D3DCOLORVALUE{1.0f, 0.9f, 0.8f, 1.0f};
  light.Direction = D3DVECTOR{0.3f, -0.8f, 0.5f};
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
  D3DLIGHT9 back{};
  ASSERT_EQ(device_->GetLight(0, &back), D3D_OK);
  EXPECT_EQ(back.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(back.Direction.x, 0.3f);
  EXPECT_FLOAT_EQ(back.Direction.y, -0.8f);
  EXPECT_FLOAT_EQ(back.Direction.z, 0.5f);
  EXPECT_EQ(device_->GetLight(0, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
