// The banner drawn on the offscreen device with the demo's hero flag (the generated skinned
// model, its effect and colours): the flag shows beside its bearer where the camera looks,
// nothing is drawn while the flag is out of view, and the flag model has the frames the
// banner plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/FileSystemArchive.h"
#include "mesh/BaseMeshObject3D.h"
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

}  // namespace

TEST(StandardDraw, TheHeroFlagIsDrawnBesideItsBearerOnlyWhileInView) {
  // The troop is made before the device: its creatures draw no shadow or bar of their own.
  CCreatureTestEnv creatures;
  CTacticTroop* troop = creatures.Troop(0, 1);
  CCreatureTestEnv::GiveSets(troop->m_live[0]);
  creatures.m_Lua.Run("Standard = { Hero = { TacticalFileName = 'standardHero.skm;1;standardHero.ska' } }");
  CFlatGroundUnderBanner ground;
  iHeightMap::SetInstance(&ground);
  // The map goes however the test ends.
  struct ST_GROUND_GUARD {
    ~ST_GROUND_GUARD() { iHeightMap::SetInstance(nullptr); }
  } guard;
  {
    CRenderTestEnv env(kSide, kSide);
    REQUIRE_DEVICE(env);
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
