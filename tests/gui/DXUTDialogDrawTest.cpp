// The dialog kit on the offscreen device, with the generated skin and font: the background,
// the caption bar and its text, a button and an open drop-down land where the dialog puts
// them; minimised, only the caption bar is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "gui/DXUTDialog.h"
#include "gui/DXUTDialogResourceManager.h"
#include "render/Camera.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace nDialogKitDrawTest {

constexpr std::uint32_t CLEAR = 0xFF000000u;
constexpr std::uint32_t BACKGROUND = 0xFF00A000u;
constexpr std::uint32_t CAPTION = 0xFF2040C0u;

std::string Generated(const char* name) {
  return ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + name);
}

class CDXUTDialogDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("editorskin.tga", Generated("EditorSkin.tga"))
        .Add("feditor.dds", Generated("fEditor.dds"))
        .Add("feditor.dat", Generated("fEditor.dat"));
    m_Env.Mount();
    CSingleton<CCamera>::Instance()->SetScreenOrtho(800.0f, 600.0f);
    m_pManager = std::make_unique<CDXUTDialogResourceManager>();
    ASSERT_EQ(m_pManager->OnCreateDevice(g_pD3DDevice), D3D_OK);
    ASSERT_TRUE(m_pManager->IsReady());

    // Dialog at (100, 50), 400 x 300, a caption bar of 30: controls start at (100, 80).
    m_pDialog = std::make_unique<CDXUTDialog>(m_pManager.get());
    m_pDialog->SetLocation(100, 50);
    m_pDialog->SetSize(400, 300);
    m_pDialog->SetBackgroundColors(BACKGROUND);
    m_pDialog->EnableCaption(true);
    m_pDialog->SetCaptionHeight(30);
    m_pDialog->SetCaptionColor(CAPTION);
    m_pDialog->SetCaptionText("Editor \xD0\xE5\xE4\xE0\xEA\xF2\xEE\xF0");  // "Editor Редактор"
    m_pDialog->AddButton(436, "Add", 20, 20, 100, 30)->GetElement(0)->m_FontColor.Init(0xFFFFFF00u);
    CDXUTComboBox* combo = m_pDialog->AddComboBox(319, 20, 80, 200, 24);
    combo->SetDropHeight(100);
    for (const char* town : {"Town one", "Town two", "Town three"}) combo->AddItem(town, nullptr);
    combo->SetOpened(true);
  }

  void TearDown() override {
    m_pDialog.reset();
    m_pManager.reset();
  }

  ST_PIXELS Draw() {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
    m_pDialog->Update(16.0f);
    m_pDialog->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  // Pixels of the rectangle that differ from colour by more than a little.
  static int CountOther(const ST_PIXELS& pixels, int left, int top, int right, int bottom, std::uint32_t colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += RgbNear(pixels.At(x, y), colour, 8) ? 0 : 1;
    return count;
  }

  CRenderTestEnv m_Env{800, 600};
  std::unique_ptr<CDXUTDialogResourceManager> m_pManager;
  std::unique_ptr<CDXUTDialog> m_pDialog;
};

}  // namespace nDialogKitDrawTest

using nDialogKitDrawTest::CDXUTDialogDrawTest;

TEST_F(CDXUTDialogDrawTest, DrawsBackgroundCaptionButtonAndOpenDropDown) {
  const ST_PIXELS pixels = Draw();
  CRenderTestEnv::SaveScreenshot("dxutdialog");
  using nDialogKitDrawTest::BACKGROUND;
  using nDialogKitDrawTest::CAPTION;
  using nDialogKitDrawTest::CLEAR;
  // Outside the dialog: the cleared frame; inside, away from controls: the background.
  EXPECT_TRUE(RgbNear(pixels.At(50, 30), CLEAR, 2));
  EXPECT_TRUE(RgbNear(pixels.At(450, 300), BACKGROUND, 2)) << std::hex << pixels.At(450, 300);
  EXPECT_TRUE(RgbNear(pixels.At(495, 345), BACKGROUND, 2)) << "bottom-right corner inside";
  EXPECT_TRUE(RgbNear(pixels.At(505, 345), CLEAR, 2)) << "right of the dialog";
  // The caption bar: its colour at its right end, its text on the left.
  EXPECT_TRUE(RgbNear(pixels.At(480, 60), CAPTION, 2)) << std::hex << pixels.At(480, 60);
  EXPECT_GT(CountOther(pixels, 100, 50, 300, 80, CAPTION), 40) << "the caption's letters";
  EXPECT_EQ(CountOther(pixels, 350, 52, 500, 78, CAPTION), 0) << "no letters past the text";
  // The button (120..220, 100..130 on the screen) covers the background, and shows text.
  EXPECT_EQ(CountOther(pixels, 124, 104, 216, 126, BACKGROUND), 92 * 22);
  // The open list (from y 154, 100 high) lies on the background, light, with dark text.
  const std::uint32_t list = pixels.At(300, 200);
  EXPECT_GT((list >> 16) & 0xFF, 0xC0u) << std::hex << list;
  EXPECT_GT(CountOther(pixels, 124, 156, 250, 200, list), 20) << "the items' letters";
}

TEST_F(CDXUTDialogDrawTest, MinimisedShowsOnlyTheCaptionBar) {
  m_pDialog->SetMinimized(true);
  const ST_PIXELS pixels = Draw();
  EXPECT_TRUE(RgbNear(pixels.At(480, 60), nDialogKitDrawTest::CAPTION, 2));
  EXPECT_EQ(CountOther(pixels, 100, 82, 500, 350, nDialogKitDrawTest::CLEAR), 0);
  // A device reset on the way keeps the dialog drawable.
  m_pManager->OnLostDevice();
  EXPECT_EQ(m_pManager->OnResetDevice(), D3D_OK);
  m_pDialog->SetMinimized(false);
  EXPECT_TRUE(RgbNear(Draw().At(450, 300), nDialogKitDrawTest::BACKGROUND, 2));
}

// A disabled edit box keeps its text readable: the letters stand out from the dimmed field
// as clearly as an enabled box's do from its own.
TEST_F(CDXUTDialogDrawTest, ADisabledEditBoxShowsItsText) {
  m_pDialog->GetComboBox(319)->SetOpened(false);
  m_pDialog->AddEditBox(321, "-500.00", 250, 20, 100, 24);
  m_pDialog->AddEditBox(322, "-500.00", 250, 60, 100, 24)->SetEnabled(false);
  const ST_PIXELS pixels = Draw();
  // On the screen the boxes' fields span x 354..446, y 104..122 and 144..162.
  auto contrast = [&pixels](int top) {
    const std::uint32_t field = pixels.At(440, top + 9);  // right of the text
    int strongest = 0;
    for (int y = top; y < top + 18; ++y)
      for (int x = 354; x < 400; ++x)
        for (int shift : {0, 8, 16})
          strongest = std::max(strongest, std::abs(static_cast<int>((pixels.At(x, y) >> shift) & 0xFF) -
                                                   static_cast<int>((field >> shift) & 0xFF)));
    return strongest;
  };
  const int enabled = contrast(104);
  const int disabled = contrast(144);
  EXPECT_GT(enabled, 100);
  EXPECT_GT(disabled, 48) << "the disabled box's text hardly shows on its field";
}
