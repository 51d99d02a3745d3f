// The loading screen and the compass on the offscreen device: the bar of the hero's class
// fills as the initialisation advances, a class without pictures draws no bar, the dial turns
// with the camera's yaw and the needle trembles every fixed step.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "render/Camera.h"
#include "render/RenderObject.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tools/guiart/WorldArtLayout.h"
#include "world/Compass.h"
#include "world/LoadWorldLevel.h"

namespace {

constexpr unsigned kLoadWidth = 320, kLoadHeight = 240;
constexpr std::uint32_t kLoadClear = 0xFF000000u;

std::string GeneratedArt(const std::string& name) {
  return ReadWholeFile(std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content" / name);
}

// Archives keep their names lower-cased.
std::string LowerName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Draws into the back buffer without presenting, and counts the screens it would present.
class CLoadingScreenProbe : public LoadWorldLevel {
 public:
  explicit CLoadingScreenProbe(int heroType) : LoadWorldLevel(heroType) {}
  void Render() override {
    ++m_nPresents;
    Draw();
  }
  int m_nPresents = 0;
};

class LoadingScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("worldloadline.fx", ContentFile("WorldLoadLine.fx")).Add("icons.fx", ContentFile("icons.fx"));
    for (const char* name : {"loadWarriorBgnd.tga", "loadWarriorAlpha.tga", "loadWarriorBar.tga", "loadMageBgnd.tga",
                             "loadMageAlpha.tga", "loadMageBar.tga", "compassDial.tga", "compassNeedle.tga"})
      m_Env.Add(LowerName(name), GeneratedArt(name));
    m_Env.Mount();
  }

  // The back buffer cleared to black, then the screen drawn.
  ST_PIXELS DrawScreen(CLoadingScreenProbe& screen) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kLoadClear, 1.0f, 0);
    screen.Draw();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{kLoadWidth, kLoadHeight};
  CScriptEnv m_Script;
};

// A probe across the bar (its rectangle is 200..600 x 500..532 units): the fraction of its width.
std::uint32_t BarProbe(const ST_PIXELS& shot, float fraction) {
  const float x = (200.0f + 400.0f * fraction) * kLoadWidth / 800.0f;
  const float y = 516.0f * kLoadHeight / 600.0f;
  return shot.At(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

}  // namespace

TEST_F(LoadingScreenTest, TheBarFillsWithTheProgressInTheColourOfTheClass) {
  for (int heroType : {0, 1}) {
    const std::uint32_t bar = nWorldArt::CLASS_COLOURS[heroType].bar;
    CLoadingScreenProbe screen(heroType);
    EXPECT_EQ(screen.m_sName, "worldloadline");
    EXPECT_EQ(screen.GetLine()->m_sName, "WorldLoadLine");

    ST_PIXELS shot = DrawScreen(screen);
    // The background covers the screen in the class's colours; the bar is empty.
    EXPECT_TRUE(RgbNear(shot.At(4, 4), nWorldArt::CLASS_COLOURS[heroType].backTop, 8)) << std::hex << shot.At(4, 4);
    EXPECT_TRUE(RgbNear(BarProbe(shot, 0.1f), nWorldArt::BAR_EMPTY, 8)) << std::hex << BarProbe(shot, 0.1f);

    screen.Advance(8);
    EXPECT_EQ(screen.GetProgress(), 8);
    EXPECT_EQ(screen.m_nPresents, 1);
    shot = DrawScreen(screen);
    CRenderTestEnv::SaveScreenshot("world_loading_half");
    EXPECT_TRUE(RgbNear(BarProbe(shot, 0.1f), bar, 8)) << std::hex << BarProbe(shot, 0.1f);
    EXPECT_TRUE(RgbNear(BarProbe(shot, 0.4f), bar, 8)) << std::hex << BarProbe(shot, 0.4f);
    EXPECT_TRUE(RgbNear(BarProbe(shot, 0.6f), nWorldArt::BAR_EMPTY, 8)) << std::hex << BarProbe(shot, 0.6f);

    screen.Advance(8);
    shot = DrawScreen(screen);
    EXPECT_TRUE(RgbNear(BarProbe(shot, 0.9f), bar, 8)) << std::hex << BarProbe(shot, 0.9f);
  }
}

TEST_F(LoadingScreenTest, TheShiftSelectsOneBandOfTheStripPerStep) {
  CLoadingScreenProbe screen(0);
  const D3DXMATRIX start = screen.GetLine()->ShiftMatrix();
  EXPECT_FLOAT_EQ(start._22, 1.0f / 32.0f);
  EXPECT_FLOAT_EQ(start._32, 0.0f);
  screen.Advance(3);
  EXPECT_FLOAT_EQ(screen.GetLine()->ShiftMatrix()._32, 3.0f / 32.0f);
}

TEST_F(LoadingScreenTest, AnUnknownClassBindsNoPicturesAndDrawsNothingOfItsOwn) {
  CLoadingScreenProbe screen(7);
  EXPECT_EQ(screen.GetLine()->m_pBar, nullptr);
  screen.Advance(4);
  EXPECT_EQ(screen.GetProgress(), 4);
}

TEST_F(LoadingScreenTest, TheDialTurnsWithTheCameraYawAndTheNeedleTrembles) {
  m_Script.Run(
      "WorldLevel = { Icons = { {}, {}, {}, {}, {},"
      " {'compassDial.tga', 600, 100, 128, 128}, {'compassNeedle.tga', 656, 100, 16, 128} } }");
  CCompass compass;
  ASSERT_NE(compass.GetDial(), nullptr);
  EXPECT_EQ(compass.GetDial()->m_vSize, D3DXVECTOR2(128, 128));
  EXPECT_EQ(compass.GetNeedle()->m_vPosition, D3DXVECTOR2(656, 100));

  // The dial's north mark: near the top of the dial before the camera turns.
  const auto north = [this, &compass](float yaw) {
    CRenderObject::s_pCamera->SetYaw(yaw);
    compass.Update(0.0f);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kLoadClear, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    CRenderObject::s_pCamera->ResetMode();
    compass.Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS shot = m_Env.ReadBack();
    // The dial spans 240..291 x 40..91 pixels, its centre (265.6, 65.6); probes 9 pixels out
    // (the top one beside the needle, which stands on the vertical axis).
    return std::array<bool, 3>{RgbNear(shot.At(263, 57), nWorldArt::DIAL_NORTH, 40),
                               RgbNear(shot.At(257, 65), nWorldArt::DIAL_NORTH, 40),
                               RgbNear(shot.At(274, 65), nWorldArt::DIAL_NORTH, 40)};
  };
  const auto up = north(0.0f);
  EXPECT_TRUE(up[0]);
  EXPECT_FALSE(up[1] || up[2]);
  const auto turned = north(90.0f);
  EXPECT_FLOAT_EQ(compass.GetDial()->m_vRotation.z, 90.0f);
  EXPECT_FALSE(turned[0]);
  EXPECT_TRUE(turned[1] != turned[2]);

  // One second is 30 fixed steps, each a new angle within 1.5 degrees.
  std::set<float> angles;
  for (int step = 0; step < 30; ++step) {
    compass.FixedUpdate();
    const float angle = compass.GetNeedle()->m_vRotation.z;
    EXPECT_LE(std::fabs(angle), 1.5f);
    angles.insert(angle);
  }
  EXPECT_GT(angles.size(), 5u);
  EXPECT_FLOAT_EQ(compass.GetDial()->m_vRotation.z, 90.0f);
}
