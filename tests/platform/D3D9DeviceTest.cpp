// The device over GL, offscreen: what lands in the back buffer, and the lost/reset path.
#include <algorithm>
#include <cstring>

#include "tests/platform/DeviceFixture.h"

namespace {

using ::testing::Each;

TEST_F(DeviceTest, CreationFillsTheWindowSizeAndPresentShowsTheClearedBackBuffer) {
  EXPECT_EQ(parameters_.BackBufferWidth, static_cast<UINT>(kWidth));
  EXPECT_EQ(parameters_.BackBufferHeight, static_cast<UINT>(kHeight));
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(26, 51, 76), 1.0f, 0), D3D_OK);
  std::vector<std::uint32_t> pixels = ReadBack();
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
  EXPECT_THAT(pixels, Each(NearColour(D3DCOLOR_XRGB(26, 51, 76))));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, ClearTouchesOnlyTheViewportAndTheRectanglesInIt) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  const D3DVIEWPORT9 viewport{10, 20, 30, 10, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  const D3DRECT rect{0, 0, 15, 25};  // overlaps the viewport's corner only
  device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  const std::vector<std::uint32_t> pixels = ReadBack();
  EXPECT_EQ(Pixel(pixels, 9, 20), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 10, 19), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 10, 20), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 14, 24), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 15, 24), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 39, 29), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 40, 29), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 39, 30), 0xFF000000u);
}

TEST_F(DeviceTest, PretransformedQuadCoversExactlyItsPixelsWithTexelsInPlace) {
  // A 2x2 texture stretched over 10x10 pixels: each texel covers a 5x5 block.
  IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  ASSERT_NE(texture, nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  device_->SetTexture(0, texture);
  DrawScreenQuad(10, 5, 20, 15);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const std::vector<std::uint32_t> p = ReadBack();
  struct Probe {
    int x, y;
    std::uint32_t colour;
  };
  const Probe probes[] = {
      {9, 5, 0xFF000000},  {10, 4, 0xFF000000}, {10, 5, 0xFFFF0000},  {14, 9, 0xFFFF0000},
      {15, 5, 0xFF00FF00}, {19, 9, 0xFF00FF00}, {20, 5, 0xFF000000},  {10, 10, 0xFF0000FF},
      {14, 14, 0xFF0000FF}, {19, 14, 0xFFFFFFFF}, {19, 15, 0xFF000000}, {10, 15, 0xFF000000},
  };
  for (const Probe& probe : probes)
    EXPECT_THAT(Pixel(p, probe.x, probe.y), NearColour(probe.colour)) << "at " << probe.x << "," << probe.y;
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// Direct3D's left-handed off-centre orthographic projection (the 2D camera's), by hand.
D3DMATRIX OrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  D3DMATRIX m{};
  m._11 = 2.0f / (r - l);
  m._22 = 2.0f / (t - b);
  m._33 = 1.0f / (zf - zn);
  m._41 = (l + r) / (l - r);
  m._42 = (t + b) / (b - t);
  m._43 = zn / (zn - zf);
  m._44 = 1.0f;
  return m;
}

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

TEST_F(DeviceTest, TransformedQuadLandsOnItsPixelsAndDepthClipsOutside0To1) {
  // The 2D camera's projection: x right, y down, one unit per pixel, depth 0..1.
  const D3DMATRIX projection = OrthoOffCenterLH(0, kWidth, kHeight, 0, 0.0f, 1.0f);
  const D3DMATRIX identity = IdentityMatrix();
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetTransform(D3DTS_WORLD, &identity);
  D3DMATRIX back{};
  ASSERT_EQ(device_->GetTransform(D3DTS_PROJECTION, &back), D3D_OK);
  EXPECT_EQ(std::memcmp(&back, &projection, sizeof back), 0);

  IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  device_->SetTexture(0, texture);
  device_->SetFVF(kTexturedFvf);
  // Four 8x8 quads in a row at depths 0, 1, just below 0 and just above 1.
  const float depths[4] = {0.0f, 1.0f, -0.01f, 1.01f};
  for (int i = 0; i < 4; ++i) {
    const float x0 = 8.0f + 16.0f * i - 0.5f, y0 = 8.0f - 0.5f, z = depths[i];
    const TexturedVertex quad[4] = {{x0, y0, z, 0, 0}, {x0 + 8, y0, z, 1, 0}, {x0, y0 + 8, z, 0, 1}, {x0 + 8, y0 + 8, z, 1, 1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
  }
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  for (int i = 0; i < 2; ++i) {
    const int x = 8 + 16 * i;
    EXPECT_THAT(Pixel(p, x - 1, 8), NearColour(0xFF000000)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x, 7), NearColour(0xFF000000)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x, 8), NearColour(0xFFFF0000)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x + 3, 15), NearColour(0xFFFF0000)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x + 4, 8), NearColour(0xFF00FF00)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x + 7, 15), NearColour(0xFF00FF00)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x + 8, 8), NearColour(0xFF000000)) << "quad " << i;
    EXPECT_THAT(Pixel(p, x, 16), NearColour(0xFF000000)) << "quad " << i;
  }
  for (int i = 2; i < 4; ++i) EXPECT_THAT(Pixel(p, 12 + 16 * i, 12), NearColour(0xFF000000)) << "quad " << i;
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerSurfaceAndCullingFollowsDirect3DWinding) {
  const D3DMATRIX projection = OrthoOffCenterLH(0, kWidth, kHeight, 0, 0.0f, 1.0f);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  auto quad = [&](float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
    const Vertex v[4] = {{x0, y0, z, c}, {x1, y0, z, c}, {x0, y1, z, c}, {x1, y1, z, c}};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
  };
  quad(0, 0, 40, 40, 0.3f, 0xFF0000FF);   // near, drawn first
  quad(20, 20, 60, 60, 0.6f, 0xFFFF0000);  // far, hidden where they overlap
  // Direct3D's default culls counter-clockwise triangles as seen on screen (y down).
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  const Vertex clockwise[3] = {{70, 5, 0.5f, 0xFF00FF00}, {90, 5, 0.5f, 0xFF00FF00}, {70, 25, 0.5f, 0xFF00FF00}};
  const Vertex counter[3] = {{70, 35, 0.5f, 0xFF00FF00}, {70, 55, 0.5f, 0xFF00FF00}, {90, 35, 0.5f, 0xFF00FF00}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(Vertex));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(Vertex));
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  EXPECT_THAT(Pixel(p, 10, 10), NearColour(0xFF0000FF));
  EXPECT_THAT(Pixel(p, 30, 30), NearColour(0xFF0000FF));
  EXPECT_THAT(Pixel(p, 50, 50), NearColour(0xFFFF0000));
  EXPECT_THAT(Pixel(p, 74, 9), NearColour(0xFF00FF00));
  EXPECT_THAT(Pixel(p, 74, 39), NearColour(0xFF000000));
}

TEST_F(DeviceTest, AlphaBlendingAndAlphaTestFollowTheirStates) {
  // A texture whose left texel is a quarter opaque and whose right texel is three quarters.
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0x40FFFFFF, 0xC0FFFFFF});
  struct Case {
    const char* name;
    bool blend;
    DWORD alphaFunc;  // 0: no alpha test
    DWORD alphaRef;
    std::uint32_t left, right;  // expected pixels over a black background
  };
  const Case cases[] = {
      {"opaque", false, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF},
      {"blended", true, 0, 0, 0xFF404040, 0xFFC0C0C0},
      {"test greater 0x80", false, D3DCMP_GREATER, 0x80, 0xFF000000, 0xFFFFFFFF},
      {"test less 0x80", false, D3DCMP_LESS, 0x80, 0xFFFFFFFF, 0xFF000000},
      {"test equal 0x40", false, D3DCMP_EQUAL, 0x40, 0xFFFFFFFF, 0xFF000000},
      {"blended and tested", true, D3DCMP_GREATEREQUAL, 0xC0, 0xFF000000, 0xFFC0C0C0},
  };
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
    device_->SetTexture(0, texture);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaFunc != 0);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc != 0 ? c.alphaFunc : D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
    DrawScreenQuad(0, 0, 20, 10);
    device_->EndScene();
    const std::vector<std::uint32_t> p = ReadBack();
    EXPECT_THAT(Pixel(p, 5, 5), NearColour(c.left)) << c.name;
    EXPECT_THAT(Pixel(p, 15, 5), NearColour(c.right)) << c.name;
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceTest, TextureStagesCombineLikeTheFixedFunctionPipeline) {
  // Stage 0 has a texture of (a=0x80, r=0xFF, g=0x80, b=0x00); stage 1 one of opaque blue-grey.
  IDirect3DTexture9* glyph = MakeTexture(1, 1, {0x80FF8000});
  IDirect3DTexture9* tint = MakeTexture(1, 1, {0xFF4080C0});
  const D3DCOLOR diffuse = 0xFF808080;
  const D3DCOLOR factor = 0x6020E0A0;
  struct Case {
    const char* name;
    DWORD colorOp0, colorArg1_0, colorArg2_0, alphaOp0, alphaArg1_0;
    DWORD colorOp1, colorArg1_1, colorArg2_1;
    std::uint32_t expected;  // written without blending, alpha included
  };
  const Case cases[] = {
      {"default: texture times diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTOP_DISABLE, 0, 0, 0x80804000},
      {"texture factor only", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
       D3DTOP_DISABLE, 0, 0, factor},
      {"glyph alpha, factor colour", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTOP_DISABLE, 0, 0, 0x8020E0A0},
      {"second stage modulates", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0x80404000},
      {"add clamps", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
       0xFFFFFF80},
      {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTOP_DISABLE, 0, 0, 0x80007FFF},
      {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTOP_DISABLE, 0, 0, 0x80808080},
  };
  Target target = MakeTarget(8, 8);
  ASSERT_EQ(device_->SetRenderTarget(0, target.surface), D3D_OK);
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    device_->SetTexture(0, glyph);
    device_->SetTexture(1, tint);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp0);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1_0);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2_0);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp0);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1_0);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, c.colorOp1);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, c.colorArg1_1);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, c.colorArg2_1);
    DrawScreenQuad(0, 0, 8, 8, diffuse);
    device_->EndScene();
    EXPECT_THAT(ReadTarget(target).at(4 * 8 + 4), NearColour(c.expected)) << c.name;
  }
  UseBackBuffer();
  ReleaseTarget(target);
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  glyph->Release();
  tint->Release();
}

TEST_F(DeviceTest, DirectionalLightAndMaterialLightAVertexLikeDirect3D) {
  // A quad facing the viewer (normal -z in left-handed view space) under a light shining
  // along +z: full diffuse. Colour = emissive + ambient material * global ambient + diffuse.
  const D3DMATRIX projection = OrthoOffCenterLH(0, kWidth, kHeight, 0, 0.0f, 1.0f);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 1.0f, 1.0f};
  light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetLight(3, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(3, TRUE), D3D_OK);
  D3DMATERIAL9 material{};
  material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 0.5f, 1.0f};
  material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  material.Emissive = D3DCOLORVALUE{0.0f, 0.125f, 0.0f, 0.0f};
  ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
  device_->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(0x20, 0x20, 0x00));
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  struct Vertex {
    float x, y, z, nx, ny, nz;
  };
  const Vertex quad[4] = {{0, 0, 0.5f, 0, 0, -1}, {32, 0, 0.5f, 0, 0, -1}, {0, 32, 0.5f, 0, 0, -1}, {32, 32, 0.5f, 0, 0, -1}};
  const Vertex away[4] = {{40, 0, 0.5f, 0, 0, 1}, {72, 0, 0.5f, 0, 0, 1}, {40, 32, 0.5f, 0, 0, 1}, {72, 32, 0.5f, 0, 0, 1}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, away, sizeof(Vertex));
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  // red 0x20 + 0.5 * 255; green 0x20 + 0x20 (emissive) + 0.25 * 255; blue 0.5 * 1.0 * 255.
  EXPECT_THAT(Pixel(p, 16, 16), NearColour(D3DCOLOR_XRGB(0x20 + 128, 0x20 + 32 + 64, 128)));
  // Facing away: only emissive and ambient.
  EXPECT_THAT(Pixel(p, 56, 16), NearColour(D3DCOLOR_XRGB(0x20, 0x20 + 32, 0)));
  D3DLIGHT9 back{};
  ASSERT_EQ(device_->GetLight(3, &back), D3D_OK);
  EXPECT_EQ(back.Direction.z, 1.0f);
  EXPECT_EQ(device_->GetLight(4, &back), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, DxtTexturesUploadCompressedAndDecodeToTheirColours) {
  // One 4x4 DXT1 block by hand: colour 0 pure red, colour 1 pure blue (RGB565), row r uses
  // index r: red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue.
  const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 8);
  std::memcpy(locked.pBits, block, sizeof block);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  // Only whole blocks lock.
  const RECT partial{1, 0, 4, 4};
  EXPECT_EQ(texture->LockRect(0, &locked, &partial, 0), D3DERR_INVALIDCALL);

  ASSERT_TRUE(DrawTexturedCorner(texture));
  const std::vector<std::uint32_t> p = ReadBack();
  const std::uint32_t rows[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_THAT(Pixel(p, x, y), NearColour(rows[y])) << x << "," << y;
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceTest, RenderTargetTextureKeepsDirect3DRowOrderWhenDrawnAndRead) {
  Target target = MakeTarget(16, 16);
  ASSERT_EQ(device_->SetRenderTarget(0, target.surface), D3D_OK);
  D3DVIEWPORT9 viewport{};
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 16u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  DrawScreenQuad(0, 0, 4, 4, 0xFFFF0000);  // top-left corner of the target
  device_->EndScene();
  const std::vector<std::uint32_t> inTarget = ReadTarget(target);
  EXPECT_EQ(inTarget.at(0), 0xFFFF0000u);
  EXPECT_EQ(inTarget.at(3 * 16 + 3), 0xFFFF0000u);
  EXPECT_EQ(inTarget.at(4 * 16 + 4), 0xFF00FF00u);
  EXPECT_EQ(inTarget.at(15 * 16 + 15), 0xFF00FF00u);

  // Drawn as a texture onto the back buffer, the red corner stays top-left.
  UseBackBuffer();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  device_->SetTexture(0, target.texture);
  DrawScreenQuad(10, 10, 26, 26);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  EXPECT_THAT(Pixel(p, 10, 10), NearColour(0xFFFF0000));
  EXPECT_THAT(Pixel(p, 13, 13), NearColour(0xFFFF0000));
  EXPECT_THAT(Pixel(p, 25, 25), NearColour(0xFF00FF00));
  EXPECT_THAT(Pixel(p, 10, 25), NearColour(0xFF00FF00));

  // StretchRect copies the back buffer into the target at half size.
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const RECT source{10, 10, 26, 26};
  const RECT destination{0, 0, 8, 8};
  ASSERT_EQ(device_->StretchRect(back, &source, target.surface, &destination, D3DTEXF_POINT), D3D_OK);
  back->Release();
  const std::vector<std::uint32_t> copied = ReadTarget(target);
  EXPECT_THAT(copied.at(0), NearColour(0xFFFF0000));
  EXPECT_THAT(copied.at(7 * 16 + 7), NearColour(0xFF00FF00));
  ReleaseTarget(target);
}

TEST_F(DeviceTest, IndexedDrawsUseTheBaseVertexAndBuffersLockTheirRanges) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED, &vb,
                                        nullptr),
            D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                       nullptr),
            D3D_OK);
  // Two quads: red at x 0..8 (vertices 0-3), blue at x 16..24 (vertices 4-7).
  ScreenVertex* v = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
  for (int q = 0; q < 2; ++q) {
    const float x0 = 16.0f * q - 0.5f, x1 = x0 + 8.0f;
    const D3DCOLOR c = q == 0 ? 0xFFFF0000 : 0xFF0000FF;
    v[4 * q + 0] = {x0, -0.5f, 0.5f, 1.0f, c, 0, 0};
    v[4 * q + 1] = {x1, -0.5f, 0.5f, 1.0f, c, 0, 0};
    v[4 * q + 2] = {x0, 7.5f, 0.5f, 1.0f, c, 0, 0};
    v[4 * q + 3] = {x1, 7.5f, 0.5f, 1.0f, c, 0, 0};
  }
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  WORD* indices = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&indices), 0), D3D_OK);
  const WORD quad[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(indices, quad, sizeof quad);
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  void* data = nullptr;
  EXPECT_EQ(vb->Lock(8, 8 * sizeof(ScreenVertex), &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  Use2DState();
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetFVF(kScreenFvf);
  device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
  device_->SetIndices(ib);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 2), D3DERR_INVALIDCALL);
  device_->EndScene();
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
  const std::vector<std::uint32_t> p = ReadBack();
  EXPECT_THAT(Pixel(p, 4, 4), NearColour(0xFF000000));
  EXPECT_THAT(Pixel(p, 20, 4), NearColour(0xFF0000FF));

  // The device holds what is bound: the buffers may be released before it lets them go.
  vb->Release();
  ib->Release();
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  device_->EndScene();
  EXPECT_THAT(ReadBack().at(4 * kWidth + 4), NearColour(0xFFFF0000));
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
}

TEST_F(DeviceTest, CreationRejectsWhatCannotBeMadeWithoutAResource) {
  struct Case {
    const char* name;
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
  };
  const Case cases[] = {
      {"zero width", 0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
      {"more levels than the chain", 4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
      {"render target in the managed pool", 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
      {"render target of a compressed format", 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT5, D3DPOOL_DEFAULT},
      {"depth format as a texture", 4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_DEFAULT},
      {"unknown format", 4, 4, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED},
      {"larger than GL allows", 1u << 20, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1);
    EXPECT_TRUE(FAILED(device_->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture, nullptr)))
        << c.name;
    EXPECT_EQ(texture, nullptr) << c.name;
  }
  IDirect3DVertexBuffer9* vb = reinterpret_cast<IDirect3DVertexBuffer9*>(0x1);
  EXPECT_EQ(device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb, nullptr);
  IDirect3DIndexBuffer9* ib = reinterpret_cast<IDirect3DIndexBuffer9*>(0x1);
  EXPECT_EQ(device_->CreateIndexBuffer(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(ib, nullptr);

  // A full chain of a 16x4 texture has 5 levels of 16x4, 8x2, 4x1, 2x1, 1x1.
  IDirect3DTexture9* chain = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 4, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &chain, nullptr), D3D_OK);
  EXPECT_EQ(chain->GetLevelCount(), 5u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(chain->GetLevelDesc(3, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(chain->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
  chain->Release();
}

TEST_F(DeviceTest, SystemMemoryTextureUpdatesADefaultTextureSkippingExtraTopLevels) {
  IDirect3DTexture9* staging = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
  for (UINT level = 0; level < 2; ++level) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(staging->LockRect(level, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    const std::uint32_t colour = level == 0 ? 0xFFFF0000 : 0xFF00FF00;
    const UINT size = 8 >> level;
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
    staging->UnlockRect(level);
  }
  EXPECT_EQ(device_->SetTexture(0, staging), D3DERR_INVALIDCALL) << "memory-only textures cannot be drawn";
  // The destination is the 4x4 level and below: the source's 8x8 top level is skipped.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  ASSERT_EQ(device_->UpdateTexture(staging, texture), D3D_OK);
  ASSERT_TRUE(DrawTexturedCorner(texture));
  EXPECT_THAT(ReadBack().at(kWidth + 1), NearColour(0xFF00FF00));
  texture->Release();
  staging->Release();
}

TEST_F(DeviceTest, LostDeviceReportsLostThenNotResetAndResetRestoresDefaults) {
  IDirect3DTexture9* managed = MakeTexture(1, 1, {0xFF00FF00});
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  PlatformSimulateDeviceLoss(device_);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Drawing while lost does nothing and does not fail.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  device_->EndScene();

  // A default-pool resource still alive stops the reset, as on Direct3D.
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  target->Release();
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL) << "a held back buffer is a default-pool reference too";
  back->Release();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  DWORD lighting = FALSE;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE)) << "states are back to their defaults";

  // Managed resources survive the reset with their contents.
  ASSERT_TRUE(DrawTexturedCorner(managed));
  EXPECT_THAT(ReadBack().at(0), NearColour(0xFF00FF00));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  managed->Release();
}

TEST_F(DeviceTest, WindowSizeChangeLosesTheDeviceAndResetTakesTheNewSize) {
  ASSERT_TRUE(MoveWindow(hwnd_, 0, 0, 120, 80, TRUE));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = DefaultParameters();  // windowed, size 0: the window's
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(p.BackBufferWidth, 120u);
  EXPECT_EQ(p.BackBufferHeight, 80u);
  int width = 0, height = 0;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  const std::vector<std::uint32_t> pixels = ReadBack(&width, &height);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 80);
  EXPECT_THAT(pixels.back(), NearColour(0xFF123456));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceTest, AFullScreenResetPutsTheWindowInFullScreenAndAWindowedOneTakesItBack) {
  EXPECT_FALSE(IsFullScreenWindow(hwnd_));
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  p.Windowed = FALSE;
  p.BackBufferWidth = 320;
  p.BackBufferHeight = 240;
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_TRUE(IsFullScreenWindow(hwnd_));
  int width = 0, height = 0;
  ReadBack(&width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  p = DefaultParameters();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_FALSE(IsFullScreenWindow(hwnd_));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A gamma ramp of one curve per channel, each entry the 8-bit value times 257.
D3DGAMMARAMP MakeRamp(int (*red)(int), int (*green)(int), int (*blue)(int)) {
  D3DGAMMARAMP ramp{};
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = static_cast<WORD>(red(i) * 257);
    ramp.green[i] = static_cast<WORD>(green(i) * 257);
    ramp.blue[i] = static_cast<WORD>(blue(i) * 257);
  }
  return ramp;
}

// The colour the window shows for a back-buffer colour under the ramp.
std::uint32_t ThroughRamp(std::uint32_t colour, const D3DGAMMARAMP& ramp) {
  const auto channel = [&](int shift, const WORD* curve) {
    return static_cast<std::uint32_t>(curve[(colour >> shift) & 0xFF] >> 8) << shift;
  };
  return 0xFF000000u | channel(16, ramp.red) | channel(8, ramp.green) | channel(0, ramp.blue);
}

TEST_F(DeviceTest, GammaRampAppliesWhenShownWithoutTouchingTheBackBufferOrLaterDraws) {
  const auto same = [](int i) { return i; };
  const auto inverted = [](int i) { return 255 - i; };
  const auto half = [](int i) { return i / 2; };
  const auto doubled = [](int i) { return std::min(255, i * 2); };
  struct Case {
    const char* name;
    D3DGAMMARAMP ramp;
  };
  // Each channel its own curve, so that a channel read from another shows.
  const Case cases[] = {
      {"inverted", MakeRamp(inverted, inverted, inverted)},
      {"red halved, green doubled, blue inverted", MakeRamp(half, doubled, inverted)},
      {"blue alone halved", MakeRamp(same, same, half)},
  };
  constexpr std::uint32_t kQuad = 0xFF30C070, kClear = 0xFF204060;
  IDirect3DTexture9* texture = MakeTexture(1, 1, {kQuad});
  for (const Case& c : cases) {
    device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &c.ramp);
    D3DGAMMARAMP back{};
    device_->GetGammaRamp(0, &back);
    EXPECT_EQ(std::memcmp(&back, &c.ramp, sizeof c.ramp), 0) << c.name;
    for (int frame = 0; frame < 2; ++frame) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
      ASSERT_EQ(device_->BeginScene(), D3D_OK);
      Use2DState();
      device_->SetTexture(0, texture);
      DrawScreenQuad(0, 0, 8, 8);
      device_->EndScene();
      // The ramp is for the window: the back buffer keeps what was drawn, and the next frame
      // draws as the first did.
      const std::vector<std::uint32_t> p = ReadBack();
      EXPECT_THAT(Pixel(p, 4, 4), NearColour(kQuad)) << c.name << ", frame " << frame;
      EXPECT_THAT(Pixel(p, 40, 40), NearColour(kClear)) << c.name << ", frame " << frame;
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      // The window shows every pixel through the ramp.
      const std::vector<std::uint32_t> window = ReadWindow();
      ASSERT_EQ(window.size(), p.size());
      int wrong = 0;
      for (std::size_t i = 0; i < window.size(); ++i) wrong += !Near(window[i], ThroughRamp(p[i], c.ramp), 1);
      EXPECT_EQ(wrong, 0) << c.name << ", frame " << frame << ": window pixels not through the ramp";
      EXPECT_THAT(Pixel(window, 4, 4), NearColourWithin(ThroughRamp(kQuad, c.ramp), 1)) << c.name;
      EXPECT_THAT(Pixel(window, 40, 40), NearColourWithin(ThroughRamp(kClear, c.ramp), 1)) << c.name;
    }
  }
  // The identity ramp again: the window shows the back buffer as it is.
  const D3DGAMMARAMP identity = MakeRamp(same, same, same);
  device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &identity);
  ASSERT_TRUE(DrawTexturedCorner(texture));
  const std::vector<std::uint32_t> p = ReadBack();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const std::vector<std::uint32_t> window = ReadWindow();
  EXPECT_THAT(Pixel(window, 1, 1), NearColour(kQuad));
  EXPECT_THAT(Pixel(window, 40, 40), NearColour(Pixel(p, 40, 40)));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceTest, AnAdapterQueryWhileTheDeviceLivesLeavesTheDeviceDrawing) {
  // The query opens and closes a context of its own; the device's must come back.
  IDirect3D9* second = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(second, nullptr);
  second->Release();
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFF8000});
  ASSERT_TRUE(DrawTexturedCorner(texture));
  EXPECT_THAT(ReadBack().at(kWidth + 1), NearColour(0xFFFF8000));
  texture->Release();
}

}  // namespace
