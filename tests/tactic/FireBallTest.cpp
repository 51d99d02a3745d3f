// The fire ball: sprites play the tiles of the sheet and return to the pool after their
// life, a fixed step runs speed / distance / 30 sub-steps, paths have the point counts and
// the radius their tuning asks for, hostile tuning values fall back to safe defaults, and
// the drawn sprite shows its current tile through the texture matrix.
#include "tactic/FireBall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "render/Camera.h"
#include "tactic/FireBallFrame.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

using NFireBall::CFireBall;
using NFireBall::CFireBallFrame;
using NFireBall::ST_FIRE_BALL_PARAMETERS;

namespace {

// 4 x 4 tiles shown 2 sub-steps each; one sub-step a fixed step.
ST_FIRE_BALL_PARAMETERS SheetOf16() {
  ST_FIRE_BALL_PARAMETERS p;
  p.m_nTexPerLine = 4;
  p.m_nFrameTexLifeTime = 2;
  p.m_fDistBetweenFrames = 0.5f;
  p.m_fSpeed = 15.0f;  // 30 x the distance between frames
  p.m_fMoveRadius = 1.0f;
  p.m_nPosPerGU = 4;
  return p;
}

}  // namespace

TEST(FireBallTest, ASpritePlaysEveryTileTwiceAndReturnsToThePoolAfter33SubSteps) {
  CFireBall ball(SheetOf16());
  EXPECT_EQ(ball.GetTileCount(), 16u);
  EXPECT_EQ(ball.GetFrameLife(), 32u);
  EXPECT_EQ(ball.GetFreeFrames().size(), 33u);
  ball.SetPath({D3DXVECTOR3(1, 2, 3)});

  for (unsigned step = 1; step <= 32; ++step) {
    ball.FixedUpdate();
    ASSERT_EQ(ball.GetActiveFrames().size(), 1u) << "sub-step " << step;
    const CFireBallFrame& frame = *ball.GetActiveFrames().front();
    const unsigned tile = (step - 1) / 2;
    ASSERT_EQ(frame.m_nTile, tile) << "sub-step " << step;
    EXPECT_FLOAT_EQ(frame.m_mTile._31, 0.25f * static_cast<float>(tile % 4));
    EXPECT_FLOAT_EQ(frame.m_mTile._32, 0.25f * static_cast<float>(tile / 4));
    EXPECT_EQ(frame.GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(frame.m_mPlacement._42, 2.0f);
  }
  ball.FixedUpdate();
  EXPECT_TRUE(ball.GetActiveFrames().empty());
  EXPECT_EQ(ball.GetFreeFrames().size(), 33u);
}

TEST(FireBallTest, AFixedStepRunsSpeedOverDistanceOver30SubSteps) {
  struct Case {
    float speed;
    unsigned subSteps;  // a fixed step
    std::size_t alive;  // after two fixed steps
  };
  // Distance between frames 0.5: speed 15 gives one sub-step. A path of 300 points: the
  // fastest ball has emitted them all and its sprites (33 sub-steps of life) are gone.
  for (const Case& c : {Case{15.0f, 1, 2}, Case{14.9f, 0, 0}, Case{0.0f, 0, 0}, Case{45.0f, 3, 6},
                        Case{1e30f, 256, 0}}) {
    SCOPED_TRACE(c.speed);
    ST_FIRE_BALL_PARAMETERS p = SheetOf16();
    p.m_fSpeed = c.speed;
    CFireBall ball(p);
    EXPECT_EQ(ball.SubStepsPerFixedStep(), c.subSteps);
    ball.SetPath(std::vector<D3DXVECTOR3>(300, D3DXVECTOR3(0, 0, 0)));
    ball.FixedUpdate();
    ball.FixedUpdate();
    EXPECT_EQ(ball.GetActiveFrames().size(), c.alive);
    EXPECT_EQ(ball.GetCurrentPoint(), std::min<std::size_t>(2 * c.subSteps, 300));
    // The oldest sprite has aged once every sub-step since it was emitted.
    if (c.alive != 0) {
      EXPECT_EQ(ball.GetActiveFrames().front()->m_nAge, 2u * c.subSteps);
    }
  }
}

TEST(FireBallTest, AOnePointPathEmitsOneSpriteAndStops) {
  CFireBall ball(SheetOf16());
  EXPECT_FALSE(ball.IsMoving());
  ball.SetPath({D3DXVECTOR3(0, 1, 0)});
  EXPECT_TRUE(ball.IsMoving());
  ball.FixedUpdate();
  EXPECT_FALSE(ball.IsMoving());
  ball.FixedUpdate();
  ball.FixedUpdate();
  ASSERT_EQ(ball.GetActiveFrames().size(), 1u);
  EXPECT_EQ(ball.GetActiveFrames().front()->m_nAge, 3u);
}

TEST(FireBallTest, PathsHaveTheirPointCountsAndRadius) {
  CFireBall ball(SheetOf16());  // 4 points a unit, radius 1
  const D3DXVECTOR3 centre(5, 1, -2);

  ball.MakeCirclePath(centre, D3DXVECTOR3(0, 3, 0));
  ASSERT_EQ(ball.GetPath().size(), 25u);  // floor(4 x 1 x 2 pi)
  EXPECT_TRUE(ball.IsMoving());
  for (const D3DXVECTOR3& p : ball.GetPath()) {
    const D3DXVECTOR3 d = p - centre;
    EXPECT_NEAR(D3DXVec3Length(&d), 1.0f, 1e-4f);
    EXPECT_NEAR(d.y, 0.0f, 1e-4f);  // in the plane across the axis
  }

  const D3DXVECTOR3 from(0, 0, 0), to(10, 0, 0);
  ball.MakeLinePath(from, to);
  const std::vector<D3DXVECTOR3>& line = ball.GetPath();
  ASSERT_EQ(line.size(), 40u);  // floor(4 x 10)
  float widest = 0.0f;
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_NEAR(line[i].x, 0.25f * static_cast<float>(i), 1e-4f);
    const float off = std::hypot(line[i].y, line[i].z);
    EXPECT_LE(off, 1.0f + 1e-4f);
    widest = std::max(widest, off);
  }
  EXPECT_NEAR(std::hypot(line[0].y, line[0].z), 0.0f, 1e-5f);
  EXPECT_NEAR(std::hypot(line[20].y, line[20].z), 1.0f, 1e-4f);  // the middle: the full radius
  EXPECT_NEAR(widest, 1.0f, 1e-4f);
}

TEST(FireBallTest, PathsWithoutPointsLeaveTheBallIdle) {
  ST_FIRE_BALL_PARAMETERS noRadius = SheetOf16();
  noRadius.m_fMoveRadius = 0.0f;
  CFireBall flat(noRadius);
  flat.MakeCirclePath(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  EXPECT_TRUE(flat.GetPath().empty());
  EXPECT_FALSE(flat.IsMoving());

  CFireBall ball(SheetOf16());
  ball.MakeCirclePath(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));  // no axis
  EXPECT_FALSE(ball.IsMoving());
  ball.MakeLinePath(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1, 1, 1));  // no length
  EXPECT_FALSE(ball.IsMoving());
  ball.MakeLinePath(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0.3f, 0, 0));  // one point: on the line
  ASSERT_EQ(ball.GetPath().size(), 1u);
  EXPECT_EQ(ball.GetPath()[0], D3DXVECTOR3(0, 0, 0));
  ball.SetPath({});
  EXPECT_FALSE(ball.IsMoving());
  ball.FixedUpdate();
  EXPECT_TRUE(ball.GetActiveFrames().empty());
}

TEST(FireBallTest, HostileTuningFallsBackToSafeValues) {
  const ST_FIRE_BALL_PARAMETERS d;
  ST_FIRE_BALL_PARAMETERS zero;
  zero.m_nTexWidth = zero.m_nTexPerLine = zero.m_nFrameTexLifeTime = zero.m_nPosPerGU = 0;
  zero.m_fFireFrameSize = zero.m_fDistBetweenFrames = 0.0f;
  ST_FIRE_BALL_PARAMETERS negative = zero;
  negative.m_fFireFrameSize = negative.m_fDistBetweenFrames = negative.m_fSpeed = negative.m_fMoveRadius = -2.0f;
  ST_FIRE_BALL_PARAMETERS huge = zero;
  huge.m_nTexPerLine = huge.m_nFrameTexLifeTime = huge.m_nPosPerGU = 4000000000u;
  huge.m_fSpeed = NAN;
  huge.m_fDistBetweenFrames = INFINITY;

  const ST_FIRE_BALL_PARAMETERS zeroSafe = CFireBall::Sanitize(zero);
  EXPECT_EQ(zeroSafe.m_nTexPerLine, d.m_nTexPerLine);
  EXPECT_EQ(zeroSafe.m_nFrameTexLifeTime, d.m_nFrameTexLifeTime);
  EXPECT_EQ(zeroSafe.m_nPosPerGU, d.m_nPosPerGU);
  EXPECT_EQ(zeroSafe.m_fDistBetweenFrames, d.m_fDistBetweenFrames);
  EXPECT_EQ(zeroSafe.m_fFireFrameSize, d.m_fFireFrameSize);

  const ST_FIRE_BALL_PARAMETERS negativeSafe = CFireBall::Sanitize(negative);
  EXPECT_EQ(negativeSafe.m_fDistBetweenFrames, d.m_fDistBetweenFrames);
  EXPECT_EQ(negativeSafe.m_fSpeed, d.m_fSpeed);
  EXPECT_EQ(negativeSafe.m_fMoveRadius, d.m_fMoveRadius);

  const ST_FIRE_BALL_PARAMETERS hugeSafe = CFireBall::Sanitize(huge);
  EXPECT_EQ(hugeSafe.m_nTexPerLine, 16u);
  EXPECT_EQ(hugeSafe.m_nFrameTexLifeTime, 64u);
  EXPECT_EQ(hugeSafe.m_nPosPerGU, 1000u);
  EXPECT_EQ(hugeSafe.m_fSpeed, d.m_fSpeed);
  EXPECT_EQ(hugeSafe.m_fDistBetweenFrames, d.m_fDistBetweenFrames);

  // A ball built from the hostile values runs without dividing by zero.
  CFireBall ball(huge);
  EXPECT_EQ(ball.GetFreeFrames().size(), 16u * 16u * 64u + 1u);
  ball.MakeLinePath(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1e6f, 0, 0));
  EXPECT_EQ(ball.GetPath().size(), 65536u);  // a million units at 1000 points a unit, bounded
  ball.FixedUpdate();
  EXPECT_EQ(ball.GetActiveFrames().size(), ball.SubStepsPerFixedStep());
}

namespace {

// The tuning of a sheet of 2 x 2 tiles, each shown one sub-step; the vertex stage places the
// tile through d3d_Texture0 as the game's effect does.
constexpr const char* kFireEffectHeader = R"(
texture tFire;
string sFire = "fire.tga";
sampler2D FireSampler = sampler_state { Texture = <tFire>; MinFilter = Point; MagFilter = Point; MipFilter = None; };
technique T0 { pass P0 { VertexShader = FireVS; PixelShader = FirePS; ZEnable = False; CullMode = None; } }
vertex_shader FireVS { void main() {
  gl_Position = iPosition * d3d_WorldViewProj;
  vTexCoord0 = vec4((vec4(iTexCoord0.xy, 1.0, 0.0) * d3d_Texture0).xy, 0.0, 1.0);
} }
pixel_shader FirePS { void main() { oColor = texture(FireSampler, vTexCoord0.xy); } }
)";

constexpr std::uint32_t kTile0 = 0xFFFF0000u, kTile1 = 0xFF00FF00u, kTile2 = 0xFF0000FFu, kTile3 = 0xFFFFFFFFu;

class FireBallDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("fire.tga", MakeTga(8, 8, ST_QUADRANTS{{kTile0, kTile1, kTile2, kTile3}}));
  }
  CRenderTestEnv m_Env{32, 32};
};

}  // namespace

TEST_F(FireBallDrawTest, TheEffectReadsItsTuningOrDefaults) {
  struct Case {
    const char* what;
    const char* values;
    unsigned perLine, tileLife, posPerUnit;
    float distance;
  };
  const Case cases[] = {
      {"given", "int dwTexPerLine = 2; int dwFrameTexLifeTime = 3; int dwPosPerGU = 7; float fDistBetweenFrames = 0.25;",
       2, 3, 7, 0.25f},
      {"missing", "", 4, 2, 4, 1.0f},
      {"zero", "int dwTexPerLine = 0; int dwFrameTexLifeTime = 0; int dwPosPerGU = 0; float fDistBetweenFrames = 0;",
       4, 2, 4, 1.0f},
      {"negative",
       "int dwTexPerLine = -2; int dwFrameTexLifeTime = -1; int dwPosPerGU = -9; float fDistBetweenFrames = -1;", 4, 2,
       4, 1.0f},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "fire" + std::to_string(n++);  // the archive keeps names in lower case
    m_Env.Add(name + ".fx", std::string(c.values) + kFireEffectHeader);
  }
  m_Env.Mount();
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFireBall ball("Fire" + std::to_string(n++));
    EXPECT_EQ(ball.GetParameters().m_nTexPerLine, c.perLine);
    EXPECT_EQ(ball.GetParameters().m_nFrameTexLifeTime, c.tileLife);
    EXPECT_EQ(ball.GetPointsPerUnit(), c.posPerUnit);
    EXPECT_EQ(ball.GetParameters().m_fDistBetweenFrames, c.distance);
  }
}

TEST_F(FireBallDrawTest, ASpriteShowsItsCurrentTileAndSurvivesADeviceReset) {
  m_Env.Add("fire.fx", std::string("int dwTexPerLine = 2; int dwFrameTexLifeTime = 1; float fFireFrameSize = 2;"
                                   "float fDistBetweenFrames = 1; float fSpeed = 30;") +
                           kFireEffectHeader);
  m_Env.Mount();
  LookFromOriginAlongZ();
  CFireBall ball("Fire");
  ball.SetPath({D3DXVECTOR3(0, 0, 5)});
  auto drawCentre = [&] {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    ball.Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS pixels = m_Env.ReadBack();
    return std::make_pair(pixels.At(16, 16), pixels.At(1, 1));
  };
  EXPECT_EQ(drawCentre().first, 0xFF000000u);  // nothing alive yet
  for (std::uint32_t expected : {kTile0, kTile1, kTile2, kTile3}) {
    ball.FixedUpdate();
    const auto [centre, corner] = drawCentre();
    EXPECT_TRUE(RgbNear(centre, expected, 2)) << std::hex << centre << " for " << expected;
    EXPECT_EQ(corner, 0xFF000000u);  // the sprite covers the middle only
  }
  ball.OnLostDevice();
  EXPECT_FALSE(ball.GetActiveFrames().front()->HasBuffers());
  ball.OnResetDevice();
  EXPECT_TRUE(RgbNear(drawCentre().first, kTile3, 2));
}
