// The fixed steps of a particle system: start delay, emission rate and its carry, the
// direction changes, the end of emission, fades, sub-texture frames, the shapes that place
// newborn particles, the update distance and box culling.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/UpdateObject.h"
#include "mesh/ParticleSystem.h"
#include "platform/CRuntime.h"
#include "script/Table.h"
#include "tests/mesh/ParticleTestEnv.h"

using NParticleSystem::CParticle;
using NParticleSystem::CParticleSystem;

namespace {

// Emission and movement are separate flags, so a test can also run one alone: only SF_MOVE to
// follow existing particles without new ones, only SF_EMIT to see them where they were born.
constexpr int STEP = CParticleSystem::SF_EMIT | CParticleSystem::SF_MOVE;

// A started system loaded from a definition with the given keys.
class ParticleSimulate : public ::testing::Test {
 protected:
  // Starts the system with no delay, so the first step already emits. Keys that are not given keep
  // the quiet values of PspDefaults, among them 30 particles a second and lives of 100 seconds.
  void Load(const std::map<std::string, std::string>& keys) {
    m_Env.Add("t.psp", PspText(keys));
    m_Env.Mount();
    m_System.LoadFromFile("t.psp");
    m_System.Start(0, 0);
  }
  // Calls Simulate directly and not Update, so a test counts whole steps without passing elapsed
  // milliseconds.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) m_System.Simulate(STEP);
  }

  // Destroys the system while the Lua state and camera of m_Env still exist. The reference
  // m_System dangles from here on.
  void TearDown() override { m_pSystem.reset(); }

  // Members are built in this order: the environment with its Lua state first, then the system,
  // then the reference, which needs the pointer to be set already.
  CParticleTestEnv m_Env;
  std::unique_ptr<CParticleSystem> m_pSystem = std::make_unique<CParticleSystem>("ps", nullptr, false);
  CParticleSystem& m_System = *m_pSystem;
};

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

TEST_F(ParticleSimulate, StartDelayWaitsThatManySteps) {
  Load({});
  // Starts again over the undelayed start made by Load. The first argument is a number of steps:
  // three pass with the clock at 0 and the fourth moves it by one step.
  m_System.Start(3, 0);
  Steps(3);
  EXPECT_FLOAT_EQ(m_System.GetSystemTime(), 0.0f);
  Steps(1);
  EXPECT_FLOAT_EQ(m_System.GetSystemTime(), FIXED_STEP_MS / 1000.0f);
}

TEST_F(ParticleSimulate, ThirtyPerSecondBornOneAStepWithTheCarry) {
  Load({});  // MinQuantity = MaxQuantity = 30, long lives
  int previous = 0;
  for (int step = 1; step <= 60; ++step) {
    m_System.Simulate(STEP);
    const int born = m_System.GetAliveCount() - previous;
    previous = m_System.GetAliveCount();
    // Thirty a second at about thirty steps a second is roughly one a step. A step may bear none
    // when the sum falls just short of a whole particle, but never two.
    ASSERT_LE(born, 1) << "step " << step;
    if (step == 30) {
      EXPECT_GE(m_System.GetAliveCount(), 29);
    }
  }
  // Ten seconds: the fractions carry over, so no particle of the rate is lost.
  Steps(240);
  // 60 + 240 steps at 30 a second should give 300, with one either way for rounding. Nobody dies
  // within ten seconds, so the alive count equals the number born.
  EXPECT_GE(m_System.GetAliveCount(), 299);
  EXPECT_LE(m_System.GetAliveCount(), 301);
}

TEST_F(ParticleSimulate, DisperseFactorPicksEveryKthOfABatch) {
  struct ST_CASE {
    const char* factor;
    const char* rate;
    std::vector<bool> picked;  // per particle of the first batch, in birth order
  };
  // 240 a second comes out just short of 8 a step, so 7 whole particles are born. Factor 0.5 picks
  // every second one: the 2nd, 4th and 6th. 45 a second gives 1.5, a batch of one, which has no
  // second particle to pick.
  const ST_CASE cases[] = {
      {"0.5", "240", {false, true, false, true, false, true, false}},  // 7 in the first step
      {"1", "240", {true, true, true, true, true, true, true}},
      {"0", "240", {false, false, false, false, false, false, false}},
      {"0.5", "45", {false}},  // a batch of one gets none
  };
  for (const ST_CASE& c : cases) {
    CParticleTestEnv env;
    env.Add("t.psp", PspText({{"RandomDisperseFactor", c.factor}, {"MinQuantity", c.rate}, {"MaxQuantity", c.rate}}));
    env.Mount();
    CParticleSystem system("ps", nullptr, false);
    system.LoadFromFile("t.psp");
    system.Start(0, 0);
    system.Simulate(STEP);
    ASSERT_EQ(system.GetAliveCount(), static_cast<int>(c.picked.size())) << c.factor << " " << c.rate;
    int i = 0;
    for (const CParticle& p : system.GetAlive()) {
      // A disperse time of 0 marks a particle with no direction change ahead. The index relies on
      // GetAlive listing particles in birth order.
      EXPECT_EQ(p.m_fDisperseTime != 0.0f, c.picked[i]) << c.factor << " particle " << i + 1;
      if (p.m_fDisperseTime != 0.0f) {
        // The disperse time is a moment on the system's clock, not an age, so it lies between now
        // and the end of the particle's life.
        EXPECT_GE(p.m_fDisperseTime, system.GetSystemTime());
        EXPECT_LE(p.m_fDisperseTime, system.GetSystemTime() + p.m_fLifeTime);
      }
      ++i;
    }
  }
}

TEST_F(ParticleSimulate, DispersedParticleStartsANewLifeInANewDirection) {
  Load({{"RandomDisperseFactor", "1"}, {"RandomDisperseAngle", "90"}, {"MinVelosity0", "5"}, {"MaxVelosity0", "5"},
        {"MinPartLifeTime", "0.5"}, {"MaxPartLifeTime", "0.5"}, {"MinQuantity", "45"}, {"MaxQuantity", "45"}});
  m_System.Simulate(STEP);
  ASSERT_GE(m_System.GetAliveCount(), 1);
  // A copy, because the steps below change the particle in place and the old values are needed for
  // comparison.
  const CParticle first = m_System.GetAlive().front();
  // Run until its disperse time has passed.
  while (m_System.GetSystemTime() <= first.m_fDisperseTime) m_System.Simulate(CParticleSystem::SF_MOVE);
  const CParticle& after = m_System.GetAlive().front();
  // Cleared once used, so the same change does not happen again.
  EXPECT_EQ(after.m_fDisperseTime, 0.0f);
  EXPECT_GT(after.m_fBirthTime, first.m_fBirthTime);
  // Only the direction is new; the speed of 5 is kept.
  EXPECT_NEAR(D3DXVec3Length(&after.m_vStartVelocity), 5.0f, 1e-3f);
  EXPECT_GT(Distance(after.m_vStartPosition, first.m_vStartPosition), 0.0f);
}

TEST_F(ParticleSimulate, TimeToEmitStopsEmissionAfterTheFirstStepBeyondIt) {
  Load({{"TimeToEmit", "2"}});
  // Emission has to be on for clock values up to and including 2; the step that carries the clock
  // past 2 is the one that ends it.
  while (m_System.GetSystemTime() <= 2.0f) {
    ASSERT_TRUE(m_System.m_IsEmitting.Get()) << m_System.GetSystemTime();
    m_System.Simulate(STEP);
  }
  EXPECT_FALSE(m_System.m_IsEmitting.Get());
  // The end of emission is not a stop: the system still counts as started and goes on moving its
  // particles.
  EXPECT_TRUE(m_System.m_WasStarted.Get());
  const int alive = m_System.GetAliveCount();
  Steps(30);
  EXPECT_EQ(m_System.GetAliveCount(), alive);  // nothing new; the old ones live on
}

TEST_F(ParticleSimulate, EmittingWithoutATimeLimitNeverStops) {
  Load({});
  // The default TimeToEmit of 0 means no limit. 600 steps are about 20 seconds.
  Steps(600);
  EXPECT_TRUE(m_System.m_IsEmitting.Get());
}

TEST_F(ParticleSimulate, FadeInFactorKeepsItsLastValueInsideTheWindow) {
  Load({{"MinColorFadeInTime", "0.5"}, {"MaxColorFadeInTime", "0.5"}, {"MinAlphaFadeInTime", "0.5"},
        {"MaxAlphaFadeInTime", "0.5"}});
  Steps(40);  // 1.33 s: the first particle is well past its window
  const CParticle& first = m_System.GetAlive().front();
  // The factor is not set to 1 when the window closes. A step is about 1/15 of the 0.5 s window,
  // so the last value computed inside it is at least about 0.93 but still below 1.
  EXPECT_LT(first.m_fColourFadeInFactor, 1.0f);
  EXPECT_GT(first.m_fColourFadeInFactor, 0.9f);
  EXPECT_LT(first.m_fAlphaFadeInFactor, 1.0f);
  EXPECT_FLOAT_EQ(first.m_Colour.r, first.m_fColourFadeInFactor);
}

TEST_F(ParticleSimulate, FadeOutTakesColourAndAlphaToZeroAndTheParticleDies) {
  // Built to give a single particle: 45 a second bears one in the first step, and a TimeToEmit of
  // 0.01 is shorter than a step, so emission ends right there.
  Load({{"MinPartLifeTime", "1"}, {"MaxPartLifeTime", "1"}, {"MinColorFadeOutTime", "0.5"},
        {"MaxColorFadeOutTime", "0.5"}, {"MinAlphaFadeOutTime", "1"}, {"MaxAlphaFadeOutTime", "1"},
        {"TimeToEmit", "0.01"}, {"MinQuantity", "45"}, {"MaxQuantity", "45"}});
  Steps(1);
  ASSERT_EQ(m_System.GetAliveCount(), 1);
  Steps(23);  // age 0.77: colour at 0.23 / 0.5, alpha at 0.23 / 1
  const CParticle& p = m_System.GetAlive().front();
  // Taken from the particle's own birth and life, so the expected values do not depend on the
  // exact step length.
  const float remaining = p.m_fLifeTime - (m_System.GetSystemTime() - p.m_fBirthTime);
  EXPECT_NEAR(p.m_Colour.r, remaining / 0.5f, 1e-4f);
  EXPECT_NEAR(p.m_Colour.a, remaining / 1.0f, 1e-4f);
  // Ten more steps bring the age to about 1.1 s, past the life of 1 s.
  Steps(10);
  EXPECT_EQ(m_System.GetAliveCount(), 0);
  EXPECT_EQ(m_System.GetDeadCount(), 1);
  EXPECT_EQ(m_System.m_NumDead.Get(), 1);
}

TEST_F(ParticleSimulate, SubTextureFramesRunRowByRowThroughTheSheet) {
  Load({{"NumSubTextures", "16"}, {"SubTexturePitch", "4"}, {"MinPartLifeTime", "1.6"},
        {"MaxPartLifeTime", "1.6"}, {"TimeToEmit", "0.01"}, {"MinQuantity", "45"}, {"MaxQuantity", "45"}});
  std::vector<unsigned short> frames;
  // 16 frames over 1.6 s are 0.1 s each, about three steps. 47 steps reach about 1.57 s: inside
  // the last frame, which begins at 1.5 s, yet before the particle dies.
  for (int i = 0; i < 47; ++i) {
    m_System.Simulate(STEP);
    // front() on an empty list is undefined, hence the check.
    if (!m_System.GetAlive().empty()) frames.push_back(m_System.GetAlive().front().m_nFrame);
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), 0);
  EXPECT_EQ(frames.back(), 15);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i], frames[i - 1]);
  // Frame 5 of a 4-wide sheet is column 1 of row 1; frame 15 the last cell.
  float uv[4];
  // 5 = 1 * 4 + 1, and a cell is 1/4 wide, so it spans 0.25 to 0.5 on both axes. The array holds
  // start and end of one axis, then of the other.
  CParticleSystem::SubTextureCoords(5, 4, uv);
  EXPECT_FLOAT_EQ(uv[0], 0.25f);
  EXPECT_FLOAT_EQ(uv[1], 0.5f);
  EXPECT_FLOAT_EQ(uv[2], 0.25f);
  EXPECT_FLOAT_EQ(uv[3], 0.5f);
  CParticleSystem::SubTextureCoords(15, 4, uv);
  EXPECT_FLOAT_EQ(uv[0], 0.75f);
  EXPECT_FLOAT_EQ(uv[1], 1.0f);
  EXPECT_FLOAT_EQ(uv[2], 0.75f);
  EXPECT_FLOAT_EQ(uv[3], 1.0f);
}

TEST_F(ParticleSimulate, ShapesPlaceNewbornParticles) {
  struct ST_CASE {
    const char* type;
    const char* size;
    const char* moveOut;
    float minDistance, maxDistance;
    int radialSign;  // sphere kinds: +1 outwards, -1 inwards; 0 none (speed 0 elsewhere)
    bool inPlane;    // circle kinds lie in the plane y = centre y
  };
  // The distances tell the shapes apart: type 0 is the centre itself, 1 a circle's edge, 2 a
  // filled disc, 3 a sphere's surface, 4 its inside. A disc of size 0 must still work and put
  // everything at the centre. The last row turns ParticleMoveOut off, which reverses the velocity.
  const ST_CASE cases[] = {
      {"0", "3", "true", 0, 0, 0, true},       {"1", "3", "true", 3, 3, 0, true},
      {"2", "3", "true", 0, 3, 0, true},       {"2", "0", "true", 0, 0, 0, true},
      {"3", "3", "true", 3, 3, 1, false},      {"4", "3", "true", 0, 3, 1, false},
      {"3", "3", "false", 3, 3, -1, false},
  };
  for (const ST_CASE& c : cases) {
    CParticleTestEnv env;
    // 3030 a second gives about 100 particles in the single step, enough to judge how they spread.
    env.Add("t.psp", PspText({{"OriginType", c.type}, {"OriginSize", c.size}, {"ParticleMoveOut", c.moveOut},
                              {"OriginPos_x", "10"}, {"OriginPos_y", "5"}, {"MinQuantity", "3030"},
                              {"MaxQuantity", "3030"}, {"MinVelosity0", "2"}, {"MaxVelosity0", "2"}}));
    env.Mount();
    CParticleSystem system("ps", nullptr, false);
    system.LoadFromFile("t.psp");
    system.Start(0, 0);
    system.Simulate(CParticleSystem::SF_EMIT);
    ASSERT_GE(system.GetAliveCount(), 99) << c.type;
    const D3DXVECTOR3 centre(10, 5, 0);
    float nearest = 1e9f, farthest = 0.0f;
    for (const CParticle& p : system.GetAlive()) {
      const float d = Distance(p.m_vStartPosition, centre);
      nearest = std::min(nearest, d);
      farthest = std::max(farthest, d);
      if (c.inPlane) {
        EXPECT_NEAR(p.m_vStartPosition.y, 5.0f, 1e-3f) << c.type;
      }
      if (c.radialSign != 0) {
        const D3DXVECTOR3 out = p.m_vStartPosition - centre;
        // The dot product is positive for outward motion and negative for inward, so multiplying
        // by the sign makes both cases positive.
        EXPECT_GT(c.radialSign * D3DXVec3Dot(&out, &p.m_vStartVelocity), 0.0f) << c.type;
        EXPECT_NEAR(D3DXVec3Length(&p.m_vStartVelocity), 2.0f, 1e-3f) << c.type;
      }
    }
    EXPECT_GE(nearest, c.minDistance - 1e-3f) << c.type;
    EXPECT_LE(farthest, c.maxDistance + 1e-3f) << c.type;
    if (c.maxDistance > c.minDistance) {
      EXPECT_GT(farthest - nearest, 1.0f) << c.type;  // spread inside
    }
  }
}

TEST_F(ParticleSimulate, StartVelocityKeepsTheFileDirectionsLength) {
  Load({{"VelosityDirection_y", "2"}, {"MinVelosity0", "3"}, {"MaxVelosity0", "3"}});
  // At the default rate the first step can fall just short of a whole particle; the second makes
  // sure there is one.
  Steps(2);
  ASSERT_GE(m_System.GetAliveCount(), 1);
  // 2 * 3 = 6. A direction normalised on loading would give 3.
  EXPECT_FLOAT_EQ(m_System.GetAlive().front().m_vStartVelocity.y, 6.0f);
}

TEST_F(ParticleSimulate, BeyondTheUpdateDistanceParticlesAreFrozen) {
  Load({{"MinVelosity0", "1"}, {"MaxVelosity0", "1"}});
  Steps(10);
  const float time = m_System.GetSystemTime();
  const D3DXVECTOR3 position = m_System.GetAlive().front().m_vPosition;
  const int alive = m_System.GetAliveCount();
  CParticleTestEnv::PlaceEye(300, 0, 0);  // 300^2 > 40000
  // Both ways in are tried, single steps and Update with a whole second, and neither may move the
  // clock.
  Steps(10);
  m_System.Update(1000.0f);
  EXPECT_EQ(m_System.GetSystemTime(), time);
  EXPECT_EQ(m_System.GetAliveCount(), alive);
  // The default direction is +y, so y is the coordinate that would have changed.
  EXPECT_EQ(m_System.GetAlive().front().m_vPosition.y, position.y);
  CParticleTestEnv::PlaceEye(0, 0, 0);
  Steps(1);
  EXPECT_GT(m_System.GetSystemTime(), time);
}

TEST(ParticleHouseEntry, MissingBoxIsNeverCulledAndAPresentBoxCulls) {
  for (bool withBox : {false, true}) {
    CParticleTestEnv env;
    env.Add("h.psp", PspText());
    if (withBox) {
      // A box around the centre, 1 unit each way.
      std::string bytes;
      for (int i = 0; i < 8; ++i) {
        // Bit 1 of i picks x, bit 2 y and bit 0 z, so i = 5 is the corner (-1, 1, 1). Twelve bytes
        // a corner make the 96 the loader demands.
        const float corner[3] = {(i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f};
        bytes.append(reinterpret_cast<const char*>(corner), 12);
      }
      env.Add("h.psp.box", bytes);
    }
    env.Mount();
    // The entry holds the definition's name, the position and the update distance, which is kept
    // squared: 300 * 300 = 90000. The y is left nil on purpose, and z must still be read from the
    // third place.
    env.Run("entry = {'h.psp', {0, nil, 50}, 300}");
    const nScript::Table entry("entry");
    // Built from an entry, the system loads its file and starts by itself; no Start call follows.
    CParticleSystem system(entry, nullptr, 1);
    EXPECT_EQ(system.IsBoxCulling(), withBox);
    EXPECT_FLOAT_EQ(system.GetUpdateDistanceSq(), 90000.0f);
    EXPECT_EQ(system.m_vPosition.z, 50.0f);
    EXPECT_TRUE(system.m_WasStarted.Get());
    // The default camera looks along +z from the origin with identity matrices: the box at
    // z = 50 lies outside the unit view volume.
    system.Update(FIXED_STEP_MS);
    EXPECT_EQ(system.IsInView(), !withBox);
    // A culled system is not simulated, so its clock stays at 0. Distance is not the cause, as 50
    // is well within 300.
    EXPECT_EQ(system.GetSystemTime() > 0.0f, !withBox);
  }
}
