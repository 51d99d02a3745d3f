// The army screen, the notes book and the statistics screen on a 1024 x 768 offscreen device,
// with the art the content build generates (corvanex-guiart, corvanex-videogen): places by
// rank (any rank read as the nearest of 0..9), the centred layout read back in pixels, the
// mask controls driven by cursor positions and clicks, the book's page turns stepped frame by
// frame, and the statistics screen's rank and way out.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FileSystemArchive.h"
#include "gui/CursorTexture.h"
#include "gui/GUIScene.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskRegion.h"
#include "gui/MaskTexture.h"
#include "render/BackBufferTexture.h"
#include "render/Effect.h"
#include "render/MeshObject2DRes.h"
#include "render/Texture.h"
#include "render/TextManager.h"
#include "screens/ArmyScreenScene.h"
#include "screens/NotesBook.h"
#include "screens/NotesBookScene.h"
#include "screens/StatisticScreenScene.h"
#include "tests/gui/GUIFixture.h"
#include "tests/support/FakeGUIHost.h"
#include "world/Hero.h"

namespace {

// A scene to open the screens over.
class CArmyBackdropScene : public CScene {};

class ArmyScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    const std::filesystem::path videos = std::filesystem::path(CORVANEX_BINARY_DIR) / "content-videos";
    for (const char* effect : {"text.fx", "Default2DAlpha.fx", "BackBuffer.fx", "Checkers.fx", "cursor.fx", "AS.fx",
                               "Notesbook.fx", "NotesPage.fx", "BackGround.fx"})
      Add(effect, ReadWholeFile(content / effect));
    m_Env.Add("notes.bik", ReadWholeFile(videos / "Notes.bik"));
    m_Env.Add("checkers.tga", ReadWholeFile(content / "checkers.tga"));
    for (const auto& entry : std::filesystem::directory_iterator(generated)) {
      const std::string file = entry.path().filename().string();
      bool wanted = false;
      for (const char* prefix : {"AS_", "Notcl", "maskSelectNotes", "Stat_", "Bubbles", "color", "fCenturyGothic"})
        wanted = wanted || file.rfind(prefix, 0) == 0;
      if (wanted) Add(file, ReadWholeFile(entry.path()));
    }
    // Every cursor the cursor's states name, one small picture for all.
    std::string cursors = "#cursors\n{\n";
    for (const char* name : {"Default", "Use", "ExitBlue", "ExitRed", "Camera", "Shoot", "ShootInactive", "ArrowLeft",
                             "ArrowRight", "ArrowUp", "ArrowDown", "CastSpell", "CastSpellInactive"})
      cursors += std::string("  ") + name + " \"cur/any.tga\" 0 0\n";
    m_Env.Add("cursors.dat", cursors + "}\n");
    m_Env.Add("cur/any.tga", MakeSolidTga(4, 4, 0xFF0000FFu));
    m_Env.Add("ground.tga", MakeSolidTga(4, 4, 0xFF20C020u));
    m_Env.Add("panel.tga", MakeSolidTga(4, 4, 0xFFE02020u));
    m_Env.Mount();
    new fs::FileSystemArchive;  // the file layer's environment deletes it
    CReadCursorDat::Instance()->Read();
    CSingleton<CBackBufferTexture>::Instance()->Init();
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pInput = CSingleton<CInput>::Instance();
    m_pHero = std::make_unique<CHero>("Warrior");
  }

  void TearDown() override {
    KillSingleton<CArmyScreenScene>();
    KillSingleton<CNotesBookScene>();
    KillSingleton<CStatisticScreenScene>();
    m_pHero.reset();
    KillSingleton<CBackBufferTexture>();
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
  }

  void Add(const std::string& name, const std::string& bytes) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_Env.Add(lower, bytes);
  }

  // One frame's input for the mask manager: the cursor at (x, y), a left click or not.
  void Hover(CMaskControlsManager* manager, float x, float y, bool click = false) {
    m_pCursor->SetPosition(x, y);
    m_pInput->m_Buttons.Clear();
    manager->Update(0.0f);  // enter / leave at the new position
    if (!click) return;
    m_pInput->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    manager->Update(0.0f);  // the click goes to the control under the cursor
    m_pInput->m_Buttons.Clear();
  }

  ST_PIXELS Draw(CScene* scene) {
    m_pInput->m_Buttons.Clear();
    m_pInput->m_Keys.Clear();
    scene->Update(1.0f);  // places the pictures
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
    scene->Render();
    EXPECT_EQ(g_pD3DDevice->EndScene(), D3D_OK);
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{1024, 768};
  CCursor* m_pCursor = nullptr;
  CInput* m_pInput = nullptr;
  CFakeGUIHost m_GUIHost;
  std::unique_ptr<CHero> m_pHero;
  std::unique_ptr<CArmyBackdropScene> m_pPrevious = std::make_unique<CArmyBackdropScene>();
};

CArmyScreenScene* BuildArmyScreen() {
  CArmyScreenScene* army = CSingleton<CArmyScreenScene>::Instance();
  army->Build();
  return army;
}

// Steps the book's video and the book until the turn ends (a bounded number of steps).
void FinishBookTurn(CNotesBook* book) {
  for (int step = 0; step < 300 && book->IsTurning(); ++step) {
    book->GetVideo()->FixedUpdate();
    book->FixedUpdate();
  }
  EXPECT_FALSE(book->IsTurning());
}

}  // namespace

TEST_F(ArmyScreensTest, ArmyLayoutIsCentredAndPlaceZerosSelectionIsDrawnThere) {
  CArmyScreenScene* army = BuildArmyScreen();
  EXPECT_EQ(army->GetOriginX(), 112.0f);
  EXPECT_EQ(army->GetOriginY(), 84.0f);
  // Opened over no scene: nothing is captured (the capture is the shared base's and has
  // tests of its own), so the pixels are the screen's alone.
  army->Activate(nullptr);
  ASSERT_EQ(army->GetSelectedPlace(), 0);
  EXPECT_EQ(army->GetPlace(0).x, 154.0f);
  EXPECT_EQ(army->GetPlace(0).y, 570.0f);
  EXPECT_EQ(army->GetSelectionPicture()->GetPositionX(), 154.0f);
  EXPECT_EQ(army->GetSelectionPicture()->GetPositionY(), 570.0f);
  const ST_PIXELS pixels = Draw(army);
  ASSERT_EQ(pixels.m_nWidth, 1024u);
  // The selection frame's gold edge at the place's corner; outside the layout's pictures the
  // (empty) backdrop.
  EXPECT_TRUE(RgbNear(pixels.At(156, 572), 0xF0D060u, 24)) << std::hex << pixels.At(156, 572);
  EXPECT_FALSE(RgbNear(pixels.At(150, 566), 0xF0D060u, 24)) << std::hex << pixels.At(150, 566);
  CRenderTestEnv::SaveScreenshot("army_rank0");
}

// Opened from a window over the map (a Lua window that shows the map's captured picture behind
// itself), the places show that picture of the map, not the window: the window's red panel,
// where the places leave the screen open, does not show through.
TEST_F(ArmyScreensTest, ArmyOpenedFromAWindowOverTheMapShowsTheMapNotTheWindow) {
  CArmyScreenScene* army = BuildArmyScreen();
  // The map's picture: a plain green scene captured into the shared texture.
  CArmyBackdropScene map;
  auto* ground = new CMeshObject2DRes("Default2DAlpha");
  map.AddObject(ground);
  ground->LoadTexture("ground.tga", 0);
  ground->SetPosition(0.0f, 0.0f);
  ground->SetSize(1024.0f, 768.0f);
  ground->UpdateNow();
  CCodeScene::CaptureBackdrop(&map);
  // The window: that picture behind it, its red panel on the right, where the places leave
  // the screen open.
  GUIScene window(0);
  window.m_bCapture = true;
  auto* behind = new CMeshObject2DRes("BackBuffer");
  window.AddObject(behind);
  behind->LoadEffect("BackBuffer", true);
  behind->GetEffect()->SetTexture("tBackBuffer", CSingleton<CBackBufferTexture>::Instance()->GetTexture());
  behind->SetSize(1024.0f, 768.0f);
  behind->UpdateNow();
  window.m_pBackBufferPicture = behind;
  auto* panel = new CMeshObject2DRes("Default2DAlpha");
  window.AddObject(panel);
  panel->LoadTexture("panel.tga", 0);
  panel->SetPosition(560.0f, 200.0f);
  panel->SetSize(200.0f, 200.0f);
  panel->UpdateNow();

  army->Activate(&window);
  const ST_PIXELS pixels = Draw(army);
  army->GetNextScene();
  // Inside the panel, away from the places' pictures: the map's green, not the panel's red.
  const std::uint32_t seen = pixels.At(660, 300);
  const int red = static_cast<int>((seen >> 16) & 0xFF), green = static_cast<int>((seen >> 8) & 0xFF);
  EXPECT_GT(green, red) << std::hex << seen;
  EXPECT_GT(green, 32) << std::hex << seen;
  CRenderTestEnv::SaveScreenshot("army_over_window");
}

TEST_F(ArmyScreensTest, ArmyOpensEveryRankAndRanksOutsideTheTableAsTheNearest) {
  CArmyScreenScene* army = BuildArmyScreen();
  for (int rank : {0, 1, 4, 5, 9, 10, 250, -7}) {
    SCOPED_TRACE(rank);
    m_pHero->SetLevel(rank);
    army->Activate(m_pPrevious.get());
    const int clamped = CArmyScreenScene::ClampRank(rank);
    const int hero = CArmyScreenScene::GetHeroPlaceOfRank(clamped);
    EXPECT_EQ(army->GetHeroPlace(), hero);
    EXPECT_EQ(army->GetSelectedPlace(), hero);
    for (int k = -1; k <= CArmyScreenScene::PLACE_COUNT; ++k)
      EXPECT_EQ(army->IsPlaceAccessible(k), k >= 0 && k < 11 && (CArmyScreenScene::GetAccessMask(clamped) >> k & 1u) != 0)
          << k;
    // No rank lines for the first rank; the hero's figure stands on the hero place.
    EXPECT_EQ(army->GetLinesPicture() == nullptr, clamped == 0);
    ASSERT_NE(army->GetHeroPicture(), nullptr);
    EXPECT_EQ(army->GetHeroPicture()->GetPositionX(), army->GetPlace(hero).x);
    EXPECT_EQ(army->GetHeroPicture()->GetPositionY(), army->GetPlace(hero).y);
    EXPECT_EQ(army->GetSoldierPicture()->GetTexture(), army->GetSoldierTexture());
    EXPECT_EQ(army->GetNextScene(), m_pPrevious.get());
    EXPECT_EQ(army->GetHeroPicture(), nullptr);
    EXPECT_EQ(army->GetAccessedPicture(), nullptr);
  }
}

TEST_F(ArmyScreensTest, ArmyClicksSelectOpenPlacesOnlyAndTheOutsideLeaves) {
  m_pHero->SetLevel(1);  // places 0, 1 and 4 open
  CArmyScreenScene* army = BuildArmyScreen();
  army->Activate(m_pPrevious.get());
  CMaskControlsManager* manager = army->GetMaskManager();
  auto placePoint = [&](int k, float& x, float& y) {
    x = army->GetPlace(k).x + 20.0f;
    y = army->GetPlace(k).y + 20.0f;
  };
  float x = 0, y = 0;
  placePoint(1, x, y);
  Hover(manager, x, y, true);
  EXPECT_EQ(m_pCursor->GetCursorTexture(), army->GetUseCursor());
  EXPECT_EQ(army->GetSelectedPlace(), 1);
  EXPECT_EQ(army->GetSoldierPicture()->GetTexture(), army->GetEmptyLevelTexture());
  EXPECT_EQ(army->GetSelectionPicture()->GetPositionX(), army->GetPlace(1).x);

  // A closed place: the "Default" cursor, and its click changes nothing.
  placePoint(2, x, y);
  Hover(manager, x, y, true);
  EXPECT_EQ(m_pCursor->GetCursorTexture(), army->GetDefaultCursor());
  EXPECT_EQ(army->GetSelectedPlace(), 1);
  EXPECT_EQ(army->GetSelectionPicture()->GetPositionX(), army->GetPlace(1).x);
  EXPECT_EQ(army->GetSoldierPicture()->GetTexture(), army->GetEmptyLevelTexture());
  EXPECT_TRUE(m_GUIHost.m_Requests.empty());

  // The dismiss button: "Use", and no action.
  Hover(manager, army->GetOriginX() + 700.0f, army->GetOriginY() + 430.0f, true);
  EXPECT_EQ(m_pCursor->GetCursorTexture(), army->GetUseCursor());
  EXPECT_EQ(army->GetSelectedPlace(), 1);
  EXPECT_TRUE(m_GUIHost.m_Requests.empty());

  // Outside every control: "ExitBlue", and a click asks for the previous scene.
  Hover(manager, army->GetOriginX() + 600.0f, army->GetOriginY() + 100.0f, true);
  EXPECT_EQ(m_pCursor->GetCursorTexture(), army->GetExitCursor());
  ASSERT_EQ(m_GUIHost.m_Requests.size(), 1u);
  EXPECT_EQ(m_GUIHost.m_Requests[0], E_GUI_ENGINE_REQUEST::NextScene);

  // Outside the table the event does nothing; an identifier that is no place selects nothing.
  army->OnCallBack("4", 42);
  army->OnCallBack("4", -1);
  army->OnCallBack("four", 0);
  army->OnCallBack("300", 0);
  EXPECT_EQ(army->GetSelectedPlace(), 1);
  army->OnCallBack("4", 0);
  EXPECT_EQ(army->GetSelectedPlace(), 4);
  EXPECT_EQ(army->GetSoldierPicture()->GetTexture(), army->GetSoldierTexture());
}

TEST_F(ArmyScreensTest, NotesBookRestsOnPageOneAndTurnsByClicks) {
  CNotesBookScene* scene = CSingleton<CNotesBookScene>::Instance();
  scene->Build();
  scene->Activate(m_pPrevious.get());
  CNotesBook* book = scene->GetBook();
  CMaskControlsManager* manager = scene->GetMaskManager();
  ASSERT_EQ(book->GetPageCount(), 3u);
  FinishBookTurn(book);
  EXPECT_EQ(book->GetCurrentPage(), 1);
  EXPECT_EQ(book->GetVideo()->GetCurrentFrame(), 58);
  EXPECT_EQ(book->GetPagePicture()->GetTexture(), book->GetStill(1, false));
  EXPECT_EQ(book->GetPagePicture()->GetTexture()->m_sName, "notcl058.tga");
  EXPECT_EQ(manager->GetMask(), book->GetMask(1, false));
  EXPECT_TRUE(book->GetPagePicture()->IsVisible());
  scene->OnFrame();

  // The generated masks: next page in the bottom right corner, previous in the bottom left.
  const float bx = book->GetPositionX(), by = book->GetPositionY();
  const float w = static_cast<float>(book->GetVideoWidth()), h = static_cast<float>(book->GetVideoHeight());
  Hover(manager, bx + w - 50.0f, by + h - 40.0f);
  EXPECT_EQ(m_pCursor->GetCursorTexture(), scene->GetUseCursor());
  Hover(manager, bx + w - 50.0f, by + h - 40.0f, true);
  EXPECT_TRUE(book->IsTurning());
  EXPECT_EQ(book->GetTargetFrame(), 92);
  EXPECT_EQ(book->GetVideo()->GetCurrentFrame(), 58);
  EXPECT_FALSE(book->GetPagePicture()->IsVisible());

  // Clicks during the turn are ignored: the manager stays off until the turn has ended.
  Hover(manager, bx + 50.0f, by + h - 40.0f, true);
  scene->OnFrame();
  Hover(manager, bx + 50.0f, by + h - 40.0f, true);
  EXPECT_EQ(book->GetTargetFrame(), 92);
  EXPECT_EQ(book->GetCurrentPage(), 2);
  FinishBookTurn(book);
  EXPECT_EQ(book->GetVideo()->GetCurrentFrame(), 92);
  EXPECT_EQ(book->GetPagePicture()->GetTexture()->m_sName, "notcl092.tga");
  EXPECT_EQ(manager->GetMask(), book->GetMask(2, true));
  scene->OnFrame();
  EXPECT_TRUE(manager->m_bEnabled);

  // Next again: the last page has no next page.
  book->NextPage();
  EXPECT_FALSE(book->IsTurning());
  EXPECT_EQ(book->GetCurrentPage(), 2);

  // Previous from page 2 of 3: from the video's current frame back to 58.
  Hover(manager, bx + 50.0f, by + h - 40.0f, true);
  EXPECT_TRUE(book->IsTurning());
  EXPECT_EQ(book->GetTargetFrame(), 58);
  EXPECT_EQ(book->GetVideo()->GetCurrentFrame(), 92);
  book->GetVideo()->FixedUpdate();
  EXPECT_EQ(book->GetVideo()->GetCurrentFrame(), 91);
  FinishBookTurn(book);
  EXPECT_EQ(book->GetCurrentPage(), 1);
  EXPECT_EQ(book->GetPagePicture()->GetTexture()->m_sName, "notcl058.tga");
  EXPECT_EQ(manager->GetMask(), book->GetMask(1, false));

  // A page at or above the count changes nothing.
  for (unsigned page : {3u, 4u, 65535u}) {
    book->SetPage(static_cast<std::uint16_t>(page));
    EXPECT_FALSE(book->IsTurning()) << page;
    EXPECT_EQ(book->GetCurrentPage(), 1) << page;
  }
  EXPECT_EQ(scene->GetNextScene(), m_pPrevious.get());
  EXPECT_FALSE(manager->m_bEnabled);
}

TEST_F(ArmyScreensTest, NotesBookWithOnePageRestsOnTheFirstFrame) {
  CMaskControlsManager manager;
  {
    CNotesBook book(nullptr, &manager);
    EXPECT_FALSE(book.IsTurning());  // an empty book shows no page
    book.AddPage("only");
    EXPECT_EQ(book.GetNewPages(), 1);
    book.SetPage(0);
    FinishBookTurn(&book);
    EXPECT_EQ(book.GetVideo()->GetCurrentFrame(), 0);
    EXPECT_EQ(book.GetPagePicture()->GetTexture()->m_sName, "notcl000.tga");
    EXPECT_EQ(manager.GetMask(), book.GetMask(0, true));
    EXPECT_EQ(book.GetNewPages(), 0);
    book.NextPage();
    book.PrevPage();
    EXPECT_FALSE(book.IsTurning());
    manager.SetMask(nullptr);
  }
}

TEST_F(ArmyScreensTest, StatisticsRaiseTheRankAndAClickOrEscapeLeaves) {
  m_pHero->SetLevel(0);
  {
    CStatisticScreenScene first;
    first.Build();
    EXPECT_EQ(m_pHero->GetLevel(), 1);
    CStatisticScreenScene second;
    second.Build();
    EXPECT_EQ(m_pHero->GetLevel(), 2);
    EXPECT_EQ(m_pCursor->GetCursorTexture(), second.GetCursorTexture());
    EXPECT_EQ(second.GetCursorTexture()->GetCursorName(), "ExitRed");
    EXPECT_EQ(second.GetIcon(CStatisticScreenScene::I_GOLD)->GetPositionX(), 112.0f + 360.0f);
    EXPECT_EQ(second.GetIcon(CStatisticScreenScene::I_GOLD)->GetPositionY(), 84.0f + 200.0f);

    // The background covers the whole screen from its corner (no panel stuck in the top-left
    // with the clear colour around it), the gold icon's coins on the centred layout.
    const ST_PIXELS pixels = Draw(&second);
    ASSERT_EQ(pixels.m_nWidth, 1024u);
    for (const auto& [x, y] : {std::pair{400, 590}, std::pair{900, 700}, std::pair{1020, 764}, std::pair{1020, 4}})
      EXPECT_FALSE(RgbNear(pixels.At(x, y), 0x000000u, 8)) << x << "," << y;
    EXPECT_TRUE(RgbNear(pixels.At(112 + 360 + 48, 84 + 200 + 46), 0xD8B040u, 40))
        << std::hex << pixels.At(112 + 360 + 48, 84 + 200 + 46);
    CRenderTestEnv::SaveScreenshot("statistics");

    // Never opened over a scene: nothing to go back to, so a click does not end the game.
    m_pInput->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    second.OnFrame();
    EXPECT_TRUE(m_GUIHost.m_Requests.empty());
    second.OnCallBack("", 0);
    second.OnCallBack("", 5);

    second.Activate(m_pPrevious.get());
    EXPECT_EQ(second.GetNextScene(), m_pPrevious.get());
    m_pInput->m_Buttons.Clear();
    m_pInput->m_Buttons.Push(NInput::BC_RIGHT_DOWN);
    second.OnFrame();
    EXPECT_TRUE(m_GUIHost.m_Requests.empty());
    m_pInput->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    second.OnFrame();
    ASSERT_EQ(m_GUIHost.m_Requests.size(), 1u);
    EXPECT_EQ(m_GUIHost.m_Requests[0], E_GUI_ENGINE_REQUEST::NextScene);
    m_pInput->m_Keys.Push({1, 1});  // Escape
    second.OnFrame();
    EXPECT_EQ(m_GUIHost.m_Requests.size(), 2u);
  }
  // The rank keeps rising; the army screen reads it as the highest rank.
  m_pHero->SetLevel(INT_MAX);
  CStatisticScreenScene third;
  third.Build();
  EXPECT_EQ(m_pHero->GetLevel(), INT_MAX);
  EXPECT_EQ(CArmyScreenScene::GetCurrentRank(), 9);
}
