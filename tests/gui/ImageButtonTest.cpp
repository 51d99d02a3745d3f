// Pictures, contour buttons, alpha-mask buttons and outline rectangles: sizes taken from the
// texture, the rectangle hit test's edges, the hover picture by pixel read-back, clicks
// through Lua, the alpha mask, and the outline drawn even when hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/GameException.h"
#include "gui/AlphaMask.h"
#include "gui/Background.h"
#include "platform/D3DX9Tex.h"
#include "tests/gui/PictureFixture.h"

namespace {

using ImageButtonTest = CPictureFixture;
using NInput::BC_LEFT_DOWN;

}  // namespace

TEST_F(ImageButtonTest, ZeroSidesTakeTheTextureSizeOneByOne) {
  m_Script.Run(
      "a = Image:new(10, 20, 0, 0, 'red.tga')\n"
      "b = Image:new(10, 20, 5, nil, 'red.tga')\n"
      "c = Image:new(10, 20, nil, 3, 'red.tga', nil, true)");
  EXPECT_EQ(m_Script.Eval("a:Width() .. 'x' .. a:Height()"), "16x8");
  EXPECT_EQ(m_Script.Eval("b:Width() .. 'x' .. b:Height()"), "5x8");
  EXPECT_EQ(m_Script.Eval("c:Width() .. 'x' .. c:Height()"), "16x3");
  // Argument 7 true puts the picture into the top layer.
  EXPECT_EQ(Global<nGUI::Image>("a")->m_pCollector, static_cast<CCollector*>(m_pScene.get()));
  EXPECT_EQ(Global<nGUI::Image>("c")->m_pCollector, static_cast<CCollector*>(&m_pScene->m_SecondCollector));
  m_Script.Run("a:SetScl(30, 40) a:SetPosX(7) a:SetPosY(9)");
  nGUI::Image* a = Global<nGUI::Image>("a");
  EXPECT_EQ(a->m_vSize, D3DXVECTOR2(30, 40));
  EXPECT_EQ(a->m_vPosition, D3DXVECTOR2(7, 9));
  // A script's bad value is a script error, not a picture at a made-up place.
  EXPECT_THROW(m_Script.Run("Image:new('x', 20, 0, 0, 'red.tga')"), CGameException);
  EXPECT_THROW(m_Script.Run("Image:new(1, 2, 0, 0)"), CGameException);
}

TEST_F(ImageButtonTest, LeftAndTopEdgesAreInsideRightAndBottomOutside) {
  nGUI::Image image(10, 20, 0, 0, "red.tga", "Default2DAlpha");
  ASSERT_FLOAT_EQ(image.GetHitOrigin().x, 9.5f);
  struct {
    float x, y;
    bool hit;
  } const cases[] = {{9.5f, 19.5f, true},   {25.4f, 27.4f, true}, {25.5f, 20.0f, false},
                     {10.0f, 27.5f, false}, {9.4f, 20.0f, false}, {10.0f, 19.4f, false}};
  for (const auto& c : cases) EXPECT_EQ(image.HitTest(D3DXVECTOR2(c.x, c.y), true), c.hit) << c.x << "," << c.y;
  // A plain picture never touches the cursor.
  EXPECT_EQ(m_pCursor->GetState(), "");
}

TEST_F(ImageButtonTest, TheContourPictureShowsWhileTheCursorIsOver) {
  nGUI::ButtonContour button(40, 40, 32, 16, "red.tga", "green.tga");
  nGUI::ButtonContour plain(100, 40, 0, 0, "red.tga", "");
  for (const auto& [x, colour, plainColour] : {std::tuple{200.0f, kRed, kRed}, std::tuple{50.0f, kGreen, kRed},
                                               std::tuple{105.0f, kRed, kRed}, std::tuple{5.0f, kRed, kRed}}) {
    Input(x, 45);
    button.Update(10);
    plain.Update(10);
    const ST_PIXELS shot = Draw({&button, &plain});
    EXPECT_TRUE(PixelNear(shot, 55, 47, colour)) << "cursor x " << x << ": " << std::hex << shot.At(55, 47);
    EXPECT_TRUE(PixelNear(shot, 110, 44, plainColour)) << "cursor x " << x;
    EXPECT_TRUE(PixelNear(shot, 73, 47, kCursorClear)) << "the button is 32 wide";
  }
  Input(50, 45);
  button.m_sCursorState = "Camera";
  button.Update(10);
  button.Update(10);
  EXPECT_EQ(m_pCursor->GetState(), "Camera");
}

TEST_F(ImageButtonTest, AClickCallsTheScriptWithItsTableOrTheElement) {
  m_Script.Run(
      "owner = {n = 0}\n"
      "withSelf = ButtonContour:new(10, 10, 0, 0, 'red.tga', 'green.tga', owner,"
      "  function(self, e) self.n = self.n + 1; self.e = e end)\n"
      "alone = ButtonAlpha:new(60, 10, 0, 0, 'red.tga', 'green.tga', nil,"
      "  function(e) aloneGot = e end)");
  auto* withSelf = Global<nGUI::ButtonContour>("withSelf");
  auto* alone = Global<nGUI::ButtonAlpha>("alone");
  Input(15, 12, {BC_LEFT_DOWN});
  withSelf->Update(10);
  alone->Update(10);
  EXPECT_EQ(m_Script.Eval("owner.n"), "1");
  EXPECT_EQ(m_Script.Eval("tostring(owner.e == withSelf)"), "true");
  EXPECT_EQ(m_Script.Eval("tostring(aloneGot)"), "nil");
  Input(65, 12, {BC_LEFT_DOWN});
  withSelf->Update(10);
  alone->Update(10);
  EXPECT_EQ(m_Script.Eval("tostring(aloneGot == alone)"), "true");
  EXPECT_EQ(m_Script.Eval("owner.n"), "1");
  // The button's method set is the picture's.
  m_Script.Run("withSelf:SetPos(30, 35)");
  EXPECT_EQ(withSelf->m_vPosition, D3DXVECTOR2(30, 35));
  EXPECT_THROW(m_Script.Run("ButtonContour:new(1, 2, 0, 0, 'red.tga', 'green.tga', {}, 5)"), CGameException);
}

TEST_F(ImageButtonTest, AnAlphaButtonIsHitOnlyWhereItsTextureIsOpaque) {
  // 32 x 32 on screen over a 16 x 16 texture opaque in its top-left 8 x 8.
  nGUI::ButtonAlpha button(100, 100, 32, 32, "corner.tga", "");
  ASSERT_EQ(button.m_Mask.m_nWidth, 16u);
  const D3DXVECTOR2 o = button.GetHitOrigin();
  struct {
    float dx, dy;
    bool hit;
  } const cases[] = {{0, 0, true},      {15.9f, 15.9f, true}, {16.0f, 1, false},
                     {1, 16.0f, false}, {31, 31, false},      {32, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(button.HitTest(D3DXVECTOR2(o.x + c.dx, o.y + c.dy), false), c.hit) << c.dx << "," << c.dy;
  // A larger texture set later gets its own mask: no read past the old one.
  button.LoadTexture("red.tga", 0);
  EXPECT_EQ(button.m_Mask.m_Bytes.size(), 16u * 8u);
  EXPECT_TRUE(button.HitTest(D3DXVECTOR2(o.x + 31, o.y + 31), false));
}

TEST_F(ImageButtonTest, TheAlphaMaskReadsTexturesOfEveryFormat) {
  // 16 x 16, opaque only in the top-left 8 x 8 (one DXT block row and column stay transparent).
  std::vector<std::uint32_t> pixels(16 * 16, 0x00000000u);
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 8; ++x) pixels[y * 16 + x] = kRed;
  const RECT whole{0, 0, 16, 16};
  // DXT1 blocks written by hand: the opaque ones red in four-colour mode, the others in
  // three-colour mode with every pixel on the transparent fourth colour.
  std::uint8_t dxt1[4][4][8];
  for (int by = 0; by < 4; ++by)
    for (int bx = 0; bx < 4; ++bx) {
      const bool opaque = bx < 2 && by < 2;
      const std::uint8_t block[8] = {0x00, 0xF8, 0, 0, 0, 0, 0, 0};
      const std::uint8_t clear[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      std::copy_n(opaque ? block : clear, 8, dxt1[by][bx]);
    }
  for (const D3DFORMAT format :
       {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    SCOPED_TRACE(static_cast<unsigned>(format));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(g_pD3DDevice->CreateTexture(16, 16, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (format == D3DFMT_DXT1) {
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
      for (int by = 0; by < 4; ++by)
        std::copy_n(&dxt1[by][0][0], 32, static_cast<std::uint8_t*>(locked.pBits) + by * locked.Pitch);
      texture->UnlockRect(0);
    } else {
      IDirect3DSurface9* level = nullptr;
      ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
      EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8, 16 * 4, nullptr,
                                          &whole, D3DX_FILTER_NONE, 0),
                D3D_OK);
      level->Release();
    }
    CAlphaMask mask;
    mask.Build(texture);
    texture->Release();
    ASSERT_EQ(mask.m_Bytes.size(), 256u);
    // The picture drawn 32 x 32: the opaque quarter is hit, the transparent rest is not.
    struct {
      float dx, dy;
      bool hit;
    } const cases[] = {{1, 1, true}, {15, 15, true}, {17, 1, false}, {1, 17, false}, {30, 30, false}};
    for (const auto& c : cases) EXPECT_EQ(mask.Hit(c.dx, c.dy, 32, 32), c.hit) << c.dx << "," << c.dy;
  }
}

TEST_F(ImageButtonTest, TheOutlineIsDrawnEvenWhenHiddenAndNeverHit) {
  m_Script.Run("r = Rect:new(20, 30, 40, 20, 4278255360)");  // 0xFF00FF00
  auto* rect = Global<nGUI::Rect>("r");
  rect->Hide();
  const ST_PIXELS shot = Draw({rect});
  CRenderTestEnv::SaveScreenshot("gui_rect");
  for (const auto& [x, y] : {std::pair{40u, 30u}, std::pair{20u, 40u}, std::pair{60u, 40u}, std::pair{40u, 50u}})
    EXPECT_TRUE(PixelNear(shot, x, y, kGreen)) << x << "," << y << ": " << std::hex << shot.At(x, y);
  EXPECT_TRUE(PixelNear(shot, 40, 40, kCursorClear));
  EXPECT_FALSE(rect->HitTest(D3DXVECTOR2(40, 40), true));
}

TEST_F(ImageButtonTest, ABackgroundTakesItsTextureSizeOrTheScreenAndDrawsOnlyWithATexture) {
  nGUI::Background picture("red.tga");
  EXPECT_EQ(picture.m_vSize, D3DXVECTOR2(16, 8));
  picture.SetPosition(10, 10);
  picture.UpdateNow();
  nGUI::Background empty("");
  EXPECT_EQ(empty.m_vSize, D3DXVECTOR2(320, 240));
  EXPECT_EQ(empty.GetTexture(), nullptr);
  const ST_PIXELS shot = Draw({&picture, &empty});
  EXPECT_TRUE(PixelNear(shot, 15, 12, kRed));
  EXPECT_TRUE(PixelNear(shot, 100, 100, kCursorClear));
}
