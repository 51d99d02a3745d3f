// Text elements and tooltips: layout through Lua, Latin and Cyrillic text drawn, hits only
// with click listeners, the glow and its colour, the credits steps, and tooltips kept on the
// screen at its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/GameException.h"
#include "tests/gui/PictureFixture.h"

namespace {

using TextTest = CPictureFixture;
using NInput::BC_LEFT_DOWN;

// Pixels in [x0, x1) x [y0, y1) that are not the clear colour.
int Ink(const ST_PIXELS& shot, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
  int n = 0;
  for (unsigned y = y0; y < y1; ++y)
    for (unsigned x = x0; x < x1; ++x) n += RgbNear(shot.At(x, y), kCursorClear, 8) ? 0 : 1;
  return n;
}

}  // namespace

TEST_F(TextTest, LayoutAndTextThroughLua) {
  // Every glyph of the test font advances 0.5 of the size, the blank 0.25.
  m_Script.Run("t = Text:new(100, 200, 20, 'AB C', 'ftest')");
  EXPECT_EQ(m_Script.Eval("t:Width() .. 'x' .. t:Height()"), "35x20");
  EXPECT_EQ(m_Script.Eval("t:GetText()"), "AB C");
  EXPECT_EQ(m_Script.Eval("table.concat({t:GetPos()}, ',')"), "100,200");
  m_Script.Run("t:SetText('AB^CD') t:SetPos(10, 30)");
  EXPECT_EQ(m_Script.Eval("t:Width() .. 'x' .. t:Height()"), "20x40");
  auto* t = Global<nGUI::Text>("t");
  EXPECT_EQ(t->GetString()->m_vPosition, D3DXVECTOR2(9.5f, 29.5f));  // at the hit origin at once
  EXPECT_EQ(t->m_sColorTex, "colorWhiteBlue.tga");
  // Wrapped to 30 pixels, "AB CD" breaks at the blank.
  EXPECT_EQ(m_Script.Eval("(t:Widthing('AB CD', 30))"), "AB\nCD");
  // The short form: empty, colour yellow, no own colour to come back to.
  m_Script.Run("s = Text:new(16, 'ftest')");
  auto* s = Global<nGUI::Text>("s");
  EXPECT_EQ(s->GetString()->GetText(), "");
  EXPECT_EQ(s->m_sColorTex, "");
  EXPECT_EQ(s->GetString()->GetSize().y, 16.0f);
  EXPECT_THROW(m_Script.Run("Text:new(1, 2, 'big', 'x', 'ftest')"), CGameException);
}

TEST_F(TextTest, LatinAndCyrillicAreDrawnSelfDrawnOrByTheManager) {
  // "Жук" drawn by the element, "Fox" by the text manager.
  nGUI::Text own(40, 100, 40, "\xC6\xF3\xEA", "fCenturyGothic", '<', "colorWhiteBlue.tga", 1.0f, true);
  nGUI::Text managed(40, 200, 40, "Fox", "fCenturyGothic", '<', "colorWhiteBlue.tga", 1.0f, false);
  Input(300, 10);
  own.Update(0);
  managed.Update(0);
  ST_PIXELS shot = Draw({&own, &managed}, true);
  CRenderTestEnv::SaveScreenshot("gui_text");
  EXPECT_GT(Ink(shot, 40, 60, 140, 101), 100);
  EXPECT_GT(Ink(shot, 40, 160, 140, 201), 100);
  EXPECT_EQ(Ink(shot, 0, 0, 320, 55), 0);
  EXPECT_EQ(Ink(shot, 160, 0, 320, 240), 0);
  // Hidden, neither is drawn.
  own.Hide();
  managed.Hide();
  shot = Draw({&own, &managed}, true);
  EXPECT_EQ(Ink(shot, 0, 0, 320, 240), 0);
}

TEST_F(TextTest, AStruckTextHasALineAcrossTheMiddleOfItsLine) {
  // "Fox" has gaps between its letters on every row; struck, one row band is inked from the
  // first letter to the last.
  nGUI::Text plain(40, 100, 40, "Fox", "fCenturyGothic", '<', "colorWhiteBlue.tga", 1.0f, true);
  nGUI::Text struck(40, 200, 40, "Fox", "fCenturyGothic", '<', "colorWhiteBlue.tga", 1.0f, true);
  struck.GetString()->LoadEffect("textStriked", false);
  ASSERT_NE(struck.GetString()->GetEffect(), nullptr);
  Input(300, 10);
  plain.Update(0);
  struck.Update(0);
  const ST_PIXELS shot = Draw({&plain, &struck});
  // The longest row of unbroken ink within each line's band of rows.
  const auto longestRun = [&](unsigned y0, unsigned y1) {
    int best = 0;
    for (unsigned y = y0; y < y1; ++y) {
      int run = 0;
      for (unsigned x = 30; x < 160; ++x) {
        run = RgbNear(shot.At(x, y), kCursorClear, 8) ? 0 : run + 1;
        best = std::max(best, run);
      }
    }
    return best;
  };
  const int plainRun = longestRun(60, 101), struckRun = longestRun(160, 201);
  EXPECT_LT(plainRun, 35);
  EXPECT_GT(struckRun, 50) << "plain " << plainRun;
}

TEST_F(TextTest, OnlyATextWithClickListenersIsHitAndItsGlowRestoresItsOwnColour) {
  m_Script.Run("t = Text:new(10, 50, 20, 'ABCD', 'ftest') t:NeedGlowOnEnter(true)");
  auto* t = Global<nGUI::Text>("t");
  Input(20, 40, {BC_LEFT_DOWN});
  t->Update(10);
  EXPECT_FALSE(t->m_bHovered);
  EXPECT_EQ(t->GetString()->GetTextureName(), "colorwhiteblue.tga");

  m_Script.Run("owner = {} t:SetEvent(owner, function(self, e) self.clicked = true end)");
  t->Update(10);
  EXPECT_TRUE(t->m_bHovered);
  EXPECT_EQ(m_Script.Eval("tostring(owner.clicked)"), "true");
  EXPECT_EQ(t->GetString()->GetTextureName(), "coloryellow.tga");
  m_Script.Run("t:SetColorTex('colorRed.tga')");
  EXPECT_EQ(t->GetString()->GetTextureName(), "colorred.tga");
  Input(200, 200);
  t->Update(10);
  EXPECT_FALSE(t->m_bHovered);
  EXPECT_EQ(t->GetString()->GetTextureName(), "colorwhiteblue.tga");
}

TEST_F(TextTest, CreditsStepUpUntilTheyPassTheStopLine) {
  m_Script.Run("t = Text:new(5, 110, 20, 'A', 'ftest') t:AnimCredits(0, 100, 5)");
  struct {
    const char* y;
    const char* running;
  } const steps[] = {{"105", "true"}, {"100", "true"}, {"95", "true"}, {"90", "false"}, {"90", "false"}};
  for (const auto& s : steps) {
    m_Script.Run("t:AnimNext()");
    EXPECT_EQ(m_Script.Eval("select(2, t:GetPos())"), s.y);
    EXPECT_EQ(m_Script.Eval("tostring(t:NeedAnimCredits())"), s.running);
  }
}

TEST_F(TextTest, ATooltipStaysOnTheScreenAtTheEdges) {
  // 320 x 240 screen; text "AB" at size 20 is 20 x 20.
  struct {
    float x, y;
    float offX, offY;
    float expectX, expectY;
  } const cases[] = {
      {100, 100, 0, 0, 100, 100},  // room enough
      {310, 230, 0, 0, 270, 200},  // twice the height above the bottom, 30 free on the right
      {275, 205, -5, -3, 275, 203},
      {0, 230, 4, 2, 0, 198},
  };
  for (const auto& c : cases) {
    nGUI::ToolTip tip(0, 0, 20, "AB", "ftest", '<', "colorWhiteBlue.tga", 1, false, "red.tga", "Default2DAlpha", c.offX,
                      c.offY, 10, 6);
    tip.SetPosition(c.x, c.y);
    tip.UpdateNow();
    EXPECT_EQ(tip.m_vPosition, D3DXVECTOR2(c.expectX, c.expectY)) << c.x << "," << c.y;
    ASSERT_NE(tip.m_pBackground, nullptr);
    EXPECT_EQ(tip.m_pBackground->m_vPosition, D3DXVECTOR2(c.expectX + c.offX, c.expectY + c.offY));
    EXPECT_EQ(tip.m_pBackground->m_vSize, D3DXVECTOR2(30, 26));
    EXPECT_EQ(tip.m_pBackground->m_pCollector, nullptr);
    // The text is drawn one line lower.
    EXPECT_FLOAT_EQ(tip.GetString()->m_vPosition.y, std::trunc(c.expectY) - 0.5f + 20.0f);
  }
  // From Lua: in the top layer, with its background from argument 14; an empty text has no
  // line height to move by.
  m_Script.Run(
      "tip = ToolTip:new(0, 0, 20, '', 'ftest', nil, nil, nil, nil, nil, nil, 'red.tga', nil, {1, 2, 3, 4})\n"
      "tip:SetPos(400, 400)");
  auto* tip = Global<nGUI::ToolTip>("tip");
  EXPECT_EQ(tip->m_pCollector, static_cast<CCollector*>(&m_pScene->m_SecondCollector));
  EXPECT_EQ(tip->m_pBackground->m_vSize, D3DXVECTOR2(3, 4));
  EXPECT_EQ(tip->m_vPosition, D3DXVECTOR2(320 - 1 - 30, 240 - 2));
  EXPECT_TRUE(std::isfinite(tip->GetString()->m_vPosition.y));
}

TEST_F(TextTest, ATooltipIsDrawnOnTheScreenWhereItIsPlacedWhateverTheSceneOffset) {
  // 320 x 240 screen, the scene moved by (100, 60): a tooltip placed near the bottom right
  // corner is kept on the screen and drawn there, background and own text (self-drawn) over it.
  m_pScene->SetOffset(100, 60);
  nGUI::ToolTip tip(0, 0, 20, "AB", "ftest", '<', "colorWhiteBlue.tga", 1, true, "red.tga", "Default2DAlpha", 0, 0,
                    10, 6);
  tip.SetPosition(310, 230);
  tip.UpdateNow();
  ASSERT_EQ(tip.m_vPosition, D3DXVECTOR2(270, 200));
  Input(10, 10);
  tip.Update(0);
  const ST_PIXELS shot = Draw({&tip});
  // The background covers [270, 300) x [200, 226); the text [270, 290) x [200, 220) over it.
  EXPECT_TRUE(PixelNear(shot, 295, 203, kRed)) << std::hex << shot.At(295, 203);
  EXPECT_TRUE(PixelNear(shot, 272, 224, kRed)) << std::hex << shot.At(272, 224);
  int textPixels = 0;
  for (unsigned y = 200; y < 220; ++y)
    for (unsigned x = 270; x < 290; ++x) textPixels += RgbNear(shot.At(x, y), kWhite, 8) ? 1 : 0;
  EXPECT_GT(textPixels, 40);
  EXPECT_EQ(Ink(shot, 0, 0, 320, 190), 0);
}
