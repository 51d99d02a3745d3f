// Attack spheres: the demo's ring definition scaled with the circle, a bounded radius, the
// refusal of a definition whose origin is not a circle, and the Lua methods.
#include "world/AttackSphere.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameException.h"
#include "mesh/ParticleSystem.h"
#include "render/UpdateRenderList.h"
#include "render/iHeightMap.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/support/ContentFile.h"
#include "world/iTrigger.h"

namespace {

// The demo's ring definition without its effect and texture (no device in these tests).
std::string AttackSphereDemoDefinition() {
  // Blanks the two keys line by line: the text from the key up to the newline becomes the key with
  // an empty value, so the rest of the definition stays as shipped. A key that does not occur is
  // skipped. If the line is the last one without a newline, `end` is npos and replace() cuts the
  // count at the end of the text.
  std::string text = ContentFile("particles/AttackSphere.psp");
  for (const char* key : {"PS.EffectFileName", "PS.TextureFileName"}) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) continue;
    const std::size_t end = text.find('\n', at);
    text.replace(at, end - at, std::string(key) + " = \"\"");
  }
  return text;
}

class AttackSphereTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterAttackSphereClass();
    iTrigger::SetCurrentList(m_pList.get());
  }
  // The current list is unset before the list is destroyed, so the pointer given in SetUp never
  // outlives its object.
  void TearDown() override {
    iTrigger::SetCurrentList(nullptr);
    m_pList.reset();
  }

  // The archive with the ring definition (the demo's unless a test gives its own).
  void Mount(const std::string& definition = AttackSphereDemoDefinition()) {
    // Stored lower-cased, as the content build stores every name.
    m_Env.Add("particles/attacksphere.psp", definition);
    m_Env.Mount();
  }

  CParticleTestEnv m_Env;
  std::unique_ptr<UpdateRenderList> m_pList = std::make_unique<UpdateRenderList>();
};

}  // namespace

TEST_F(AttackSphereTest, QuantitiesFollowTheRadiusAndAHugeRadiusIsBounded) {
  // Stops here when the content file cannot be read, as the comparisons below would then not be
  // about the demo's ring.
  ASSERT_FALSE(ContentFile("particles/AttackSphere.psp").empty());
  Mount();
  // The scale is radius / 100, held between 0 and 10: radius 50 gives 0.5 and an origin size of
  // 50, -30 gives 0, and 1e9 gives the same 10 as MAX_RADIUS.
  const struct {
    float radius;
    float scale;  // of the definition's quantities
  } cases[] = {{100.0f, 1.0f}, {50.0f, 0.5f}, {200.0f, 2.0f}, {0.0f, 0.0f}, {-30.0f, 0.0f},
               {AttackSphere::MAX_RADIUS, 10.0f}, {1e9f, 10.0f}};
  for (const auto& c : cases) {
    AttackSphere sphere(10.0f, 20.0f, c.radius);
    NParticleSystem::CParticleSystem* system = sphere.GetParticleSystem();
    const int baseMin = sphere.GetBaseMinQuantity();
    const int baseMax = sphere.GetBaseMaxQuantity();
    // With a base of 0 each product below would be 0, and the quantity checks would pass whatever
    // the scaling did.
    ASSERT_GT(baseMin, 0);
    // The cast drops the fraction: a base of 5 at scale 0.5 would have to give 2.
    EXPECT_EQ(system->m_MinQuantity.Get(), static_cast<int>(baseMin * c.scale)) << c.radius;
    EXPECT_EQ(system->m_MaxQuantity.Get(), static_cast<int>(baseMax * c.scale)) << c.radius;
    EXPECT_FLOAT_EQ(system->m_OriginSize.Get(), 100.0f * c.scale) << c.radius;
    const D3DXVECTOR3 origin = system->m_OriginPos.Get();
    EXPECT_EQ(origin, D3DXVECTOR3(10.0f, iHeightMap::GetTerrainHeight(10.0f, 20.0f), 20.0f)) << origin.x << " " << origin.y << " " << origin.z;
    // The circle's place is carried by the origin alone; a system position other than zero would
    // shift the ring a second time.
    EXPECT_EQ(system->m_vPosition, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(system->GetUpdateDistanceSq(), AttackSphere::UPDATE_DISTANCE_SQ);
    EXPECT_EQ(m_pList->GetCount(), 1u) << "the current list draws the ring";
  }
  EXPECT_EQ(m_pList->GetCount(), 0u) << "the ring goes with its sphere";
}

TEST_F(AttackSphereTest, SetPosRadiusScalesFromTheDefinitionNotFromTheLastSize) {
  Mount();
  AttackSphere sphere(0.0f, 0.0f, 50.0f);
  // Scaling the last size would give base * 0.5 * 2, which is the base again; the check below
  // wants twice the base.
  sphere.SetPosRadius(5.0f, 6.0f, 200.0f);
  NParticleSystem::CParticleSystem* system = sphere.GetParticleSystem();
  EXPECT_EQ(system->m_MinQuantity.Get(), sphere.GetBaseMinQuantity() * 2);
  EXPECT_EQ(system->m_OriginPos.Get(), D3DXVECTOR3(5.0f, iHeightMap::GetTerrainHeight(5.0f, 6.0f), 6.0f));
}

TEST_F(AttackSphereTest, ADefinitionWithoutACircleOriginIsRefused) {
  Mount(PspText({{"OriginType", "0"}}));
  try {
    AttackSphere sphere(0.0f, 0.0f, 10.0f);
    FAIL() << "a point origin was taken";
  } catch (const CGameException& e) {
    EXPECT_NE(std::string(e.what()).find("COriginCircle"), std::string::npos) << e.what();
  }
  // The failed constructor must not leave its particle system behind in the current list.
  EXPECT_EQ(m_pList->GetCount(), 0u);
}

TEST_F(AttackSphereTest, TheLuaMethodsColourShowAndRefuseNonFiniteValues) {
  Mount();
  // In Lua 0/0 is NaN and 1/0 is infinity. Each refused call runs under pcall, so its message
  // lands in a global and the chunk goes on to the colour and Hide.
  m_Env.Run(
      "s = AttackSphere:new(1, 2, 30) "
      "ok1, e1 = pcall(function() AttackSphere:new(0/0, 0, 10) end) "
      "ok2, e2 = pcall(function() s:SetPosRadius(1, 2, 1/0) end) "
      "s:SetColor({r = 0.5, g = 0.25, b = 1, a = 0.75}) s:Hide()");
  lua_getglobal(m_Env.L(), "e1");
  EXPECT_NE(std::string(lua_tostring(m_Env.L(), -1)).find("AttackSphere:new"), std::string::npos);
  lua_getglobal(m_Env.L(), "e2");
  EXPECT_NE(std::string(lua_tostring(m_Env.L(), -1)).find("AttackSphere:SetPosRadius"), std::string::npos);
  lua_getglobal(m_Env.L(), "s");
  nScript::TableGet value("s", 1, true);
  AttackSphere* sphere = value.GetObject<AttackSphere>(1);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->GetParticleSystem()->m_Color0.Get(), D3DXCOLOR(0.5f, 0.25f, 1.0f, 0.75f));
  EXPECT_FALSE(sphere->GetParticleSystem()->IsVisible());
  // Still the radius given to new: the refused SetPosRadius changed nothing.
  EXPECT_FLOAT_EQ(sphere->GetRadius(), 30.0f);
}
