// Rings on the water: their opacity over their life, the spawn interval and its remainder,
// the heights at which a hero makes rings, moving against standing, ring numbers that would
// divide by zero, rings ending themselves during the scene's walk, and their drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Scene.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "terrain/WaterCircle.h"
#include "terrain/WaterCircleManager.h"
#include "tests/terrain/WaterTestEnv.h"

namespace {

class WaterCircleTest : public ::testing::Test {
 protected:
  // Mounts the demo ring effect, or the demo one with the given numbers.
  void Mount(const std::map<std::string, std::string>& numbers = {}) {
    REQUIRE_DEVICE(m_Env.Render());
    if (!numbers.empty()) m_Env.Add("WaterCircle.fx", WaterCircleEffectWith(numbers));
    m_Env.Mount();
    m_pManager = new CWaterCircleManager("WaterCircle", &m_Env.Scene());
    m_Env.Scene().AddObject(m_pManager);
  }
  // The scene's walk over its objects (the manager and its rings). A ring spawned during a
  // walk is updated in the same walk.
  void Step(float ms) { m_Env.Scene().UpdateAll(&ms); }
  // Puts the hero at the point and lets him stand there (his arrival counts as a move).
  void StandAt(float x, float y, float z) {
    m_Env.Host().PlaceHero(x, y, z);
    Step(0);
    Step(0);
  }
  // The camera 10 units above the origin looking straight down, 60 degrees of view.
  static void LookFromAbove() {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 10, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, 1.0f, 1.0f, 100.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
  }
  // A ring drawing with the manager's effect and quad.
  CWaterCircle* NewRing(bool moving) {
    return new CWaterCircle(D3DXVECTOR3(0, 0, 0), std::shared_ptr<CEffect>(m_pManager->GetEffect(), [](CEffect*) {}),
                            m_pManager->GetQuad(), moving);
  }
  std::size_t Rings() { return m_Env.Scene().GetCount() - 1; }

  CWaterTestEnv m_Env;
  CWaterCircleManager* m_pManager = nullptr;
};

TEST(WaterCircleAlphaTest, FadesInHoldsAndFadesOutInWholeSteps) {
  const struct {
    std::int64_t time;
    int alpha;
  } cases[] = {{0, 0}, {100, 127}, {200, 255}, {500, 255}, {799, 255}, {800, 255}, {900, 128}, {999, 2}};
  for (const auto& c : cases) EXPECT_EQ(CWaterCircle::AlphaAt(c.time, 200, 800, 1000), c.alpha) << c.time << " ms";
}

TEST_F(WaterCircleTest, StandingHeroGetsARingEveryIntervalAndTheRemainderIsKept) {
  Mount({{"dwStopAnimTime", "3000"}, {"dwStopNumCircles", "3"}});
  EXPECT_EQ(m_pManager->GetInterval(), 1000);
  StandAt(5, -1, 5);
  Step(999);
  EXPECT_EQ(Rings(), 0u);
  Step(501);
  EXPECT_EQ(Rings(), 1u);
  EXPECT_EQ(m_pManager->GetAccumulator(), 500);
  Step(499);
  EXPECT_EQ(Rings(), 1u);
  Step(1);
  EXPECT_EQ(Rings(), 2u);
  EXPECT_EQ(m_pManager->GetAccumulator(), 0);
}

TEST_F(WaterCircleTest, MovingHeroGetsRingsAtTheRunningInterval) {
  Mount({{"dwRunAnimTime", "1200"}, {"dwRunNumCircles", "4"}, {"dwStopAnimTime", "3000"}, {"dwStopNumCircles", "3"}});
  StandAt(0, -1, 0);
  EXPECT_EQ(m_pManager->GetInterval(), 1000);
  m_Env.Host().PlaceHero(1, -1, 0);
  Step(0);
  EXPECT_EQ(m_pManager->GetInterval(), 300);
  m_Env.Host().PlaceHero(2, -1, 0);
  Step(300);
  EXPECT_EQ(Rings(), 1u);
  Step(0);  // standing again
  EXPECT_EQ(m_pManager->GetInterval(), 1000);
}

TEST_F(WaterCircleTest, OnlyAWadingHeroMakesRings) {
  Mount({{"dwStopAnimTime", "3000"}, {"dwStopNumCircles", "30"}, {"dwRunAnimTime", "3000"},
         {"dwRunNumCircles", "30"}});
  const struct {
    float y;
    bool rings;
  } cases[] = {{0.0f, true}, {-0.5f, true}, {-9.99f, true}, {-10.0f, false}, {-20.0f, false}, {0.01f, false},
               {5.0f, false}};
  for (const auto& c : cases) {
    m_Env.Host().PlaceHero(3, c.y, 3);
    const std::size_t before = Rings();
    Step(100);
    EXPECT_EQ(Rings() > before, c.rings) << "hero at y = " << c.y;
  }
}

// Without a hero there are no rings; without a terrain host at all the update is an error
// of the set-up that names the missing host, and still no ring appears.
TEST_F(WaterCircleTest, NoHeroNoRings) {
  Mount({{"dwStopAnimTime", "300"}, {"dwStopNumCircles", "3"}});
  Step(1000);  // the host reports no hero
  EXPECT_EQ(Rings(), 0u);
  m_Env.Host().PlaceHero(0, -1, 0);
  CHostSlot<ITerrainHost>::Remove(&m_Env.Host());
  try {
    Step(1000);
    ADD_FAILURE() << "an update without a terrain host went through";
  } catch (const CGameException& error) {
    EXPECT_NE(std::string(error.what()).find("terrain host (ITerrainHost) is not installed"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Rings(), 0u);
}

// Counts and times of 0 would divide by zero: they count as 1 (a fade time at or past the
// lifetime as one millisecond before it), and the rings live out their life.
TEST_F(WaterCircleTest, ZeroCountsAndTimesAreTakenAsOne) {
  Mount({{"dwStopAnimTime", "0"}, {"dwStopNumCircles", "0"}, {"dwStopGrowTime", "0"}, {"dwStopFadeTime", "0"},
         {"dwRunAnimTime", "5"}, {"dwRunNumCircles", "0"}, {"dwRunGrowTime", "0"}, {"dwRunFadeTime", "9"}});
  EXPECT_EQ(m_pManager->GetInterval(), 1);
  StandAt(0, 0, 0);
  for (int i = 0; i < 3; ++i) Step(1);  // a ring each step, over within a step
  m_Env.Host().m_bHero = false;
  Step(1);
  EXPECT_EQ(Rings(), 0u);
  m_Env.Host().PlaceHero(1, 0, 0);
  Step(0);
  EXPECT_EQ(m_pManager->GetInterval(), 5);

  CWaterCircle* standing = NewRing(false);
  EXPECT_EQ(standing->GetLifeTime(), 1);
  EXPECT_EQ(standing->GetGrowTime(), 1);
  EXPECT_EQ(standing->GetFadeTime(), 0);
  standing->Update(1);  // ends itself

  CWaterCircle* running = NewRing(true);
  EXPECT_EQ(running->GetLifeTime(), 5);
  EXPECT_EQ(running->GetGrowTime(), 1);
  EXPECT_EQ(running->GetFadeTime(), 4);
  running->Update(1);
  EXPECT_EQ(running->GetAlpha(), 255);
  running->Update(3);
  EXPECT_EQ(running->GetAlpha(), 255);
  running->Update(1);  // ends itself
}

// A ring that ends during the scene's walk leaves the list; the walk goes on with the next
// object and nothing touches the ring afterwards (the sanitizer would see it).
TEST_F(WaterCircleTest, RingsEndingThemselvesLeaveTheWalkIntact) {
  Mount({{"dwStopAnimTime", "1000"}, {"dwStopNumCircles", "4"}, {"dwStopGrowTime", "100"},
         {"dwStopFadeTime", "500"}});
  StandAt(0, -1, 0);
  // The manager, last in the list, adds its first ring after the walk has passed; each later
  // ring comes in behind the others and is reached by the same walk. After three steps the
  // rings are 500, 500 and 250 ms old.
  for (int i = 0; i < 3; ++i) Step(250);
  EXPECT_EQ(Rings(), 3u);
  m_Env.Host().m_bHero = false;
  Step(250);
  Step(250);  // the first two rings end one after the other; the last goes on
  ASSERT_EQ(Rings(), 1u);
  const auto* last = dynamic_cast<const CWaterCircle*>(m_Env.Scene().GetObjects().back());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetAlpha(), 255 - (750 - 500) * 255 / 500);
  Step(2000);
  EXPECT_EQ(Rings(), 0u);
}

// Drawn over black from above, a ring's band shows in its colour times its opacity.
TEST_F(WaterCircleTest, RingsAreDrawnWithTheirAlpha) {
  Mount({{"dwStopAnimTime", "1000"}, {"dwStopGrowTime", "200"}, {"dwStopFadeTime", "900"}, {"fMinDiam", "8.0"},
         {"fMaxDiam", "8.0"}});
  LookFromAbove();
  auto brightnessAt = [&](CWaterCircle& ring, float ms) {
    ring.Update(ms);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    ring.Render();
    g_pD3DDevice->EndScene();
    const ST_PIXELS pixels = m_Env.Render().ReadBack();
    // 0.8 of the radius out from the centre, in the middle of the band: the ring is 8 units
    // wide and the view 2 * 10 * tan(30 degrees) = 11.5 units across.
    const unsigned x = CWaterTestEnv::SIDE / 2 + static_cast<unsigned>(0.8f * 4.0f / 11.547f * CWaterTestEnv::SIDE);
    return static_cast<int>((pixels.At(x, CWaterTestEnv::SIDE / 2) >> 8) & 0xFF);
  };
  std::unique_ptr<CWaterCircle> ring(NewRing(false));
  const int none = brightnessAt(*ring, 0);    // alpha 0
  const int half = brightnessAt(*ring, 100);  // alpha 127
  const int full = brightnessAt(*ring, 100);  // alpha 255
  EXPECT_GT(full, 200);
  EXPECT_NEAR(half, full / 2, 12);
  EXPECT_LT(none, 8);
}

}  // namespace
