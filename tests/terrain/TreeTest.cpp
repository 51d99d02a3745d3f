// A single tree on the offscreen device: the foliage triangle centres (static and animated
// foliage), the refusal of a model without foliage, FixedUpdate stepping the foliage's
// frame, and trunk, foliage and stump drawn where they stand with the demo's "Trees"
// effect. The eye sits at the origin looking along +z with a 90 degree view: a point
// (x, y, z) lands on column 32 + 32 x / z and row 32 - 32 y / z.
#include "terrain/Tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "tests/mesh/GdlFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

using namespace nGdlTest;

namespace {

constexpr std::uint32_t kTreeClear = 0xFF0000FFu;

// Trunk x -0.5 .. 0.5, y -4 .. 0; foliage x -1 .. 1, y 0 .. 3 moved by -3 in key 0 (frame
// 0) and +3 in key 1 (frame 1); the stump a wide low quad y -4 .. -3.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("trees.fx", ContentFile("Trees.fx")).Add("red.tga", MakeSolidTga(4, 4, 0xFFFF0000u));
    m_Env.Mount();
    LookFromOriginAlongZ();
    ST_GDL_MODEL_DESC tree;
    tree.m_Nodes = {Lit(StaticQuad("Trunk", -0.5f, -4, 0.5f, 0))};
    tree.m_Nodes[0].m_Children = {Lit(AnimatedQuad("Foliage", -1, 0, 1, 3, 0, {-3, 3}, {{0, 0}, {1, 0}}))};
    m_sTree = WriteModel(m_Env.Dir(), "tree", tree);
    ST_GDL_MODEL_DESC still = tree;
    still.m_Nodes[0].m_Children = {Lit(StaticQuad("Foliage", 2, 1, 4, 2))};
    m_sStill = WriteModel(m_Env.Dir(), "still", still);
    ST_GDL_MODEL_DESC bare;
    bare.m_Nodes = {Lit(StaticQuad("Trunk", -0.5f, -4, 0.5f, 0))};
    m_sBare = WriteModel(m_Env.Dir(), "bare", bare);
    ST_GDL_MODEL_DESC stump;
    stump.m_Nodes = {Lit(StaticQuad("Stump", -2, -4, 2, -3))};
    for (const char* name : {"tree", "still", "bare"}) WriteModel(m_Env.Dir(), std::string(name) + "Stump", stump);
  }
  void TearDown() override {
    if (CSingleton<CMO3DManager>::m_instance != nullptr) {
      EXPECT_EQ(CSingleton<CMO3DManager>::m_instance->GetCount(), 0u);
    }
    KillSingleton<CMO3DManager>();
  }

  // Textured red and lit by its own emission (the test has no lights).
  static ST_GDL_NODE_DESC Lit(ST_GDL_NODE_DESC node) {
    for (auto& group : node.m_Groups)
      for (auto& material : group) {
        material.m_sTexture = "red.tga";
        for (float& c : material.m_Emissive) c = 1;
      }
    return node;
  }

  template <class F>
  ST_PIXELS Draw(F draw) {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kTreeClear, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
    draw();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{64, 64};
  std::string m_sTree, m_sStill, m_sBare;
};

// Reddish: the tree's texture through the effect's tint, not the clear colour.
::testing::AssertionResult ShowsTree(const ST_PIXELS& shot, unsigned x, unsigned y) {
  if (shot.m_Data.empty()) return ::testing::AssertionFailure() << "nothing read back";
  const std::uint32_t c = shot.At(x, y);
  if (((c >> 16) & 0xFF) > 150 && (c & 0xFF) < 80) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << c;
}

::testing::AssertionResult ShowsClear(const ST_PIXELS& shot, unsigned x, unsigned y) {
  if (!shot.m_Data.empty() && RgbNear(shot.At(x, y), kTreeClear, 8)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is not the clear colour";
}

void ExpectNear(const D3DXVECTOR3& a, float x, float y, float z) {
  EXPECT_NEAR(a.x, x, 1e-4f);
  EXPECT_NEAR(a.y, y, 1e-4f);
  EXPECT_NEAR(a.z, z, 1e-4f);
}

}  // namespace

TEST_F(TreeTest, FoliageCentresComeFromTheFirstFrameOrTheStaticVertices) {
  {
    CRefPtr<CTree> tree(new CTree(m_sTree, "Trees"));
    ASSERT_EQ(tree->GetFoliageTriangleCount(), 2u);
    const auto& centres = tree->GetTriangleCentres();
    ASSERT_EQ(centres.size(), 2u);
    // Key 0 (x -4 .. -2): triangles (x0 y0, x0 y1, x1 y1) and (x0 y0, x1 y1, x1 y0).
    ExpectNear(centres[0], -10.0f / 3, 2, 0);
    ExpectNear(centres[1], -8.0f / 3, 1, 0);
    EXPECT_NE(tree->GetStump(), nullptr);
  }
  CRefPtr<CTree> still(new CTree(m_sStill, "Trees"));
  ASSERT_EQ(still->GetTriangleCentres().size(), 2u);
  ExpectNear(still->GetTriangleCentres()[0], 8.0f / 3, 5.0f / 3, 0);
  ExpectNear(still->GetTriangleCentres()[1], 10.0f / 3, 4.0f / 3, 0);
}

TEST_F(TreeTest, AModelWithoutFoliageIsRefusedNamingIt) {
  try {
    CRefPtr<CTree> tree(new CTree(m_sBare, "Trees"));
    ADD_FAILURE() << "a tree without foliage was made";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e).find("bare"), std::string::npos) << e;
  }
}

TEST_F(TreeTest, DrawsTrunkFoliageOfTheCurrentFrameAndStump) {
  CRefPtr<CTree> tree(new CTree(m_sTree, "Trees"));
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0, 0, 10);
  // Trunk: column 32, rows 32 .. 44; foliage frame 0: columns 19 .. 25, rows 22 .. 32.
  const ST_PIXELS first = Draw([&] {
    tree->DrawTrunk(&world);
    tree->DrawFoliage(&world);
  });
  CRenderTestEnv::SaveScreenshot("SingleTree");
  EXPECT_TRUE(ShowsTree(first, 32, 38));
  EXPECT_TRUE(ShowsTree(first, 22, 27));
  EXPECT_TRUE(ShowsClear(first, 41, 27));
  EXPECT_TRUE(ShowsClear(first, 32, 50));

  // One step later the foliage shows key 1 (columns 38 .. 45); the trunk stays.
  tree->FixedUpdate();
  EXPECT_EQ(tree->m_nCurrentFrame, 1);
  const ST_PIXELS second = Draw([&] { tree->DrawFoliage(&world); });
  EXPECT_TRUE(ShowsTree(second, 41, 27));
  EXPECT_TRUE(ShowsClear(second, 22, 27));
  tree->FixedUpdate();
  EXPECT_EQ(tree->m_nCurrentFrame, 0);

  // The stump (columns 26 .. 38, rows 41 .. 45) through the Here form and the object's own matrix.
  tree->SetPosition(D3DXVECTOR3(0, 0, 10));
  tree->Update(0);
  const ST_PIXELS stump = Draw([&] { tree->DrawStumpHere(); });
  EXPECT_TRUE(ShowsTree(stump, 28, 43));
  EXPECT_TRUE(ShowsClear(stump, 32, 36));
}

TEST(TreeAlphaTest, DistanceAlphaWithinABand) {
  const struct {
    float m_fDistance, m_fStart, m_fEnd;
    int m_nAlpha;
  } cases[] = {{0, 10, 20, 0}, {10, 10, 20, 0}, {15, 10, 20, 127}, {19.99f, 10, 20, 254},
               {20, 10, 20, 255}, {500, 10, 20, 255}, {5, 10, 10, 0}, {10.5f, 10, 10, 255}};
  for (const auto& c : cases)
    EXPECT_EQ(CTree::DistanceAlpha(c.m_fDistance * c.m_fDistance, c.m_fStart, c.m_fEnd), c.m_nAlpha)
        << c.m_fDistance << " in " << c.m_fStart << " .. " << c.m_fEnd;
}
