// The glow on the offscreen device with the content's "Glow" effect: the mesh is drawn where
// the hero stands in the camera's view, at its current level of detail, and the errors of a
// null mesh and of a glow used before Init.
#include "world/Glow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "mesh/BaseMeshObject3D.h"
#include "tests/render/RenderTestEnv.h"
#include "world/Hero.h"
#include "tests/support/ContentFile.h"

namespace {

constexpr unsigned kSide = 64;
constexpr std::uint32_t kBlack = 0xFF000000u;
// The glow colour (1, 0.8, 0.35) at alpha 0.6 added onto black: a mesh without normals
// glows at full strength everywhere.
constexpr std::uint32_t kGlow = 0xFF997A35u;

// A mesh of its own geometry: the square -1..1 in x and y, facing the camera; notes the
// level it was drawn at.
class CSquareMesh : public CBaseMeshObject3D {
 public:
  void DrawGeometry(int lod) override {
    m_Drawn.push_back(lod);
    static const D3DXVECTOR3 corners[6] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}};
    g_pD3DDevice->SetFVF(D3DFVF_XYZ);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, corners, sizeof(D3DXVECTOR3));
  }
  std::vector<int> m_Drawn;
};

class GlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("glow.fx", ContentFile("Glow.fx"));
    m_Env.Mount();
    LookFromOriginAlongZ();
  }
  void TearDown() override {
    Glow::Release();
    m_pMesh.reset();
    m_pHero.reset();
  }

  // Clears to black, draws the mesh's glow with the hero at (x, 0, 10) and reads back.
  ST_PIXELS DrawWithHeroAt(float x) {
    m_pHero->SetPosition(D3DXVECTOR3(x, 0, 10));
    m_pHero->UpdateNow();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    Glow::Render(m_pMesh.get());
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  CRenderTestEnv m_Env{kSide, kSide};
  std::unique_ptr<CHero> m_pHero = std::make_unique<CHero>("Warrior");
  std::unique_ptr<CSquareMesh> m_pMesh = std::make_unique<CSquareMesh>();
};

}  // namespace

TEST_F(GlowTest, TheMeshGlowsWhereTheHeroStandsAtItsCurrentLevel) {
  Glow::Init();
  m_pMesh->m_nCurrentLod = 2;
  // The square's half width of 1 at a distance of 10 covers 0.05 of the target each side.
  ST_PIXELS right = DrawWithHeroAt(3);
  EXPECT_TRUE(RgbNear(right.At(41, 32), kGlow, 3)) << std::hex << right.At(41, 32);
  EXPECT_EQ(right.At(22, 32), kBlack);
  EXPECT_EQ(right.At(32, 32), kBlack);
  ST_PIXELS left = DrawWithHeroAt(-3);
  EXPECT_TRUE(RgbNear(left.At(22, 32), kGlow, 3)) << std::hex << left.At(22, 32);
  EXPECT_EQ(left.At(41, 32), kBlack);
  EXPECT_EQ(m_pMesh->m_Drawn, (std::vector<int>{2, 2}));
}

TEST_F(GlowTest, ANullMeshOrAGlowBeforeInitThrows) {
  const auto message = [](const auto& call) -> std::string {
    try {
      call();
    } catch (const CGameException& e) {
      return e.substr(0, e.find('\n'));  // the message without its source
    }
    return "no exception";
  };
  EXPECT_EQ(message([this] { Glow::Render(m_pMesh.get()); }), "Glow::Render : Class must be initialized before call");
  Glow::Init();
  EXPECT_EQ(message([] { Glow::Render(nullptr); }), "Glow::Render : Argument cannot be NULL");
  EXPECT_TRUE(m_pMesh->m_Drawn.empty());
}
