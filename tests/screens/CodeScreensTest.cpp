// The screens built from layout records: the backdrop captured without sampling the texture
// it draws into, the data-described 2D screen (frame, texts, pictures, alpha or mask buttons,
// the ways out) and the battle victory screen (rewards from the battle total, loss lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "gui/AlphaControlManager.h"
#include "gui/CursorTexture.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskTexture.h"
#include "render/BackBufferTexture.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "screens/2DScene.h"
#include "screens/CodeScene.h"
#include "screens/LayoutValues.h"
#include "screens/TLEndVictoryScene.h"
#include "script/ReadInterfaceDat.h"
#include "tactic/BattleCalculation.h"
#include "tests/core/BitmapFixture.h"
#include "gui/GUIScene.h"
#include "tests/gui/CursorFixture.h"
#include "tests/render/FontFixture.h"
#include "tests/render/SurfacePixels.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeGUIHost.h"

namespace {

constexpr std::uint32_t kGreenScreens = 0xFF00C000u;

// Layouts of the tests: the frame picture is 100 x 80, so on the 320 x 240 screen it stands
// at (110, 80).
const char* const kScreensLayouts = R"(
#scene Empty { #background frame.tga solid }
#scene Alpha {
  #background frame.tga solid
  #text { Title 50 5 "|" white.tga 8 ftest }
  #inscription { Label 10 20 "<" white.tga 8 ftest 60 20 "<" white.tga 8 ftest Value }
  #images solid { pic.tga 4 6 8 8  pic.tga 20 30 10 10 }
  #buttonsalpha solid { first btn.tga 10 40 20 10  second btn.tga 40 40 20 10 }
  #buttonsmask solid { never btn.tga 1 10 60 20 10 }
}
#scene Mask {
  #background frame.tga solid
  #mask mask.bmp
  #buttonsmask solid { first btn.tga 1 10 40 20 10  second btn.tga 2 40 40 20 10 }
  #buttonsalpha solid { never btn.tga 10 60 20 10 }
}
#scene Hostile {
  #background frame.tga solid
  #text { Far 1000000000000000000000000000000000000000000 -1000000000000000000000000000000000000000000 "?" white.tga -8 ftest }
  #images solid { pic.tga -5 -5 -10 -20 }
  #buttonsalpha solid { odd btn.tga 1000000000000000000000000000000000000000000 5 -3 -3 }
}
#scene TacticalEndVictory {
  #background frame.tga solid
  #text { Victory 50 5 "|" white.tga 8 ftest }
  #inscription {
    Experience 10 20 ">" white.tga 8 ftest 12 20 "<" white.tga 8 ftest "0"
    Gold 10 30 ">" white.tga 8 ftest 12 30 "<" white.tga 8 ftest "0"
    Kills 10 40 ">" white.tga 8 ftest 12 40 "<" white.tga 8 ftest "7"
  }
  #places {
    Enemy 5 50 "<" white.tga 8 ftest 10  40 50 ">" white.tga 8 ftest 12  EnemyNone 20 50 "|" white.tga 8 ftest
    Hero 55 50 "<" white.tga 8 ftest 10  90 50 ">" white.tga 8 ftest 12  HeroNone 70 50 "|" white.tga 8 ftest
  }
  #images solid { pic.tga 2 70 8 8 }
}
)";

// The mask of "Mask": 100 x 80, slot 1 over the first button, 2 over the second.
std::string ScreensMaskBmp() {
  CBitmapFixture bmp;
  bmp.m_nWidth = 100;
  bmp.m_nHeight = 80;
  bmp.ClearPixels();
  for (std::int32_t y = 0; y < 80; ++y)
    for (std::int32_t x = 0; x < 100; ++x) {
      std::uint32_t slot = 0;
      if (y >= 40 && y < 50 && x >= 10 && x < 30) slot = 1;
      if (y >= 40 && y < 50 && x >= 40 && x < 60) slot = 2;
      bmp.SetPixel(x, 79 - y, slot << 8);
    }
  return bmp.Build();
}

class CodeScreensTest : public CCursorFixture {
 protected:
  void SetUp() override {
    // The archive is written when the cursor set-up mounts it: the files go in first.
    const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
    m_Env.Add("text.fx", ReadWholeFile(content / "text.fx"))
        .Add("backbuffer.fx", ReadWholeFile(content / "BackBuffer.fx"))
        .Add("solid.fx", TEXTURE_ONLY_EFFECT)
        .Add("checkers.fx", ContentFile("Checkers.fx"))
        .Add("checkers.tga", ContentFile("checkers.tga"))
        .Add("frame.tga", MakeSolidTga(100, 80, 0xFF3050A0u))
        .Add("pic.tga", MakeSolidTga(4, 4, 0xFF0000FFu))
        .Add("btn.tga", MakeSolidTga(4, 4, 0xFFFFFFFFu))
        .Add("white.tga", MakeSolidTga(4, 4, 0xFFFFFFFFu))
        .Add("green.tga", MakeSolidTga(4, 4, kGreenScreens))
        .Add("mask.bmp", ScreensMaskBmp())
        .Add("ftest.dds", MakeFontDds())
        .Add("ftest.dat", MakeGlyphs({{' ', 0.25f}}).Serialize())
        // The frame counter's font and colour.
        .Add("fcenturygothic.dds", MakeFontDds())
        .Add("fcenturygothic.dat", MakeGlyphs({{' ', 0.25f}}).Serialize())
        .Add("coloryellow.tga", MakeSolidTga(4, 4, 0xFFFFFF00u))
        .Add("interface.dat", kScreensLayouts);
    CCursorFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MountCursors(CursorsDat());
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pInput = CSingleton<CInput>::Instance();
    CSingleton<CBackBufferTexture>::Instance()->Init();
  }
  void TearDown() override {
    KillSingleton<CBattleCalculation>();
    KillSingleton<CReadInterfaceDat>();
    KillSingleton<CBackBufferTexture>();
    CCursorFixture::TearDown();
  }

  // One frame's input: the cursor at (x, y) and these button events, no keys.
  void Input(float x, float y, std::initializer_list<NInput::E_BC_TYPE> buttons = {}) {
    m_pCursor->SetPosition(x, y);
    m_pInput->m_Buttons.Clear();
    for (NInput::E_BC_TYPE b : buttons) m_pInput->m_Buttons.Push(b);
    m_pInput->m_Keys.Clear();
  }

  CFakeGUIHost m_GUIHost;
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;

  static std::unique_ptr<C2DScene> Built(const char* name) {
    auto scene = std::make_unique<C2DScene>(name);
    scene->Build();
    return scene;
  }

  // One frame of the screen with that input: the cursor at (x, y), these buttons and keys.
  template <class Scene>
  bool Leaves(Scene& scene, float x, float y, std::initializer_list<NInput::E_BC_TYPE> buttons,
              std::initializer_list<NInput::ST_KEY_TYPE> keys = {}) {
    Input(x, y, buttons);
    for (const NInput::ST_KEY_TYPE& key : keys) m_pInput->m_Keys.Push(key);
    m_GUIHost.m_Requests.clear();
    scene.OnFrame();
    return m_GUIHost.m_Requests.size() == 1 && m_GUIHost.m_Requests[0] == E_GUI_ENGINE_REQUEST::NextScene;
  }

  template <class Scene>
  static std::vector<std::string> Texts(const Scene& scene) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < scene.GetStringCount(); ++i) texts.push_back(scene.GetString(i)->GetText());
    return texts;
  }
  template <class Scene>
  static const CRenderString* Find(const Scene& scene, const std::string& text) {
    for (std::size_t i = 0; i < scene.GetStringCount(); ++i)
      if (scene.GetString(i)->GetText() == text) return scene.GetString(i);
    return nullptr;
  }
  template <class Scene>
  static int CountOf(const Scene& scene, const std::string& text) {
    const std::vector<std::string> texts = Texts(scene);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }

  static std::unique_ptr<CTLEndVictoryScene> Victory(int total, const ArmyList& heroBefore, const ArmyList& enemyBefore,
                                                     const ArmyList& heroAfter, const ArmyList& enemyAfter) {
    CSingleton<CBattleCalculation>::Instance()->m_nScore = total;
    return std::make_unique<CTLEndVictoryScene>(heroBefore, enemyBefore, heroAfter, enemyAfter, nullptr);
  }
};

constexpr NInput::ST_KEY_TYPE kEscapeDown{1, 1};

}  // namespace

// The capture of a scene that shows the back-buffer texture itself: what it shows is the
// texture's picture from before the capture, as if it were any other picture, never the
// half-drawn target.
TEST_F(CodeScreensTest, CaptureOfASceneShowingTheTextureDrawsItsOldPicture) {
  CBackBufferTexture* texture = CSingleton<CBackBufferTexture>::Instance();
  // The reference: a scene of a plain green picture, captured.
  CCodeScene plain("plain");
  auto* green = new CMeshObject2DRes("solid");
  plain.AddObject(green);
  green->LoadTexture("green.tga", 0);
  green->SetSize(g_fScreenWidth, g_fScreenHeight);
  green->UpdateNow();
  CRenderObject::s_pCamera->ResetMode();
  CCodeScene::CaptureBackdrop(&plain);
  const ST_PIXELS reference = ReadSurface(texture->GetSurface());
  ASSERT_GT(reference.m_nWidth, 0u);
  // The shade lets the picture through: green dominates every pixel.
  for (unsigned y = 0; y < reference.m_nHeight; y += 17)
    for (unsigned x = 0; x < reference.m_nWidth; x += 13)
      ASSERT_GT((reference.At(x, y) >> 8) & 0xFFu, 0x30u) << x << ", " << y;

  // The texture holds plain green; a scene showing it is captured.
  texture->BeginScene();
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kGreenScreens, 1.0f, 0);
  texture->EndScene();
  CCodeScene over("over");
  over.AddBackdropPicture();
  CRenderObject::s_pCamera->ResetMode();
  CCodeScene::CaptureBackdrop(&over);
  const ST_PIXELS captured = ReadSurface(texture->GetSurface());
  ASSERT_EQ(captured.m_nWidth, reference.m_nWidth);
  for (unsigned y = 0; y < captured.m_nHeight; y += 17)
    for (unsigned x = 0; x < captured.m_nWidth; x += 13)
      for (int shift : {0, 8, 16})
        ASSERT_NEAR(static_cast<int>((captured.At(x, y) >> shift) & 0xFFu),
                    static_cast<int>((reference.At(x, y) >> shift) & 0xFFu), 3)
            << x << ", " << y << " channel " << shift;
}

TEST_F(CodeScreensTest, EmptyLayoutHasOnlyTheBackdropAndACentredFrame) {
  for (const char* name : {"Empty", "NoSuchLayout"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<C2DScene> scene = Built(name);
    EXPECT_EQ(scene->GetStringCount(), 0u);
    EXPECT_EQ(scene->GetPictureCount(), 0u);
    ASSERT_NE(scene->GetFramePicture(), nullptr);
    ASSERT_NE(scene->GetBackgroundPicture(), nullptr);
    EXPECT_EQ(scene->GetBackgroundPicture()->m_vSize, D3DXVECTOR2(320, 240));
    if (std::string(name) == "Empty") {
      EXPECT_EQ(scene->GetFramePicture()->m_vSize, D3DXVECTOR2(100, 80));
      EXPECT_EQ(scene->GetOriginX(), 110.0f);
      EXPECT_EQ(scene->GetOriginY(), 80.0f);
      EXPECT_EQ(scene->GetFramePicture()->m_vPosition, D3DXVECTOR2(110, 80));
    }
    ASSERT_NE(scene->GetAlphaControls(), nullptr);
    EXPECT_TRUE(scene->GetAlphaControls()->m_Controls.empty());
    EXPECT_EQ(scene->GetMaskControls(), nullptr);
    // Escape closes wherever the cursor is.
    EXPECT_TRUE(Leaves(*scene, 160, 120, {}, {kEscapeDown}));
  }
}

TEST_F(CodeScreensTest, NoMaskNameBuildsAlphaButtonsOnly) {
  std::unique_ptr<C2DScene> scene = Built("Alpha");
  ASSERT_NE(scene->GetAlphaControls(), nullptr);
  EXPECT_EQ(scene->GetMaskControls(), nullptr);
  ASSERT_EQ(scene->GetAlphaControls()->m_Controls.size(), 2u);
  const auto* first = dynamic_cast<CMeshObject2D*>(scene->GetAlphaControls()->m_Controls.front());
  ASSERT_NE(first, nullptr);
  // Alpha buttons stand on the virtual 800 x 600 screen: the layout's pixels are scaled to it.
  const float toX = 800.0f / g_fScreenWidth, toY = 600.0f / g_fScreenHeight;
  EXPECT_FLOAT_EQ(first->m_vPosition.x, 120 * toX);
  EXPECT_FLOAT_EQ(first->m_vPosition.y, 120 * toY);
  EXPECT_FLOAT_EQ(first->m_vSize.x, 20 * toX);
  EXPECT_FLOAT_EQ(first->m_vSize.y, 10 * toY);
  EXPECT_EQ(scene->GetAlphaControls()->m_Controls.front()->CControls::m_sName, "first");
  // Texts, then the label and the value of each inscription, all moved by the origin.
  EXPECT_EQ(Texts(*scene), (std::vector<std::string>{"Title", "Label", "Value"}));
  EXPECT_EQ(Find(*scene, "Label")->m_vPosition, D3DXVECTOR2(120, 100));
  EXPECT_EQ(Find(*scene, "Value")->m_vPosition, D3DXVECTOR2(170, 100));
  ASSERT_EQ(scene->GetPictureCount(), 2u);
  EXPECT_EQ(scene->GetPicture(1)->m_vPosition, D3DXVECTOR2(130, 110));
  EXPECT_EQ(scene->GetPicture(1)->m_vSize, D3DXVECTOR2(10, 10));
}

TEST_F(CodeScreensTest, MaskNameBuildsMaskButtonsOverTheMask) {
  std::unique_ptr<C2DScene> scene = Built("Mask");
  EXPECT_EQ(scene->GetAlphaControls(), nullptr);
  CMaskControlsManager* mask = scene->GetMaskControls();
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(mask->GetMask(), nullptr);
  EXPECT_EQ(mask->GetMask()->GetWidth(), 100u);
  ASSERT_NE(mask->GetControl(1), nullptr);
  ASSERT_NE(mask->GetControl(2), nullptr);
  EXPECT_EQ(mask->GetControl(1)->m_sName, "first");
  EXPECT_EQ(mask->GetControl(0), nullptr);
  EXPECT_EQ(mask->GetControl(3), nullptr);
}

// The mask lies under the frame picture wherever the screen puts it: a screen smaller than
// the frame puts its corner off the screen, and the buttons still answer where they are
// drawn. Screen sizes that are no numbers or beyond any screen leave the mask somewhere
// defined (no wrap, no undefined conversion), off the cursor's way.
TEST_F(CodeScreensTest, TheMaskStaysUnderTheFrameOnEveryScreen) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float width = g_fScreenWidth, height = g_fScreenHeight;
  const struct {
    float screenW, screenH;
    int offsetX, offsetY;
    float cursorX, cursorY;
    int hovered;
  } cases[] = {
      {320, 240, 110, 80, 125, 125, 1},                  // the frame inside the screen
      {60, 50, -20, -15, 35, 30, 2},                     // the frame larger than the screen
      {99, 79, 0, 0, 45, 45, 2},                         // half a pixel off: toward zero
      {-1e30f, -1e30f, INT_MIN, INT_MIN, 125, 125, 0},   // no screen could be so
      {1e30f, 1e30f, INT_MAX, INT_MAX, 125, 125, 0},
      {inf, -inf, INT_MAX, INT_MIN, 125, 125, 0},
      {nan, nan, 0, 0, 45, 45, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenW << " x " << c.screenH);
    g_fScreenWidth = c.screenW;
    g_fScreenHeight = c.screenH;
    std::unique_ptr<C2DScene> scene = Built("Mask");
    CMaskControlsManager* mask = scene->GetMaskControls();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->m_nOffsetX, c.offsetX);
    EXPECT_EQ(mask->m_nOffsetY, c.offsetY);
    Input(c.cursorX, c.cursorY);
    mask->Update(0.0f);
    EXPECT_EQ(mask->m_nHovered, c.hovered);
  }
  g_fScreenWidth = width;
  g_fScreenHeight = height;
}

TEST_F(CodeScreensTest, LeftClickClosesOnlyOutsideTheFrame) {
  std::unique_ptr<C2DScene> scene = Built("Empty");
  const struct {
    float x, y;
    NInput::E_BC_TYPE button;
    bool leaves, exitCursor;
  } cases[] = {
      {160, 120, NInput::BC_LEFT_DOWN, false, false},  // inside
      {110, 80, NInput::BC_LEFT_DOWN, false, false},   // the corner counts as inside
      {210, 160, NInput::BC_LEFT_DOWN, false, false},
      {109, 120, NInput::BC_LEFT_DOWN, true, true},  // just left of the frame
      {160, 161, NInput::BC_LEFT_DOWN, true, true},
      {5, 5, NInput::BC_RIGHT_DOWN, false, true},  // a right press does not close
      {5, 5, NInput::BC_LEFT_UP, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Leaves(*scene, c.x, c.y, {c.button}), c.leaves) << c.x << ", " << c.y;
    EXPECT_EQ(scene->IsExitCursorShown(), c.exitCursor) << c.x << ", " << c.y;
    EXPECT_EQ(m_pCursor->GetCursorTexture()->GetCursorName(), c.exitCursor ? "ExitBlue" : "Default");
  }
  // Another key, or Escape released, does not close.
  EXPECT_FALSE(Leaves(*scene, 160, 120, {}, {{2, 1}, {1, 0}}));
}

TEST_F(CodeScreensTest, RebuildReplacesTheContent) {
  std::unique_ptr<C2DScene> scene = Built("Alpha");
  scene->Build();
  EXPECT_EQ(scene->GetStringCount(), 3u);
  EXPECT_EQ(scene->GetPictureCount(), 2u);
}

TEST_F(CodeScreensTest, HostileLayoutNumbersAreTamed) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value, offset, size;
  } cases[] = {{3.5f, 3.5f, 3.5f}, {-4.0f, -4.0f, 0.0f}, {inf, 0.0f, 0.0f}, {-inf, 0.0f, 0.0f}, {nan, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(nLayoutValues::Offset(c.value), c.offset) << c.value;
    EXPECT_EQ(nLayoutValues::Size(c.value), c.size) << c.value;
  }
  for (const auto& [flag, align] : {std::pair{'>', '>'}, {'|', '|'}, {'<', '<'}, {'?', '<'}, {'\0', '<'}})
    EXPECT_EQ(nLayoutValues::Alignment(flag), align);
  // A record of such numbers builds, with every place finite.
  std::unique_ptr<C2DScene> scene = Built("Hostile");
  ASSERT_EQ(scene->GetStringCount(), 1u);
  EXPECT_TRUE(std::isfinite(scene->GetString(0)->m_vPosition.x));
  EXPECT_TRUE(std::isfinite(scene->GetString(0)->m_vPosition.y));
  EXPECT_EQ(scene->GetString(0)->GetAlign(), '<');
  ASSERT_EQ(scene->GetPictureCount(), 1u);
  EXPECT_GE(scene->GetPicture(0)->m_vSize.x, 0.0f);
  ASSERT_EQ(scene->GetAlphaControls()->m_Controls.size(), 1u);
}

TEST_F(CodeScreensTest, VictoryRewardsComeFromTheBattleTotal) {
  const ArmyList army{{"Wolf", 3}};
  std::unique_ptr<CTLEndVictoryScene> scene = Victory(11, army, army, army, army);
  EXPECT_EQ(scene->m_sName, CTLEndVictoryScene::SCENE_NAME);
  EXPECT_EQ(scene->GetBackgroundX(), 110.0f);
  EXPECT_EQ(scene->GetBackgroundY(), 80.0f);
  const std::vector<std::string> expected{"Victory", "Experience", "5", "Gold", "2", "Kills", "7", "EnemyNone",
                                          "HeroNone"};
  EXPECT_EQ(Texts(*scene), expected);
  // Values stand at their descriptions moved by the background's corner.
  EXPECT_EQ(Find(*scene, "5")->m_vPosition, D3DXVECTOR2(122, 100));
  EXPECT_EQ(scene->GetPictureCount(), 1u);
  EXPECT_EQ(m_pCursor->GetCursorTexture()->GetCursorName(), "ExitBlue");
  EXPECT_EQ(*m_pCursor->GetPosition(), D3DXVECTOR2(160, 120));

  const struct {
    int total;
    unsigned experience, gold;
  } rewards[] = {{11, 5, 2}, {0, 0, 0}, {4, 2, 0}, {-7, 0, 0}, {INT_MAX, INT_MAX / 2, INT_MAX / 5}};
  for (const auto& r : rewards) {
    EXPECT_EQ(CTLEndVictoryScene::ExperienceOf(r.total), r.experience) << r.total;
    EXPECT_EQ(CTLEndVictoryScene::GoldOf(r.total), r.gold) << r.total;
  }
}

TEST_F(CodeScreensTest, VictoryListsOnlyTheTroopsThatLostCreatures) {
  std::unique_ptr<CTLEndVictoryScene> scene =
      Victory(0, {{"Archer", 5}, {"Knight", 3}}, {{"Wolf", 4}, {"Bear", 2}}, {{"Archer", 5}, {"Knight", 1}},
              {{"Wolf", 0}, {"Bear", 2}});
  // The first place lists the enemy, the second the hero's side; unchanged troops are left out.
  EXPECT_EQ(CountOf(*scene, "Archer"), 0);
  EXPECT_EQ(CountOf(*scene, "Bear"), 0);
  EXPECT_EQ(CountOf(*scene, "EnemyNone"), 0);
  EXPECT_EQ(CountOf(*scene, "HeroNone"), 0);
  ASSERT_NE(Find(*scene, "Wolf"), nullptr);
  EXPECT_EQ(Find(*scene, "Wolf")->m_vPosition, D3DXVECTOR2(115, 130));
  EXPECT_EQ(Find(*scene, "4")->m_vPosition, D3DXVECTOR2(150, 130));
  EXPECT_EQ(Find(*scene, "Knight")->m_vPosition, D3DXVECTOR2(165, 130));
  EXPECT_EQ(Find(*scene, "2")->m_vPosition, D3DXVECTOR2(200, 130));

  // The loss table: rows step down by their own steps, a grown troop is no loss, two troops
  // of one unit add up, a troop missing from the after-list is lost entirely.
  const struct {
    ArmyList before, after;
    std::map<std::string, std::string> losses;
  } cases[] = {
      {{{"A", 5}}, {{"A", 5}}, {}},
      {{{"A", 5}}, {{"A", 7}}, {}},
      {{{"A", 5}, {"A", 3}}, {{"A", 4}, {"A", 0}}, {{"A", "4"}}},
      {{{"A", 5}, {"B", 3}}, {{"A", 5}}, {{"B", "3"}}},
      {{{"A", INT_MAX}}, {{"A", INT_MIN}}, {{"A", "4294967295"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(CTLEndVictoryScene::CountLosses(c.before, c.after), c.losses);
}

TEST_F(CodeScreensTest, VictoryRowsStepDown) {
  std::unique_ptr<CTLEndVictoryScene> scene =
      Victory(0, {}, {{"Bear", 2}, {"Wolf", 4}}, {}, {{"Bear", 1}, {"Wolf", 1}});
  EXPECT_EQ(Find(*scene, "Bear")->m_vPosition, D3DXVECTOR2(115, 130));
  EXPECT_EQ(Find(*scene, "Wolf")->m_vPosition, D3DXVECTOR2(115, 140));
  EXPECT_EQ(Find(*scene, "3")->m_vPosition, D3DXVECTOR2(150, 142));
  EXPECT_EQ(CountOf(*scene, "HeroNone"), 1);
}

TEST_F(CodeScreensTest, VictoryClosesOnLeftClickOrEscapeOnly) {
  const ArmyList army{{"Wolf", 3}};
  std::unique_ptr<CTLEndVictoryScene> scene = Victory(0, army, army, army, army);
  EXPECT_FALSE(Leaves(*scene, 160, 120, {NInput::BC_RIGHT_DOWN}));
  EXPECT_FALSE(Leaves(*scene, 160, 120, {NInput::BC_LEFT_UP, NInput::BC_MIDDLE_DOWN}));
  EXPECT_FALSE(Leaves(*scene, 160, 120, {}, {{28, 1}, {1, 0}}));
  EXPECT_TRUE(Leaves(*scene, 160, 120, {NInput::BC_LEFT_DOWN}));
  EXPECT_TRUE(Leaves(*scene, 5, 5, {}, {kEscapeDown}));
}
