// Models drawn on the offscreen device and read back: a static model where it stands and
// at the level of detail its distance gives, the show/hide rule of the two object kinds,
// the animated blocks blending two keys halfway, and the buffers rebuilt after a device
// reset. The eye sits at the origin looking along +z with a 90 degree view: a point
// (x, y, z) lands on column 32 + 32 x / z and row 32 - 32 y / z.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/GdlModel.h"
#include "mesh/MO3DManager.h"
#include "mesh/MeshObject3D.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/Frustum.h"
#include "render/TextureManager.h"
#include "tests/mesh/GdlFixture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

using namespace nGdlTest;

namespace {

constexpr std::uint32_t kClear = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// Draws in the texture factor's green, whatever the vertices carry.
const char* const kFlatEffect = R"(
technique Flat
{
    pass P0
    {
        Lighting = False;
        ZEnable = False;
        CullMode = CCW;
        TextureFactor = 0xFF00FF00;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
    }
}
)";

class GdlDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("flat.fx", kFlatEffect).Add("red.tga", MakeSolidTga(4, 4, kRed));
    for (const char* effect : {"anim_common", "ts", "tn", "ns", "nn"}) {
      m_Env.Add(std::string(effect) + ".fx", ContentFile(std::string(effect) + ".fx"));
    }
    m_Env.Mount();
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    m_pCamera->SetViewMatrix(view);
    m_pCamera->SetProjectionMatrix(projection);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    CSingleton<CFrustum>::Instance()->Build(viewProjection);
  }
  void TearDown() override { KillSingleton<CMO3DManager>(); }

  // A model of the description with a box around x, y -1 .. 5 and z -1 .. 1.
  std::string Write(const std::string& name, ST_GDL_MODEL_DESC desc) {
    const float min[3] = {-1, -1, -1}, max[3] = {5, 5, 1};
    nModelWrite::SetBoxFromBounds(desc, min, max);
    return WriteModel(m_Env.Dir(), name, desc);
  }

  // Clears, lets draw, and reads the back buffer.
  template <class F>
  ST_PIXELS Draw(F draw) {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    m_pCamera->ResetMode();
    draw();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  // Device loss and reset as the engine drives them.
  void ResetDevice() {
    PlatformSimulateDeviceLoss(g_pD3DDevice);
    g_pD3DDevice->TestCooperativeLevel();
    ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    CSingleton<CMO3DManager>::Instance()->OnLostDevice();
    EffectManager::Instance()->OnLostDevice();
    CSingleton<CManager<CTextureNode>>::Instance()->OnLostDevice();
    ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK) << "default-pool buffers were left";
    CSingleton<CManager<CTextureNode>>::Instance()->OnResetDevice();
    EffectManager::Instance()->OnResetDevice();
    CSingleton<CMO3DManager>::Instance()->OnResetDevice();
  }

  CRenderTestEnv m_Env{64, 64};
  CCamera* m_pCamera = CSingleton<CCamera>::Instance();
};

// Whether the pixel shows the colour.
::testing::AssertionResult Shows(const ST_PIXELS& shot, unsigned x, unsigned y, std::uint32_t colour) {
  if (shot.m_Data.empty()) return ::testing::AssertionFailure() << "nothing read back";
  if (RgbNear(shot.At(x, y), colour, 8)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << shot.At(x, y);
}

}  // namespace

TEST_F(GdlDrawTest, AStaticModelIsDrawnWhereItStandsAtItsLevelOfDetail) {
  // Level 0: the quad -1 .. 1; level 1: only its upper-left half.
  ST_GDL_NODE_DESC node = StaticQuad("quad", -1, -1, 1, 1);
  node.m_IndexBuffers.push_back({0, 1, 2});
  node.m_Groups.push_back({Material(1)});
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {node};
  CMeshObject3D object(Write("quad", desc), "flat", GDL_DEVICE_BUFFERS);
  object.SetPosition(D3DXVECTOR3(0, 0, 5));
  object.Update(0);
  ASSERT_EQ(object.m_nCurrentLod, 0);
  ST_PIXELS shot = Draw([&] { object.Render(); });
  CRenderTestEnv::SaveScreenshot("GdlStaticQuad");
  EXPECT_TRUE(Shows(shot, 32, 32, kGreen));
  EXPECT_TRUE(Shows(shot, 28, 36, kGreen));  // lower left
  EXPECT_TRUE(Shows(shot, 36, 36, kGreen));  // lower right
  EXPECT_TRUE(Shows(shot, 20, 32, kClear));
  EXPECT_TRUE(Shows(shot, 44, 32, kClear));

  // 25 units from the camera: level 2, drawn with the last group.
  m_pCamera->m_vPosition = D3DXVECTOR3(0, 0, -20);
  object.Update(0);
  ASSERT_EQ(object.m_nCurrentLod, 2);
  shot = Draw([&] { object.Render(); });
  EXPECT_TRUE(Shows(shot, 28, 28, kGreen));  // upper left
  EXPECT_TRUE(Shows(shot, 36, 36, kClear));  // lower right: not in the coarse level
}

TEST_F(GdlDrawTest, AHiddenMeshObjectIsStillDrawnButAHiddenBaseObjectIsNot) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  const std::string name = Write("quad", desc);
  CMeshObject3D mesh(name, "flat", GDL_DEVICE_BUFFERS);
  CBaseMeshObject3D base(name, "flat", GDL_DEVICE_BUFFERS);
  for (CRenderObject3D* object : {static_cast<CRenderObject3D*>(&mesh), static_cast<CRenderObject3D*>(&base)}) {
    object->SetPosition(D3DXVECTOR3(0, 0, 5));
    object->Update(0);
  }
  EXPECT_TRUE(Shows(Draw([&] { base.Render(); }), 32, 32, kGreen));
  mesh.Hide();
  base.Hide();
  EXPECT_TRUE(Shows(Draw([&] { mesh.Render(); }), 32, 32, kGreen));
  EXPECT_TRUE(Shows(Draw([&] { base.Render(); }), 32, 32, kClear));
}

TEST_F(GdlDrawTest, ADeviceResetRebuildsTheBuffers) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
  // One model keeps its geometry, the other refills its buffers from the file.
  for (int flags : {int{GDL_DEVICE_BUFFERS}, GDL_DEVICE_BUFFERS | GDL_KEEP_GEOMETRY}) {
    CMeshObject3D object(Write("reset" + std::to_string(flags), desc), "flat", flags);
    object.SetPosition(D3DXVECTOR3(0, 0, 5));
    object.Update(0);
    const ST_PIXELS before = Draw([&] { object.Render(); });
    ASSERT_TRUE(Shows(before, 32, 32, kGreen));
    ResetDevice();
    const ST_PIXELS after = Draw([&] { object.Render(); });
    EXPECT_EQ(after.m_Data, before.m_Data) << "flags " << flags;
  }
}

// The blocks that blend two keys: key 0 at x -1 .. 1, key 1 at 3 .. 5, frame 0 halfway
// (x 1 .. 3: columns 38 .. 51 at z = 5), frame 1 key 1 alone.
TEST_F(GdlDrawTest, AnimatedBlocksDrawATweenedFrameHalfwayAndSurviveAReset) {
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {AnimatedQuad("moving", -1, -1, 1, 1, 0, {0, 4}, {{0, 0.5f}, {1, 0}})};
  ST_GDL_MATERIAL_DESC& material = desc.m_Nodes[0].m_Groups[0][0];
  material.m_sTexture = "red.tga";
  for (float& c : material.m_Emissive) c = 1;  // unlit: the shader block shows the texture
  const std::string name = Write("moving", desc);
  const struct {
    const char* m_szBlock;
    int m_nFlags;
    std::uint8_t m_bTweening;
    const char* m_szEffect;
    std::uint32_t m_nColour;
  } cases[] = {
      {"device tweening", GDL_DEVICE_BUFFERS | GDL_HW_ANIMATION, 1, "flat", kGreen},
      {"software", GDL_DEVICE_BUFFERS, 1, "flat", kGreen},
      {"shaders", GDL_DEVICE_BUFFERS | GDL_HW_ANIMATION, 0, "flat", kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_szBlock);
    CSingleton<CConfig>::Instance()->m_bTweening = c.m_bTweening;
    auto object = std::make_unique<CMeshObject3D>(name, c.m_szEffect, c.m_nFlags);
    object->SetPosition(D3DXVECTOR3(0, 0, 5));
    object->Update(0);
    const ST_PIXELS halfway = Draw([&] { object->Render(); });
    CRenderTestEnv::SaveScreenshot(std::string("GdlTween_") + c.m_szBlock);
    EXPECT_TRUE(Shows(halfway, 44, 32, c.m_nColour));
    EXPECT_TRUE(Shows(halfway, 32, 32, kClear));
    EXPECT_TRUE(Shows(halfway, 56, 32, kClear));
    object->m_nCurrentFrame = 1;
    EXPECT_TRUE(Shows(Draw([&] { object->Render(); }), 56, 32, c.m_nColour));
    object->m_nCurrentFrame = 0;
    ResetDevice();
    EXPECT_EQ(Draw([&] { object->Render(); }).m_Data, halfway.m_Data);
    object.reset();
    KillSingleton<CMO3DManager>();
  }
}

TEST_F(GdlDrawTest, MaterialsGetTheirTexturesUnlessTheNameIsEmptyOrFlagFourIsGiven) {
  ST_GDL_NODE_DESC node = StaticQuad("quad", -1, -1, 1, 1);
  node.m_Groups = {{Material(1, 0, "red.tga"), Material(1, 3)}};
  ST_GDL_MODEL_DESC desc;
  desc.m_Nodes = {node};
  const std::string name = Write("textured", desc);
  {
    CGdlModel model(name, GDL_DEVICE_BUFFERS);
    const std::vector<ST_MATERIAL>& group = model.m_Nodes[0]->m_Groups[0];
    ASSERT_NE(group[0].m_pTexture, nullptr);
    EXPECT_NE(group[0].m_pTexture->GetD3DBaseTexture(), nullptr);
    EXPECT_EQ(group[1].m_pTexture, nullptr) << "an empty name means no texture";
  }
  CGdlModel bare(name, GDL_DEVICE_BUFFERS | GDL_NO_TEXTURES);
  EXPECT_EQ(bare.m_Nodes[0]->m_Groups[0][0].m_pTexture, nullptr);
}
