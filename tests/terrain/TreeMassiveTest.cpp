// The tree billboards on the offscreen device: a near tree drawn in 3D, a far one as a
// lit plane, none inside the hidden circle (until it is cleared), the same picture after a
// device loss and reset; collision circles on the nearest trees; the limits on groups and
// trees refused; planes past 65,536 vertices switch to 32-bit indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GameException.h"
#include "render/Camera.h"
#include "script/KWLuaRecords.h"
#include "terrain/Forest.h"
#include "terrain/ForestTree.h"
#include "terrain/TreeMassive.h"
#include "tests/terrain/TreeDrawTestEnv.h"

namespace {

using NForest::TreeMassive;

bool TreeMassiveRed(std::uint32_t c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60; }
bool TreeMassiveGreen(std::uint32_t c) { return ((c >> 8) & 0xFF) > 120 && ((c >> 16) & 0xFF) < 60; }

// Where the camera at the origin looking along +z shows (x, y, z) on the square target.
void TreeMassiveScreen(float x, float y, float z, unsigned& px, unsigned& py) {
  px = static_cast<unsigned>((0.5f + 0.5f * x / z) * CTreeDrawTestEnv::SIDE);
  py = static_cast<unsigned>((0.5f - 0.5f * y / z) * CTreeDrawTestEnv::SIDE);
}

class TreeMassiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env.Render());
    m_Env.AddTreeType("Oak1");
    m_Env.AddTreeType("Elm2", 2);
    m_Env.Mount();
    ST_CFG_TREE_TYPE oak;
    oak.m_sName = "Oak1";
    oak.m_fValues[4] = 2.5f;
    ST_CFG_TREE_TYPE elm = oak;
    elm.m_sName = "Elm2";
    m_Properties.m_Sets["wood"] = {oak, elm};
    m_pForest = std::make_unique<NForest::Forest>(m_Properties, KWForest());
  }
  void TearDown() override { m_pForest.reset(); }

  void Plant(float x, float z) {
    ST_CFG_POS position;
    position.m_fX = x;
    position.m_fZ = z;
    m_pForest->AddTree("Oak1", position, 0.0f);
  }

  ST_PIXELS Draw() {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    m_pForest->Update(0.0f);
    m_pForest->Render();
    g_pD3DDevice->EndScene();
    return m_Env.Render().ReadBack();
  }

  CTreeDrawTestEnv m_Env;
  KWTreesProperties m_Properties;
  std::unique_ptr<NForest::Forest> m_pForest;
};

}  // namespace

// Near tree at (-4, 10): 3D, red. Far tree at (30, 60): a green plane. A tree at (0, 60)
// inside the hidden circle: nothing.
TEST_F(TreeMassiveTest, NearTreesIn3DFarTreesAsPlanesNoneInTheHiddenCircle) {
  Plant(-4, 10);
  Plant(30, 60);
  Plant(0, 60);
  m_pForest->FinishAdding();
  TreeMassive* massive = m_pForest->GetMassive();
  const float distances[4] = {20.0f, 30.0f, 200.0f, 0.0f};
  massive->SetDistances(distances);
  massive->SetHiddenCircle(0, 0, 60, 5);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = D3DVECTOR{0, 0, 1};
  light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  light.Ambient = D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1};
  g_pD3DDevice->SetLight(0, &light);

  unsigned nearX = 0, nearY = 0, farX = 0, farY = 0, hiddenX = 0, hiddenY = 0;
  TreeMassiveScreen(-4, 0, 10, nearX, nearY);
  TreeMassiveScreen(30, 0, 60, farX, farY);
  TreeMassiveScreen(0, 0, 60, hiddenX, hiddenY);
  for (int round = 0; round < 2; ++round) {
    const ST_PIXELS pixels = Draw();
    CRenderTestEnv::SaveScreenshot(round == 0 ? "tree_billboards" : "tree_billboards_after_reset");
    EXPECT_TRUE(TreeMassiveRed(pixels.At(nearX, nearY))) << std::hex << pixels.At(nearX, nearY);
    EXPECT_TRUE(TreeMassiveGreen(pixels.At(farX, farY))) << std::hex << pixels.At(farX, farY);
    EXPECT_EQ(pixels.At(hiddenX, hiddenY) & 0xFFFFFFu, 0u) << std::hex << pixels.At(hiddenX, hiddenY);
    // A device loss and reset bring every buffer back.
    m_pForest->OnLostDevice();
    m_pForest->OnResetDevice();
  }
  massive->ClearHiddenCircle();
  const ST_PIXELS cleared = Draw();
  EXPECT_TRUE(TreeMassiveGreen(cleared.At(hiddenX, hiddenY))) << std::hex << cleared.At(hiddenX, hiddenY);
  EXPECT_FALSE(massive->UsesWideIndices());
}

// The forest's shadow stamp, which keeps or redraws the continent's shadow picture, changes
// exactly when the trees casting shadows change: only those within the demo effect's cull
// distance of the eye (about 24.5 units) outside the hidden circle. The eye walks 40 units
// (well inside one cell of the continent) past a tree and back, and the battle's hidden
// circle comes and goes.
TEST_F(TreeMassiveTest, TheForestShadowStampFollowsTheTreesNearTheEye) {
  Plant(0, 10);
  Plant(40, 10);
  Plant(0, 200);
  m_pForest->FinishAdding();
  const struct {
    const char* what;
    float x, z;
    bool hidden;
    std::size_t casting;  // trees in the shadow list
  } steps[] = {
      {"beside the first tree", 0, 0, false, 1},   {"a step that keeps it", 3, 2, false, 1},
      {"beside the second tree", 40, 0, false, 1}, {"between them", 20, 0, false, 2},
      {"the second hidden", 20, 0, true, 1},       {"far from all", 20, 100, false, 0},
      {"back beside the first", 0, 0, false, 1},
  };
  std::vector<std::pair<std::vector<std::uint32_t>, std::uint64_t>> seen;
  std::size_t perTree = 0;  // shadow indices of one tree, from the first step
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, -step.x, -20.0f, -step.z);
    CSingleton<CCamera>::Instance()->SetViewMatrix(view);
    // The battle's circle over the second tree, set on the massive as a battle sets it.
    if (step.hidden)
      m_pForest->GetMassive()->SetHiddenCircle(40, 0, 10, 5);
    else
      m_pForest->GetMassive()->ClearHiddenCircle();
    m_pForest->Update(0.0f);
    const std::vector<std::uint32_t>& list = m_pForest->GetMassive()->GetBands().GetShadowIndices();
    if (perTree == 0) perTree = list.size();
    EXPECT_EQ(list.size(), step.casting * perTree) << "trees casting shadows";
    for (const auto& [other, stamp] : seen) {
      if (other == list)
        EXPECT_EQ(stamp, m_pForest->GetShadowStamp()) << "the same trees cast shadows, another stamp";
      else
        EXPECT_NE(stamp, m_pForest->GetShadowStamp()) << "other trees cast shadows, the same stamp";
    }
    seen.emplace_back(list, m_pForest->GetShadowStamp());
  }
}

// The effect gives 16 collision circles; the two near trees get theirs, nearest first,
// with the tree's radius.
TEST_F(TreeMassiveTest, TheNearestTreesCarryCollisionCircles) {
  Plant(0, 8);
  Plant(3, 4);
  Plant(0, 100);
  m_pForest->FinishAdding();
  TreeMassive* massive = m_pForest->GetMassive();
  const float distances[4] = {20.0f, 30.0f, 200.0f, 0.0f};
  massive->SetDistances(distances);
  m_pForest->Update(0.0f);
  ASSERT_EQ(massive->GetCollisionCount(), 16);
  const NCollisionDetection::CollideObject* first = massive->GetCollider(0);
  EXPECT_EQ(first->GetType(), 110);
  EXPECT_EQ(first->GetHeight(), 100.0f);
  EXPECT_EQ(first->GetRadius(), 2.5f);
  EXPECT_EQ(first->GetPosition(), D3DXVECTOR3(3, 0, 4));
  EXPECT_EQ(massive->GetCollider(1)->GetPosition(), D3DXVECTOR3(0, 0, 8));
  EXPECT_EQ(massive->GetCollider(2)->GetRadius(), 0.0f);
  KillSingleton<NCollisionDetection::CollisionManager>();
}

TEST_F(TreeMassiveTest, LimitsAreRefusedAndLargeForestsUseWideIndices) {
  NForest::Tree* oak = m_pForest->GetTree(0);
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  {
    TreeMassive massive;
    EXPECT_NE(TreeDrawErrorOf([&] { massive.SetGroupCount(TreeMassive::MAX_GROUPS + 1); }), "");
    EXPECT_EQ(TreeDrawErrorOf([&] { massive.FinishAdding(); }),
              "TreeMassive::FinishAdding() cannot be called because no trees was added");
    massive.SetGroupCount(2);
    massive.SetGroupSize(0, TreeMassive::MAX_INSTANCES);
    massive.SetGroupSize(1, 1);
    for (int i = 0; i < TreeMassive::MAX_INSTANCES; ++i) massive.AddTree(0, i, &world, oak);
    EXPECT_NE(TreeDrawErrorOf([&] { massive.AddTree(1, 0, &world, oak); }), "");
    EXPECT_NE(TreeDrawErrorOf([&] { massive.AddTree(0, TreeMassive::MAX_INSTANCES, &world, oak); }), "");
    EXPECT_NE(TreeDrawErrorOf([&] { massive.AddTree(2, 0, &world, oak); }), "");
    EXPECT_EQ(TreeDrawErrorOf([&] { massive.Update(0.0f); }),
              "You must call 'FinishAdding()' before call this method");
    // 12,000 trees of four plane vertices: 48,000 vertices fit 16-bit indices.
    massive.FinishAdding();
    EXPECT_FALSE(massive.UsesWideIndices());
    EXPECT_EQ(TreeDrawErrorOf([&] { massive.AddTree(0, 0, &world, oak); }),
              "You can not call this method after calling 'FinishAdding()'");
  }
  // 12,000 trees of eight plane vertices: 96,000 vertices need 32-bit indices.
  NForest::Tree* elm = m_pForest->GetTree(m_pForest->FindTree("Elm2"));
  TreeMassive massive;
  massive.SetGroupCount(1);
  massive.SetGroupSize(0, TreeMassive::MAX_INSTANCES);
  for (int i = 0; i < TreeMassive::MAX_INSTANCES; ++i) {
    D3DXMatrixTranslation(&world, static_cast<float>(i % 100) * 12.0f - 600.0f, 0.0f,
                          100.0f + static_cast<float>(i / 100) * 12.0f);
    massive.AddTree(0, i, &world, elm);
  }
  massive.FinishAdding();
  EXPECT_TRUE(massive.UsesWideIndices());
  const float distances[4] = {20.0f, 30.0f, 5000.0f, 0.0f};
  massive.SetDistances(distances);
  massive.Update(0.0f);
  EXPECT_EQ(massive.GetBands().GetVisible().size(), static_cast<std::size_t>(TreeMassive::MAX_INSTANCES));
  const std::vector<std::uint32_t>& far = massive.GetBands().GetFarIndices();
  EXPECT_EQ(*std::max_element(far.begin(), far.end()), 8u * 12000u - 1u);
}
