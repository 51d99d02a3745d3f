// The letterbox: the bars slide in over 500 ms and stop one unit past their height, slide
// out again from wherever they are, call the world map's HideAll and ShowAll once each, and
// are drawn black at the screen's top and bottom.
#include <gtest/gtest.h>

#include "gui/ScreenCroper.h"
#include "tests/gui/PictureFixture.h"

namespace {

using LetterboxTest = CPictureFixture;

constexpr std::uint32_t kBlack = 0xFF000000u;

}  // namespace

TEST_F(LetterboxTest, BarsSlideInOver500MsAndOutAgain) {
  m_Script.Run(
      "calls = ''\n"
      "GUIScene = {WorldLevel = {}}\n"
      "function GUIScene.WorldLevel:HideAll() calls = calls .. 'H' .. tostring(self == GUIScene.WorldLevel) end\n"
      "function GUIScene.WorldLevel:ShowAll() calls = calls .. 'S' end");
  ScreenCroper croper;
  EXPECT_EQ(croper.m_pCollector, nullptr);  // its creator owns it
  EXPECT_FALSE(croper.IsVisible());
  croper.Init();
  Input(1000, 1000);
  croper.Begin(100);
  EXPECT_EQ(m_Script.Eval("calls"), "Htrue");
  for (int frame = 1; frame <= 10; ++frame) croper.Update(50);
  EXPECT_FLOAT_EQ(croper.m_pTopBar->m_vSize.y, 100.0f);
  EXPECT_FLOAT_EQ(croper.m_pBottomBar->m_vPosition.y, 500.0f);
  EXPECT_EQ(croper.m_nState, ScreenCroper::OPENING);
  croper.Update(50);
  EXPECT_FLOAT_EQ(croper.m_pTopBar->m_vSize.y, 101.0f);
  EXPECT_FLOAT_EQ(croper.m_pBottomBar->m_vSize.y, 101.0f);
  EXPECT_FLOAT_EQ(croper.m_pBottomBar->m_vPosition.y, 500.0f);
  EXPECT_EQ(croper.m_nState, ScreenCroper::STILL);
  EXPECT_FLOAT_EQ(croper.m_fProgress, 1.0f);

  // 320 x 240 pixels: 100 units are 40 pixels.
  const ST_PIXELS shot = Draw({&croper});
  CRenderTestEnv::SaveScreenshot("gui_letterbox");
  for (const auto& [y, colour] :
       {std::pair{5u, kBlack}, std::pair{38u, kBlack}, std::pair{42u, kCursorClear}, std::pair{120u, kCursorClear},
        std::pair{198u, kCursorClear}, std::pair{202u, kBlack}, std::pair{238u, kBlack}})
    EXPECT_TRUE(PixelNear(shot, 160, y, colour)) << "y " << y << ": " << std::hex << shot.At(160, y);

  croper.Begin(50);  // shown already: nothing changes
  EXPECT_EQ(croper.m_fHeight, 100.0f);
  EXPECT_EQ(m_Script.Eval("calls"), "Htrue");

  croper.End();
  EXPECT_EQ(m_Script.Eval("calls"), "HtrueS");  // at once, while the bars still slide out
  for (int frame = 1; frame <= 10; ++frame) croper.Update(50);
  EXPECT_TRUE(croper.IsVisible());
  EXPECT_NEAR(croper.m_pTopBar->m_vSize.y, 1.0f, 1e-3f);
  croper.Update(50);
  EXPECT_FALSE(croper.IsVisible());
  EXPECT_FLOAT_EQ(croper.m_pTopBar->m_vSize.y, 0.1f);
  EXPECT_FLOAT_EQ(croper.m_pBottomBar->m_vPosition.y, 600.0f);
  EXPECT_EQ(croper.m_nState, ScreenCroper::STILL);
  const ST_PIXELS after = Draw({&croper});
  EXPECT_TRUE(PixelNear(after, 160, 5, kCursorClear));
}

TEST_F(LetterboxTest, EndWhileOpeningReversesFromTheCurrentHeightWithoutScripts) {
  ScreenCroper croper;  // no GUIScene table: the calls are left out
  croper.Init();
  Input(1000, 1000);
  croper.Begin(100);
  for (int frame = 1; frame <= 3; ++frame) croper.Update(50);
  croper.End();
  croper.Update(50);
  EXPECT_FLOAT_EQ(croper.m_pTopBar->m_vSize.y, 20.0f);
  EXPECT_FLOAT_EQ(croper.m_fProgress, 0.2f);
  EXPECT_FLOAT_EQ(croper.m_pBottomBar->m_vPosition.y, 580.0f);
}
