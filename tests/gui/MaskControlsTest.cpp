// Mask screens: the mask's bytes from a bitmap's green channel, the slot under the cursor,
// events only when the slot changes, the mask's ownership, and the two mask buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/MaskButton.h"
#include "gui/MaskButtonExt.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskRegion.h"
#include "tests/core/BitmapFixture.h"
#include "tests/gui/CursorFixture.h"

namespace {

// Runs a mask manager over small hand-made masks and compares the calls that reach its regions
// with the expected ones. MaskBmp turns tables of numbers into bitmaps, which SetUp adds to the
// environment before it mounts the cursors. Frame places the cursor, sets the buttons and updates
// the manager once; the regions append what they receive to the fixture's shared m_Log, and Take
// hands the log over and empties it, so a check sees just the calls since the last Take. The
// button tests do without a manager and call OnEnter and OnLeave themselves.
constexpr const char* kQuadEffectMaskControls = TEXTURE_ONLY_EFFECT;

using LogInMaskControls = std::vector<std::string>;

// The mask's numbers, top row first; stored as 24-bit pixels whose red and blue vary.
std::string MaskBmp(const std::vector<std::vector<int>>& rows) {
  CBitmapFixture bmp;
  // The width comes from the first row, so the table needs at least one row, and its rows must be
  // equally long.
  bmp.m_nWidth = static_cast<std::int32_t>(rows[0].size());
  bmp.m_nHeight = static_cast<std::int32_t>(rows.size());
  bmp.ClearPixels();
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      // The three channels of a pixel differ, so reading the wrong one shows: pixel (2, 0) of
      // mask.bmp gets red 37 * 3 = 111, green 7 and blue 91 * 3 = 273, cut to 17.
      const std::uint32_t red = (37u * (x + 1)) & 0xFF, blue = (91u * (y + 3)) & 0xFF;
      // The table runs from the top down, the bitmap from the bottom up: of three rows, row 0 goes
      // to y 2.
      bmp.SetPixel(static_cast<std::int32_t>(x), bmp.m_nHeight - 1 - static_cast<std::int32_t>(y),
                   (red << 16) | (static_cast<std::uint32_t>(rows[y][x]) << 8) | blue);
    }
  return bmp.Build();
}

class CLoggedRegion : public CMaskRegion {
 public:
  CLoggedRegion(const char* name, LogInMaskControls& log) : CMaskRegion(nullptr), m_Log(log) { m_sName = name; }
  void OnClick() override { m_Log.push_back("click " + m_sName); }
  void OnEnter() override { m_Log.push_back("enter " + m_sName); }
  void OnLeave() override { m_Log.push_back("leave " + m_sName); }
  // A reference to the fixture's log, shared by the regions of a test, so the order of calls
  // between two regions is checked too.
  LogInMaskControls& m_Log;
};

class MaskControlsTest : public CCursorFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    // A fatal failure in the base SetUp ends just that function; without this return the set-up
    // would go on with a half-made environment.
    if (HasFatalFailure()) return;
    m_Env.Add("quad.fx", kQuadEffectMaskControls)
        .Add("mask.bmp", MaskBmp({{0, 0, 7, 7}, {5, 5, 7, 7}, {0, 0, 0, 255}}))
        .Add("other.bmp", MaskBmp({{9}}))
        .Add("glow.tga", MakeSolidTga(8, 6, 0xFF00FF00u))
        .Add("normal.tga", MakeSolidTga(10, 10, 0xFFFFFFFFu))
        .Add("hover.tga", MakeSolidTga(12, 4, 0xFFFF0000u))
        .Add("alt.tga", MakeSolidTga(6, 6, 0xFF0000FFu));
    MountCursors(CursorsDat());
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
  }

  void Frame(CMaskControlsManager& manager, float x, float y, bool click = false) {
    m_pCursor->SetPosition(x, y);
    CInput* input = CSingleton<CInput>::Instance();
    // Cleared before the update so that the frame sees just its own click, and after it so that
    // the next frame does not see it again.
    input->m_Buttons.Clear();
    if (click) input->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    manager.Update(0.0f);
    input->m_Buttons.Clear();
  }
  LogInMaskControls Take() { return std::exchange(m_Log, LogInMaskControls{}); }

  CCursor* m_pCursor = nullptr;
  LogInMaskControls m_Log;
};

}  // namespace

TEST_F(MaskControlsTest, TheMaskHoldsTheGreenChannelOfEachPixel) {
  CMaskTexture mask("mask.bmp");
  ASSERT_EQ(mask.GetWidth(), 4u);
  ASSERT_EQ(mask.GetHeight(), 3u);
  EXPECT_EQ(mask.GetByte(2, 0), 7);  // whatever its red and blue
  EXPECT_EQ(mask.GetByte(3, 1), 7);
  EXPECT_EQ(mask.GetByte(0, 1), 5);
  EXPECT_EQ(mask.GetByte(3, 2), 255);
  EXPECT_EQ(mask.GetByte(4, 0), 0);  // outside
  EXPECT_EQ(mask.GetByte(0, 3), 0);
}

TEST_F(MaskControlsTest, TheSlotUnderTheCursorIsHoveredAndEventsComeOnlyWhenItChanges) {
  CMaskControlsManager manager("mask.bmp", 10, 20);
  CLoggedRegion outside("zero", m_Log), seven("seven", m_Log), five("five", m_Log);
  manager.SetControl(&outside, 0);
  manager.SetControl(&seven, 7);
  manager.SetControl(&five, 256 + 5);  // the index is taken modulo 256
  EXPECT_EQ(manager.GetControl(5), &five);
  struct {
    float x, y;
    bool click;
    LogInMaskControls log;
  } const steps[] = {
      {0, 0, false, {"enter zero"}},  // outside the mask: slot 0
      {12, 20, false, {"leave zero", "enter seven"}},
      {13.9f, 21.9f, true, {"click seven"}},                         // another pixel of 7: no events
      {10, 21, true, {"click seven", "leave seven", "enter five"}},  // the click of the previous hover
      {10, 22, false, {"leave five", "enter zero"}},                 // a 0 pixel of the mask
      {13, 22, false, {"leave zero"}},                               // 255: an empty slot
      {9.5f, 21, false, {"enter zero"}},                             // left of the mask
      {13.9f, 21, false, {"leave zero", "enter seven"}},             // the last column
      {14, 21, false, {"leave seven", "enter zero"}},                // just past the right edge
  };
  // The steps build on each other, as the hovered slot carries over. The mask's corner is at (10,
  // 20), so (13.9, 21.9) is column 3, row 1: a 7. At x 9.5 the offset is -0.5; cut towards zero it
  // would be column 0 and enter five, so the expected slot 0 also checks the left edge.
  for (const auto& s : steps) {
    Frame(manager, s.x, s.y, s.click);
    EXPECT_EQ(Take(), s.log) << s.x << "," << s.y;
  }
  // Disabled: nothing at all.
  manager.m_bEnabled = false;
  // The cursor is over a 7 and the button is down, yet the hover stays at slot 0, where the last
  // step left it.
  Frame(manager, 12, 20, true);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(manager.m_nHovered, 0);
}

TEST_F(MaskControlsTest, WithoutAMaskEverythingIsSlotZero) {
  CMaskControlsManager manager;
  CLoggedRegion zero("zero", m_Log);
  manager.SetControl(&zero, 0);
  Frame(manager, 100, 100);
  Frame(manager, 5, 5, true);
  EXPECT_EQ(Take(), (LogInMaskControls{"enter zero", "click zero"}));
}

TEST_F(MaskControlsTest, OnlyAMaskTheManagerLoadedIsDeletedByIt) {
  auto shared = std::make_unique<CMaskTexture>("other.bmp");
  {
    CMaskControlsManager manager("mask.bmp", 0, 0);
    EXPECT_TRUE(manager.m_bOwnsMask);
    manager.SetMask(shared.get());  // the loaded mask goes (the leak check would see it stay)
    EXPECT_FALSE(manager.m_bOwnsMask);
    manager.SetMask(shared.get());  // the same mask again changes nothing
    EXPECT_EQ(manager.GetMask(), shared.get());
    CLoggedRegion nine("nine", m_Log);
    manager.SetControl(&nine, 9);
    Frame(manager, 0, 0);
    EXPECT_EQ(Take(), (LogInMaskControls{"enter nine"}));
    // Empties the slot before the region in it goes out of scope, which happens before the manager
    // does.
    manager.SetControl(nullptr, 9);
  }
  EXPECT_EQ(shared->GetByte(0, 0), 9);  // still alive after the manager
  CMaskControlsManager own("mask.bmp", 0, 0);
  // A setter that deleted the old mask before comparing it with the new one would leave a dangling
  // pointer for the next line to read.
  own.SetMask(own.GetMask());  // giving it its own mask does not delete it
  EXPECT_EQ(own.GetMask()->GetByte(2, 0), 7);
}

TEST_F(MaskControlsTest, AMaskButtonIsDrawnOnlyWhileHovered) {
  CMaskButton button(nullptr, "quad", "glow.tga");
  button.SetPosition(40, 30);
  // With a size of zero the button takes its texture's: glow.tga is 8 wide, so from x 40 the glow
  // ends before pixel 48.
  button.SetSize(0, 0);
  button.UpdateNow();
  const auto drawnAt = [&](unsigned x, unsigned y) {
    BeginFrame();
    button.Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack().At(x, y);
  };
  EXPECT_TRUE(RgbNear(drawnAt(42, 32), kCursorClear, 2));
  button.OnEnter();
  EXPECT_TRUE(button.m_bHovered);
  EXPECT_TRUE(RgbNear(drawnAt(42, 32), 0xFF00FF00u, 2));
  EXPECT_TRUE(RgbNear(drawnAt(48, 32), kCursorClear, 2));  // 8 pixels wide
  button.OnLeave();
  EXPECT_TRUE(RgbNear(drawnAt(42, 32), kCursorClear, 2));
}

TEST_F(MaskControlsTest, AnExtendedButtonSwapsItsTexturesInNormalModeOnly) {
  // The pictures differ in size, so m_vSize shows that the size follows the texture at each swap.
  CMaskButtonExt plain(nullptr, "quad", "normal.tga", "hover.tga", "");
  EXPECT_EQ(plain.GetTexture(), plain.m_pNormalTexture.get());
  EXPECT_EQ(plain.m_vSize, D3DXVECTOR2(10, 10));
  plain.OnEnter();
  EXPECT_EQ(plain.GetTexture(), plain.m_pHoverTexture.get());
  EXPECT_EQ(plain.m_vSize, D3DXVECTOR2(12, 4));
  plain.OnLeave();
  EXPECT_EQ(plain.GetTexture(), plain.m_pNormalTexture.get());
  plain.SetNormalMode(false);  // no alternative texture: ignored
  EXPECT_TRUE(plain.m_bNormalMode);

  CMaskButtonExt choice(nullptr, "quad", "normal.tga", "hover.tga", "alt.tga");
  choice.SetNormalMode(false);
  EXPECT_EQ(choice.GetTexture(), choice.m_pAltTexture.get());
  EXPECT_EQ(choice.m_vSize, D3DXVECTOR2(6, 6));
  choice.OnEnter();
  // Leaving must not bring the normal texture back while the alternative one is chosen.
  choice.OnLeave();
  EXPECT_EQ(choice.GetTexture(), choice.m_pAltTexture.get());
  choice.SetNormalMode(true);
  EXPECT_EQ(choice.GetTexture(), choice.m_pNormalTexture.get());
  EXPECT_EQ(choice.m_vSize, D3DXVECTOR2(10, 10));
}
