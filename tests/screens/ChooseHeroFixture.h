#pragma once
// Set-up for the hero choice tests: the GUI fixture's device, Lua state and cursors, plus the
// hero choice's effects, the ground plane model, and from the build's generated content the
// heroes' skinned models, the interface art and the font. The screen table
// GUIScene.ChooseHeroScene builds the carousel from the global ChooseDesc; figures have no
// clips unless a test gives them some.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "core/FileSystemArchive.h"
#include "gui/MessageManager.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkinAnimationManager.h"
#include "screens/ChooseHeroRotator.h"
#include "screens/ChooseHeroScene.h"
#include "tests/gui/GUIFixture.h"
#include "tests/support/FakeScreensHost.h"

class ChooseHeroFixture : public CGUIFixture {
 protected:
  // The GUI fixture's set-up, with the hero choice's files in the same archive (it is
  // written once, when the cursors are mounted).
  void SetUp() override {
    CCursorFixture::SetUp();
    if (HasFatalFailure()) return;
    AddContentFiles({{"text.fx", "text.fx"},
                     {"default2dalpha.fx", "Quad2D.fx"},
                     {"backbuffer.fx", "ChangeScene.fx"},
                     {"chooseshadowplane.fx", "ChooseShadowPlane.fx"},
                     {"chooseunitshadow.fx", "ChooseUnitShadow.fx"},
                     {"unitsshadow.fx", "unitsShadow.fx"},
                     {"creature.fx", "Creature.fx"}});
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    m_Env.Add("planeident.gdl", ReadWholeFile(generated / "PlaneIdent.gdl"));
    // The heroes' models, the colour swatches their materials name, the interface art and font.
    AddGeneratedFiles({"hero", "mdl", "gui", "color", "fCenturyGothic"});
    MountCursors(CursorsDat());
    // The file layer's environment deletes it.
    new fs::FileSystemArchive;
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pInput = CSingleton<CInput>::Instance();
    nGUI::RegisterGUIElementClass();
    RegisterGUISceneClass();
    RegisterChooseHeroRotatorClass();
    m_Script.Run(
        "ChooseDesc = {unitEffect = 'Creature', unitShadowEffect = 'ChooseUnitShadow',\n"
        "  shadowEffect = 'ChooseShadowPlane', ligthDir = {0, 1, 1}, addAngle = 0,\n"
        "  Warrior = {Active = {}, Inactive = {}}, Mage = {Active = {}, Inactive = {}},\n"
        "  Valkyr = {Active = {}, Inactive = {}}}\n"
        "EndRotations = 0\n"
        "GUIScene = {ChooseHeroScene = {clearColor = {300, 0, 0},\n"
        "  cameraInfo = {ax = -30, ay = 0, az = 0, cx = 0, cy = 1, cz = 0, dist = 16},\n"
        "  Load = function(self)\n"
        "    self.rotator = ChooseHeroRotator:new(ChooseDesc, WorldHeroOnly)\n"
        "    self.rotator:SubscribeOnEndRotate(self, function(s) EndRotations = EndRotations + 1 end)\n"
        "  end}}\n");
  }

  void TearDown() override {
    m_pScene.reset();
    KillSingleton<CMessageManager>();
    KillSingleton<NSkinAnimation::CSkinAnimationManager>();
    KillSingleton<NSkinAnimation::CSkeletonMO3DManager>();
    FrameMeshCalc::Destroy();
    CGUIFixture::TearDown();
  }

  // Builds the screen (and with it the carousel).
  void LoadScene() {
    m_pScene = std::make_unique<ChooseHeroScene>();
    m_pScene->Load("ChooseHeroScene", nScript::Table(), true);
    m_pRotator = nScript::Table("GUIScene").GetTable("ChooseHeroScene").GetObject<ChooseHeroRotator>("rotator");
    ASSERT_NE(m_pRotator, nullptr);
  }

  // Updates the carousel for `ms` milliseconds in frames of 10 ms.
  void Run(float ms) {
    for (float t = 0; t < ms; t += 10.0f) m_pRotator->Update(10.0f);
  }

  // The engine's side: the clear colour the screen gives.
  CFakeScreensHost m_ScreensHost;
  std::unique_ptr<ChooseHeroScene> m_pScene;
  ChooseHeroRotator* m_pRotator = nullptr;
};
