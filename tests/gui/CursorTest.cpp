// The game-drawn cursor: pictures by state, hot spot, mouse motion and its clamp, drawing,
// and cursor data that does not hold what the cursor needs.
#include <gtest/gtest.h>

#include "core/GameException.h"
#include "core/RefPtr.h"
#include "platform/Window.h"
#include "tests/gui/CursorFixture.h"

namespace {

using CursorTest = CCursorFixture;

bool PixelIs(const ST_PIXELS& shot, unsigned x, unsigned y, std::uint32_t colour) {
  return RgbNear(shot.At(x, y), colour, 2);
}

// The cursor's picture spans exactly [left, left + w) x [top, top + h).
void ExpectRect(const ST_PIXELS& shot, unsigned left, unsigned top, unsigned w, unsigned h, std::uint32_t colour) {
  const unsigned right = left + w - 1, bottom = top + h - 1;
  for (const auto& [x, y] :
       {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, std::pair{right, bottom}})
    EXPECT_TRUE(PixelIs(shot, x, y, colour)) << "inside at " << x << "," << y << ": " << std::hex << shot.At(x, y);
  // One pixel beyond each side must show the clear colour, which together with the corners pins
  // the size to the pixel. left and top must be at least 1, as the unsigned subtraction would wrap
  // at 0.
  for (const auto& [x, y] :
       {std::pair{left - 1, top}, std::pair{right + 1, top}, std::pair{left, top - 1}, std::pair{left, bottom + 1}})
    EXPECT_TRUE(PixelIs(shot, x, y, kCursorClear))
        << "outside at " << x << "," << y << ": " << std::hex << shot.At(x, y);
}

}  // namespace

TEST_F(CursorTest, StartsMouseDrivenAt32x32WithTheSystemCursorHidden) {
  MountCursors(CursorsDat());
  // Without a visible system cursor at this point, the later check that it is hidden would prove
  // nothing.
  ASSERT_TRUE(IsCursorShowing());
  CCursor* cursor = CSingleton<CCursor>::Instance();
  EXPECT_EQ(cursor->m_vSize, D3DXVECTOR2(32, 32));
  EXPECT_TRUE(cursor->m_bMouseDriven);
  EXPECT_TRUE(cursor->IsVisible());
  EXPECT_EQ(cursor->GetState(), "");
  // States and cursors are different sets: the data names 13 cursors, yet there are 14 states, and
  // a state such as NoChange shows a cursor of another name.
  EXPECT_EQ(cursor->m_States.size(), 14u);
  EXPECT_EQ(CCursor::GetLiveCount(), 1);
  EXPECT_FALSE(IsCursorShowing());
  KillSingleton<CCursor>();
  EXPECT_TRUE(IsCursorShowing());
  EXPECT_EQ(CCursor::GetLiveCount(), 0);
  // The cursor data lives as long as the cursor.
  EXPECT_EQ(CSingleton<CReadCursorDat>::m_instance, nullptr);
}

TEST_F(CursorTest, EachStateShowsItsPictureWithItsSizeAndHotSpot) {
  MountCursors(CursorsDat());
  CCursor* cursor = CSingleton<CCursor>::Instance();
  // The keys are states, not cursors: Arrow and SpellInactive are no names in Cursors.dat, and
  // their 4 x 4 size with hot spot (0, 0) is that of the cur/other.tga entries.
  struct {
    const char* state;
    float w, h, hotX, hotY;
  } const cases[] = {
      {"Default", 16, 16, 7, 7}, {"Use", 8, 4, 1, 2},           {"NoChange", 16, 16, 7, 7},
      {"Arrow", 4, 4, 0, 0},     {"SpellInactive", 4, 4, 0, 0}, {"ExitRed", 4, 4, 0, 0},
  };
  for (const auto& c : cases) {
    cursor->SetState(c.state);
    EXPECT_EQ(cursor->GetState(), c.state);
    EXPECT_EQ(cursor->m_vSize, D3DXVECTOR2(c.w, c.h)) << c.state;
    EXPECT_EQ(cursor->m_vHotSpot, D3DXVECTOR2(c.hotX, c.hotY)) << c.state;
    EXPECT_EQ(cursor->GetTexture(), cursor->m_States.at(c.state).Get()) << c.state;
  }
  // "NoChange" is its own picture of the "Default" cursor.
  EXPECT_EQ(cursor->m_States.at("NoChange")->GetCursorName(), "Default");
}

TEST_F(CursorTest, UnknownStatesAreRejectedCaseSensitively) {
  MountCursors(CursorsDat());
  CCursor* cursor = CSingleton<CCursor>::Instance();
  cursor->SetState("Use");
  // Shoot is a cursor in the data but not a state, so being listed in Cursors.dat is not enough.
  for (const char* bad : {"default", "DEFAULT", "Shoot", ""}) {
    try {
      cursor->SetState(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const CGameException& e) {
      EXPECT_EQ(e.rfind(std::string("Не известное состояние для курсора - ") + bad, 0), 0u) << e;
    }
    // A refused state leaves the previous one and its picture untouched.
    EXPECT_EQ(cursor->GetState(), "Use");
    EXPECT_EQ(cursor->GetTexture(), cursor->m_States.at("Use").Get());
  }
}

TEST_F(CursorTest, FollowsTwiceTheMouseMotionAndKeepsTheHotSpotOnTheScreen) {
  MountCursors(CursorsDat());
  CCursor* cursor = CSingleton<CCursor>::Instance();
  cursor->SetState("Default");
  CInput* input = CSingleton<CInput>::Instance();
  struct {
    float startX, startY, dx, dy, x, y;
  } const cases[] = {
      {100, 50, 10, 0, 120, 50},      {100, 50, -3, 4, 94, 58},      {10, 10, -100, -100, 0, 0},
      {300, 200, 100, 100, 319, 239}, {319, 239, 0.5f, 0, 319, 239},
  };
  for (const auto& c : cases) {
    // Each case sets its own start. Motion counts double and the result is held to 0..319 by
    // 0..239: from (100, 50) a motion of (-3, 4) gives (94, 58), and from (300, 200) a motion of
    // (100, 100) gives (500, 400), cut to (319, 239).
    cursor->SetPosition(c.startX, c.startY);
    input->m_fDX = c.dx;
    input->m_fDY = c.dy;
    // A time of zero still moves the cursor: the motion is not scaled by the frame time.
    cursor->Update(0.0f);
    EXPECT_EQ(*cursor->GetPosition(), D3DXVECTOR2(c.x, c.y)) << c.startX << "," << c.startY << " by " << c.dx;
  }
  // Not mouse driven: the motion is ignored.
  cursor->m_bMouseDriven = false;
  cursor->SetPosition(40, 40);
  input->m_fDX = 10;
  cursor->Update(0.0f);
  EXPECT_EQ(cursor->GetPositionX(), 40.0f);
}

TEST_F(CursorTest, IsDrawnWithItsHotSpotOnThePositionAndChangesPictureByState) {
  MountCursors(CursorsDat());
  CCursor* cursor = CSingleton<CCursor>::Instance();
  cursor->SetPosition(90, 75);
  cursor->SetState("Default");
  CInput* input = CSingleton<CInput>::Instance();
  input->m_fDX = 5;  // the mouse brings the hot spot to (100, 80)
  input->m_fDY = 2.5f;
  cursor->Update(0.0f);
  input->m_fDX = input->m_fDY = 0;
  BeginFrame();
  cursor->Render();
  g_pD3DDevice->EndScene();
  // The hot spot (7, 7) is taken off the position, so the top-left corner is (100 - 7, 80 - 7) =
  // (93, 73).
  ExpectRect(m_Env.ReadBack(), 93, 73, 16, 16, kDefaultColour);

  cursor->SetState("Use");  // applied at once, without an update
  BeginFrame();
  cursor->Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS shot = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("cursor_use");
  // Same position, other hot spot: (100 - 1, 80 - 2) = (99, 78).
  ExpectRect(shot, 99, 78, 8, 4, kUseColour);
  EXPECT_TRUE(PixelIs(shot, 93, 73, kCursorClear));

  cursor->Hide();
  BeginFrame();
  cursor->Render();
  g_pD3DDevice->EndScene();
  // The pixel (100, 80) was inside the Use picture, which covered x 99 to 106 and y 78 to 81, so
  // the clear colour here means that the hidden cursor drew nothing.
  EXPECT_TRUE(PixelIs(m_Env.ReadBack(), 100, 80, kCursorClear));
}

TEST_F(CursorTest, KeepsAPictureOfAnotherHolderAliveWhileShowingIt) {
  MountCursors(CursorsDat());
  CCursor* cursor = CSingleton<CCursor>::Instance();
  CRefPtr<CCursorTexture> scenePicture = new CCursorTexture("use");  // cursor names ignore case
  EXPECT_EQ(scenePicture->GetHotX(), 1u);
  EXPECT_EQ(scenePicture->GetHotY(), 2u);
  CCursorTexture* raw = scenePicture.Get();
  cursor->SetTexture(raw);
  // Drops the test's reference; the count of 1 below is the cursor's own. raw does not keep the
  // picture alive and must not be used once SetState("Default") has replaced it.
  scenePicture.Release();
  EXPECT_EQ(cursor->GetCursorTexture(), raw);
  EXPECT_EQ(raw->m_nRefCount, 1);
  EXPECT_EQ(cursor->m_vSize, D3DXVECTOR2(8, 4));
  cursor->SetState("Default");  // the last reference goes
  cursor->SetTexture(static_cast<CCursorTexture*>(nullptr));
  EXPECT_EQ(cursor->GetTexture(), nullptr);
  EXPECT_EQ(cursor->m_vHotSpot, D3DXVECTOR2(0, 0));
}

TEST_F(CursorTest, CursorDataWithoutWhatTheCursorNeedsIsRefused) {
  MountCursors(CursorsDat());
  struct {
    const char* name;
    const char* cursor;
    ST_CURSOR_INFO record;
    const char* expected;
  } const cases[] = {
      {"a state's cursor missing", "Use", {}, "\"Use\""},
      {"a negative hot spot x", "Camera", {"cur/other.tga", -1, 3}, "negative hot spot"},
      {"a negative hot spot y", "ShootInactive", {"cur/other.tga", 0, -7}, "negative hot spot"},
  };
  for (const auto& c : cases) {
    CReadCursorDat* data = CReadCursorDat::Instance();
    // A copy, since the record in the data is overwritten next and put back at the end of the
    // loop; otherwise a case would inherit the defect of the one before.
    const ST_CURSOR_INFO good = data->Find(c.cursor);
    data->Find(c.cursor) = c.record;
    try {
      CSingleton<CCursor>::Instance();
      ADD_FAILURE() << c.name;
    } catch (const CGameException& e) {
      EXPECT_NE(e.find("Cursors.dat"), std::string::npos) << c.name << ": " << e;
      EXPECT_NE(e.find(c.expected), std::string::npos) << c.name << ": " << e;
    }
    // A failed construction must leave nothing behind: no instance, no live count, and the system
    // cursor still shown. The next case depends on it, as a surviving instance would be returned
    // without being built from the changed data.
    EXPECT_EQ(CSingleton<CCursor>::m_instance, nullptr) << c.name;
    EXPECT_EQ(CCursor::GetLiveCount(), 0) << c.name;
    EXPECT_TRUE(IsCursorShowing()) << c.name;
    data->Find(c.cursor) = good;
  }
  // A name the data never held.
  EXPECT_THROW(CCursorTexture("NoSuchCursor"), CGameException);
}
