// The per-frame bands of a forest's trees: near, cross-fade, far and fading far partition the
// sorted visible list, fades stay in [0, 1], the band edges fall where they should, trees in
// the hidden circle or behind the camera are left out, and the index lists hold each visible
// plane tree once, farthest first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "terrain/TreeBands.h"

namespace {

using NForest::CTreeBands;
using NForest::ST_BAND_ENTRY;
using NForest::ST_TREE_BAND_SETTINGS;

// Three index values per tree (one triangle): 3i, 3i + 1, 3i + 2.
CTreeBands TreeBandsAt(const std::vector<D3DXVECTOR3>& positions) {
  std::vector<unsigned> first, count;
  std::vector<std::uint32_t> indices;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    first.push_back(static_cast<unsigned>(indices.size()));
    count.push_back(3);
    for (std::uint32_t k = 0; k < 3; ++k) indices.push_back(static_cast<std::uint32_t>(3 * i) + k);
  }
  CTreeBands bands;
  bands.SetInstances(positions, first, count, indices);
  return bands;
}

ST_TREE_BAND_SETTINGS TreeBandSettings() {
  ST_TREE_BAND_SETTINGS s;
  s.m_fCrossFadeStart = 100.0f;
  s.m_fCrossFadeEnd = 200.0f;
  s.m_fVisible = 1000.0f;
  s.m_fVisibleFade = 300.0f;
  s.m_fBiggestRadius = 70.0f;
  return s;
}

const D3DXVECTOR3 kEye(0, 10, 0);
const D3DXVECTOR2 kAlongZ(0, 1);

// The instance of each triangle of a list (index / 3 for the fixture's layout).
std::vector<int> TreesOfList(const std::vector<std::uint32_t>& list) {
  std::vector<int> trees;
  for (std::size_t i = 0; i < list.size(); i += 3) trees.push_back(static_cast<int>(list[i] / 3));
  return trees;
}

}  // namespace

TEST(TreeBandsTest, BandsPartitionTheSortedVisibleList) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-1200.0f, 1200.0f);
  std::vector<D3DXVECTOR3> positions;
  for (int i = 0; i < 2000; ++i) positions.emplace_back(coordinate(random), 0.0f, coordinate(random));
  CTreeBands bands = TreeBandsAt(positions);
  ST_TREE_BAND_SETTINGS s = TreeBandSettings();
  s.m_bHidden = true;
  s.m_vHiddenCentre = D3DXVECTOR3(300, 0, 300);
  s.m_fHiddenRadius = 150.0f;
  bands.Classify(kEye, kAlongZ, s);

  const std::vector<ST_BAND_ENTRY>& visible = bands.GetVisible();
  ASSERT_FALSE(visible.empty());
  ASSERT_LE(bands.GetTransitionStart(), bands.GetFarStart());
  ASSERT_LE(bands.GetFarStart(), bands.GetFadingStart());
  ASSERT_LE(bands.GetFadingStart(), visible.size());
  std::set<int> seen;
  for (std::size_t k = 0; k < visible.size(); ++k) {
    const ST_BAND_ENTRY& e = visible[k];
    const D3DXVECTOR3& p = positions[static_cast<std::size_t>(e.m_nInstance)];
    const float d = std::sqrt(e.m_fDistSq);
    EXPECT_TRUE(seen.insert(e.m_nInstance).second);
    if (k > 0) {
      EXPECT_LE(visible[k - 1].m_fDistSq, e.m_fDistSq);
    }
    EXPECT_GE(e.m_fFade, 0.0f);
    EXPECT_LE(e.m_fFade, 1.0f);
    EXPECT_GT(p.z - kEye.z, -s.m_fBiggestRadius);
    EXPECT_GE(std::hypot(p.x - 300.0f, p.z - 300.0f), 150.0f);
    EXPECT_LT(d, s.m_fVisible);
    if (k < bands.GetTransitionStart()) {
      EXPECT_LT(d, 100.0f);
    } else if (k < bands.GetFarStart()) {
      EXPECT_GE(d, 100.0f - 1e-3f);
      EXPECT_LT(d, 200.0f);
    } else if (k < bands.GetFadingStart()) {
      EXPECT_GE(d, 200.0f - 1e-3f);
      EXPECT_LT(d, 700.0f);
    } else {
      EXPECT_GE(d, 700.0f);
      EXPECT_NEAR(e.m_fFade, (d - 700.0f) / 300.0f, 1e-4f);
    }
  }
  // Every tree left out is hidden, behind the camera or too far.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (seen.count(static_cast<int>(i)) != 0) continue;
    const D3DXVECTOR3& p = positions[i];
    EXPECT_TRUE(std::hypot(p.x - 300.0f, p.z - 300.0f) < 150.0f || p.z - kEye.z <= -s.m_fBiggestRadius ||
                std::hypot(p.x, p.z) >= s.m_fVisible)
        << i;
  }
  EXPECT_GT(bands.GetFadingStart(), bands.GetFarStart());
  EXPECT_LT(bands.GetFadingStart(), visible.size());
}

// Where single trees fall: {x, z} -> band (0 near .. 3 fading, -1 not visible) and fade.
TEST(TreeBandsTest, EdgesOfTheBands) {
  struct Case {
    const char* what;
    float x, z;
    int band;
    float fade;
  };
  const Case cases[] = {
      {"near", 0, 50, 0, 1.0f},
      {"at the cross-fade start: transition, fade 0", 0, 100, 1, 0.0f},
      {"middle of the cross-fade", 150, 0, 1, 0.5f},
      {"at the cross-fade end: far", 0, 200, 2, 1.0f},
      {"at the fading start", 0, 700, 3, 0.0f},
      {"in the fading band", 0, 850, 3, 0.5f},
      {"at the visible distance", 0, 1000, -1, 0.0f},
      {"behind by less than the biggest radius", 0, -69, 0, 1.0f},
      {"behind by the biggest radius", 0, -70, -1, 0.0f},
      {"in the hidden circle", -500, 500, -1, 0.0f},
      {"on the hidden circle's edge", -500, 400, 2, 1.0f},
  };
  ST_TREE_BAND_SETTINGS s = TreeBandSettings();
  s.m_bHidden = true;
  s.m_vHiddenCentre = D3DXVECTOR3(-500, 0, 500);
  s.m_fHiddenRadius = 100.0f;
  for (const Case& c : cases) {
    CTreeBands bands = TreeBandsAt({D3DXVECTOR3(c.x, 0, c.z)});
    bands.Classify(kEye, kAlongZ, s);
    int band = -1;
    if (!bands.GetVisible().empty()) {
      band = bands.GetTransitionStart() > 0 ? 0 : bands.GetFarStart() > 0 ? 1 : bands.GetFadingStart() > 0 ? 2 : 3;
      EXPECT_NEAR(bands.GetVisible()[0].m_fFade, c.fade, 1e-5f) << c.what;
    }
    EXPECT_EQ(band, c.band) << c.what;
  }
}

TEST(TreeBandsTest, PlaneListsHoldEachTreeOnceFarthestFirst) {
  // Trees along +z every 60 units from 30 to 990: every band is used.
  std::vector<D3DXVECTOR3> positions;
  for (int i = 0; i < 17; ++i) positions.emplace_back(0.0f, 0.0f, 30.0f + 60.0f * static_cast<float>(i));
  CTreeBands bands = TreeBandsAt(positions);
  bands.Classify(kEye, kAlongZ, TreeBandSettings());
  const std::vector<int> far = TreesOfList(bands.GetFarIndices());
  const std::vector<int> transition = TreesOfList(bands.GetTransitionIndices());
  const std::vector<int> fading = TreesOfList(bands.GetFadingIndices());
  EXPECT_EQ(transition, (std::vector<int>{2}));                     // 150
  EXPECT_EQ(far, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3}));  // 690 down to 210
  EXPECT_EQ(fading, (std::vector<int>{16, 15, 14, 13, 12}));        // 990 down to 750
  // Each tree's own triangles start where its entry says.
  const std::vector<ST_BAND_ENTRY>& visible = bands.GetVisible();
  for (std::size_t k = bands.GetTransitionStart(); k < visible.size(); ++k) {
    if (k >= bands.GetFarStart() && k < bands.GetFadingStart()) continue;
    const auto& list = k < bands.GetFarStart() ? bands.GetTransitionIndices() : bands.GetFadingIndices();
    EXPECT_EQ(list[visible[k].m_nListStart], static_cast<std::uint32_t>(3 * visible[k].m_nInstance));
  }
}

TEST(TreeBandsTest, ShadowListTakesTreesWithinTheCullRadius) {
  // The cull value is a squared distance: 100 keeps the trees within 10 units, and the
  // shipped 600 those within about 24.5.
  CTreeBands bands =
      TreeBandsAt({D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(0, 0, 9.9f), D3DXVECTOR3(-10.5f, 0, 0), D3DXVECTOR3(0, 0, 50),
                   D3DXVECTOR3(0, 0, -99), D3DXVECTOR3(6, 0, 0), D3DXVECTOR3(24, 0, 0), D3DXVECTOR3(0, 0, 25)});
  ST_TREE_BAND_SETTINGS s = TreeBandSettings();
  s.m_bHidden = true;
  s.m_vHiddenCentre = D3DXVECTOR3(6, 0, 0);
  s.m_fHiddenRadius = 2.0f;
  const struct {
    float cull;
    std::vector<int> trees;
  } cases[] = {{100.0f, {0, 1}}, {600.0f, {0, 1, 2, 6}}, {0.0f, {}}};
  for (const auto& c : cases) {
    s.m_fShadowCullRadius = c.cull;
    bands.Classify(kEye, kAlongZ, s);
    EXPECT_EQ(TreesOfList(bands.GetShadowIndices()), c.trees) << c.cull;
  }
}

// The shadow stamp tells a kept shadow picture whether the trees that cast shadows changed:
// along a walk of the eye and of the hidden circle, two steps share a stamp exactly when
// they share the shadow list, however far the eye moved.
TEST(TreeBandsTest, ShadowStampChangesExactlyWhenTheShadowListDoes) {
  CTreeBands bands = TreeBandsAt({D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(30, 0, 0), D3DXVECTOR3(60, 0, 0),
                                  D3DXVECTOR3(0, 0, 40), D3DXVECTOR3(200, 0, 200)});
  ST_TREE_BAND_SETTINGS s = TreeBandSettings();
  s.m_fShadowCullRadius = 600.0f;  // the shipped value: about 24.5 units
  s.m_vHiddenCentre = D3DXVECTOR3(30, 0, 0);
  s.m_fHiddenRadius = 5.0f;
  const struct {
    const char* what;
    D3DXVECTOR3 eye;
    bool hidden;
  } steps[] = {
      {"over the first tree", {0, 50, 0}, false},
      {"a step that keeps the same trees", {2, 80, 1}, false},
      {"towards the second tree", {20, 50, 0}, false},
      {"the same place, the second tree hidden", {20, 50, 0}, true},
      {"the circle gone again", {20, 50, 0}, false},
      {"between the second and third", {45, 50, 0}, false},
      {"past every tree", {120, 50, -120}, false},
      {"still past every tree", {130, 50, -130}, false},
      {"back over the first tree", {0, 50, 0}, false},
  };
  std::vector<std::pair<std::vector<std::uint32_t>, std::uint64_t>> seen;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    s.m_bHidden = step.hidden;
    bands.Classify(step.eye, kAlongZ, s);
    for (const auto& [list, stamp] : seen) {
      if (list == bands.GetShadowIndices())
        EXPECT_EQ(stamp, bands.GetShadowStamp()) << "the same trees, another stamp";
      else
        EXPECT_NE(stamp, bands.GetShadowStamp()) << "other trees, the same stamp";
    }
    seen.emplace_back(bands.GetShadowIndices(), bands.GetShadowStamp());
  }
  // The walk met several different lists, among them the empty one.
  std::set<std::vector<std::uint32_t>> lists;
  for (const auto& entry : seen) lists.insert(entry.first);
  EXPECT_GE(lists.size(), 4u);
  EXPECT_EQ(lists.count({}), 1u);
}

TEST(TreeBandsTest, IndicesCopyNarrowOrWide) {
  const std::vector<std::uint32_t> list = {0, 65535, 70000};
  std::uint16_t narrow[2] = {};
  CTreeBands::CopyIndices({1, 65535}, narrow, false);
  EXPECT_EQ(narrow[0], 1);
  EXPECT_EQ(narrow[1], 65535);
  std::uint32_t wide[3] = {};
  CTreeBands::CopyIndices(list, wide, true);
  EXPECT_EQ(wide[2], 70000u);
}
