// The arrow's flight: the arc from distance to time and height, the landing exactly on the
// target with the trail fed only for the flight's time, and the trail left to fade after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "mesh/ParticleSystem.h"
#include "tactic/Arrow.h"
#include "tactic/ArrowArc.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/DemoParticles.h"

namespace {

void ExpectPointNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// An arrow whose shooter stands at a fixed place (no creature, no shot model).
class ArrowAtPlace : public Arrow {
 public:
  ArrowAtPlace(const D3DXVECTOR3& place, const std::string& trail) : Arrow(nullptr, 0, 0, nullptr, trail) {
    D3DXMatrixTranslation(&m_mPlace, place.x, place.y, place.z);
  }

 protected:
  void GetShooterWorld(D3DXMATRIX& out) override { out = m_mPlace; }

 private:
  D3DXMATRIX m_mPlace;
};

}  // namespace

TEST(ArrowArc, TimeHeightAndEndsFollowTheDistance) {
  struct {
    const char* what;
    D3DXVECTOR3 start, end;
    float duration, rise;
  } cases[] = {
      {"100 ahead", {0, 0, 0}, {100, 0, 0}, 303.0303f, 5.0f},
      {"200 along -z", {5, 1, 5}, {5, 1, -195}, 606.0606f, 20.0f},
      {"uphill", {0, 0, 0}, {30, 40, 0}, 151.51515f, 1.25f},
      {"down and sideways", {10, 20, 30}, {-50, 0, 0}, 212.1212f, 2.45f},
  };
  for (const auto& c : cases) {
    ArrowArc arc;
    arc.Build(c.start, c.end, Arrow::LAUNCH_SPEED, Arrow::LAUNCH_HEIGHT_FACTOR);
    EXPECT_NEAR(arc.GetDuration(), c.duration, 0.01f) << c.what;
    EXPECT_NEAR(arc.GetRise(), c.rise, 1e-3f) << c.what;
    ExpectPointNear(arc.PointAt(0.0f), c.start, 1e-3f, c.what);
    ExpectPointNear(arc.PointAt(arc.GetDuration()), c.end, 1e-3f, c.what);
    // The middle lies off the straight line by the rise, upward.
    const D3DXVECTOR3 middle = arc.PointAt(arc.GetDuration() / 2.0f);
    const D3DXVECTOR3 line = (c.start + c.end) / 2.0f;
    const D3DXVECTOR3 off = middle - line;
    EXPECT_NEAR(D3DXVec3Length(&off), c.rise, 1e-3f) << c.what;
    EXPECT_GT(off.y, 0.0f) << c.what;
  }
  // 100 ahead rises straight up by 5 in its middle.
  ArrowArc ahead;
  ahead.Build({0, 0, 0}, {100, 0, 0}, Arrow::LAUNCH_SPEED, Arrow::LAUNCH_HEIGHT_FACTOR);
  ExpectPointNear(ahead.PointAt(ahead.GetDuration() / 2.0f), {50, 5, 0}, 1e-3f, "middle");

  // A zero arc (the arrow before any shot) takes no time.
  EXPECT_EQ(ArrowArc().GetDuration(), 0.0f);
}

class ArrowFlightTest : public testing::Test {
 protected:
  void SetUp() override {
    // 2000 particles a second that live a tenth of a second.
    m_Env.Add("trail.psp", PspText({{"MinQuantity", "2000"}, {"MaxQuantity", "2000"}, {"MinPartLifeTime", "0.1"},
                                    {"MaxPartLifeTime", "0.1"}}));
    // Stored lower-cased, as the content build stores every name.
    m_Env.Add("particles/arrowtrail.psp", ContentFile("particles/ArrowTrail.psp") + DEMO_PARTICLES_UNDRAWN);
    m_Env.Mount();
    m_pArrow = std::make_unique<ArrowAtPlace>(D3DXVECTOR3(0, 0, 0), "trail.psp");
  }
  void TearDown() override { m_pArrow.reset(); }

  CParticleTestEnv m_Env;
  std::unique_ptr<ArrowAtPlace> m_pArrow;
};

TEST_F(ArrowFlightTest, AFrameBeyondTheEndLandsExactlyAndFeedsTheTrailOnlyForTheTimeLeft) {
  Arrow& arrow = *m_pArrow;
  EXPECT_FALSE(arrow.IsFlying());
  EXPECT_TRUE(arrow.GetParts().empty());  // no shot model: nothing to draw
  arrow.LaunchTo(D3DXVECTOR3(100, 0, 0));
  EXPECT_TRUE(arrow.IsFlying());
  EXPECT_EQ(arrow.GetFlightSteps(), 9);  // 303 ms in steps of 33.3

  NParticleSystem::CParticleSystem* trail = arrow.GetTrail();
  for (int i = 0; i < 3; ++i) arrow.Update(100.0f);
  EXPECT_TRUE(arrow.IsFlying());
  const D3DXMATRIX& flight = arrow.GetFlightMatrix();
  ExpectPointNear({flight._41, flight._42, flight._43}, arrow.GetArc().PointAt(300.0f), 1e-3f, "at 300 ms");
  EXPECT_EQ(trail->GetStepCounter(), 600u);  // one emitter position every half millisecond
  EXPECT_GT(trail->GetAliveCount(), 0);

  arrow.Update(100.0f);
  EXPECT_FALSE(arrow.IsFlying());
  EXPECT_EQ(D3DXVECTOR3(flight._41, flight._42, flight._43), D3DXVECTOR3(100, 0, 0));
  EXPECT_EQ(trail->GetStepCounter(), 606u);  // 3.03 ms were left, not 100
  EXPECT_FALSE(trail->m_IsEmitting.m_Value);
  EXPECT_NEAR(trail->m_fStep, 1000.0f / Arrow::TRAIL_RATE, 1e-4f);

  // Landed: the trail is not fed any more but its particles die out.
  int alive = trail->GetAliveCount();
  for (int i = 0; i < 20 && alive > 0; ++i) {
    arrow.Update(10.0f);
    EXPECT_LE(trail->GetAliveCount(), alive);
    alive = trail->GetAliveCount();
  }
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(arrow.IsFlying());
}

TEST_F(ArrowFlightTest, TheFlightStartsAtTheReleasePointInTheShootersPlace) {
  ArrowAtPlace arrow(D3DXVECTOR3(7, 1, -3), "trail.psp");
  arrow.LaunchTo(D3DXVECTOR3(7, 1, 97));
  ExpectPointNear(arrow.GetArc().GetStart(), {7, 1, -3}, 1e-5f, "start");
  EXPECT_NEAR(arrow.GetArc().GetDuration(), 303.0303f, 0.01f);
  // Many small frames add up to the same flight.
  int frames = 0;
  while (arrow.IsFlying() && frames < 1000) {
    arrow.Update(1.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 304);
  EXPECT_EQ(arrow.GetTrail()->GetStepCounter(), 606u);
}

TEST_F(ArrowFlightTest, AMissingTrailDefinitionIsRefused) {
  EXPECT_ANY_THROW(ArrowAtPlace(D3DXVECTOR3(0, 0, 0), "none.psp"));
}

TEST_F(ArrowFlightTest, TheDemoTrailMarksTheFlightAndFadesAfterTheLanding) {
  ArrowAtPlace arrow(D3DXVECTOR3(0, 1, 0), "particles/ArrowTrail.psp");
  arrow.LaunchTo(D3DXVECTOR3(0, 1, 100));
  for (int i = 0; i < 10 && arrow.IsFlying(); ++i) arrow.Update(FIXED_STEP_MS);
  ASSERT_FALSE(arrow.IsFlying());
  NParticleSystem::CParticleSystem* trail = arrow.GetTrail();
  // Wisps all along the way, from the shooter to the target.
  ASSERT_GT(trail->GetAliveCount(), 50);
  float nearest = 100.0f;
  float farthest = 0.0f;
  for (const NParticleSystem::CParticle& wisp : trail->GetAlive()) {
    nearest = std::min(nearest, wisp.m_vPosition.z);
    farthest = std::max(farthest, wisp.m_vPosition.z);
  }
  EXPECT_LT(nearest, 5.0f);
  EXPECT_GT(farthest, 95.0f);
  for (int i = 0; i < 30; ++i) arrow.Update(FIXED_STEP_MS);
  EXPECT_EQ(trail->GetAliveCount(), 0);
}
