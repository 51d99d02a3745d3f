// The battle's loading picture on the offscreen device: the strip shows band "progress" of
// its 16, filled that many fifteenths, over its dark frame; each advance presents one frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/Singleton.h"
#include "render/BackBufferTexture.h"
#include "tactic/LoadTacticLevel.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

constexpr unsigned kStripWidth = 400, kStripHeight = 300;
// The effect's colours: filled, empty, frame.
constexpr std::uint32_t kStripFilled = 0xFFD9A633u, kStripEmpty = 0xFF261F1Au, kStripFrame = 0xFF0D0A08u;

// Draws into the back buffer without presenting, and counts the frames it would present.
class CLoadTacticLevelProbe : public CLoadTacticLevel {
 public:
  void Render() override {
    ++m_nPresents;
    Draw();
  }
  int m_nPresents = 0;
};

class LoadTacticLevelTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("tacticalloadline.fx", ContentFile("TacticalLoadLine.fx")).Add("backbuffer.fx", ContentFile("BackBuffer.fx"));
    m_Env.Mount();
  }
  void TearDown() override { KillSingleton<CBackBufferTexture>(); }

  // The pixel at (x, y) of the 800 x 600 units after drawing the screen.
  ST_PIXELS Shot(CLoadTacticLevelProbe& screen) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    screen.Draw();
    return m_Env.ReadBack();
  }
  static std::uint32_t At(const ST_PIXELS& shot, float x, float y) {
    return shot.At(static_cast<unsigned>(x * kStripWidth / 800.0f), static_cast<unsigned>(y * kStripHeight / 600.0f));
  }
  // The strip (250..550 x 540..560 units) at that fraction of its length.
  static std::uint32_t Strip(const ST_PIXELS& shot, float fraction) { return At(shot, 250.0f + 300.0f * fraction, 550.0f); }

  CRenderTestEnv m_Env{kStripWidth, kStripHeight};
  CScriptEnv m_Script;
};

}  // namespace

TEST_F(LoadTacticLevelTest, TheStripShowsOneBandPerProgressStep) {
  CLoadTacticLevelProbe screen;
  EXPECT_EQ(screen.m_line.m_fWidth, 300.0f);
  const struct {
    int advance;
    int presents;
    float filledUpTo;  // fraction of the strip filled after the advance
  } steps[] = {{0, 0, 0.0f}, {4, 1, 4.0f / 15.0f}, {8, 2, 12.0f / 15.0f}, {3, 3, 1.0f}};
  for (const auto& step : steps) {
    if (step.advance > 0) screen.AdvanceProgress(step.advance);
    EXPECT_EQ(screen.m_nPresents, step.presents);
    const ST_PIXELS shot = Shot(screen);
    for (float fraction : {0.02f, 0.2f, 0.5f, 0.75f, 0.98f}) {
      const bool filled = fraction < step.filledUpTo - 0.02f;
      const bool empty = fraction > step.filledUpTo + 0.02f;
      if (!filled && !empty) continue;
      EXPECT_TRUE(RgbNear(Strip(shot, fraction), filled ? kStripFilled : kStripEmpty, 8))
          << "progress " << screen.m_line.m_nProgress << " at " << fraction << ": " << std::hex << Strip(shot, fraction);
    }
    // The frame shows around the strip.
    EXPECT_TRUE(RgbNear(At(shot, 247.0f, 550.0f), kStripFrame, 8)) << std::hex << At(shot, 247.0f, 550.0f);
  }
  const D3DXMATRIX shift = screen.m_line.ShiftMatrix();
  EXPECT_FLOAT_EQ(shift._22, 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(shift._32, 15.0f / 16.0f);
}
