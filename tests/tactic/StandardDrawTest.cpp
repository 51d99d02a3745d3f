// The banner drawn on the offscreen device with the demo's hero flag (the generated skinned
// model, its effect and colours): the flag shows beside its bearer where the camera looks,
// nothing is drawn while the flag is out of view, the flag model has the frames the banner
// plays, and a fallen flag lies on the ground with its pole in sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/FileSystemArchive.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/LoopAnimation.h"
#include "mesh/SkinAnimationManager.h"
#include "render/iHeightMap.h"
#include "tactic/GexField.h"
#include "tactic/Standard.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/CreatureTestEnv.h"
#include "tests/tactic/DemoParticles.h"

namespace {

constexpr unsigned kSide = 200;
constexpr std::uint32_t kBackground = 0xFF204060u;

class CFlatGroundUnderBanner : public iHeightMap {
 public:
  ~CFlatGroundUnderBanner() noexcept override = default;
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

void AddGenerated(CRenderTestEnv& env, const std::string& stored, const std::string& file) {
  env.Add(stored, ReadWholeFile(std::string(CORVANEX_BINARY_DIR) + "/generated-content/" + file));
}

// The hero flag's model, colours, effects and glow, mounted for a banner "Hero".
void MountHeroFlag(CRenderTestEnv& env) {
  AddGenerated(env, "standardhero0.skm", "standardHero0.skm");
  AddGenerated(env, "standardhero.ska", "standardHero.ska");
  AddGenerated(env, "standardhero.trk", "standardHero.trk");
  for (const char* colour : {"Wood", "Gold", "Blue"}) {
    std::string stored = std::string("mdl") + colour + ".tga";
    std::string lower = stored;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    AddGenerated(env, lower, stored);
  }
  env.Add("standard.fx", ContentFile("Standard.fx"))
      .Add("unittoshadow.fx", ContentFile("unitToShadow.fx"))
      .Add("unitsshadow.fx", ContentFile("unitsShadow.fx"))
      .Add("standardactive.psp", ContentFile("StandardActive.psp") + DEMO_PARTICLES_UNDRAWN);
  env.Mount();
  new fs::FileSystemArchive;  // the skinned model's reader looks through it
}

// The flat ground set as the battle's terrain for the life of the guard.
struct ST_GROUND_GUARD {
  explicit ST_GROUND_GUARD(iHeightMap* ground) { iHeightMap::SetInstance(ground); }
  ~ST_GROUND_GUARD() { iHeightMap::SetInstance(nullptr); }
};

}  // namespace

TEST(StandardDraw, TheHeroFlagIsDrawnBesideItsBearerOnlyWhileInView) {
  // The troop is made before the device: its creatures draw no shadow or bar of their own.
  CCreatureTestEnv creatures;
  CTacticTroop* troop = creatures.Troop(0, 1);
  CCreatureTestEnv::GiveSets(troop->m_live[0]);
  creatures.m_Lua.Run("Standard = { Hero = { TacticalFileName = 'standardHero.skm;1;standardHero.ska' } }");
  CFlatGroundUnderBanner ground;
  // The map goes however the test ends.
  ST_GROUND_GUARD guard(&ground);
  {
    CRenderTestEnv env(kSide, kSide);
    REQUIRE_DEVICE(env);
    MountHeroFlag(env);
    LookFromOriginAlongZ();
    CSingleton<CCamera>::Instance()->Recalculate(true);  // the frustum the banner culls by

    CTacticTroop* current = nullptr;
    auto banner = std::make_unique<CStandard>("Hero", troop, &current);
    EXPECT_GE(banner->GetFlagMesh()->m_nFrameCount, CStandard::MIN_FRAME_COUNT);
    EXPECT_EQ(banner->GetFlagMesh()->m_nFrameCount, 120) << "the demo flag: waving, falling, lying";
    EXPECT_NEAR(banner->GetModelHeight(), 15.0f, 0.5f);
    // The plain flag model names no effect per part: the banner still has an effect of its
    // own, which the battle's distance fade may change.
    ASSERT_NE(banner->GetEffect(), nullptr);
    EXPECT_NO_THROW(banner->GetEffect()->SetFloat("fTranspDist", 1.0f));

    // The bearer 40 ahead facing the camera: the flag stands at its right, 35.8 ahead.
    CTacticCreature* bearer = banner->GetBearer();
    bearer->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 40.0f);
    bearer->m_vRotation.y = 180.0f;
    auto draw = [&]() {
      banner->FixedUpdate();
      g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
      g_pD3DDevice->BeginScene();
      banner->Render();
      g_pD3DDevice->EndScene();
      return env.ReadBack();
    };
    ST_PIXELS pixels = draw();
    ASSERT_TRUE(banner->IsFlagVisible());
    const D3DXVECTOR3 at = banner->m_vPosition;
    EXPECT_NEAR(at.z, 40.0f - CGexField::C * 0.866f, 0.01f);
    // Where the cloth is (20 above the ground at the flag's x) and where nothing is.
    auto seen = [&](float x, float y, float z) {
      return pixels.At(static_cast<unsigned>((0.5f + 0.5f * x / z) * kSide), static_cast<unsigned>((0.5f - 0.5f * y / z) * kSide));
    };
    EXPECT_NE(seen(at.x, 20.0f, at.z), kBackground) << "the cloth is drawn";
    EXPECT_EQ(seen(at.x - 15.0f, 20.0f, at.z), kBackground) << "beside it nothing is";
    // Picking agrees with the picture.
    EXPECT_TRUE(banner->PickFlag(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(at.x, 20.0f, at.z)));
    EXPECT_TRUE(banner->IntersectRay(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(at.x, 20.0f, at.z)));

    // Behind the camera the flag is not drawn.
    bearer->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, -40.0f);
    pixels = draw();
    EXPECT_FALSE(banner->IsFlagVisible());
    EXPECT_FALSE(banner->IntersectRay(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 20.0f, -40.0f)));
    int drawn = 0;
    for (unsigned y = 0; y < kSide; ++y) {
      for (unsigned x = 0; x < kSide; ++x) drawn += pixels.At(x, y) != kBackground ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0);
    banner.reset();
    KillSingleton<NSkinAnimation::CSkinAnimationManager>();
  }
}

TEST(StandardDraw, AFallenFlagLiesOnTheGroundWithItsPoleAboveIt) {
  CCreatureTestEnv creatures;
  CTacticTroop* troop = creatures.Troop(0, 1);
  CCreatureTestEnv::GiveSets(troop->m_live[0]);
  creatures.m_Lua.Run("Standard = { Hero = { TacticalFileName = 'standardHero.skm;1;standardHero.ska' } }");
  CFlatGroundUnderBanner ground;
  ST_GROUND_GUARD guard(&ground);
  {
    CRenderTestEnv env(kSide, kSide);
    REQUIRE_DEVICE(env);
    MountHeroFlag(env);
    CTacticTroop* current = nullptr;
    auto banner = std::make_unique<CStandard>("Hero", troop, &current);
    CTacticCreature* bearer = banner->GetBearer();
    bearer->m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 40.0f);
    bearer->m_vRotation.y = 180.0f;
    banner->FixedUpdate();
    // The troop is wiped out: the flag falls and comes to lie on its last frame.
    bearer->Kill();
    for (int step = 0; step < 200 && banner->GetFrame() != CStandard::FALL_LAST_FRAME; ++step) banner->FixedUpdate();
    ASSERT_EQ(banner->GetPhase(), CStandard::PHASE_FALLEN);
    ASSERT_EQ(banner->GetFrame(), CStandard::FALL_LAST_FRAME);

    // Lines across the lying flag at heights over the ground, every 2 units from its foot to
    // past its tip: the flag's drawn parts that each line meets, posed at the lying frame.
    CBaseMeshObject3D* mesh = banner->GetFlagMesh();
    const D3DXMATRIX& world = banner->GetFlagAnimation()->m_mWorld;
    D3DXVECTOR3 along(world._31, 0.0f, world._33);
    D3DXVECTOR3 across(world._11, 0.0f, world._13);
    D3DXVec3Normalize(&along, &along);
    D3DXVec3Normalize(&across, &across);
    const D3DXVECTOR3 foot = banner->m_vPosition;
    float lowest = 100.0f;
    float lowestNearFoot = 100.0f;
    int met = 0;
    for (float d = 1.0f; d <= 31.0f; d += 2.0f) {
      for (float h = -1.5f; h <= 4.0f; h += 0.05f) {
        const D3DXVECTOR3 origin = foot + along * d + D3DXVECTOR3(0.0f, h, 0.0f) - across * 10.0f;
        const int frame = CStandard::FALL_LAST_FRAME;
        if (!mesh->IntersectRay(origin, across, world, frame) && !mesh->IntersectRayReversed(origin, across, world, frame))
          continue;
        ++met;
        lowest = std::min(lowest, h);
        if (d < 12.0f) lowestNearFoot = std::min(lowestNearFoot, h);
      }
    }
    ASSERT_GT(met, 0) << "no line met the lying flag";
    EXPECT_GE(lowest, -0.05f) << "a part of the fallen flag lies under the ground";
    EXPECT_LT(lowestNearFoot, 0.3f) << "the pole does not rest on the ground by its foot";
    banner.reset();
    KillSingleton<NSkinAnimation::CSkinAnimationManager>();
  }
}
