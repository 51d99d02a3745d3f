// The editor's selection box: corners from extents in the fixed order, world corners that
// follow the owner, the frustum and camera measures, and edges drawn only while selected.
#include "render/DrawableBBox.h"

#include <gtest/gtest.h>

#include <string>

#include "render/Camera.h"
#include "tests/render/RenderTestEnv.h"

namespace {

class COwner : public CRenderObject3D {
 public:
  COwner() : CRenderObject3D("owner") {}
  void Render() override {}
};

class DrawableBBoxTest : public ::testing::Test {
 protected:
  void TearDown() override { KillSingleton<CCamera>(); }
};

}  // namespace

TEST_F(DrawableBBoxTest, CornersFollowExtentsAndTheOwner) {
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_PARTICLES);
  EXPECT_EQ(box.GetKind(), 7);
  box.SetExtents(D3DXVECTOR3(-1, 0, -2), D3DXVECTOR3(1, 4, 2));
  const D3DXVECTOR3* c = box.GetLocalCorners();
  // index = 4 y + 2 x + z (at maximum)
  EXPECT_EQ(c[0], D3DXVECTOR3(-1, 0, -2));
  EXPECT_EQ(c[1], D3DXVECTOR3(-1, 0, 2));
  EXPECT_EQ(c[2], D3DXVECTOR3(1, 0, -2));
  EXPECT_EQ(c[4], D3DXVECTOR3(-1, 4, -2));
  EXPECT_EQ(c[7], D3DXVECTOR3(1, 4, 2));
  EXPECT_FLOAT_EQ(box.GetDiagonalSq(), 4 + 16 + 16);

  owner.SetPosition(D3DXVECTOR3(10, 0, 5));
  owner.UpdateNow();
  box.Update(0);
  EXPECT_EQ(box.GetWorldCorners()[0], D3DXVECTOR3(9, 0, 3));
  CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(10, 100, 1);
  EXPECT_FLOAT_EQ(box.DistanceSqToCameraXZ(), 16.0f);  // centre (10, 2, 5)

  box.ResetExtents();
  box.GrowExtents(D3DXVECTOR3(3, 3, 3));
  box.GrowExtents(D3DXVECTOR3(-3, 1, 0));
  EXPECT_EQ(box.GetMin(), D3DXVECTOR3(-3, 1, 0));
  EXPECT_EQ(box.GetMax(), D3DXVECTOR3(3, 3, 3));
}

TEST_F(DrawableBBoxTest, GivenCornersStandAndTheFrustumTestsThem) {
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) corners[i] = D3DXVECTOR3((i & 2) ? 0.2f : -0.2f, (i & 4) ? 0.2f : -0.2f, 0.5f);
  COwner owner;
  DrawableBBox box(&owner, corners, DrawableBBox::EOT_OBJECT);
  EXPECT_EQ(box.GetMin(), D3DXVECTOR3(-0.2f, -0.2f, 0.5f));
  EXPECT_TRUE(box.IsInFrustum());  // the camera's first frustum is the unit clip volume
  owner.SetPosition(D3DXVECTOR3(0, 0, 50));
  owner.UpdateNow();
  box.TransformCorners();
  EXPECT_FALSE(box.IsInFrustum());
}

TEST(DrawableBBoxDraw, EdgesShowOnlyWhileSelected) {
  CRenderTestEnv env(64, 64);
  REQUIRE_DEVICE(env);
  env.Add("3dlinecolor.fx", ReadWholeFile(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "3DLineColor.fx"));
  env.Mount();
  LookFromOriginAlongZ();

  COwner owner;
  owner.SetPosition(D3DXVECTOR3(0, 0, 10));
  owner.UpdateNow();
  {
    DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_HOUSE);
    box.SetExtents(D3DXVECTOR3(-3, -3, -1), D3DXVECTOR3(3, 3, 1));
    auto litPixels = [&]() {
      EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
      g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
      CSingleton<CCamera>::Instance()->ResetMode();
      box.Render();
      g_pD3DDevice->EndScene();
      const ST_PIXELS shot = env.ReadBack();
      int lit = 0;
      for (std::uint32_t p : shot.m_Data) lit += RgbNear(p, DrawableBBox::EDGE_COLOUR, 8) ? 1 : 0;
      return lit;
    };
    EXPECT_EQ(litPixels(), 0);
    box.Select();
    EXPECT_TRUE(box.IsSelected());
    EXPECT_GT(litPixels(), 40);
    box.Deselect();
    EXPECT_EQ(litPixels(), 0);
  }
  KillSingleton<CCamera>();
}
