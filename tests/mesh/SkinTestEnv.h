#pragma once
// The drawing set-up of the skinned mesh tests: the offscreen device (64 x 64) with a
// camera at the origin looking along +z with a 90 degree view, so that a point (x, y, z)
// lands on pixel column 32 + 32 x / z and row 32 - 32 y / z; the effect "skin" (white,
// unlit, no depth test, no culling) and "skin2"; a Lua state; and both file layers over an
// archive of the files the test adds. The skin singletons go at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/FileSystemArchive.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkinAnimationManager.h"
#include "render/Camera.h"
#include "render/RenderObject3D.h"
#include "tests/mesh/SkinFixtures.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"

constexpr std::uint32_t kSkinClear = 0xFF000000u;
constexpr std::uint32_t kSkinDrawn = 0xFFFFFFFFu;

inline const char* SkinEffectText() {
  return "technique Skin { pass P0 { ZEnable = False; CullMode = None; Lighting = False; AlphaBlendEnable = False;\n"
         "  ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;\n"
         "  ColorOp[1] = Disable; AlphaOp[1] = Disable; Texture[0] = NULL; } }\n";
}

class SkinDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Env.Ready()) << "no OpenGL 3.3 device could be made";
    m_Env.Add("skin.fx", SkinEffectText()).Add("skin2.fx", SkinEffectText());
    AddFiles(m_Env);
    m_Env.Mount();
    new fs::FileSystemArchive;
    LookFromOriginAlongZ();
  }
  void TearDown() override {
    KillSingleton<NSkinAnimation::CSkinAnimationManager>();
    if (NSkinAnimation::CSkeletonMO3DManager::m_instance != nullptr) {
      EXPECT_EQ(NSkinAnimation::CSkeletonMO3DManager::m_instance->GetCount(), 0u);
    }
    KillSingleton<NSkinAnimation::CSkeletonMO3DManager>();
    FrameMeshCalc::Destroy();
  }

  // The files of the test, added before the archive is written.
  virtual void AddFiles(CRenderTestEnv& env) = 0;

  void BeginFrame() {
    ASSERT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSkinClear, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
    CSingleton<CCamera>::Instance()->Apply3D();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  }
  ST_PIXELS EndFrame(const std::string& screenshot) {
    g_pD3DDevice->EndScene();
    CRenderTestEnv::SaveScreenshot(screenshot);
    return m_Env.ReadBack();
  }
  // Whether the pixel of the point (x, y, z) was drawn.
  static bool DrawnAt(const ST_PIXELS& shot, float x, float y, float z) {
    const auto column = static_cast<unsigned>(32.0f + 32.0f * x / z);
    const auto row = static_cast<unsigned>(32.0f - 32.0f * y / z);
    return RgbNear(shot.At(column, row), kSkinDrawn, 8);
  }

  CRenderTestEnv m_Env{64, 64};
  CScriptEnv m_Script;
};
