#pragma once
// Set-up for the picture, button, rectangle and text element tests: the element fixture with
// the demo content's GUI effects ("Default2DAlpha", "2dline", "2DFillBlack"), one-colour
// pictures, a picture opaque only in its top-left quarter, the text effect and fonts, a text manager,
// the element classes in Lua and a GUI scene that owns what the test builds.
#include <memory>
#include <string>

#include "gui/ButtonAlpha.h"
#include "gui/ButtonContour.h"
#include "gui/Image.h"
#include "gui/Rect.h"
#include "gui/Text.h"
#include "gui/ToolTip.h"
#include "render/TextManager.h"
#include "tests/gui/GUIFixture.h"
#include "tests/render/FontFixture.h"
#include "tests/render/ImageFixture.h"

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;


class CPictureFixture : public CGUIFixture {
 protected:
  void SetUp() override {
    const std::string source = std::string(CORVANEX_SOURCE_DIR) + "/content/";
    const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
    m_Env.Add("default2dalpha.fx", ReadWholeFile(source + "Default2DAlpha.fx"))
        .Add("2dline.fx", ReadWholeFile(source + "2dline.fx"))
        .Add("2dfillblack.fx", ReadWholeFile(source + "2DFillBlack.fx"))
        .Add("text.fx", ReadWholeFile(source + "text.fx"))
        .Add("textstriked.fx", ReadWholeFile(source + "textStriked.fx"))
        .Add("red.tga", MakeSolidTga(16, 8, kRed))
        .Add("green.tga", MakeSolidTga(16, 8, kGreen))
        .Add("corner.tga", MakeTga(16, 16, ST_QUADRANTS{{kRed, 0x00000000u, 0x00000000u, 0x00000000u}}))
        .Add("colorwhiteblue.tga", MakeSolidTga(4, 4, kWhite))
        .Add("coloryellow.tga", MakeSolidTga(4, 4, 0xFFFFFF00u))
        .Add("colorred.tga", MakeSolidTga(4, 4, kRed))
        .Add("ftest.dds", MakeFontDds())
        .Add("ftest.dat", MakeGlyphs({{' ', 0.25f}}).Serialize())
        .Add("fcenturygothic.dds", ReadWholeFile(generated + "fCenturyGothic.dds"))
        .Add("fcenturygothic.dat", ReadWholeFile(generated + "fCenturyGothic.dat"));
    CGUIFixture::SetUp();
    if (HasFatalFailure()) return;
    m_pTextManager = std::make_unique<CTextManager>();
    m_pTextManager->SetCurrent();
    nGUI::RegisterImageClass();
    nGUI::RegisterButtonContourClass();
    nGUI::RegisterTextClass();
    nGUI::RegisterButtonAlphaClass();
    nGUI::RegisterRectClass();
    nGUI::RegisterToolTipClass();
    m_pScene = std::make_unique<GUIScene>(1);
    GUIScene::s_pCurrent = m_pScene.get();
  }
  void TearDown() override {
    m_pScene.reset();
    m_pTextManager.reset();
    CGUIFixture::TearDown();
  }

  // Draws the objects over a cleared frame and reads the picture back.
  ST_PIXELS Draw(std::initializer_list<CRenderObject*> objects, bool withTextManager = false) {
    BeginFrame();
    for (CRenderObject* o : objects) o->Render();
    if (withTextManager) {
      m_pTextManager->Update(0);
      m_pTextManager->Render();
    }
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  template <class T>
  static T* Global(const char* name) {
    return nScript::Table("_G").GetObject<T>(name);
  }

  std::unique_ptr<CTextManager> m_pTextManager;
  std::unique_ptr<GUIScene> m_pScene;
};

inline bool PixelNear(const ST_PIXELS& shot, unsigned x, unsigned y, std::uint32_t colour) {
  return RgbNear(shot.At(x, y), colour, 3);
}
