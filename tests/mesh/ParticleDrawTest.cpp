// Particle systems drawn on the offscreen device with the demo content's effect and
// texture and read back: particles land where they are and nowhere else, more particles
// than a shared buffer holds are drawn chunk by chunk, the depth sort orders them back to
// front, the shared buffers follow the device's loss and reset, and the effect name loses
// its ".ef".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "mesh/ParticleSystem.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "script/VM.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"

using NParticleSystem::CParticleSystem;

namespace {

constexpr unsigned kSize = 64;

// A ring of radius 3 around (0, 0, 10) facing the camera, still, white, long-lived; every
// particle 1 unit wide. The camera (eye at the origin looking along +z, 90 degrees) puts
// the ring on a circle of radius 9.6 pixels around the centre of the picture.
std::string RingDefinition(const char* effect, const char* rate, const char* lifetime = "100") {
  return PspText({{"MinPartLifeTime", lifetime}, {"MaxPartLifeTime", lifetime}, {"OriginType", "1"}, {"OriginSize", "3"}, {"OriginPos_z", "10"}, {"VelosityDirection_y", "0"},
                  {"VelosityDirection_z", "1"}, {"MinQuantity", rate}, {"MaxQuantity", rate},
                  {"TextureFileName", "'particles/spot.tga'"}, {"EffectFileName", effect}});
}

// Sorted particles leaving the same ring towards the camera at speeds of 1 to maxSpeed.
std::string TowardsCameraDefinition(const char* maxSpeed) {
  return PspText({{"OriginType", "1"}, {"OriginSize", "3"}, {"OriginPos_z", "10"}, {"VelosityDirection_y", "0"},
                  {"VelosityDirection_z", "-1"}, {"MinVelosity0", "1"}, {"MaxVelosity0", maxSpeed},
                  {"MinQuantity", "600"}, {"MaxQuantity", "600"}, {"ZOrderSortEnabled", "true"},
                  {"TextureFileName", "'particles/spot.tga'"}, {"EffectFileName", "'Particle'"}});
}

class ParticleDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("particle.fx", ContentFile("Particle.fx"))
        .Add("particles/spot.tga", ContentFile("particles/spot.tga"))
        .Add("ring.psp", RingDefinition("'Particle.ef'", "9000"))
        .Add("plain.psp", RingDefinition("'Particle'", "9000"))
        .Add("many.psp", RingDefinition("'Particle'", "360000", "2"))
        .Add("towards1.psp", TowardsCameraDefinition("1"))
        .Add("towards3.psp", TowardsCameraDefinition("3"));
    // Stored lower-cased, as the content build stores every name.
    for (const auto& [stored, file] : {std::pair{"rankglow.psp", "RankGlow.psp"}, {"sparks.psp", "Sparks.psp"},
                                       {"smoke.psp", "Smoke.psp"}})
      m_Env.Add(std::string("particles/") + stored, ContentFile(std::string("particles/") + file));
    m_Env.Mount();
    LookFromOriginAlongZ();
    CParticleSystem::CreateSharedBuffers(5000, 4);
  }
  void TearDown() override {
    m_pSystem.reset();
    CParticleSystem::ReleaseSharedBuffers();
    m_pVM.reset();
  }

  // A system of the definition with one step of emission.
  CParticleSystem& Emit(const std::string& file) {
    m_pSystem = std::make_unique<CParticleSystem>("ps", nullptr, false);
    m_pSystem->LoadFromFile(file);
    m_pSystem->Start(0, 0);
    m_pSystem->Simulate(CParticleSystem::SF_EMIT);
    return *m_pSystem;
  }

  ST_PIXELS Draw() {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CSingleton<CCamera>::Instance()->ResetMode();
    m_pSystem->Render();
    g_pD3DDevice->EndScene();
    return m_Env.ReadBack();
  }

  // Lit pixels inside and outside the ring's band of pixels.
  static void CountRing(const ST_PIXELS& shot, int& inside, int& outside) {
    inside = outside = 0;
    for (unsigned y = 0; y < shot.m_nHeight; ++y)
      for (unsigned x = 0; x < shot.m_nWidth; ++x) {
        if (RgbNear(shot.At(x, y), 0xFF000000u, 8)) continue;
        const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
        (r > 6.0f && r < 13.0f ? inside : outside)++;
      }
  }

  CRenderTestEnv m_Env{kSize, kSize};
  std::unique_ptr<nScript::VM> m_pVM = std::make_unique<nScript::VM>();
  std::unique_ptr<CParticleSystem> m_pSystem;
};

}  // namespace

TEST_F(ParticleDraw, BurstLightsItsRingAndNothingElse) {
  CParticleSystem& system = Emit("ring.psp");
  ASSERT_EQ(system.GetAliveCount(), 299);
  const ST_PIXELS shot = Draw();
  CRenderTestEnv::SaveScreenshot("particles_ring");
  ASSERT_EQ(shot.m_nWidth, kSize);
  int inside = 0, outside = 0;
  CountRing(shot, inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(RgbNear(shot.At(32, 32), 0xFF000000u, 8));  // the centre stays black
}

TEST_F(ParticleDraw, DemoDefinitionsLoadEmitAndDraw) {
  for (const char* name : {"RankGlow.psp", "Sparks.psp", "Smoke.psp"}) {
    m_pSystem = std::make_unique<CParticleSystem>("demo", nullptr, false);
    m_pSystem->LoadFromFile(std::string("particles/") + name);
    m_pSystem->m_OriginPos.Set(D3DXVECTOR3(0, -2, 20));
    m_pSystem->Start(0, 0);
    for (int i = 0; i < 30; ++i) m_pSystem->FixedUpdate();
    EXPECT_GT(m_pSystem->GetAliveCount(), 0) << name;
    int inside = 0, outside = 0;
    CountRing(Draw(), inside, outside);
    EXPECT_GT(inside + outside, 0) << name;
  }
}

TEST_F(ParticleDraw, EffectNameLosesATrailingEf) {
  EXPECT_EQ(Emit("ring.psp").GetEffect()->GetName(), "Particle");
  EXPECT_EQ(Emit("plain.psp").GetEffect()->GetName(), "Particle");
}

TEST_F(ParticleDraw, MoreParticlesThanABufferHoldsAreDrawnInChunks) {
  CParticleSystem& system = Emit("many.psp");
  ASSERT_EQ(system.GetAliveCount(), 11999);  // 360000 per second for one step
  const unsigned long long before = CParticleSystem::GetBufferFillCount();
  const ST_PIXELS shot = Draw();
  EXPECT_EQ(CParticleSystem::GetBufferFillCount() - before, 3u);  // 5000 + 5000 + 1999
  int inside = 0, outside = 0;
  CountRing(shot, inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  // Buffers of 100 in a ring of two: 120 chunks, the ring reused within one frame.
  CParticleSystem::CreateSharedBuffers(100, 2);
  const unsigned long long small = CParticleSystem::GetBufferFillCount();
  Draw();
  EXPECT_EQ(CParticleSystem::GetBufferFillCount() - small, 120u);
}

// Particles fly from the ring (depth 10) towards the camera, so the newest are the farthest.
// After every step's draw the alive list holds the order the quads were drawn in: farthest
// first, particles of equal depth in the order the list had before the draw. With one speed
// a step's whole batch shares its depth; with a range of speeds only the newborn do.
TEST_F(ParticleDraw, DepthSortDrawsBackToFrontAndKeepsTheOrderOfTies) {
  for (const char* maxSpeed : {"1", "3"}) {
    CParticleSystem& system = Emit(std::string("towards") + maxSpeed + ".psp");
    bool tied = false;
    for (int step = 0; step < 12; ++step) {
      system.Simulate(CParticleSystem::SF_EMIT | CParticleSystem::SF_MOVE);
      std::vector<const NParticleSystem::CParticle*> expected;
      for (const auto& particle : system.GetAlive()) expected.push_back(&particle);
      std::stable_sort(expected.begin(), expected.end(), [](const auto* a, const auto* b) {
        return a->m_vPosition.z > b->m_vPosition.z;  // the camera's view is the identity
      });
      for (std::size_t i = 1; i < expected.size(); ++i)
        tied = tied || expected[i - 1]->m_vPosition.z == expected[i]->m_vPosition.z;
      Draw();
      std::vector<const NParticleSystem::CParticle*> drawn;
      for (const auto& particle : system.GetAlive()) drawn.push_back(&particle);
      ASSERT_EQ(drawn, expected) << "speeds 1 to " << maxSpeed << ", step " << step;
    }
    EXPECT_TRUE(tied) << "speeds 1 to " << maxSpeed;
  }
}

TEST_F(ParticleDraw, SharedBuffersFollowTheDevicesLossAndReset) {
  EXPECT_EQ(CParticleSystem::GetSharedBufferCount(), 4u);
  EXPECT_NE(CParticleSystem::GetSharedIndexBuffer(), nullptr);
  Emit("ring.psp");

  CParticleSystem::OnLostDeviceShared();
  EXPECT_EQ(CParticleSystem::GetSharedBufferCount(), 0u);
  EXPECT_EQ(CParticleSystem::GetSharedIndexBuffer(), nullptr);
  EXPECT_THROW(m_pSystem->Render(), CGameException);  // "Trying to operate on empty ObjectPool"

  for (int i = 0; i < 2; ++i) {  // a reset without a loss between does not add buffers
    CParticleSystem::OnResetDeviceShared();
    EXPECT_EQ(CParticleSystem::GetSharedBufferCount(), 4u);
  }
  int inside = 0, outside = 0;
  CountRing(Draw(), inside, outside);
  EXPECT_GT(inside, 100);

  CParticleSystem::ReleaseSharedBuffers();
  EXPECT_EQ(CParticleSystem::GetSharedBufferCount(), 0u);
  EXPECT_EQ(CParticleSystem::GetSharedIndexBuffer(), nullptr);
}

TEST_F(ParticleDraw, BufferSizesOutsideTheIndexRangeAreRefused) {
  EXPECT_THROW(CParticleSystem::CreateSharedBuffers(0, 4), CGameException);
  EXPECT_THROW(CParticleSystem::CreateSharedBuffers(16385, 4), CGameException);
  EXPECT_EQ(CParticleSystem::GetSharedBufferCount(), 4u);  // the ring in use stays
}
