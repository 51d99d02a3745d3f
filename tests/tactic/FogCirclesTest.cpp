// The battle's ground circles and fog on the offscreen device: the pool of borrowed plane
// sets hands out ten slots and then none, frees a slot when its lifetime runs out; the
// circles under the active troop follow its creatures in its side's colour and showing the
// same troop again changes nothing; the fog ring's sprites stand on the shipped ring's points,
// face the camera, and their buffers go with the device and come back with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "mesh/ParticleSystem.h"
#include "render/Camera.h"
#include "render/GroundPlane.h"
#include "script/VM.h"
#include "tactic/CircleSelection.h"
#include "tactic/ManagerUnitCircle.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticFog.h"
#include "tactic/TacticTroop.h"
#include "tests/render/FunctionHeightMap.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/DemoParticles.h"
#include "tests/support/TempDir.h"

namespace {

float CircleGround(float x, float /*z*/) { return 0.5f * x; }

constexpr const char* kPlainEffect = R"(
technique T0 { pass P0 { ZEnable = False; CullMode = None; Lighting = False; } }
)";

class FogCirclesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("grpl.fx", kPlainEffect)
        .Add("glow.fx", kPlainEffect)
        .Add("unitsactive.psp", ContentFile("UnitsActive.psp") + DEMO_PARTICLES_UNDRAWN)
        .Add("tacticalfog.fx", std::string("float fSizeX = 4; float fSizeY = 2; float fHeight = 3;") + kPlainEffect)
        .Add("tacticalfogident.gdl",
             ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/generated-content/TacticalFogIdent.gdl"));
    m_Env.Mount();
  }

  CRenderTestEnv m_Env{16, 16};
  std::unique_ptr<nScript::VM> m_pVM = std::make_unique<nScript::VM>();  // troops and particle files need Lua
  std::unique_ptr<CFunctionHeightMap> m_pGround = std::make_unique<CFunctionHeightMap>(CircleGround);
};

}  // namespace

TEST_F(FogCirclesTest, ThePoolHandsOutTenSlotsThenNone) {
  CManagerUnitCircle pool;
  for (int i = 0; i < CManagerUnitCircle::SLOTS; ++i) EXPECT_EQ(pool.TakeSlot(nullptr, 4), i);
  EXPECT_EQ(pool.TakeSlot(nullptr, 4), CManagerUnitCircle::NO_SLOT);
  pool.ReleaseSlot(CManagerUnitCircle::NO_SLOT);  // "none" releases nothing
  pool.ReleaseSlot(CManagerUnitCircle::SLOTS);
  EXPECT_TRUE(pool.IsSlotInUse(0));
  pool.ReleaseSlot(3);
  EXPECT_FALSE(pool.IsSlotInUse(3));
  EXPECT_EQ(pool.GetPlanesInUse(3), 0);
  EXPECT_EQ(pool.TakeSlot(nullptr, 40), 3);
  EXPECT_EQ(pool.GetPlanesInUse(3), CManagerUnitCircle::PLANES);  // at most 16 planes
  EXPECT_EQ(pool.GetLifetime(3), CManagerUnitCircle::DEFAULT_LIFETIME);
  ASSERT_NE(pool.GetPlane(3, 15), nullptr);
  EXPECT_EQ(pool.GetPlane(3, 16), nullptr);
  EXPECT_EQ(pool.GetPlane(CManagerUnitCircle::NO_SLOT, 0), nullptr);
  pool.Update(0.0f);
  pool.Render();
}

TEST_F(FogCirclesTest, ASlotWithLifetimeThreeIsFreeAfterThreeFixedSteps) {
  CManagerUnitCircle pool;
  const int slot = pool.TakeSlot(nullptr, -2, 3);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(pool.GetPlanesInUse(slot), 0);
  pool.FixedUpdate();
  pool.FixedUpdate();
  EXPECT_TRUE(pool.IsSlotInUse(slot));
  EXPECT_EQ(pool.GetLifetime(slot), 1u);
  pool.FixedUpdate();
  EXPECT_FALSE(pool.IsSlotInUse(slot));
  EXPECT_EQ(pool.TakeSlot(nullptr, 1, 0), 0);  // a lifetime of 0 ends at the next step
  pool.FixedUpdate();
  EXPECT_FALSE(pool.IsSlotInUse(0));
}

TEST_F(FogCirclesTest, CirclesFollowTheActiveTroopInItsSideColour) {
  CTacticTroop troop;
  troop.m_nSide = 1;
  troop.m_live = CSimpleStack<CTacticCreature*>(3);
  std::vector<std::unique_ptr<CTacticCreature>> creatures;
  for (int i = 0; i < 3; ++i) {
    creatures.push_back(std::make_unique<CTacticCreature>());
    creatures.back()->m_vPosition = D3DXVECTOR3(2.0f * static_cast<float>(i), 0.0f, 1.0f);
    troop.m_live.Push(creatures.back().get());
  }

  CCircleSelection circles;
  for (int i = 0; i < CCircleSelection::CIRCLES; ++i) {
    ASSERT_NE(circles.GetPlane(i), nullptr);
    EXPECT_FALSE(circles.GetPlane(i)->m_bUpdateEffect);
    EXPECT_FLOAT_EQ(circles.GetPlane(i)->m_vScale.x, 8.4f);
    EXPECT_FALSE(circles.GetParticles(i)->IsVisible());
  }
  EXPECT_EQ(circles.GetPlane(CCircleSelection::CIRCLES), nullptr);

  circles.ShowForTroop(&troop);
  ASSERT_TRUE(circles.IsActive());
  for (int i = 0; i < 3; ++i) {
    NParticleSystem::CParticleSystem& system = *circles.GetParticles(i);
    EXPECT_TRUE(system.IsVisible());
    EXPECT_TRUE(system.m_IsEmitting.m_Value);
    EXPECT_FLOAT_EQ(system.m_Color0.m_Value.r, 0.32f);
    EXPECT_EQ(*system.GetPosition(), creatures[i]->m_vPosition);
    EXPECT_EQ(circles.GetPlane(i)->m_vPosition, creatures[i]->m_vPosition);
  }
  EXPECT_FALSE(circles.GetParticles(3)->IsVisible());

  // The same troop again changes nothing: a moved circle stays where it was put.
  creatures[0]->m_vPosition = D3DXVECTOR3(9, 0, 9);
  circles.GetParticles(0)->m_IsEmitting.m_Value = false;
  circles.ShowForTroop(&troop);
  EXPECT_FALSE(circles.GetParticles(0)->m_IsEmitting.m_Value);
  EXPECT_EQ(circles.GetPlane(0)->m_vPosition, D3DXVECTOR3(0, 0, 1));
  // ... until the fixed step moves it after its creature.
  circles.FixedUpdate();
  EXPECT_EQ(circles.GetPlane(0)->m_vPosition, D3DXVECTOR3(9, 0, 9));
  EXPECT_EQ(*circles.GetParticles(0)->GetPosition(), D3DXVECTOR3(9, 0, 9));

  circles.Hide();
  EXPECT_FALSE(circles.IsActive());
  EXPECT_EQ(circles.GetTroop(), nullptr);
  for (int i = 0; i < CCircleSelection::CIRCLES; ++i) EXPECT_FALSE(circles.GetParticles(i)->m_IsEmitting.m_Value);
  circles.FixedUpdate();  // inactive: nothing follows
  EXPECT_EQ(circles.GetPlane(0)->m_vPosition, D3DXVECTOR3(9, 0, 9));

  troop.m_nSide = 0;
  circles.ShowForTroop(&troop);
  EXPECT_FLOAT_EQ(circles.GetParticles(0)->m_Color0.m_Value.g, 0.39f);
  troop.m_live.Clear();
}

TEST_F(FogCirclesTest, FogSpritesStandOnTheShippedRingAndFaceTheCamera) {
  // The content's ring: 48 points of radius 1 at y = 0, scaled to 20 here.
  CTacticFog fog(100.0f, 0.0f, -50.0f, 20.0f);
  const std::vector<D3DXVECTOR3>& centres = fog.GetCentres();
  ASSERT_EQ(centres.size(), 48u);
  EXPECT_TRUE(fog.HasBuffers());
  for (const D3DXVECTOR3& c : centres) {
    EXPECT_NEAR(std::hypot(c.x - 100.0f, c.z + 50.0f), 20.0f, 1e-3f);
    EXPECT_NEAR(c.y, CircleGround(c.x, c.z) + 3.0f, 1e-3f);  // the ground + fHeight
  }
  EXPECT_EQ(fog.GetCorners()[1].y, 2.0f);
  EXPECT_EQ(fog.GetCorners()[3].x, 2.0f);

  // Seen from a camera turned by yaw 90 degrees the sprites turn with it: their quads
  // span z, not x.
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, -1.5707964f);
  std::vector<CTacticFog::ST_VERTEX> vertices(centres.size() * 4);
  fog.FillVertices(turn, vertices.data());
  EXPECT_NEAR(vertices[2].x - vertices[0].x, 0.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(vertices[2].z - vertices[0].z), 4.0f, 1e-4f);
  EXPECT_EQ(CTacticFog::SpriteIndices(2), (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));

  fog.OnLostDevice();
  EXPECT_FALSE(fog.HasBuffers());
  fog.Render();  // nothing to draw with, nothing drawn
  fog.OnResetDevice();
  EXPECT_TRUE(fog.HasBuffers());
  EXPECT_EQ(fog.GetCentres().size(), 48u);
  g_pD3DDevice->BeginScene();
  fog.Render();
  g_pD3DDevice->EndScene();
}
