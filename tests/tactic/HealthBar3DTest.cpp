// The 3D health bar: the shown ratio rounded up to hundredths, the colour thresholds, the
// ratio of a creature without maximum health, the damage segment and the skull as numbers;
// then on the offscreen device with the content's effect and skull, the bar's colours, the
// segment and the skull read back, and the shared buffers made by the first bar only.
#include "tactic/HealthBar3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ShaderCounts.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

CHealthBar3D::ST_SETTINGS HealthBarTestSettings() {
  CHealthBar3D::ST_SETTINGS s;
  s.fWidth = 10.0f;
  s.fYellowThresold = 0.5f;
  s.fRedThresold = 0.25f;
  return s;
}

}  // namespace

TEST(HealthBar3DMaths, TheRatioIsRoundedUpToHundredths) {
  const struct {
    float ratio, shown;
  } cases[] = {{0.991f, 1.0f}, {0.001f, 0.01f}, {0.3f, 0.3f},  {0.29f, 0.29f}, {0.251f, 0.26f},
               {1.0f, 1.0f},   {0.0f, 0.0f},    {0.5f, 0.5f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CHealthBar3D::RoundRatio(c.ratio), c.shown) << c.ratio;
}

TEST(HealthBar3DMaths, TheColourFollowsStrictThresholds) {
  const CHealthBar3D::ST_SETTINGS s = HealthBarTestSettings();
  const struct {
    float shown;
    DWORD colour;
  } cases[] = {{1.0f, s.dwGreen}, {0.51f, s.dwGreen}, {0.5f, s.dwYellow}, {0.26f, s.dwYellow},
               {0.25f, s.dwRed},  {0.01f, s.dwRed},   {0.0f, s.dwRed}};
  for (const auto& c : cases) EXPECT_EQ(CHealthBar3D::ColourFor(c.shown, s), c.colour) << c.shown;
}

TEST(HealthBar3DMaths, WithoutMaximumHealthTheRatioIsZero) {
  EXPECT_FLOAT_EQ(CHealthBar3D::HealthRatio(5.0f, 10.0f), 0.5f);
  EXPECT_EQ(CHealthBar3D::HealthRatio(5.0f, 0.0f), 0.0f);
  EXPECT_EQ(CHealthBar3D::HealthRatio(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(CHealthBar3D::HealthRatio(5.0f, -3.0f), 0.0f);
  EXPECT_EQ(CHealthBar3D::HealthRatio(std::numeric_limits<float>::quiet_NaN(), 10.0f), 0.0f);
}

TEST(HealthBar3DMaths, TheDamageSegmentEndsAtTheBarAndShrinksWithThePulse) {
  const CHealthBar3D::ST_SETTINGS s = HealthBarTestSettings();
  const struct {
    const char* what;
    float live, preview, pulse;
    float width;
    bool kills;
  } cases[] = {
      {"no preview", 80, 0, 0, 0, false},
      {"pulse 0: as wide as the preview", 80, 20, 0, 2, false},
      {"pulse 0.5: half", 80, 20, 0.5f, 1, false},
      {"pulse 1: no width", 80, 20, 1, 0, false},
      {"t x pulse above 1: no width", 80, 60, 3, 0, false},
      {"preview equal to the live health kills", 30, 30, 0, 3, true},
      {"a preview above the live health is held to it", 30, 50, 0, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A bar of length 8 from x = -5 (health 80 of 100).
    const CHealthBar3D::ST_CUT cut = CHealthBar3D::DamageCut(-5.0f, 8.0f, c.live, c.preview, 100.0f, c.pulse, s);
    EXPECT_NEAR(cut.width, c.width, 1e-5f);
    EXPECT_NEAR(cut.x + cut.width, 3.0f, 1e-5f);
    EXPECT_EQ(cut.kills, c.kills);
    EXPECT_EQ(cut.colour, c.kills ? s.dwDead : s.dwDamage);
  }
}

namespace {

constexpr unsigned kBarSide = 200;

class HealthBar3DDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
    m_Env.Add("healthbar3d.fx", ContentFile("HealthBar3D.fx"))
        .Add("objectsnodiffuse.fx", ContentFile("ObjectsNoDiffuse.fx"))
        .Add("iskull.dds", ReadWholeFile(generated + "iskull.dds"));
    m_Env.Mount();
    LookFromOriginAlongZ();
    CHealthBar3D::SetPulse(0.0f);
    m_pBar = std::make_unique<CHealthBar3D>(nullptr);
  }

  // The bar of a creature of maximum health 100 standing 10 ahead of the camera.
  void Draw(float live, float preview) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    m_pBar->RenderState(BarState(live, preview, 0.0f));
    g_pD3DDevice->EndScene();
    m_Pixels = m_Env.ReadBack();
  }

  static CHealthBar3D::ST_STATE BarState(float live, float preview, float y) {
    CHealthBar3D::ST_STATE state;
    state.position = D3DXVECTOR3(0, y, 10);
    state.healthRatio = live / 100.0f;
    state.liveHealth = live;
    state.preview = preview;
    state.maxHealth = 100.0f;
    return state;
  }

  // The colour seen at (x, y) of the plane 10 ahead.
  std::uint32_t Seen(float x, float y) const {
    return m_Pixels.At(static_cast<unsigned>((0.5f + 0.05f * x) * kBarSide),
                       static_cast<unsigned>((0.5f - 0.05f * y) * kBarSide));
  }
  // At a fraction of the bar's width from its left end.
  std::uint32_t SeenOnBar(float fraction) const {
    const float width = CHealthBar3D::GetSettings().fWidth;
    return Seen(-width / 2.0f + fraction * width, 0.0f);
  }
  // The middle of the skull's upper half, left of the bar.
  std::uint32_t SeenSkull() const { return Seen(-CHealthBar3D::GetSettings().fWidth / 2.0f - 1.3f, 0.4f); }

  CRenderTestEnv m_Env{kBarSide, kBarSide};
  std::unique_ptr<CHealthBar3D> m_pBar;
  ST_PIXELS m_Pixels;
};

constexpr std::uint32_t kSkullBone = 0xFFF2EEDCu;

}  // namespace

TEST_F(HealthBar3DDrawTest, BarColoursSegmentAndSkullReadBack) {
  const CHealthBar3D::ST_SETTINGS& s = CHealthBar3D::GetSettings();
  ASSERT_GT(s.fWidth, 0.0f);

  // Healthy, no blow planned: green up to 80 %, the dark back beyond, no skull.
  Draw(80, 0);
  EXPECT_EQ(m_pBar->GetColour(), s.dwGreen);
  EXPECT_TRUE(RgbNear(SeenOnBar(0.4f), s.dwGreen, 2)) << std::hex << SeenOnBar(0.4f);
  EXPECT_FALSE(RgbNear(SeenOnBar(0.9f), s.dwGreen, 40));
  EXPECT_TRUE(RgbNear(SeenSkull(), 0xFF000000u, 2));

  // Yellow at 40 % with a blow of 10 planned: the segment's last tenth of the bar's
  // width before the health's end is the damage colour; no skull.
  Draw(40, 10);
  EXPECT_EQ(m_pBar->GetColour(), s.dwYellow);
  EXPECT_TRUE(RgbNear(SeenOnBar(0.1f), s.dwYellow, 2)) << std::hex << SeenOnBar(0.1f);
  EXPECT_TRUE(RgbNear(SeenOnBar(0.35f), s.dwDamage, 2)) << std::hex << SeenOnBar(0.35f);
  EXPECT_TRUE(RgbNear(SeenSkull(), 0xFF000000u, 2));

  // Red at 20 % and the blow takes all of it: the whole health is the dead colour, and
  // the skull stands left of the bar.
  Draw(20, 20);
  EXPECT_EQ(m_pBar->GetColour(), s.dwRed);
  EXPECT_TRUE(RgbNear(SeenOnBar(0.1f), s.dwDead, 2)) << std::hex << SeenOnBar(0.1f);
  EXPECT_TRUE(RgbNear(SeenSkull(), kSkullBone, 24)) << std::hex << SeenSkull();
}

TEST_F(HealthBar3DDrawTest, TheSharedPartsAreMadeByTheFirstBarAndKeptByTheLast) {
  EXPECT_EQ(CHealthBar3D::GetLiveBars(), 1);
  {
    CHealthBar3D second(nullptr);
    EXPECT_EQ(CHealthBar3D::GetLiveBars(), 2);
    EXPECT_EQ(second.GetBarLength(), CHealthBar3D::GetSettings().fWidth);
    second.SetRatio(0.333f);
    EXPECT_FLOAT_EQ(second.GetShownRatio(), 0.34f);
    EXPECT_FLOAT_EQ(second.GetBarLength(), 0.34f * CHealthBar3D::GetSettings().fWidth);
  }
  // The first bar still draws after the second one is gone.
  Draw(80, 0);
  EXPECT_TRUE(RgbNear(SeenOnBar(0.4f), CHealthBar3D::GetSettings().dwGreen, 2));
  m_pBar.reset();
  EXPECT_EQ(CHealthBar3D::GetLiveBars(), 0);
}

// Every creature's bar loads its own effect; the bars of a whole battle field compile and link
// nothing more than the first one did, and each bar still draws its own place and colour
// with the programs they share.
TEST_F(HealthBar3DDrawTest, MoreCreaturesLinkNoMorePrograms) {
  Draw(80, 20);
  const ST_SHADER_COUNTS one = PlatformShaderCounts(g_pD3DDevice);
  ASSERT_GT(one.linkedPrograms, 0u);
  std::vector<std::unique_ptr<CHealthBar3D>> bars;
  for (int i = 0; i < 12; ++i) bars.push_back(std::make_unique<CHealthBar3D>(nullptr));
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  // The first bar green high up, then the others red below it.
  m_pBar->RenderState(BarState(80, 20, 4.0f));
  for (const auto& bar : bars) bar->RenderState(BarState(20, 0, -4.0f));
  g_pD3DDevice->EndScene();
  m_Pixels = m_Env.ReadBack();
  const ST_SHADER_COUNTS many = PlatformShaderCounts(g_pD3DDevice);
  EXPECT_EQ(many.linkedPrograms, one.linkedPrograms);
  EXPECT_EQ(many.compiledStages, one.compiledStages);
  EXPECT_EQ(many.links, one.links);
  EXPECT_EQ(many.compilations, one.compilations);
  const CHealthBar3D::ST_SETTINGS& s = CHealthBar3D::GetSettings();
  const float left = -s.fWidth / 2.0f;
  EXPECT_TRUE(RgbNear(Seen(left + 0.1f * s.fWidth, 4.0f), s.dwGreen, 2)) << std::hex << Seen(left + 0.1f * s.fWidth, 4.0f);
  EXPECT_TRUE(RgbNear(Seen(left + 0.1f * s.fWidth, -4.0f), s.dwRed, 2)) << std::hex << Seen(left + 0.1f * s.fWidth, -4.0f);
  EXPECT_FALSE(RgbNear(Seen(left + 0.5f * s.fWidth, -4.0f), s.dwRed, 40)) << "the red bars end at 20 %";
}
