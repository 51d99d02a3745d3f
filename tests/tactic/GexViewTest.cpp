// The cell views on the offscreen device, seen from above over flat ground: a tile lies on
// every flagged cell and nowhere else, a set larger than the pool grows the pool, Hide and
// an empty set draw nothing; the hovered troop's view keeps its tiles for the same troop and
// switches the glow with the troop's side.
#include "tactic/GexView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "render/GroundPlane.h"
#include "tactic/ViewMovePoint.h"
#include "tests/render/FlatColourEffect.h"
#include "tests/render/FunctionHeightMap.h"
#include "tests/render/RenderTestEnv.h"

namespace {

constexpr unsigned kGexSide = 64;
constexpr std::uint32_t kGexBlack = 0xFF000000u;
constexpr std::uint32_t kGexOwn = 0xFF00FF00u;
constexpr std::uint32_t kGexEnemy = 0xFFFF0000u;

float GexFlatGround(float /*x*/, float /*z*/) { return 0.0f; }

// Six cells, three in a row at z = -20 and three at z = 20.
const std::vector<D3DXVECTOR2> kGexCentres = {{-20, -20}, {0, -20}, {20, -20}, {-20, 20}, {0, 20}, {20, 20}};

D3DXVECTOR2 GexCentreOf(std::size_t i) { return kGexCentres[i]; }

class GexViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("glowviewmove.fx", FlatColourEffect(kGexOwn)).Add("glowviewmoveenemy.fx", FlatColourEffect(kGexEnemy));
    m_Env.Mount();
    // From 40 above the origin, looking down with x to the right and z up the screen: the
    // point (x, 0, z) lands at (0.5 + x / 80, 0.5 - z / 80) of the target.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 40, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
  }

  std::uint32_t Seen(float x, float z) const {
    return m_Pixels.At(static_cast<unsigned>((0.5f + x / 80.0f) * kGexSide),
                       static_cast<unsigned>((0.5f - z / 80.0f) * kGexSide));
  }

  void Draw(GexView& view) {
    view.Update(0.0f);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGexBlack, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    view.Render();
    g_pD3DDevice->EndScene();
    m_Pixels = m_Env.ReadBack();
  }

  // Which of the six cells show the colour; the rest must be black.
  void ExpectShown(const std::vector<bool>& shown, std::uint32_t colour) {
    for (std::size_t i = 0; i < kGexCentres.size(); ++i)
      EXPECT_EQ(Seen(kGexCentres[i].x, kGexCentres[i].y), shown[i] ? colour : kGexBlack) << "cell " << i;
    EXPECT_EQ(Seen(-10, 0), kGexBlack);  // between the cells
  }

  CRenderTestEnv m_Env{kGexSide, kGexSide};
  std::unique_ptr<CFunctionHeightMap> m_pGround = std::make_unique<CFunctionHeightMap>(GexFlatGround);
  ST_PIXELS m_Pixels;
};

}  // namespace

TEST_F(GexViewTest, TilesLieOnFlaggedCellsOnly) {
  GexView view(6, "GlowViewMove");
  const std::uint8_t flags[] = {1, 0, 1, 0, 7, 0};
  view.SetCells(flags, 6, GexCentreOf);
  EXPECT_EQ(view.GetCount(), 3u);
  Draw(view);
  ExpectShown({true, false, true, false, true, false}, kGexOwn);

  view.Hide();
  EXPECT_TRUE(view.IsEnabled());
  Draw(view);
  ExpectShown({false, false, false, false, false, false}, kGexOwn);

  const std::uint8_t none[6] = {};
  view.SetCells(flags, 6, GexCentreOf);
  view.SetCells(none, 6, GexCentreOf);
  Draw(view);
  ExpectShown({false, false, false, false, false, false}, kGexOwn);
}

TEST_F(GexViewTest, MoreFlaggedCellsThanTilesGrowThePool) {
  GexView view(2, "GlowViewMove");
  ASSERT_EQ(view.GetPoolSize(), 2u);
  const std::uint8_t all[] = {1, 1, 1, 1, 1, 1};
  view.SetCells(all, 6, GexCentreOf);
  EXPECT_EQ(view.GetCount(), 6u);
  EXPECT_EQ(view.GetPoolSize(), 6u);
  Draw(view);
  ExpectShown({true, true, true, true, true, true}, kGexOwn);
  // The grown tiles have the size of the first ones.
  EXPECT_EQ(view.GetTile(5)->m_vScale.x, view.GetTile(0)->m_vScale.x);
  EXPECT_EQ(view.GetTile(5)->m_vScale.z, view.GetTile(0)->m_vScale.z);
}

TEST_F(GexViewTest, AHoveredTroopKeepsItsTilesAndItsSideChoosesTheGlow) {
  ViewMovePoint view;
  EXPECT_EQ(view.GetPoolSize(), ViewMovePoint::TILES);
  // The troops are only compared, never used.
  auto* own = reinterpret_cast<CTacticTroop*>(0x1000);
  auto* enemy = reinterpret_cast<CTacticTroop*>(0x2000);
  const std::uint8_t first[] = {1, 0, 0, 0, 0, 0};
  const std::uint8_t second[] = {0, 0, 0, 0, 0, 1};

  view.ShowMovesOf(own, 0, first, 6, GexCentreOf);
  Draw(view);
  ExpectShown({true, false, false, false, false, false}, kGexOwn);

  // The same troop again: nothing is rebuilt.
  view.ShowMovesOf(own, 0, second, 6, GexCentreOf);
  Draw(view);
  ExpectShown({true, false, false, false, false, false}, kGexOwn);

  view.ShowMovesOf(enemy, 1, second, 6, GexCentreOf);
  EXPECT_EQ(view.GetShownTroop(), enemy);
  Draw(view);
  ExpectShown({false, false, false, false, false, true}, kGexEnemy);

  view.ShowTroopMoves(nullptr);
  EXPECT_EQ(view.GetShownTroop(), nullptr);
  Draw(view);
  ExpectShown({false, false, false, false, false, false}, kGexEnemy);
}

TEST_F(GexViewTest, TheFieldsFlagsShowTilesOnItsCellCentresAndNothingBeyond) {
  GexView view(2, "GlowViewMove");
  const bool none[1] = {true};
  view.SetCells(none, 1);  // without a field there is no cell
  EXPECT_EQ(view.GetCount(), 0u);

  struct ST_FIELD_KILLER {
    ~ST_FIELD_KILLER() { KillSingleton<CGexField>(); }
  } killer;
  CGexField* field = CSingleton<CGexField>::Instance();
  field->InitCells(0, 0, 0, 30, {});
  const auto cells = static_cast<std::size_t>(field->GetCellCount());
  // The troops' flags: one per cell and the guard after them, flagged here as well.
  std::unique_ptr<bool[]> flags(new bool[cells + 1]());
  const int centre = field->GetCentreIndex();
  flags[static_cast<std::size_t>(centre)] = true;
  flags[0] = true;
  flags[cells] = true;
  view.SetCells(flags.get(), cells + 1);
  ASSERT_EQ(view.GetCount(), 2u);
  EXPECT_EQ(view.GetTile(0)->m_vPosition.x, field->GetCell(0).x);
  EXPECT_EQ(view.GetTile(0)->m_vPosition.z, field->GetCell(0).z);
  EXPECT_EQ(view.GetTile(1)->m_vPosition.x, field->GetCell(centre).x);
  EXPECT_EQ(view.GetTile(1)->m_vPosition.z, field->GetCell(centre).z);

  std::vector<std::uint8_t> bytes(cells, 1);
  view.SetCells(bytes.data());
  EXPECT_EQ(view.GetCount(), cells);
}
