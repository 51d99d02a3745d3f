// The editor window's captions, measured with the generated editor font as the dialog kit
// draws them: each fits the box the window lays out for it, so that none is cut short.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/EditorDialog.h"
#include "gui/DXUTDialogResourceManager.h"
#include "platform/TextEncoding.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

std::string Generated(const char* name) {
  return ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + name);
}

// The room the kit gives a control's text: a check box or radio button puts its box of the
// control's height and a quarter of it as a gap before the text.
int TextRoom(const EditorDialog::ST_CONTROL_SPEC& spec) {
  if (spec.m_nKind == EditorDialog::ECK_CHECKBOX || spec.m_nKind == EditorDialog::ECK_RADIO)
    return spec.m_nWidth - (spec.m_nHeight + spec.m_nHeight / 4);
  return spec.m_nWidth;
}

}  // namespace

TEST(EditorCaptions, EveryCaptionFitsItsBox) {
  CRenderTestEnv env{800, 600};
  REQUIRE_DEVICE(env);
  env.Add("editorskin.tga", Generated("EditorSkin.tga"))
      .Add("feditor.dds", Generated("fEditor.dds"))
      .Add("feditor.dat", Generated("fEditor.dat"));
  env.Mount();
  auto manager = std::make_unique<CDXUTDialogResourceManager>();
  ASSERT_EQ(manager->OnCreateDevice(g_pD3DDevice), D3D_OK);
  ASSERT_TRUE(manager->IsReady());
  int measured = 0;
  for (const EditorDialog::ST_CONTROL_SPEC& spec : EditorDialog::ControlTable()) {
    const bool labelled = spec.m_nKind == EditorDialog::ECK_BUTTON || spec.m_nKind == EditorDialog::ECK_STATIC ||
                          spec.m_nKind == EditorDialog::ECK_CHECKBOX || spec.m_nKind == EditorDialog::ECK_RADIO;
    if (!labelled || spec.m_pCaption == nullptr || *spec.m_pCaption == '\0') continue;
    ++measured;
    const int width = manager->GetTextWidth(Cp1251FromUtf8(spec.m_pCaption));
    EXPECT_LE(width, TextRoom(spec)) << "control " << spec.m_nId << " \"" << spec.m_pCaption << "\" is cut short";
  }
  EXPECT_GT(measured, 40);
}
