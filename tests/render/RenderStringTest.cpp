// A render string's placement, hit test and colour, without a font or a device: the laid-out
// width and height are set as a font would set them.
#include "render/RenderString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Config.h"
#include "core/GameException.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

// Checks how a string's position, size, alignment and alpha become its world matrix, hit area and
// colour. Laying out text needs a font, so this helper writes the measured width, height and line
// count straight into the string, in units that the size later multiplies. The tests then set
// position and size, and call UpdateTransform where they read the matrix or the colour.
CRenderString& LaidOut(CRenderString& s, float width, float height, int lines) {
  s.m_fWidth = width;
  s.m_fHeight = height;
  s.m_nLines = lines;
  return s;
}

}  // namespace

TEST(RenderString, Defaults) {
  CRenderString s;
  EXPECT_EQ(s.m_vSize, D3DXVECTOR2(0, 0));
  // Both flags start set, so a new string counts as not yet placed even before any setter is
  // called.
  EXPECT_TRUE(s.m_bSizeDirty);
  EXPECT_TRUE(s.m_bPositionDirty);
  EXPECT_TRUE(s.IsVisible());
  EXPECT_EQ(s.m_nMode, 1);
  EXPECT_EQ(s.GetAlign(), '<');
  EXPECT_EQ(s.GetFont(), nullptr);
  EXPECT_FALSE(s.m_bSelfDrawn);
}

TEST(RenderString, PlacementFollowsTheAlignment) {
  // Width 2 advances at size 10 = 20 units; height 1 line = 10 units.
  struct Case {
    char align;
    float x, y;  // the translation
  };
  // The text is 20 wide, so x = 100 moves left by 0, 20 or 10, then by a further 0.5. The y is the
  // first line's lower edge: 200 - 10 - 0.5 = 189.5.
  const Case cases[] = {{'<', 99.5f, 189.5f}, {'>', 79.5f, 189.5f}, {'|', 89.5f, 189.5f}};
  for (const Case& c : cases) {
    CRenderString s;
    LaidOut(s, 2.0f, 1.0f, 1).m_cAlign = c.align;
    s.SetPosition(100, 200);
    s.SetSize(10);
    s.UpdateTransform();
    D3DXVECTOR3 origin(0, 0, 0), corner(2, 1, 0), out;
    D3DXVec3TransformCoord(&out, &origin, s.GetWorldMatrix());
    EXPECT_FLOAT_EQ(out.x, c.x) << c.align;
    EXPECT_FLOAT_EQ(out.y, c.y) << c.align;
    D3DXVec3TransformCoord(&out, &corner, s.GetWorldMatrix());  // the text's bottom-right
    EXPECT_FLOAT_EQ(out.x, c.x + 20.0f) << c.align;
    EXPECT_FLOAT_EQ(out.y, c.y + 10.0f) << c.align;
  }
}

TEST(RenderString, CentredSizeKeepsTheTextCentre) {
  CRenderString s;
  LaidOut(s, 4.0f, 2.0f, 2);
  s.SetPosition(100, 100);
  s.SetSize(10);
  s.SetSizeCentered(20, 20);
  // The width grows from 40 to 80, so x moves left by half the difference, 20, and the middle
  // stays at x = 120.
  EXPECT_EQ(*s.GetPosition(), D3DXVECTOR2(80, 90));
  EXPECT_EQ(s.GetSize(), D3DXVECTOR2(20, 20));
  s.GrowWidthCentered(-10);
  EXPECT_EQ(*s.GetPosition(), D3DXVECTOR2(100, 90));
}

TEST(RenderString, HitTest) {
  // The screen size is global, so it is put back at the end; the checks use EXPECT, which lets a
  // failing case still reach that.
  const float savedW = g_fScreenWidth, savedH = g_fScreenHeight;
  g_fScreenWidth = 1600;
  g_fScreenHeight = 1200;
  struct Case {
    int mode;
    float px, py;
    bool inside;
  };
  // The text: 3 advances wide at size 10 from x = 100, two lines, first line y 190..200.
  const Case cases[] = {
      {2, 100, 190, true},  {2, 129.9f, 209.9f, true}, {2, 130, 195, false}, {2, 99.9f, 195, false},
      {2, 110, 189.9f, false}, {2, 110, 210, false},   {1, 200, 380, true},  {1, 260, 380, false},
      {1, 200, 379, false}, {1, 258, 418, true}};
  for (const Case& c : cases) {
    CRenderString s;
    // Mode 2 compares the point as given. In mode 1 this screen doubles the area to x 200..260, y
    // 380..420. Left and top edges are inside, right and bottom ones outside, and the line count,
    // not the height of 1, gives the two lines.
    LaidOut(s, 3.0f, 1.0f, 2).m_nMode = c.mode;
    s.m_cAlign = '>';  // not taken into account
    s.SetPosition(100, 200);
    s.SetSize(10);
    EXPECT_EQ(s.HitTest(D3DXVECTOR2(c.px, c.py)), c.inside) << c.mode << " " << c.px << "," << c.py;
  }
  g_fScreenWidth = savedW;
  g_fScreenHeight = savedH;
}

TEST(RenderString, AlphaBecomesTheTopByteOfTheColour) {
  struct Case {
    float alpha;
    DWORD colour;
  };
  // Alpha times 255 is cut to a whole number and its low byte kept, without clamping: 0.5 gives
  // 127 (7F), 2 gives 510 (1FE, so FE), and -1 gives -255, whose low byte is 01.
  const Case cases[] = {{1.0f, 0xFF000000u}, {0.5f, 0x7F000000u}, {0.0f, 0u}, {2.0f, 0xFE000000u},
                        {-1.0f, 0x01000000u}, {1e30f, 0xFF000000u}, {std::nanf(""), 0u}};
  for (const Case& c : cases) {
    CRenderString s;
    s.SetAlpha(c.alpha);
    s.UpdateTransform();
    EXPECT_EQ(s.GetColor(), c.colour) << c.alpha;
    EXPECT_FALSE(s.m_bAlphaDirty);
  }
}

TEST(RenderString, WidthQueriesNeedAFont) {
  CRenderString s;
  std::string text = "a b";
  EXPECT_EQ(GameExceptionText([&] { s.GetCharWidth('a'); }), "Font not set");
  EXPECT_EQ(GameExceptionText([&] { s.WordWrap(text, 10); }), "Font not set");
  // Even setting the text needs a font, which is why the other tests fill in the layout through
  // LaidOut.
  EXPECT_EQ(GameExceptionText([&] { s.SetText("x"); }), "Font not set");
  EXPECT_EQ(GameExceptionText([&] { s.GetFontName(); }), "Font not set");
}
