// One layer of grass tufts: the local position grid, the blocks around the hero and their
// placement only when the centre block changes, grass-less positions sorted out of the
// draw, the fade bands and the nearest tuft's share in them, the tuft variants refused,
// and indices past 16 bits.
#include "terrain/InctancedGrass/GrassObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameException.h"
#include "render/RenderDevice.h"
#include "terrain/InctancedGrass/InstancedGeometry.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/terrain/TuftTestEnv.h"

namespace {

class GrassObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_DEVICE(m_Env); }

  // Mounts the archive with the variants "<name>0.gdl", ... of the given models.
  void MountTufts(const std::string& name, const std::vector<std::string>& models) {
    for (std::size_t i = 0; i < models.size(); ++i) m_Env.Add(name + std::to_string(i) + ".gdl", models[i]);
    m_Env.Mount();
  }
  static std::unique_ptr<GrassObject> Layer(const std::string& tuft, int countX, int countZ, int fade = 100) {
    return std::make_unique<GrassObject>(g_pD3DDevice, CTuftTestEnv::TEXTURE, tuft.c_str(), CTuftTestEnv::EFFECT, 9,
                                         countX, countZ, fade, false);
  }
  // One frame's placement and fading of every batch.
  static void Frame(GrassObject& layer) {
    for (int b = 0; b < 9; ++b) layer.BuildBatch(b, true);
  }

  CTuftTestEnv m_Env;
};

TEST_F(GrassObjectTest, LocalGridRowsHoldCountXPlusOnePositions) {
  MountTufts("GridTuft", {TuftTestModel(1.0f)});
  const auto layer = Layer("GridTuft", 3, 2);
  // A tuft of size 1: spacing 2; blocks of trunc(2 * 2 * 2.1) by trunc(1 * 2 * 1.95).
  EXPECT_EQ(layer->GetSpacing(), 2.0f);
  EXPECT_EQ(layer->GetBlockWidth(), 8);
  EXPECT_EQ(layer->GetBlockDepth(), 3);
  EXPECT_FALSE(layer->HasWideIndices());
  // Six positions a quarter, four to a row: the second row is partial.
  const float cr[6][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}};
  const float signs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  const std::vector<D3DXVECTOR4>& grid = layer->GetLocalPositions(0);
  ASSERT_EQ(grid.size(), 24u);
  for (int q = 0; q < 4; ++q) {
    for (int i = 0; i < 6; ++i) {
      const D3DXVECTOR4& p = grid[static_cast<std::size_t>(q * 6 + i)];
      EXPECT_EQ(p.x, signs[q][0] * cr[i][0] * 2.0f) << "quarter " << q << " position " << i;
      EXPECT_EQ(p.z, signs[q][1] * cr[i][1] * 2.0f) << "quarter " << q << " position " << i;
      EXPECT_EQ(p.y, 0.0f);
    }
  }
  for (int b = 1; b < 9; ++b) EXPECT_EQ(layer->GetLocalPositions(b), grid) << "batch " << b;
}

TEST_F(GrassObjectTest, BlocksFollowTheHeroAndArePlacedOnlyOnABlockChange) {
  MountTufts("BlockTuft", {TuftTestModel(1.0f)});
  CTuftTestEnv::Grow([](float, float) { return true; });
  const auto layer = Layer("BlockTuft", 15, 14);
  ASSERT_EQ(layer->GetBlockWidth(), 58);
  ASSERT_EQ(layer->GetBlockDepth(), 50);
  Frame(*layer);
  EXPECT_FALSE(layer->HasCentre()) << "no hero, no placement";
  EXPECT_EQ(layer->GetPlacementCount(), 0);
  EXPECT_FALSE(layer->IsBatchVisible(0));

  // (10, 20): block (trunc(110 / 58), trunc(80 / 50)).
  m_Env.PlaceHero(10, 20);
  Frame(*layer);
  EXPECT_TRUE(layer->IsChanged());
  EXPECT_EQ(layer->GetPlacementCount(), 9);
  const GrassObject::SBlock expected[9] = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  for (int b = 0; b < 9; ++b) {
    EXPECT_EQ(layer->GetBatchBlock(b).x, expected[b].x) << "batch " << b;
    EXPECT_EQ(layer->GetBatchBlock(b).z, expected[b].z) << "batch " << b;
  }
  // Block centre: x = 1 * 58 - 100 + 29, z = 100 - 1 * 50 - 25; the ground is at height 2.
  EXPECT_EQ(layer->GetBatchMatrix(0)._41, -13.0f);
  EXPECT_EQ(layer->GetBatchMatrix(0)._43, 25.0f);
  EXPECT_EQ(layer->GetBatchMatrix(8)._41, 45.0f);
  EXPECT_EQ(layer->GetBatchMatrix(8)._43, -25.0f);
  EXPECT_EQ(layer->GetLocalPositions(0)[0].y, CTuftTestEnv::GROUND);
  EXPECT_EQ(layer->GetWorldPositions(0)[1], D3DXVECTOR3(-11, CTuftTestEnv::GROUND, 25));

  const struct {
    const char* what;
    float x, z;
    bool battle;
    int placements;
    GrassObject::SBlock centre;
  } steps[] = {
      {"within the block", 12, 22, false, 9, {1, 1}},
      {"still within it", 15.9f, 49.9f, false, 9, {1, 1}},
      {"into the next block east", 50, 22, false, 18, {2, 1}},
      {"and back", 12, 22, false, 27, {1, 1}},
      // In battle the camera's target (at -90, 90: block 0, 0) stands for the hero.
      {"the camera target in battle", 12, 22, true, 36, {0, 0}},
  };
  for (const auto& step : steps) {
    m_Env.PlaceHero(step.x, step.z);
    m_Env.Host().m_bInBattle = step.battle;
    if (step.battle) CTuftTestEnv::LookDown(D3DXVECTOR3(-90, 2, 90), 30.0f);
    Frame(*layer);
    EXPECT_EQ(layer->GetPlacementCount(), step.placements) << step.what;
    EXPECT_EQ(layer->GetCentre().x, step.centre.x) << step.what;
    EXPECT_EQ(layer->GetCentre().z, step.centre.z) << step.what;
    Frame(*layer);
    EXPECT_FALSE(layer->IsChanged()) << step.what << ": a second frame places nothing";
    EXPECT_EQ(layer->GetPlacementCount(), step.placements) << step.what;
  }
}

TEST_F(GrassObjectTest, GrasslessPositionsAreSortedToTheEndAndNotCounted) {
  MountTufts("BareTuft", {TuftTestModel(1.0f)});
  // Grass only west of x = -13, the centre of the hero's block: the quarters reaching east
  // have none, those reaching west all but their first column (which lies on x = -13).
  CTuftTestEnv::Grow([](float x, float) { return x < -13.0f; });
  const auto layer = Layer("BareTuft", 15, 14);
  m_Env.PlaceHero(10, 20);
  Frame(*layer);
  const int q = 15 * 14;
  EXPECT_EQ(layer->GetQuarterCount(0, 0), 0);
  EXPECT_EQ(layer->GetQuarterCount(0, 2), 0);
  EXPECT_EQ(layer->GetQuarterCount(0, 1), q - 14);
  EXPECT_EQ(layer->GetQuarterCount(0, 3), q - 14);
  const CGrassMap* grass = CSingleton<CGrassMap>::Instance();
  for (int b = 0; b < 9; ++b) {
    const std::vector<D3DXVECTOR3>& world = layer->GetWorldPositions(b);
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int count = layer->GetQuarterCount(b, quarter);
      for (int i = 0; i < q; ++i) {
        const D3DXVECTOR3& p = world[static_cast<std::size_t>(quarter * q + i)];
        ASSERT_EQ(grass->IsGrassAt(p.x, p.z), i < count)
            << "batch " << b << " quarter " << quarter << " position " << i << " of " << count;
      }
    }
  }
}

TEST(GrassObjectFadeTest, BandsStartExactlyAtAQuarterAThirdAndAHalf) {
  // maxSq 1000: bands from 250, trunc(333.3) = 333 and 500.
  const struct {
    float dSq, nearSq, maxSq, expected;
  } cases[] = {
      {249.9f, 0, 1000, 1 - 0.2499f},       {250, 0, 1000, 1 - 0.25f - 0.1f},   {332.9f, 0, 1000, 1 - 0.3329f - 0.1f},
      {333, 0, 1000, 1 - 0.333f - 0.2f},     {499.9f, 0, 1000, 1 - 0.4999f - 0.2f}, {500, 0, 1000, 1 - 0.5f - 0.4f},
      {100, 50, 1000, 1 - 0.15f},            {2000, 0, 1000, 1 - 2 - 0.4f},
      // No fade distance: nothing shows (and no division by zero).
      {0, 0, 0, 0},                          {10, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(GrassObject::Fade(c.dSq, c.nearSq, c.maxSq), c.expected, 1e-5f) << c.dSq << " of " << c.maxSq;
}

TEST_F(GrassObjectTest, TheNearestTuftSoFarLowersTheFadeOfTheLaterOnes) {
  MountTufts("NearTuft", {TuftTestModel(1.0f)});
  m_Env.PlaceHero(10, 20);
  // The eye 10 above the block centre (-13, 25): the nearest possible start is then
  // 4 (50 - 10)^2 = 6400.
  CTuftTestEnv::LookDown(D3DXVECTOR3(-13, 2, 25), 10.0f);
  const D3DXVECTOR3 eye = CSingleton<CCamera>::Instance()->m_vPosition;
  const D3DXVECTOR3 farTuft(-3, 2, 25);  // quarter 0, fifth position of the first row
  const D3DXVECTOR3 d = farTuft - eye;
  const float farSq = D3DXVec3LengthSq(&d);
  const float maxSq = 100.0f * 100.0f;
  float fades[2] = {};
  for (bool withCentre : {false, true}) {
    CTuftTestEnv::Grow([&](float x, float z) { return z == 25 && (x == -3 || (withCentre && x == -13)); });
    const auto layer = Layer("NearTuft", 15, 14);
    Frame(*layer);
    ASSERT_EQ(layer->GetQuarterCount(0, 0), withCentre ? 2 : 1);
    fades[withCentre] = layer->GetLocalPositions(0)[withCentre ? 1 : 0].w;
  }
  // Alone, the far tuft is its own nearest; after the centre tuft (about 10 away) its
  // fade counts that one's distance instead.
  EXPECT_NEAR(fades[0], GrassObject::Fade(farSq, farSq, maxSq), 1e-5f);
  const D3DXVECTOR3 toCentre = D3DXVECTOR3(-13, 2, 25) - eye;
  EXPECT_NEAR(fades[1], GrassObject::Fade(farSq, D3DXVec3LengthSq(&toCentre), maxSq), 1e-5f);
  EXPECT_GT(fades[1], fades[0] + 0.005f);
}

TEST_F(GrassObjectTest, TuftsWithoutVariantsUnequalVariantsOrSizeAreRefusedNamingThem) {
  const struct {
    const char* what;
    std::string tuft;
    std::vector<std::string> models;
    const char* message;
  } cases[] = {
      {"no variant", "LostTuft", {}, "no variant of the tuft LostTuft"},
      {"more vertices", "UnevenTuft", {TuftTestModel(1.0f), TuftTestModel(1.0f), TuftTestModel(1.0f, 2)},
       "the tuft UnevenTuft2 has 8 vertices and 4 triangles, unlike UnevenTuft0 (4 and 2)"},
      {"no size", "FlatTuft", {TuftTestModel(0.01f)}, "the tuft FlatTuft is too small"},
  };
  for (const auto& c : cases)
    for (std::size_t i = 0; i < c.models.size(); ++i) m_Env.Add(c.tuft + std::to_string(i) + ".gdl", c.models[i]);
  m_Env.Mount();
  for (const auto& c : cases) {
    const std::string text = GameExceptionText([&] { Layer(c.tuft, 15, 14); });
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
    EXPECT_EQ(InstancedGeometry::GetLiveCount(), 0) << c.what;
  }
  EXPECT_EQ(CSingleton<CMO3DManager>::Instance()->GetCount(), 0u) << "every variant given back";
}

TEST_F(GrassObjectTest, VariantsAreProbedQuietlyAndIndicesPastSixteenBitsAreWide) {
  // 80 quads: 320 vertices a tuft, 210 copies indexed: 67200 vertices.
  const std::string wide = TuftTestModel(1.0f, 80);
  MountTufts("WideTuft", {wide, wide});
  std::unique_ptr<GrassObject> layer;
  const std::vector<std::string> missing = RecordMissingFiles([&] { layer = Layer("WideTuft", 15, 14); });
  EXPECT_TRUE(missing.empty()) << missing.front();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetVariantCount(), 2);
  EXPECT_EQ(layer->GetVertsPerTuft(), 320);
  EXPECT_TRUE(layer->HasWideIndices());
  D3DINDEXBUFFER_DESC desc{};
  ASSERT_EQ(layer->GetGeometry()->GetIndexBuffer()->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
  EXPECT_EQ(desc.Size, 4u * 840u * 160u * 3u);
}

}  // namespace
