// The frame-rate counter: frames over the time of one interval, written once per interval
// into a left-aligned string of the current text manager, placed in 800 x 600 units.
#include "render/FPSCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "render/Camera.h"
#include "render/TextManager.h"
#include "tests/render/FontFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::uint32_t kClearFPSCounter = 0xFF202020u;
constexpr std::uint32_t kBlue = 0xFF3080F0u;

// A 400 x 300 screen: the counter's 800 x 600 units are halved on it.
class FPSCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    // Every glyph, the blank too, advances half the line height; the blank has no ink.
    m_Env.Add("text.fx", ReadWholeFile(std::string(CORVANEX_SOURCE_DIR) + "/content/text.fx"))
        .Add("blue.tga", MakeSolidTga(4, 4, kBlue))
        .Add("ftest.dds", MakeFontDds())
        .Add("ftest.dat", MakeGlyphs({}, 0.5f).Serialize());
    m_Env.Mount();
    m_pManager = std::make_unique<CTextManager>();
    m_pManager->SetCurrent();
  }
  void TearDown() override { m_pManager.reset(); }

  ST_PIXELS Draw() {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearFPSCounter, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
    m_pManager->Update(0);
    m_pManager->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{400, 300};
  std::unique_ptr<CTextManager> m_pManager;
};

void ExpectPixels(const ST_PIXELS& shot, std::initializer_list<std::pair<unsigned, unsigned>> points,
                  std::uint32_t colour) {
  for (const auto& [x, y] : points)
    EXPECT_TRUE(RgbNear(shot.At(x, y), colour, 3))
        << "pixel (" << x << ", " << y << ") is " << std::hex << shot.At(x, y) << ", expected " << colour;
}

}  // namespace

TEST_F(FPSCounterTest, WritesTheRateOncePerInterval) {
  const struct {
    float intervalSeconds;
    int frames;
    float frameMs;
    const char* text;
  } cases[] = {
      {1.0f, 50, 20.0f, "FPS = 50.00, mSec = 20.00"},
      {0.5f, 10, 50.0f, "FPS = 20.00, mSec = 50.00"},
      // Frames that overshoot the interval: the time of all of them counts.
      {1.0f, 3, 400.0f, "FPS = 2.50, mSec = 400.00"},
  };
  for (const auto& c : cases) {
    CFPSCounter counter;
    counter.Init(10, 20, 12, c.intervalSeconds, "ftest", "blue.tga");
    EXPECT_EQ(counter.m_fStep, c.intervalSeconds * 1000.0f);
    for (int i = 0; i < c.frames - 1; ++i) counter.Update(c.frameMs);
    EXPECT_EQ(counter.GetText(), "") << c.text;
    counter.Update(c.frameMs);
    EXPECT_EQ(counter.GetText(), c.text);
    EXPECT_EQ(counter.m_nFrames, 0);
  }
}

TEST_F(FPSCounterTest, NoTimeGatheredWritesNothing) {
  // An interval of 0 runs the step at once, before any time has passed: no division by 0.
  CFPSCounter counter;
  counter.Init(0, 0, 12, 0.0f, "ftest", "blue.tga");
  counter.Update(0.0f);
  EXPECT_EQ(counter.GetText(), "");
  counter.Update(20.0f);
  EXPECT_EQ(counter.GetText(), "FPS = 100.00, mSec = 10.00");  // two frames in 20 ms
}

TEST_F(FPSCounterTest, TheNumberIsDrawnWhereInitPutsIt) {
  CFPSCounter counter;
  counter.Init(100, 200, 40, 1.0f, "ftest", "blue.tga");
  EXPECT_EQ(counter.GetString().GetAlign(), '<');
  EXPECT_EQ(counter.GetString().m_nMode, 1);
  EXPECT_EQ(counter.GetString().m_fAlpha, 1.0f);
  // Nothing to show before the first interval.
  ExpectPixels(Draw(), {{55, 90}, {150, 90}}, kClearFPSCounter);

  for (int i = 0; i < 50; ++i) counter.Update(20.0f);
  ASSERT_EQ(counter.GetText(), "FPS = 50.00, mSec = 20.00");
  const ST_PIXELS shot = Draw();
  CRenderTestEnv::SaveScreenshot("fps_counter");
  // (100, 200) size 40 in 800 x 600 units: from x 50 at the bottom y 100 on this screen, 20
  // pixels high, 10 wide per character: 'F' 50..60, 'S' 70..80, blank 80..90, the last '0'
  // 290..300.
  ExpectPixels(shot, {{55, 90}, {75, 90}, {55, 82}, {295, 90}}, kBlue);
  ExpectPixels(shot, {{85, 90}, {305, 90}, {45, 90}, {55, 75}, {55, 105}}, kClearFPSCounter);

  // The next interval replaces the number: 25 frames of 40 ms.
  for (int i = 0; i < 25; ++i) counter.Update(40.0f);
  ASSERT_EQ(counter.GetText(), "FPS = 25.00, mSec = 40.00");
  ExpectPixels(Draw(), {{55, 90}, {295, 90}}, kBlue);
}
