// The continent's mirror image drawn on the offscreen device from a generated tree of depth
// 4 and a flat test effect: seen from above, the tree's square is drawn and the border
// around it is not; with every cell culled nothing is drawn. And the descriptions both
// culled pieces give their trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/FrustumCulling.h"
#include "render/OcclusionCulling.h"
#include "terrain/ContinentReflection.h"
#include "terrain/CulledContinent.h"
#include "terrain/FindFace.h"
#include "terrain/QuadTree.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/terrain/QuadTreeTestTree.h"

namespace {

// Must equal the TextureFactor in the effect text below, since the pixel checks compare against
// it.
constexpr std::uint32_t kReflectionColour = 0xFF30C060u;
constexpr std::uint32_t kReflectionClear = 0xFF000000u;

// The colour comes from TFactor alone, so no light, texture or vertex data can change it. CullMode
// None draws the cells whichever way their triangles wind.
constexpr const char* kReflectionEffect = R"(
technique T0 {
  pass P0 {
    ZEnable = False; CullMode = None; Lighting = False; AlphaBlendEnable = False;
    TextureFactor = 0xFF30C060;
    ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = TFactor;
    ColorOp[1] = Disable;
  }
}
)";

class ContinentReflectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    CQuadTreeData tree;
    // Depth 4 gives 2^4 = 16 cells a side, each 10 wide, so the square runs from 0 to 160 in x and
    // z.
    CQuadTreeTestTree::Make(tree, 4, 10.0f);  // 160 x 160 at height 0
    // The Horizone file is left out on purpose: the test expects Build to report it, and nothing
    // else, as missing.
    m_Env.Add("continent1reflection_quadtree.dat", CQuadTreeTestTree::Bytes(tree))
        .Add("continent1reflection_effect.fx", kReflectionEffect);
    m_Env.Mount();
  }

  // Looks from 100 above the tree's centre towards target.
  static void Look(const D3DXVECTOR3& target) {
    D3DXMATRIX view, projection;
    // The view runs along the y axis, so up has to be z; a y up would be parallel to it and LookAt
    // could not form its axes.
    const D3DXVECTOR3 eye(80, 100, 80), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    // A 90 degree angle from 100 above shows 100 to each side, so x and z from -20 to 180 fill the
    // 64 pixels.
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 1000.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    camera->m_vPosition = eye;
  }

  ST_PIXELS Draw(CContinentReflection& reflection) {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kReflectionClear, 1.0f, 0);
    reflection.Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{64, 64};
};

}  // namespace

TEST_F(ContinentReflectionTest, DrawsTheVisibleCellsOfItsTree) {
  auto reflection = std::make_unique<CContinentReflection>("Continent1");
  ASSERT_NE(reflection->GetEffect(), nullptr);
  std::string mesh, file;
  std::uint8_t depth = 0, count = 0;
  CCulling** cullings = nullptr;
  std::string* files = nullptr;
  // Starts at a value no check expects, so the 1 below can only come from the call.
  int radius = -1;
  reflection->GetDescription(mesh, file, depth, cullings, count, files, radius);
  EXPECT_EQ(mesh, "Continent1Reflection_Mesh");
  EXPECT_EQ(files[1], "Continent1Reflection_Horizone.dat");
  EXPECT_EQ(radius, 1);
  EXPECT_EQ(RecordMissingFiles([&] { reflection->Build(); }),
            std::vector<std::string>{"Continent1Reflection_Horizone.dat"});
  ASSERT_NE(reflection->m_pQuadTree, nullptr);
  EXPECT_EQ(CSingleton<CFindFace>::m_instance, nullptr);

  Look(D3DXVECTOR3(80, 0, 80));
  const ST_PIXELS shot = Draw(*reflection);
  CRenderTestEnv::SaveScreenshot("continent-reflection");
  // 16 x 16 cells of two triangles each make 512, and neighbouring cells share their corners,
  // which leaves 17 x 17 vertices.
  EXPECT_EQ(reflection->m_nTriangles, 512);
  EXPECT_EQ(reflection->m_nDrawVertices, 17 * 17);
  // The square covers the middle 80% of the view.
  for (unsigned y : {8u, 32u, 55u})
    for (unsigned x : {8u, 32u, 55u}) EXPECT_TRUE(RgbNear(shot.At(x, y), kReflectionColour, 8)) << x << ", " << y;
  // The square's edges fall at 20/200 and 180/200 of the view, pixels 6.4 and 57.6, so these four
  // lie outside it. The other coordinate stays at 32 to test one border at a time.
  for (unsigned at : {0u, 2u, 61u, 63u}) {
    EXPECT_TRUE(RgbNear(shot.At(at, 32), kReflectionClear, 8)) << at;
    EXPECT_TRUE(RgbNear(shot.At(32, at), kReflectionClear, 8)) << at;
  }

  // Looking up, the frustum culls the root: no triangle, no pixel.
  Look(D3DXVECTOR3(80, 200, 80));
  const ST_PIXELS away = Draw(*reflection);
  // The same object drew 512 before, so the count must start afresh with each Render.
  EXPECT_EQ(reflection->m_nTriangles, 0);
  for (unsigned y = 0; y < away.m_nHeight; y += 7)
    for (unsigned x = 0; x < away.m_nWidth; x += 7) EXPECT_TRUE(RgbNear(away.At(x, y), kReflectionClear, 8));
  reflection.reset();
}

TEST(CulledPieces, DescribeTheirTreesAndCullings) {
  CCulledContinent ground("Continent1", 3);
  std::string mesh, file;
  std::uint8_t depth = 0, count = 0;
  CCulling** cullings = nullptr;
  std::string* files = nullptr;
  int radius = -1;
  ground.GetDescription(mesh, file, depth, cullings, count, files, radius);
  EXPECT_EQ(mesh, "Continent1_Mesh");
  EXPECT_EQ(file, "Continent1_QuadTree.dat");
  EXPECT_EQ(depth, 4);
  // Stops the test here on a wrong count, because the lines below index both entries.
  ASSERT_EQ(count, 2);
  // The array holds the piece's own cullings, not copies; the piece's smart pointers keep
  // ownership, so a caller must not delete them.
  EXPECT_EQ(cullings[0], ground.m_pFrustum.get());
  EXPECT_EQ(cullings[1], ground.m_pOcclusion.get());
  EXPECT_EQ(files[0], "");
  EXPECT_EQ(files[1], "Continent1_Horizone.dat");
  // The radius is the constructor's second argument handed through.
  EXPECT_EQ(radius, 3);
}
