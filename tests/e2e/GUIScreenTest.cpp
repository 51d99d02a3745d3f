// The interface test screen in the running game, driven as a player drives it: F2 on the
// title screen opens it, the mouse and keys arrive as system events, and what the screen
// shows is read back from the picture it draws. With CORVANEX_SCREENSHOT_DIR set, the screen
// is also saved there as "GUIScreen.jpg".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "engine/Engine.h"
#include "engine/TestScene.h"
#include "gui/Cursor.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskRegion.h"
#include "gui/ScreenCroper.h"
#include "gui/ToolTip.h"
#include "platform/EventInjection.h"
#include "script/LuaClassBase.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/GuiArtColours.h"
#include "tools/guiart/GuiArtLayout.h"

namespace {

struct ST_SPOT {
  int x, y, w, h;
  int CentreX() const { return (x + w / 2) & ~1; }  // the cursor moves in steps of two pixels
  int CentreY() const { return (y + h / 2) & ~1; }
};

class CLoggedRegion : public CMaskRegion {
 public:
  CLoggedRegion(int index, std::vector<int>& entered) : CMaskRegion(nullptr), m_nIndex(index), m_Entered(entered) {}
  void OnEnter() override { m_Entered.push_back(m_nIndex); }
  int m_nIndex;
  std::vector<int>& m_Entered;
};

class GUIScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Game.Start();
    ASSERT_TRUE(m_Game.RunFrames(4));
    Key("F2");
    ASSERT_TRUE(m_Game.RunUntil([this] { return CurrentScreen() != nullptr; }, 20)) << "F2 opened no screen";
    m_pScreen = CurrentScreen();
    ASSERT_TRUE(Step());
  }

  GUIScene* CurrentScreen() const {
    auto* screen = dynamic_cast<GUIScene*>(m_Game.Engine()->GetCurrentScene());
    return screen != nullptr && screen->GetName() == "TestScreen" ? screen : nullptr;
  }

  bool Step() { return m_Game.Step(); }

  void Key(const char* name) {
    InjectKey(name, true);
    InjectKey(name, false);
  }

  void MoveTo(int x, int y) { ASSERT_TRUE(m_Game.MoveCursorTo(x, y)) << "cursor to " << x << ", " << y; }

  void Button(bool down) {
    const D3DXVECTOR2 p = m_Game.Engine()->m_pCursor->m_vPosition;
    InjectMouseButton(InjectedButton::Left, down, static_cast<int>(p.x), static_cast<int>(p.y));
    ASSERT_TRUE(Step());
  }

  ST_SPOT Spot(const std::string& name) const {
    const std::string spot = "GUIScene.TestScreen.Spots." + name;
    return {static_cast<int>(m_Game.LuaNumber(spot + "[1]")), static_cast<int>(m_Game.LuaNumber(spot + "[2]")),
            static_cast<int>(m_Game.LuaNumber(spot + "[3]")), static_cast<int>(m_Game.LuaNumber(spot + "[4]"))};
  }

  std::string Item(const std::string& slot) const {
    return m_Game.LuaString("GUIScene.TestScreen.slots." + slot + ":GetItem() or ''");
  }

  template <class T>
  T* LuaObject(const std::string& expression) const {
    lua_State* L = m_Game.Lua();
    const std::string chunk = "return " + expression;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      lua_pop(L, 1);
      return nullptr;
    }
    nScript::iScriptable* object = CLuaClassBase::LiveObject(CLuaClassBase::ToObject(L, -1));
    lua_pop(L, 1);
    return dynamic_cast<T*>(object);
  }

  std::uint32_t Pixel(int x, int y) const {
    int width = 0;
    const std::vector<std::uint32_t> pixels = m_Game.BackBuffer(&width);
    return pixels[static_cast<std::size_t>(y) * width + x];
  }

  void KeepScreenshot(const char* name) {
    const char* dir = std::getenv("CORVANEX_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    m_Game.Engine()->TakeScreenshot();
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(m_Game.ScreenshotDir() + "ScreenShot000.jpg", std::filesystem::path(dir) / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  CEngineHarness m_Game;
  GUIScene* m_pScreen = nullptr;
};

TEST_F(GUIScreenTest, TheButtonShowsItsHoverPictureUnderTheCursorAndItsClicksReachTheScript) {
  const ST_SPOT button = Spot("Button");
  const int px = button.x + 8, row = 16;  // left of the caption, below the bevel
  MoveTo(button.x + button.w + 40, button.y + button.h + 60);
  const std::uint32_t normal = Pixel(px, button.y + row);
  EXPECT_TRUE(NearColour(normal, FaceColour(nGuiArt::BUTTON_TOP, nGuiArt::BUTTON_BOTTOM, row), 24))
      << std::hex << normal;

  MoveTo(button.CentreX(), button.CentreY());
  ASSERT_TRUE(Step());
  const std::uint32_t hover = Pixel(px, button.y + row);
  EXPECT_TRUE(NearColour(hover, FaceColour(nGuiArt::HOVER_TOP, nGuiArt::HOVER_BOTTOM, row), 24)) << std::hex << hover;
  KeepScreenshot("GUIScreen.jpg");

  for (int click = 1; click <= 2; ++click) {
    Button(true);
    Button(false);
    EXPECT_EQ(m_Game.LuaNumber("TestScreenState.clicks"), click);
  }
  EXPECT_EQ(m_Game.LuaNumber("TestScreenState.roundClicks"), 0);
}

TEST_F(GUIScreenTest, AnItemDraggedOntoASlotThatTakesItMovesAndOntoOneThatRefusesItGoesBack) {
  const struct {
    const char* from;
    const char* to;
    const char* itemFrom;  // where the item is once the button is released
    const char* itemTo;
    int drops, refusals;
  } drags[] = {
      {"SlotSword", "SlotFree", "", "Sword", 1, 0},    // an empty slot for anything
      {"SlotFree", "SlotRing", "Sword", "", 1, 1},     // a slot for rings only
      {"SlotShield", "SlotSword", "", "Shield", 2, 1}, // the first slot, empty again
  };
  for (const auto& drag : drags) {
    SCOPED_TRACE(std::string(drag.from) + " -> " + drag.to);
    const ST_SPOT from = Spot(drag.from), to = Spot(drag.to);
    MoveTo(from.CentreX(), from.CentreY());
    Button(true);
    MoveTo(from.CentreX() + 8, from.CentreY());  // past the threshold: the drag starts
    EXPECT_NE(nGUI::s_pDragObject, nullptr);
    MoveTo(to.CentreX(), to.CentreY());
    ASSERT_TRUE(Step());
    Button(false);
    EXPECT_EQ(nGUI::s_pDragObject, nullptr);
    EXPECT_EQ(Item(drag.from), drag.itemFrom);
    EXPECT_EQ(Item(drag.to), drag.itemTo);
    EXPECT_EQ(m_Game.LuaNumber("TestScreenState.drops"), drag.drops);
    EXPECT_EQ(m_Game.LuaNumber("TestScreenState.refusals"), drag.refusals);
  }
}

TEST_F(GUIScreenTest, ATooltipAppearsAfterItsDelayAndStaysOnTheScreenAtItsEdges) {
  const ST_SPOT button = Spot("Button"), corner = Spot("Corner");
  const int right = static_cast<int>(g_fScreenWidth) - 4, bottom = static_cast<int>(g_fScreenHeight) - 4;
  const struct {
    const char* tip;
    int x, y;
  } cases[] = {
      {"tip", button.CentreX(), button.CentreY()},
      {"cornerTip", right, corner.CentreY()},   // at the right edge
      {"cornerTip", corner.CentreX(), bottom},  // at the bottom edge
      {"cornerTip", right, bottom},             // in the corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tip) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    MoveTo(40, 40);  // away from every element with a tooltip
    ASSERT_TRUE(Step());
    nGUI::ToolTip* tip = LuaObject<nGUI::ToolTip>("GUIScene.TestScreen." + std::string(c.tip));
    ASSERT_NE(tip, nullptr);
    ASSERT_FALSE(tip->IsVisible());

    MoveTo(c.x, c.y);  // the cursor comes to rest here
    float rested = 0.0f;
    for (int frame = 0; frame < 100 && !tip->IsVisible(); ++frame) {
      ASSERT_TRUE(Step());
      rested += m_pScreen->GetLastElapsed();
      if (rested < 99.9f) {
        EXPECT_FALSE(tip->IsVisible()) << "shown after " << rested << " ms";
      }
    }
    ASSERT_TRUE(tip->IsVisible());
    EXPECT_GE(rested, 99.9f);

    // A string stands on its position; the tooltip's is one line lower, so the text covers
    // [y, y + h] and its background (offset -6, -2, larger by 12 x 4) surrounds it.
    const D3DXVECTOR2 at = tip->m_vPosition;
    const float w = tip->GetWidth(), h = tip->GetHeight();
    EXPECT_GE(at.x - 6.0f, 0.0f);
    EXPECT_GE(at.y - 2.0f, 0.0f);
    EXPECT_LE(at.x + w + 6.0f, g_fScreenWidth);
    EXPECT_LE(at.y + h + 2.0f, g_fScreenHeight);
    // The text stands over its background, where the tooltip is, from the frame it shows in:
    // its own colour (colorWhiteBlue) is on the screen there, not dimmed under the background.
    int width = 0;
    const std::vector<std::uint32_t> shot = m_Game.BackBuffer(&width);
    int inked = 0;
    for (int y = static_cast<int>(at.y); y < static_cast<int>(at.y + h); ++y)
      for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x + w); ++x)
        inked += NearColour(shot[static_cast<std::size_t>(y) * width + x], 0xD8E6FFu, 40) ? 1 : 0;
    EXPECT_GT(inked, 20) << "no text on the tooltip";
  }
}

TEST_F(GUIScreenTest, TheLetterboxSlidesInAndOutInHalfASecondOfEngineTime) {
  auto letterbox = std::make_unique<ScreenCroper>();
  letterbox->Init();
  m_pScreen->AddObjectNotOwned(letterbox.get());
  const int midX = static_cast<int>(g_fScreenWidth) / 2, topRow = 10;
  const int bottomRow = static_cast<int>(g_fScreenHeight) - 10;
  ASSERT_NE(Pixel(midX, topRow + 20) & 0xFFFFFFu, 0u) << "the window is not drawn behind the bars";

  // The bars move 100 units in 500 ms; in, they stop one unit past the full height, so the way
  // out is 101 units long.
  const struct {
    bool opening;
    float from, to, slideMs;
  } slides[] = {{true, 0.0f, 1.0f, 500.0f}, {false, 1.01f, 0.0f, 505.0f}};
  for (const auto& slide : slides) {
    const bool opening = slide.opening;
    SCOPED_TRACE(opening ? "opening" : "closing");
    opening ? letterbox->Begin(100.0f) : letterbox->End();
    float elapsed = 0.0f;
    for (int frame = 0; frame < 200; ++frame) {
      ASSERT_TRUE(Step());
      elapsed += m_pScreen->GetLastElapsed();
      const float expected = slide.from + (opening ? 1.0f : -1.0f) * elapsed / 500.0f;
      if (elapsed < slide.slideMs - 1.0f) {
        EXPECT_NEAR(letterbox->m_fProgress, expected, 0.005f) << "after " << elapsed << " ms";
      } else if (elapsed > slide.slideMs + 1.0f) {
        EXPECT_EQ(letterbox->m_fProgress, slide.to) << "after " << elapsed << " ms";
        break;
      }
    }
    EXPECT_GT(elapsed, slide.slideMs);
    EXPECT_EQ(letterbox->IsVisible(), opening);
    if (opening) {  // 100 of 600 units: a sixth of the screen at the top and at the bottom
      EXPECT_EQ(Pixel(midX, topRow + 20) & 0xFFFFFFu, 0u);
      EXPECT_EQ(Pixel(midX, bottomRow) & 0xFFFFFFu, 0u);
    }
  }
  m_pScreen->RemoveObject(letterbox.get());
}

TEST_F(GUIScreenTest, TheMaskSendsTheCursorToTheControlOfItsRegion) {
  constexpr unsigned kLeft = 100, kTop = 120;
  CMaskControlsManager mask("guiMask.bmp", kLeft, kTop);
  ASSERT_EQ(mask.GetMask()->GetWidth(), static_cast<unsigned>(nGuiArt::MASK_WIDTH));
  std::vector<int> entered;
  std::vector<std::unique_ptr<CLoggedRegion>> regions;
  for (const nGuiArt::ST_MASK_REGION& region : nGuiArt::MASK_REGIONS) {
    regions.push_back(std::make_unique<CLoggedRegion>(region.index, entered));
    mask.SetControl(regions.back().get(), region.index);
  }
  m_pScreen->AddObjectNotOwned(&mask);

  struct ST_CASE {
    int x, y, control;  // 0: no control
  };
  std::vector<ST_CASE> cases;
  for (const nGuiArt::ST_MASK_REGION& region : nGuiArt::MASK_REGIONS) cases.push_back({region.x, region.y, region.index});
  cases.push_back({nGuiArt::MASK_EMPTY_X, nGuiArt::MASK_EMPTY_Y, 0});
  cases.push_back({nGuiArt::MASK_WIDTH + 40, nGuiArt::MASK_HEIGHT / 2, 0});  // right of the mask
  for (const ST_CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    entered.clear();
    MoveTo(static_cast<int>(kLeft) + c.x, static_cast<int>(kTop) + c.y);
    if (c.control == 0) {
      EXPECT_TRUE(entered.empty());
    } else {
      EXPECT_EQ(entered, std::vector<int>{c.control});
    }
  }
  m_pScreen->RemoveObject(&mask);
}

TEST_F(GUIScreenTest, EscapeGoesBackToTheTitleScreenAndF2OpensTheScreenAgain) {
  CTestScene* title = m_Game.Engine()->GetFirstScene();
  Key("Escape");
  ASSERT_TRUE(m_Game.RunUntil([&] { return m_Game.Engine()->GetCurrentScene() == title; }, 20));
  ASSERT_TRUE(Step());
  Key("F2");
  ASSERT_TRUE(m_Game.RunUntil([&] { return CurrentScreen() == m_pScreen; }, 20));
  EXPECT_EQ(Item("SlotSword"), "Sword");
}

}  // namespace
