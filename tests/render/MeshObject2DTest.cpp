// Screen pictures: a size of 0 takes the texture's size, the pixel variant keeps its
// 800 x 600 size per changed axis, pictures land on their pixels, and the checkered backdrop
// tiles its texture over the screen.
#include "render/MeshObject2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "render/Checkers.h"
#include "render/Effect.h"
#include "render/MeshObject2DRes.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/render/SurfacePixels.h"
#include "tests/support/ContentFile.h"

namespace {

// Point-sampled texture on stage 0, no blending: texels reach the pixels unchanged.
constexpr const char* kQuadEffectMeshObject2D = R"(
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

constexpr std::uint32_t kClearMeshObject2D = 0xFF202020u;
const ST_QUADRANTS kPictureMeshObject2D{{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}};

class MeshObject2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("quad.fx", kQuadEffectMeshObject2D)
        .Add("wide.tga", MakeTga(128, 64, kPictureMeshObject2D))
        .Add("small.tga", MakeSolidTga(16, 8, 0xFFFFFFFFu))
        .Add("checkers.fx", ContentFile("Checkers.fx"))
        .Add("checkers.tga", ContentFile("checkers.tga"));
    m_Env.Mount();
  }

  void BeginFrame() {
    ASSERT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearMeshObject2D, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
  }

  CRenderTestEnv m_Env{1024, 768};
};

struct ST_SIZE_CASE {
  const char* name;
  std::function<void(CRenderObject2D&)> operation;
  float w, h;
};

// Both kinds start at 10 x 20 with the 128 x 64 texture.
const ST_SIZE_CASE kSizeCases[] = {
    {"SetSize 0 takes both sides of the texture", [](CRenderObject2D& o) { o.SetSize(0, 5); }, 128, 64},
    {"SetSize with a width keeps both values", [](CRenderObject2D& o) { o.SetSize(30, 0); }, 30, 0},
    {"SetSizeV looks at x", [](CRenderObject2D& o) { o.SetSizeV(D3DXVECTOR2(0, 5)); }, 128, 64},
    {"SetSizeV with x", [](CRenderObject2D& o) { o.SetSizeV(D3DXVECTOR2(7, 9)); }, 7, 9},
    {"SetWidth 0", [](CRenderObject2D& o) { o.SetWidth(0); }, 128, 20},
    {"SetHeight 0", [](CRenderObject2D& o) { o.SetHeight(0); }, 10, 64},
    {"SetWidth", [](CRenderObject2D& o) { o.SetWidth(3); }, 3, 20},
};

template <class TQuad>
void CheckSizeCases() {
  for (const ST_SIZE_CASE& c : kSizeCases) {
    TQuad quad;
    quad.LoadTexture("wide.tga", 0);
    quad.SetSize(10, 20);
    quad.m_bSizeDirty = false;
    c.operation(quad);
    EXPECT_EQ(quad.m_vSize, D3DXVECTOR2(c.w, c.h)) << c.name;
    EXPECT_TRUE(quad.m_bSizeDirty) << c.name;
  }
}

}  // namespace

TEST_F(MeshObject2DTest, SizeZeroMeansTheTextureSize) {
  CheckSizeCases<CMeshObject2D>();
  CheckSizeCases<CMeshObject2DRes>();
}

TEST_F(MeshObject2DTest, TheTextureSizeFollowsTheTexture) {
  CMeshObject2DRes quad;
  quad.SetSize(0, 0);  // no texture yet
  EXPECT_EQ(quad.m_vSize, D3DXVECTOR2(0, 0));
  CTexture small("small.tga", 0);
  quad.SetTexture(&small);
  EXPECT_EQ(quad.GetTextureWidth(), 16.0f);
  EXPECT_EQ(quad.GetTextureHeight(), 8.0f);
  quad.LoadTexture("wide.tga", 0);
  quad.SetSize(0, 0);
  EXPECT_EQ(quad.m_vSize, D3DXVECTOR2(128, 64));
  quad.SetTexture(nullptr);
  EXPECT_EQ(quad.GetTextureWidth(), 0.0f);
}

TEST_F(MeshObject2DTest, ThePixelVariantKeepsTheChangedAxesIn800x600) {
  // 1024 x 768: 1.28 pixels per unit on both axes.
  CMeshObject2DRes quad;
  quad.LoadTexture("wide.tga", 0);
  quad.SetSize(256, 384);
  EXPECT_FLOAT_EQ(quad.m_vSize800.x, 200.0f);
  EXPECT_FLOAT_EQ(quad.m_vSize800.y, 300.0f);
  quad.SetWidth(0);  // 128 pixels; the height stays
  EXPECT_FLOAT_EQ(quad.m_vSize800.x, 100.0f);
  EXPECT_FLOAT_EQ(quad.m_vSize800.y, 300.0f);
  quad.SetHeight(0);
  EXPECT_FLOAT_EQ(quad.m_vSize800.y, 50.0f);
}

TEST_F(MeshObject2DTest, PicturesLandOnTheirPixels) {
  // Virtual units: (100, 100) size 200 x 150 is pixels (128, 128) to (384, 320).
  CMeshObject2D virtualQuad("quad");
  virtualQuad.LoadTexture("wide.tga", 0);
  virtualQuad.SetPosition(100, 100);
  virtualQuad.SetSize(200, 150);
  virtualQuad.UpdateNow();
  // Pixels: the texture's own size at (600, 500).
  CMeshObject2DRes pixelQuad("quad");
  pixelQuad.LoadTexture("wide.tga", 0);
  pixelQuad.SetPosition(600, 500);
  pixelQuad.SetSize(0, 0);
  pixelQuad.UpdateNow();
  // Hidden: not drawn.
  CMeshObject2DRes hidden("quad");
  hidden.LoadTexture("wide.tga", 0);
  hidden.SetSize(0, 0);
  hidden.UpdateNow();
  hidden.Hide();

  BeginFrame();
  // Another vertex format left by whoever drew before.
  g_pD3DDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  virtualQuad.Render();
  pixelQuad.Render();
  hidden.Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS shot = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("meshobject2d");
  const auto [tl, tr, bl, br] = kPictureMeshObject2D.m_Colours;
  ExpectProbes(shot, {{128, 128, tl}, {127, 128, kClearMeshObject2D}, {383, 319, br}, {384, 319, kClearMeshObject2D}, {383, 128, tr},
                      {128, 319, bl}, {600, 500, tl}, {599, 500, kClearMeshObject2D}, {727, 563, br}, {728, 563, kClearMeshObject2D},
                      {727, 564, kClearMeshObject2D}, {663, 500, tl}, {664, 500, tr}, {600, 531, tl}, {600, 532, bl},
                      {0, 0, kClearMeshObject2D}, {20, 20, kClearMeshObject2D}});
}

TEST_F(MeshObject2DTest, CheckersTileTheScreen) {
  CCheckers checkers;
  EXPECT_EQ(checkers.m_vSize, D3DXVECTOR2(1024, 768));
  ASSERT_NE(checkers.GetEffect(), nullptr);

  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearMeshObject2D, 1.0f, 0);
  CRenderObject::s_pCamera->ResetMode();
  checkers.RenderFrame();
  D3DXMATRIX scale;
  checkers.GetEffect()->GetMatrix("mScale", &scale);
  D3DXMATRIX expected;
  D3DXMatrixScaling(&expected, 256, 192, 1);
  EXPECT_EQ(scale, expected);

  const ST_PIXELS shot = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("checkers");
  // The 2 x 2 texture repeats every 4 pixels: squares of 2 x 2 pixels, alternating, each a
  // half-and-half mix of the checker colour (0x30343C dark, 0x4E5460 light) and the clear colour
  // under it: a shade, not a cover.
  constexpr std::uint32_t dark = 0xFF282A2Eu, light = 0xFF373A40u;
  ExpectProbes(shot, {{0, 0, dark}, {1, 1, dark}, {2, 0, light}, {0, 2, light}, {2, 2, dark}, {4, 0, dark},
                      {1023, 767, dark}, {1021, 767, light}, {512, 386, light}});
}
