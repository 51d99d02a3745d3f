// The sun's lens flares read back from the offscreen device: drawn at the alpha of the
// sun's place, fading out over about 255 ms (on an injected clock) when something drawn
// after the sun covers its pixel, fading back in when it is uncovered, and gone at once
// when the sun leaves the screen. Also the colour tolerance and the edge attenuation.
#include "terrain/Flares.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "terrain/FlareFade.h"
#include "tests/terrain/SkyTestEnv.h"

namespace {

constexpr std::uint32_t FLARES_BACKGROUND = 0xFF000040u;
constexpr std::uint32_t FLARES_BOX = 0xFF808080u;
constexpr unsigned FLARES_FRAME_MS = 16;

class FlaresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_Env.Ready()) GTEST_SKIP() << "no OpenGL 3.3 device could be made";
    // One white flare of position factor 0: it stays on the screen's centre.
    m_Env.Add("worldlevel.lua", "WorldLevel = { curContinent = 1, Flares = { [1] = { {\"FlareTest.tga\", 0, 0.6} } } }");
    m_Env.Picture("FlareTest.tga", 0xFFFFFFFFu).Picture("SunTest.tga", 0xFFFFFFFFu);
    m_Env.Mount();
    CSkyTestEnv::LookNorth();
    m_pSun = CSun::Instance();
    m_pSun->SetUp();
    m_pGlow = std::make_unique<CTexture>("SunTest.tga", 0);
    m_pSun->GetEffect()->SetTexture("tSunGlowIn", m_pGlow.get());
    m_pSun->GetEffect()->SetTexture("tSunGlowOut", m_pGlow.get());
    m_pSun->SetThreshold(10);
    m_pSun->SetLockTime(1000);
    m_pSun->SetSize(100.0f);
    m_pSun->SetDistance(1000.0f);
    Aim(D3DXVECTOR3(0.4f, 0.3f, 1.0f));
    m_pFlares = std::make_unique<CFlares>(m_pSun);
    m_pFlares->SetClock([this] { return m_nNow; });
  }
  void TearDown() override {
    m_pFlares.reset();
    if (m_pSun != nullptr) {
      m_pSun->GetEffect()->SetTexture("tSunGlowIn", nullptr);
      m_pSun->GetEffect()->SetTexture("tSunGlowOut", nullptr);
    }
    m_pGlow.reset();
  }
  // The sun where the eye sees it along `towards`.
  void Aim(const D3DXVECTOR3& towards) { m_pSun->SetDirection(-towards); }

  // One frame: background, sun, the box over the sun's pixel when asked, flares. Gives the
  // red byte at the screen's centre (the flare's fade value).
  int Frame(bool box) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FLARES_BACKGROUND, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    m_pSun->Render();
    if (box) {
      const D3DRECT r{m_pSun->GetPixelX() - 6, m_pSun->GetPixelY() - 6, m_pSun->GetPixelX() + 6, m_pSun->GetPixelY() + 6};
      g_pD3DDevice->Clear(1, &r, D3DCLEAR_TARGET, FLARES_BOX, 1.0f, 0);
    }
    m_pFlares->Render();
    g_pD3DDevice->EndScene();
    m_nNow += FLARES_FRAME_MS;
    const ST_PIXELS pixels = m_Env.Render().ReadBack();
    return static_cast<int>(pixels.At(CSkyTestEnv::SIDE / 2, CSkyTestEnv::SIDE / 2) >> 16 & 0xFF);
  }

  CSkyTestEnv m_Env;
  CSun* m_pSun = nullptr;
  std::unique_ptr<CTexture> m_pGlow;
  std::unique_ptr<CFlares> m_pFlares;
  std::uint32_t m_nNow = 5000;
};

TEST_F(FlaresTest, FadeOutBehindABoxAndBackIn) {
  ASSERT_EQ(m_pFlares->GetFlareCount(), 1u);
  const int full = CFlareFade::EdgeAlpha(0.4f, 0.3f);
  EXPECT_NEAR(Frame(false), full, 2);
  EXPECT_TRUE(m_pFlares->WasDrawn());
  CRenderTestEnv::SaveScreenshot("flares_visible");

  // Covered: the fade value falls with the time since the cover came.
  unsigned hiddenFor = 0;
  int previous = full;
  while (m_pFlares->WasDrawn() && hiddenFor < 1000) {
    const int value = Frame(true);
    hiddenFor += FLARES_FRAME_MS;
    if (m_pFlares->WasDrawn()) {
      EXPECT_LE(value, previous);
      EXPECT_NEAR(value, m_pFlares->GetFade().GetValue(), 2);
      previous = value;
    }
  }
  EXPECT_GE(hiddenFor, 240u);
  EXPECT_LE(hiddenFor, 290u);
  EXPECT_EQ(Frame(true), 0);
  EXPECT_FALSE(m_pFlares->WasDrawn());

  // Uncovered: back to the full value over about the same time.
  unsigned shownFor = 0;
  int value = 0;
  do {
    value = Frame(false);
    shownFor += FLARES_FRAME_MS;
    EXPECT_TRUE(m_pFlares->WasDrawn());
  } while (m_pFlares->GetFade().IsFading() && shownFor < 1000);
  EXPECT_GE(shownFor, 240u);
  EXPECT_LE(shownFor, 290u);
  EXPECT_NEAR(value, full, 2);
}

TEST_F(FlaresTest, OffScreenSunDrawsNoFlaresAtOnce) {
  EXPECT_GT(Frame(false), 200);
  for (const D3DXVECTOR3& towards : {D3DXVECTOR3(1.3f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 0.2f, -1.0f)}) {
    Aim(towards);
    EXPECT_EQ(Frame(false), 0);
    EXPECT_FALSE(m_pFlares->WasDrawn());
    EXPECT_EQ(m_pSun->GetSunState(), CSun::SS_OFF_SCREEN);
  }
}

TEST_F(FlaresTest, DeviceLossAndResetBringTheFlaresBack) {
  const int before = Frame(false);
  m_pFlares->OnLostDevice();
  m_pSun->OnLostDevice();
  EXPECT_EQ(m_pFlares->GetFlareCount(), 0u);
  EXPECT_EQ(Frame(false), 0);
  m_pSun->OnResetDevice();
  m_pFlares->OnResetDevice();
  ASSERT_EQ(m_pFlares->GetFlareCount(), 1u);
  EXPECT_NEAR(Frame(false), before, 2);
  EXPECT_EQ(m_pSun->GetSunState(), CSun::SS_VISIBLE);
}

TEST(FlareFadeTest, ToleranceAndEdgeAttenuation) {
  const std::uint8_t reference[3] = {5, 100, 250};
  const struct {
    std::uint8_t current[3];
    std::uint32_t threshold;
    bool differs;
  } cases[] = {
      {{3, 100, 250}, 10, false},   // blue 5 against 3: inside [0, 13]
      {{16, 100, 250}, 10, true},   // 5 below 16 - 10
      {{5, 100, 255}, 10, false},   // the upper bound clamps at 255
      {{5, 111, 250}, 10, true},
      {{5, 100, 250}, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(CSun::Differs(reference, c.current, c.threshold), c.differs);
  EXPECT_EQ(CFlareFade::EdgeAlpha(0.0f, 0.0f), 255);
  EXPECT_EQ(CFlareFade::EdgeAlpha(1.2f, 0.0f), 0);
  EXPECT_EQ(CFlareFade::EdgeAlpha(0.0f, -1.2f), 0);
}

}  // namespace
