// The unit info panel: where it opens and follows the cursor, when it opens and closes, what
// it shows of a creature, the layouts it refuses, and its portrait drawn into its own
// rectangle with the full screen and the camera given back afterwards.
#include "tactic/UnitInfoWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "render/EffectManager.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "script/ReadInterfaceDat.h"
#include "tactic/TacticTroop.h"
#include "tests/gui/CursorFixture.h"
#include "tests/mesh/GdlFixture.h"
#include "tests/render/FlatColourEffect.h"
#include "tests/render/FontFixture.h"
#include "tests/support/ContentFile.h"
#include "tests/support/TempDir.h"
#include "tests/tactic/CreatureTestEnv.h"
#include "tests/world/ModelBytes.h"

namespace {

// --- Corners (no device).

TEST(UnitInfoWindowCorners, TheFirstCornerIsOppositeTheCursorsQuadrant) {
  const struct {
    float x, y;
    int corner;
  } cases[] = {{100, 100, 2}, {700, 100, 3}, {100, 500, 1}, {700, 500, 0},
               {399, 299, 2}, {400, 299, 3}, {399, 300, 1}, {400, 300, 0}};  // the halves' edges
  for (const auto& c : cases)
    EXPECT_EQ(CUnitInfoWindow::ChooseFirstCorner(c.x, c.y, 800, 600), c.corner) << c.x << ", " << c.y;
}

TEST(UnitInfoWindowCorners, AShownPanelMovesOnlyWhenTheCursorEntersACornerZone) {
  // The zones are 320 x 240 on an 800 x 600 screen.
  const struct {
    float x, y;
    int current, corner;
  } cases[] = {
      {10, 10, 0, 2},    {10, 590, 0, 1},   {790, 10, 0, 3},  {790, 590, 2, 0},  // the four zones
      {319, 239, 0, 2},  {481, 361, 2, 0},                                       // just inside
      {320, 10, 0, 0},   {10, 240, 3, 3},   {480, 590, 1, 1}, {790, 360, 2, 2},  // just outside
      {400, 300, 3, 3},  {400, 300, CUnitInfoWindow::NO_CORNER, CUnitInfoWindow::NO_CORNER},  // the middle
  };
  for (const auto& c : cases)
    EXPECT_EQ(CUnitInfoWindow::ChooseShownCorner(c.x, c.y, 800, 600, c.current), c.corner) << c.x << ", " << c.y;
}

TEST(UnitInfoWindowCorners, CornersKeepEightPixelsFromTheScreensEdges) {
  D3DXVECTOR2 corners[4];
  CUnitInfoWindow::ComputeCorners(1024, 768, 200, 150, corners);
  const float expected[4][2] = {{8, 8}, {816, 8}, {816, 610}, {8, 610}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(corners[k].x, expected[k][0]) << k;
    EXPECT_EQ(corners[k].y, expected[k][1]) << k;
  }
}

// --- The panel on a device.

constexpr std::uint32_t kInfoPanelColour = 0xFF204080u;
constexpr std::uint32_t kInfoPortraitColour = 0xFFE0C020u;
constexpr std::uint32_t kInfoBarLeft = 0xFFFF0000u;
constexpr std::uint32_t kInfoBarRight = 0xFF00FF00u;

// A panel of 100 x 80 with a portrait of 40 x 50 at (10, 10), the unit's name, a title, two
// labelled values (one the creatures have, in another case, and one they lack), a health
// bar of 40 x 4 and one more picture.
const char* const kInfoLayout = R"(
#scene UnitInfoWindow {
  #background panel.tga panelfx
  #delay 30
  #text { "<UnitName>" 50 12 "|" white.tga 10 ftest  Title 5 75 "<" white.tga 8 ftest }
  #inscription {
    "Health:" 52 30 "<" white.tga 8 ftest 52 40 "<" white.tga 8 ftest "-"
    "Armour:" 52 50 "<" white.tga 8 ftest 52 60 "<" white.tga 8 ftest "-"
  }
  #unitwindow 10 10 40 50
  #images panelfx { bar.tga 10 64 40 4  pic.tga 60 66 8 8 }
}
)";

// A wolf unit over a quad model of 2 x 2 standing on the origin.
constexpr const char* kInfoWolfUnit = R"(
Unit = { Wolf = { Animation = {
  WaitTactical = { { "wolfclip", 0, 0, 0, 1 } }, MoveTactical = { { "wolfclip", 0, 0, 0, 1 } },
  Attack = { { "wolfclip", 0, 0, 0, 1 } }, RangeAttack = { { "wolfclip", 0, 0, 0, 1 } },
  Defense = { { "wolfclip", 0, 0, 0, 1 } }, Death = { { "wolfclip", 0, 0, 0, 1 } },
  Cast = { { "wolfclip", 0, 0, 0, 1 } },
} } }
)";

// An effect whose pass fails, as a driver or a broken model might make drawing fail.
class CInfoFailingEffect : public EffectManager::_ChangableEffect {
 public:
  using _ChangableEffect::_ChangableEffect;
  void BeginPass(UINT /*pass*/) override { THROW_GAME_EXCEPTION("the pass failed"); }
};

class UnitInfoWindowTest : public CCursorFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::vector<nGdlTest::ST_GDL_FRAME_DESC> frames = {{0, 0}};
    nGdlTest::ST_GDL_MODEL_DESC model;
    model.m_Nodes = {nGdlTest::AnimatedQuad("wolf", -1, 0, 1, 2, 0, {0}, frames)};
    const float min[3] = {-1, 0, -0.5f}, max[3] = {1, 2, 0.5f};
    nModelWrite::SetBoxFromBounds(model, min, max);
    const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
    const std::string source = std::string(CORVANEX_SOURCE_DIR) + "/content/";
    for (const char* effect : {"creature.fx", "creatureenemy.fx", "unittoshadow.fx", "unitsshadow.fx",
                               "healthbar3d.fx", "objectsnodiffuse.fx", "panelfx.fx"})
      m_Env.Add(effect, TEXTURE_ONLY_EFFECT);
    m_Env.Add("standart3d.fx", FlatColourEffect(kInfoPortraitColour))
        .Add("text.fx", ReadWholeFile(source + "text.fx"))
        .Add("iskull.dds", MakeFontDds(4))
        .Add("wolfclip.gdl", std::string(bytes.begin(), bytes.end()))
        .Add("panel.tga", MakeSolidTga(100, 80, kInfoPanelColour))
        .Add("bar.tga", MakeTga(8, 4, ST_QUADRANTS{{kInfoBarLeft, kInfoBarRight, kInfoBarLeft, kInfoBarRight}}))
        .Add("pic.tga", MakeSolidTga(4, 4, 0xFF0000FFu))
        .Add("white.tga", MakeSolidTga(4, 4, 0xFFFFFFFFu))
        .Add("ftest.dds", MakeFontDds())
        .Add("ftest.dat", MakeGlyphs({{' ', 0.25f}}).Serialize())
        .Add("interface.dat", kInfoLayout);
  // The demo's own layout and what it names.
  const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
  m_Env.Add("demo.dat", ContentFile("Interface.dat"))
        .Add("default2dalpha.fx", ReadWholeFile(source + "Default2DAlpha.fx"))
        .Add("guiwindow.tga", ReadWholeFile(generated + "guiWindow.tga"))
        .Add("coloryellow.tga", ReadWholeFile(generated + "colorYellow.tga"))
        .Add("colorwhiteblue.tga", ReadWholeFile(generated + "colorWhiteBlue.tga"))
        .Add("fcenturygothic.dds", ReadWholeFile(generated + "fCenturyGothic.dds"))
        .Add("fcenturygothic.dat", ReadWholeFile(generated + "fCenturyGothic.dat"));
    AddBrokenLayouts();
    MountCursors(CursorsDat());
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pTextManager = std::make_unique<CTextManager>();
    m_pTextManager->SetCurrent();
    m_pCreatures = std::make_unique<CCreatureTestEnv>();
    m_pCreatures->m_Lua.Run(kInfoWolfUnit);
    CTacticTroop* troop = m_pCreatures->Troop(1, 2, "{Health = 12}");
    m_pWolf = troop->m_live[0];
    m_pOther = troop->m_live[1];
  }

  void TearDown() override {
    m_pWindow.reset();
    m_pCreatures.reset();
    m_pTextManager.reset();
    KillSingleton<CReadInterfaceDat>();
    CCursorFixture::TearDown();
  }

  // The layouts of the refusal test, "bad<n>.dat".
  void AddBrokenLayouts();

  void MakeWindow() { m_pWindow = std::make_unique<CUnitInfoWindow>(&m_pPointed, m_pCursor); }

  void PointAt(CTacticCreature* creature, float x, float y) {
    m_pPointed = creature;
    m_pCursor->SetPosition(x, y);
  }

  // Opens the panel on the creature with the cursor at (x, y).
  void Open(CTacticCreature* creature, float x, float y) {
    PointAt(creature, x, y);
    for (int step = 0; step < 30; ++step) m_pWindow->FixedUpdate();
    ASSERT_TRUE(m_pWindow->IsShown());
  }

  // Every object and text stands at the corner plus its offset.
  void ExpectPlacedAt(int corner) const {
    const D3DXVECTOR2 origin = m_pWindow->GetCornerPosition(corner);
    EXPECT_EQ(m_pWindow->GetCorner(), corner);
    EXPECT_EQ(m_pWindow->m_vPosition.x, origin.x);
    EXPECT_EQ(m_pWindow->m_vPosition.y, origin.y);
    for (const auto& object : m_pWindow->GetObjects()) {
      EXPECT_EQ(object.m_pObject->m_vPosition.x, origin.x + object.m_fX);
      EXPECT_EQ(object.m_pObject->m_vPosition.y, origin.y + object.m_fY);
    }
    for (const auto& text : m_pWindow->GetTexts()) {
      EXPECT_EQ(text.m_pString->m_vPosition.x, origin.x + text.m_fX);
      EXPECT_EQ(text.m_pString->m_vPosition.y, origin.y + text.m_fY);
    }
  }

  bool TextsVisible(bool visible) const {
    for (const auto& text : m_pWindow->GetTexts())
      if (text.m_pString->IsVisible() != visible) return false;
    return true;
  }

  std::unique_ptr<CTextManager> m_pTextManager;
  std::unique_ptr<CCreatureTestEnv> m_pCreatures;
  std::unique_ptr<CUnitInfoWindow> m_pWindow;
  CCursor* m_pCursor = nullptr;
  CTacticCreature* m_pPointed = nullptr;
  CTacticCreature* m_pWolf = nullptr;
  CTacticCreature* m_pOther = nullptr;
};

TEST_F(UnitInfoWindowTest, ReadsItsLayoutHiddenAndWithItsCornersForThePanelsSize) {
  MakeWindow();
  EXPECT_FALSE(m_pWindow->IsShown());
  EXPECT_FALSE(m_pWindow->IsVisible());
  EXPECT_EQ(m_pWindow->GetCorner(), CUnitInfoWindow::NO_CORNER);
  EXPECT_EQ(m_pWindow->GetDelay(), 30);
  EXPECT_EQ(m_pWindow->m_vSize.x, 100.0f);
  EXPECT_EQ(m_pWindow->m_vSize.y, 80.0f);
  // The screen is 320 x 240.
  EXPECT_EQ(m_pWindow->GetCornerPosition(2).x, 212.0f);
  EXPECT_EQ(m_pWindow->GetCornerPosition(2).y, 152.0f);
  ASSERT_EQ(m_pWindow->GetTexts().size(), 6u);  // two texts, two labels and two values
  EXPECT_TRUE(TextsVisible(false));
  ASSERT_NE(m_pWindow->GetNameText(), nullptr);
  EXPECT_EQ(m_pWindow->GetNameText()->GetText(), "<UnitName>");
  ASSERT_EQ(m_pWindow->GetValueKeys().size(), 2u);
  EXPECT_EQ(m_pWindow->GetValueKeys()[0].m_sKey, "health");
  ASSERT_EQ(m_pWindow->GetObjects().size(), 3u);  // portrait, health bar, picture
  EXPECT_EQ(m_pWindow->GetObjects()[0].m_pObject, m_pWindow->GetPortrait());
  EXPECT_EQ(m_pWindow->GetObjects()[1].m_pObject, m_pWindow->GetHealthBar());
  EXPECT_EQ(m_pWindow->GetHealthBar()->GetFullWidth(), 40.0f);
}

TEST_F(UnitInfoWindowTest, OpensAfterThirtyVisibleRestingStepsOnOneCreature) {
  MakeWindow();
  // Driven as a collector drives it: one fixed step per update of that length.
  PointAt(m_pWolf, 10, 10);
  m_pCursor->SetVisible(false);
  for (int step = 0; step < 40; ++step) m_pWindow->Update(FIXED_STEP_MS);
  EXPECT_EQ(m_pWindow->GetRestCounter(), 0) << "a hidden cursor does not count";
  m_pCursor->SetVisible(true);
  for (int step = 0; step < 20; ++step) m_pWindow->Update(FIXED_STEP_MS);
  PointAt(m_pOther, 10, 10);
  for (int step = 0; step < 29; ++step) m_pWindow->Update(FIXED_STEP_MS);
  EXPECT_FALSE(m_pWindow->IsShown()) << "the count starts again on another creature";
  m_pWindow->Update(FIXED_STEP_MS);
  ASSERT_TRUE(m_pWindow->IsShown());
  EXPECT_TRUE(m_pWindow->IsVisible());
  EXPECT_TRUE(TextsVisible(true));
  ExpectPlacedAt(2);  // the cursor in the top left: the bottom right corner

  // Filled for the creature: its name, its health (the key matched in any case), the bar;
  // a value the creature lacks keeps its text.
  EXPECT_EQ(m_pWindow->GetShownCreature(), m_pOther);
  EXPECT_EQ(m_pWindow->GetPortrait()->GetCreature(), m_pOther);
  EXPECT_EQ(m_pWindow->GetNameText()->GetText(), "Wolf");
  EXPECT_EQ(m_pWindow->GetValueKeys()[0].m_pValue->GetText(), "12");
  EXPECT_EQ(m_pWindow->GetValueKeys()[1].m_pValue->GetText(), "-");
  EXPECT_FLOAT_EQ(m_pWindow->GetHealthBar()->GetFraction(), 1.0f);
}

TEST_F(UnitInfoWindowTest, FollowsTheCornerZonesRefillsForANewCreatureAndHidesForNone) {
  MakeWindow();
  Open(m_pWolf, 300, 230);  // the bottom right quadrant: the top left corner
  ExpectPlacedAt(0);

  m_pCursor->SetPosition(160, 120);  // the middle keeps the corner
  m_pWindow->Update(0.0f);
  ExpectPlacedAt(0);
  m_pCursor->SetPosition(20, 20);  // the top left zone
  m_pWindow->Update(0.0f);
  ExpectPlacedAt(2);

  m_pOther->SetHealth(6);
  m_pPointed = m_pOther;
  m_pWindow->Update(0.0f);
  EXPECT_EQ(m_pWindow->GetShownCreature(), m_pOther);
  EXPECT_EQ(m_pWindow->GetValueKeys()[0].m_pValue->GetText(), "6");
  EXPECT_FLOAT_EQ(m_pWindow->GetHealthBar()->GetFraction(), 0.5f);
  EXPECT_FLOAT_EQ(m_pWindow->GetHealthBar()->m_vSize.x, 20.0f);

  m_pPointed = nullptr;
  m_pWindow->Update(0.0f);
  EXPECT_FALSE(m_pWindow->IsShown());
  EXPECT_FALSE(m_pWindow->IsVisible());
  EXPECT_EQ(m_pWindow->GetShownCreature(), nullptr);
  EXPECT_EQ(m_pWindow->GetRestCounter(), 0);
  EXPECT_TRUE(TextsVisible(false));
}

TEST_F(UnitInfoWindowTest, TheBarIsEmptyForNoFullHealthAndNeverOverflows) {
  MakeWindow();
  NUnitInfoWindow::CHealthBar* bar = m_pWindow->GetHealthBar();
  const struct {
    int live, full;
    float fraction;
  } cases[] = {{5, 10, 0.5f}, {10, 10, 1.0f}, {0, 0, 0.0f}, {3, 0, 0.0f}, {3, -4, 0.0f}, {15, 10, 1.0f}, {-2, 10, 0.0f}};
  for (const auto& c : cases) {
    bar->SetHealth(c.live, c.full);
    EXPECT_FLOAT_EQ(bar->GetFraction(), c.fraction) << c.live << " / " << c.full;
    EXPECT_FLOAT_EQ(bar->m_vSize.x, 40.0f * c.fraction) << c.live << " / " << c.full;
  }
  bar->SetFraction(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(bar->GetFraction(), 0.0f);
}

// A number too long for a float reads as infinity.
const std::string kInfoHuge(60, '9');

const struct {
  const char* name;
  std::string layout;
} kInfoBrokenLayouts[] = {
    {"no record", "#scene Other { #delay 3 }"},
    {"a negative portrait width", "#scene UnitInfoWindow { #background panel.tga panelfx #unitwindow 0 0 -5 10 }"},
    {"an infinite portrait x", "#scene UnitInfoWindow { #background panel.tga panelfx #unitwindow " + kInfoHuge + " 0 }"},
    {"a negative delay", "#scene UnitInfoWindow { #background panel.tga panelfx #delay -1 }"},
    {"an endless delay", "#scene UnitInfoWindow { #background panel.tga panelfx #delay " + kInfoHuge + " }"},
    {"a negative picture height",
     "#scene UnitInfoWindow { #background panel.tga panelfx #images panelfx { bar.tga 0 0 4 -4 } }"},
    {"a negative text size",
     "#scene UnitInfoWindow { #background panel.tga panelfx #text { T 0 0 \"<\" white.tga -8 ftest } }"},
};

// A layout of more texts than the thousand a fixed store would hold.
std::string ManyInfoTexts() {
  std::string layout = "#scene UnitInfoWindow { #background panel.tga panelfx #text {";
  for (int k = 0; k < 1010; ++k) layout += " T" + std::to_string(k) + " 1 2 \"<\" white.tga 8 ftest";
  return layout + " } }";
}

void UnitInfoWindowTest::AddBrokenLayouts() {
  int n = 0;
  for (const auto& broken : kInfoBrokenLayouts) m_Env.Add("bad" + std::to_string(n++) + ".dat", broken.layout);
  m_Env.Add("many.dat", ManyInfoTexts());
}

TEST_F(UnitInfoWindowTest, RefusesAMissingRecordAndValuesOutOfRangeNamingTheRecord) {
  int n = 0;
  for (const auto& broken : kInfoBrokenLayouts) {
    CSingleton<CReadInterfaceDat>::Instance()->Read("bad" + std::to_string(n++) + ".dat");
    try {
      MakeWindow();
      ADD_FAILURE() << broken.name << " was accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find("UnitInfoWindow"), std::string::npos) << broken.name << ": " << e.what();
    }
  }
}

// The panel keeps its texts in a growing store; the text system's own buffers hold far fewer
// strings than a thousand, so such a layout is refused by them, and every string made
// before gives its buffers back: a panel can be made again at once.
TEST_F(UnitInfoWindowTest, ALayoutOfMoreTextsThanTheTextBuffersHoldIsRefusedCleanly) {
  CSingleton<CReadInterfaceDat>::Instance()->Read("many.dat");
  EXPECT_THROW(MakeWindow(), CGameException);
  CSingleton<CReadInterfaceDat>::Instance()->Read("interface.dat");
  MakeWindow();
  EXPECT_EQ(m_pWindow->GetTexts().size(), 6u);
}

TEST_F(UnitInfoWindowTest, TheDemoLayoutShowsAUnitsNameAndBattleParameters) {
  CSingleton<CReadInterfaceDat>::Instance()->Read("demo.dat");
  MakeWindow();
  EXPECT_EQ(m_pWindow->GetDelay(), 30);
  Open(m_pWolf, 10, 10);
  EXPECT_EQ(m_pWindow->GetNameText()->GetText(), "Wolf");
  std::string values;
  for (const auto& value : m_pWindow->GetValueKeys()) values += value.m_sKey + "=" + value.m_pValue->GetText() + " ";
  EXPECT_EQ(values, "health=12 damage=3 speed=4 ");
  EXPECT_EQ(m_pWindow->GetPortrait()->GetDeviceViewport().Width, 60u);
  EXPECT_EQ(m_pWindow->GetHealthBar()->GetFullWidth(), 56.0f);
}

TEST_F(UnitInfoWindowTest, ThePortraitDrawsInItsRectangleAndGivesTheFullScreenBack) {
  MakeWindow();
  Open(m_pWolf, 10, 10);  // the panel at (212, 152); the portrait at (222, 162), 40 x 50
  CCamera* camera = CRenderObject::s_pCamera;
  const D3DXMATRIX view = camera->GetView();
  // Half the health: the bar (40 x 4 at (222, 216)) shows the left half of its picture.
  m_pWindow->GetHealthBar()->SetFraction(0.5f);
  m_pWindow->GetHealthBar()->UpdateNow();

  BeginFrame();
  m_pWindow->Render();
  D3DVIEWPORT9 after{};
  g_pD3DDevice->GetViewport(&after);
  g_pD3DDevice->EndScene();
  const ST_PIXELS pixels = m_Env.ReadBack();

  EXPECT_EQ(after.X, 0u);
  EXPECT_EQ(after.Y, 0u);
  EXPECT_EQ(after.Width, 320u);
  EXPECT_EQ(after.Height, 240u);
  EXPECT_EQ(std::memcmp(&camera->GetView(), &view, sizeof(view)), 0);
  EXPECT_TRUE(RgbNear(pixels.At(242, 187), kInfoPortraitColour, 8)) << std::hex << pixels.At(242, 187);
  EXPECT_TRUE(RgbNear(pixels.At(300, 225), kInfoPanelColour, 8)) << std::hex << pixels.At(300, 225);
  // The model fills the rectangle's width: nothing of it spills onto the panel beside it.
  EXPECT_TRUE(RgbNear(pixels.At(216, 187), kInfoPanelColour, 8)) << std::hex << pixels.At(216, 187);
  EXPECT_TRUE(RgbNear(pixels.At(100, 100), kCursorClear, 8)) << std::hex << pixels.At(100, 100);
  EXPECT_TRUE(RgbNear(pixels.At(224, 217), kInfoBarLeft, 8)) << std::hex << pixels.At(224, 217);
  EXPECT_TRUE(RgbNear(pixels.At(239, 217), kInfoBarLeft, 8)) << "cut, not squeezed: " << std::hex << pixels.At(239, 217);
  EXPECT_TRUE(RgbNear(pixels.At(250, 217), kInfoPanelColour, 8)) << std::hex << pixels.At(250, 217);

  // A draw that fails gives the viewport and the camera back all the same.
  CInfoFailingEffect failing("standart3d");
  m_pWindow->GetPortrait()->SetEffect(&failing);
  BeginFrame();
  EXPECT_THROW(m_pWindow->Render(), CGameException);
  g_pD3DDevice->GetViewport(&after);
  g_pD3DDevice->EndScene();
  EXPECT_EQ(after.Width, 320u);
  EXPECT_EQ(after.Height, 240u);
  EXPECT_EQ(std::memcmp(&camera->GetView(), &view, sizeof(view)), 0);
  m_pWindow->GetPortrait()->SetEffect(nullptr);
}

}  // namespace
