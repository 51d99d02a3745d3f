// The ground plane's grid: its points, texture coordinates and triangles over the unit
// square for several sizes, and the grid set-up by effect name on the offscreen device
// (buffers, triangle count, the effect the plane gives back, the effect updated by the plane).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/GroundPlane.h"
#include "tests/render/RenderTestEnv.h"

namespace {

struct ST_GRID_CASE {
  int columns;
  int rows;
  std::size_t points;
  std::size_t triangles;
  std::vector<std::uint16_t> firstSquare;
  std::vector<std::uint16_t> lastSquare;
};

class GroundPlaneGridTest : public ::testing::TestWithParam<ST_GRID_CASE> {};

}  // namespace

TEST_P(GroundPlaneGridTest, PointsAndTrianglesCoverTheUnitSquare) {
  const ST_GRID_CASE& c = GetParam();
  const std::vector<D3DXVECTOR3> points = CGroundPlane::GridPoints(c.columns, c.rows);
  ASSERT_EQ(points.size(), c.points);
  EXPECT_FLOAT_EQ(points.front().x, -0.5f);
  EXPECT_FLOAT_EQ(points.front().z, -0.5f);
  EXPECT_FLOAT_EQ(points.back().x, 0.5f);
  EXPECT_FLOAT_EQ(points.back().z, 0.5f);
  // Row by row: the second point is the next column, point C the next row.
  EXPECT_FLOAT_EQ(points[1].x, 1.0f / static_cast<float>(c.columns - 1) - 0.5f);
  EXPECT_FLOAT_EQ(points[1].z, -0.5f);
  EXPECT_FLOAT_EQ(points[static_cast<std::size_t>(c.columns)].x, -0.5f);
  EXPECT_FLOAT_EQ(points[static_cast<std::size_t>(c.columns)].z, 1.0f / static_cast<float>(c.rows - 1) - 0.5f);
  for (const D3DXVECTOR3& p : points) EXPECT_EQ(p.y, 0.0f);

  const std::vector<std::uint16_t> indices = CGroundPlane::GridIndices(c.columns, c.rows);
  ASSERT_EQ(indices.size(), c.triangles * 3);
  EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 6), c.firstSquare);
  EXPECT_EQ(std::vector<std::uint16_t>(indices.end() - 6, indices.end()), c.lastSquare);
  for (std::uint16_t index : indices) EXPECT_LT(index, c.points);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GroundPlaneGridTest,
    ::testing::Values(ST_GRID_CASE{2, 2, 4, 2, {0, 2, 1, 2, 3, 1}, {0, 2, 1, 2, 3, 1}},
                      ST_GRID_CASE{4, 4, 16, 18, {0, 4, 1, 4, 5, 1}, {10, 14, 11, 14, 15, 11}},
                      ST_GRID_CASE{3, 5, 15, 16, {0, 3, 1, 3, 4, 1}, {10, 13, 11, 13, 14, 11}},
                      ST_GRID_CASE{5, 2, 10, 8, {0, 5, 1, 5, 6, 1}, {3, 8, 4, 8, 9, 4}}));

TEST(GroundPlaneGridTexCoords, UGrowsWithXAndVFallsWithZ) {
  const struct {
    D3DXVECTOR3 local;
    float u, v;
  } cases[] = {{{-0.5f, 0, -0.5f}, 0, 1}, {{0.5f, 0, -0.5f}, 1, 1}, {{-0.5f, 0, 0.5f}, 0, 0}, {{0, 0, 0}, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    const D3DXVECTOR2 uv = CGroundPlane::GridTexCoord(c.local);
    EXPECT_FLOAT_EQ(uv.x, c.u);
    EXPECT_FLOAT_EQ(uv.y, c.v);
  }
}

TEST(GroundPlaneGridTables, TooSmallOrTooLargeGridsHaveNoTriangles) {
  for (const auto& [columns, rows] : {std::pair{1, 4}, std::pair{4, 0}, std::pair{-3, 5}, std::pair{300, 300}})
    EXPECT_TRUE(CGroundPlane::GridIndices(columns, rows).empty()) << columns << " x " << rows;
  EXPECT_TRUE(CGroundPlane::GridPoints(1, 4).empty());
}

TEST(GroundPlaneCreateGrid, LoadsTheNamedEffectAndBuildsTheGrid) {
  CRenderTestEnv env(16, 16);
  REQUIRE_DEVICE(env);
  env.Add("gridtest.fx", "technique T0 { pass P0 { ZEnable = False; } }");
  env.Mount();
  {
    CGroundPlane plane;
    plane.SetPosition(D3DXVECTOR3(3, 0, 3));
    plane.CreateGrid("gridtest", 4, 4, false);
    ASSERT_TRUE(plane.IsReady());
    EXPECT_EQ(plane.m_nTriangles, 18u);
    EXPECT_EQ(plane.m_pPoints->GetCount(), 16u);
    ASSERT_NE(plane.GetEffect(), nullptr);
    EXPECT_EQ(plane.GetEffect()->GetName(), "gridtest");
    EXPECT_TRUE(plane.m_bEffectOwned);
    EXPECT_TRUE(plane.m_bUpdateEffect);
    EXPECT_FALSE(plane.m_bOnGround);
    // The placement starts over.
    EXPECT_EQ(plane.m_vPosition.x, 0.0f);
    EXPECT_EQ(EffectManager::Instance()->GetSharedCount(), 1u);

    // A second set-up gives the first effect back.
    plane.CreateGrid("gridtest", 2, 3, true);
    EXPECT_EQ(plane.m_nTriangles, 4u);
    EXPECT_TRUE(plane.m_bOnGround);
  }
  // The plane gave the shared effect back.
  EXPECT_EQ(EffectManager::Instance()->GetSharedCount(), 0u);
}
