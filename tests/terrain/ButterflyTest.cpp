// Butterflies over a sloping test ground: the heading of a direction; one butterfly's rise,
// flight at its height over the ground, turns and fading climb to its end, where it leaves
// the scene; the manager's releases by day on grass only, where they start and how they fly
// off from a walking hero; tuning tables that would break it, refused; and a butterfly drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/Frustum.h"
#include "terrain/Butterfly.h"
#include "terrain/ButterflyManger.h"
#include "terrain/YawAngle.h"
#include "tests/terrain/ButterflyTestEnv.h"

namespace {

// Runs butterflies in a scene on sloping ground and checks their position, heading, fade and
// lifetime against values worked out from the flight settings. The first fixture steps the whole
// scene, so a butterfly ages and is removed by it. The derived fixture adds a manager and mostly
// updates it alone, so that released butterflies stay where they started and can be measured. The
// rest covers the yaw formula, a rendered picture counted by pixels, and script tables that the
// manager's constructor must refuse.
constexpr float kPi = 3.14159265f;

// The yaw is the angle from +z towards +x, moved into 0 up to but not including 2 pi. For (-1, 5,
// 1) the height is ignored and -pi/4 becomes 7 pi/4.
TEST(YawAngleTest, LiesInAFullTurnFromPlusZ) {
  const struct {
    D3DXVECTOR3 v;
    float yaw;
  } cases[] = {{{0, 0, 1}, 0},
               {{1, 0, 0}, kPi / 2},
               {{-1, 0, 0}, 3 * kPi / 2},
               {{0, 0, -1}, kPi},
               {{-0.0f, 0, -1}, kPi},  // atan2 gives -pi for a negative zero x
               {{-1, 5, 1}, 7 * kPi / 4},
               {{2, 0, -2}, 3 * kPi / 4}};
  for (const auto& c : cases) {
    const float yaw = GetYawAngle(c.v);
    EXPECT_NEAR(yaw, c.yaw, 1e-5f) << c.v.x << ", " << c.v.z;
    EXPECT_GE(yaw, 0.0f);
    EXPECT_LT(yaw, 2 * kPi);
  }
}

class ButterflyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed fixes the sequence of random draws, so the turn times and the release counts are
    // the same on each run.
    REQUIRE_DEVICE(m_Env);
    m_Env.Mount();
    CrtSrand(7);
  }
  // The scene's walk over its objects, in steps of ms.
  void Step(float ms) { m_Env.Scene().UpdateAll(&ms); }
  // A butterfly of the flight below at (0, 0) heading along +x, owned by the scene.
  CButterfly* Release(const ST_BUTTERFLY_FLIGHT& flight, const std::string& model = "Butterfly1") {
    m_pShared = EffectManager::Instance()->GetShared("Butterfly");
    auto* butterfly = new CButterfly(model, m_pShared, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), flight);
    m_Env.Scene().AddObject(butterfly);
    return butterfly;
  }
  // The scene's objects go first, because the butterflies were built with the shared effect that
  // is released after them. The pointer stays null in tests where only the manager makes
  // butterflies.
  void TearDown() override {
    m_Env.Scene().DeleteOwnedObjects();
    if (m_pShared != nullptr) m_pShared->Release();
  }
  static float Above(const CButterfly& b) { return b.m_vPosition.y - CButterflyTestEnv::Ground(b.m_vPosition.x, b.m_vPosition.z); }
  // The factor is a colour with alpha in its top byte. The lower 24 bits must stay white, so
  // fading changes the opacity and not the tint.
  static int FadeAlpha(CButterfly& b) {
    int value = 0;
    b.m_pEffect->GetInt("dwTfactor", &value);
    EXPECT_EQ(static_cast<unsigned>(value) & 0x00FFFFFFu, 0x00FFFFFFu);
    return static_cast<int>(static_cast<unsigned>(value) >> 24);
  }

  // Rises in 2 s to 3 above the ground, flies 4 s, climbs in 2 s to 9 while fading.
  static ST_BUTTERFLY_FLIGHT Flight() {
    ST_BUTTERFLY_FLIGHT flight;
    flight.m_fTurnMin = 1;
    flight.m_fTurnMax = 3;
    flight.m_fTurnAngle = 40;
    flight.m_fFlyUpTime = 2;
    flight.m_fFlyHeight = 3;
    flight.m_fFlyTime = 4;
    flight.m_fFlyAwayTime = 2;
    flight.m_fDisappearHeight = 9;
    return flight;
  }

  CButterflyTestEnv m_Env;
  CEffect* m_pShared = nullptr;
};

TEST_F(ButterflyTest, RisesFliesAlongTheGroundThenClimbsAwayFadingAndLeavesTheScene) {
  CButterfly* butterfly = Release(Flight());
  EXPECT_FLOAT_EQ(Above(*butterfly), 0.0f);
  // The height is linear within each phase. At 0.5 s it is 3 * 0.5 / 2 = 0.75. At 7.5 s the climb
  // is three quarters done, so it is 3 + 6 * 0.75 = 7.5 and the alpha is 255 * 0.25, cut to 63.
  const struct {
    float age;
    float above;
    int alpha;
  } phases[] = {{0.5f, 0.75f, 255}, {1.0f, 1.5f, 255}, {2.0f, 3.0f, 255}, {4.0f, 3.0f, 255},
                {6.0f, 3.0f, 255},  {7.0f, 6.0f, 127}, {7.5f, 7.5f, 63},  {7.9f, 8.7f, 12}};
  float age = 0;
  float lowest = 1e9f, highest = -1e9f;  // ground under the flight, to see it follow the slope
  for (const auto& phase : phases) {
    // The small margin absorbs the rounding of the summed 0.05 steps, which could otherwise cause
    // one step too many.
    while (age < phase.age - 1e-3f) {
      Step(50);
      age += 0.05f;
      // One step is left out at either end of the level flight, so a sample on the border of the
      // rise or the climb is not held to the exact height.
      if (age > 2.05f && age < 5.95f) {
        EXPECT_NEAR(Above(*butterfly), 3.0f, 1e-3f) << "flying at " << age;
        const float ground = CButterflyTestEnv::Ground(butterfly->m_vPosition.x, butterfly->m_vPosition.z);
        lowest = std::fmin(lowest, ground);
        highest = std::fmax(highest, ground);
      }
    }
    EXPECT_NEAR(butterfly->GetAge(), phase.age, 1e-3f);
    EXPECT_NEAR(Above(*butterfly), phase.above, 1e-2f) << "at " << phase.age << " s";
    if (phase.age > 6.0f) {
      EXPECT_NEAR(FadeAlpha(*butterfly), phase.alpha, 1) << "at " << phase.age << " s";
    }
  }
  EXPECT_GT(highest - lowest, 0.3f) << "the flight crossed the slope";
  EXPECT_EQ(m_Env.Scene().GetCount(), 1u);
  // The life is 2 + 4 + 2 = 8 s. The butterfly is still in the scene at 7.9 s, and this step takes
  // it to 8.1 s.
  Step(200);
  EXPECT_EQ(m_Env.Scene().GetCount(), 0u) << "past its end of life the butterfly is gone";
}

TEST_F(ButterflyTest, TurnsBetweenItsBoundsKeepingItsSpeedAndFacingItsWay) {
  ST_BUTTERFLY_FLIGHT flight = Flight();
  // With 60 s of level flight the 40 s watched here never reach the final climb.
  flight.m_fFlyTime = 60;
  CButterfly* butterfly = Release(flight);
  std::vector<float> turns;
  D3DXVECTOR3 velocity = butterfly->GetVelocity();
  float age = 0;
  while (age < 40) {
    Step(20);
    age += 0.02f;
    const D3DXVECTOR3 now = butterfly->GetVelocity();
    // A turn is noticed as any change of velocity between two steps, so its time is known only to
    // one step of 0.02 s. The bounds below therefore allow 0.03 s on either side.
    if (now != velocity) turns.push_back(age);
    velocity = now;
    EXPECT_NEAR(D3DXVec3Length(&now), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(now.y, 0.0f);
    // The model's rotation is in degrees while the yaw is in radians, hence the factor 180 / pi.
    EXPECT_NEAR(butterfly->m_vRotation.y, GetYawAngle(now) * 57.29578f, 1e-3f);
  }
  // Even with the longest gap of 3 s, 40 s have room for about 13 turns, so ten is a cautious
  // minimum.
  ASSERT_GE(turns.size(), 10u);
  for (std::size_t i = 1; i < turns.size(); ++i) {
    EXPECT_GE(turns[i] - turns[i - 1], 1.0f - 0.03f);
    EXPECT_LE(turns[i] - turns[i - 1], 3.0f + 0.03f);
  }
}

class ButterflyMangerTest : public ButterflyTest {
 protected:
  void SetUp() override {
    ButterflyTest::SetUp();
    CButterflyTestEnv::PlantGrass(-20, 20, -20, 20);
    // The scene takes the manager over and deletes it in the base TearDown. It also counts as one
    // object in the scene's count.
    m_pManager = new CButterflyManger("Butterfly");
    m_Env.Scene().AddObject(m_pManager);
  }
  // The manager's updates alone (its butterflies stay as they were released); the number
  // of butterflies released.
  std::size_t Draw(int updates) {
    const std::size_t before = m_Env.Scene().GetCount();
    for (int i = 0; i < updates; ++i) m_pManager->Update(16.0f);
    // The manager itself is in both counts, so the difference is just the butterflies released.
    return m_Env.Scene().GetCount() - before;
  }
  std::vector<CButterfly*> Butterflies() {
    std::vector<CButterfly*> out;
    // The scene's list also holds the manager, and the cast leaves it out.
    for (CUpdateObject* object : m_Env.Scene().GetObjects())
      if (auto* b = dynamic_cast<CButterfly*>(object)) out.push_back(b);
    return out;
  }

  CButterflyManger* m_pManager = nullptr;
};

TEST_F(ButterflyMangerTest, ReleasesAboutOneInAHundredUpdatesByDayOnGrass) {
  m_Env.PlaceHero(0, 0);
  const std::size_t released = Draw(3000);
  // At one release in a hundred updates, 3000 updates give about 30. The bounds are wide enough
  // for random spread but would catch a rate several times too high or too low.
  EXPECT_GE(released, 12u);
  EXPECT_LE(released, 55u);
  for (CButterfly* b : Butterflies()) {
    const float dx = b->m_vPosition.x, dz = b->m_vPosition.z;
    const float radius = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(radius, 3.0f - 1e-3f);  // the script's idle radii
    EXPECT_LE(radius, 9.0f + 1e-3f);
    EXPECT_NEAR(b->m_vPosition.y, CButterflyTestEnv::Ground(dx, dz), 1e-3f) << "starts on the ground";
    const float speed = D3DXVec3Length(&b->GetVelocity());
    EXPECT_GE(speed, 1.5f - 1e-3f);
    EXPECT_LE(speed, 3.0f + 1e-3f);
  }
}

TEST_F(ButterflyMangerTest, ReleasesNoneByNightOffGrassWithoutAHeroOrDisabled) {
  // Release hours run from 7:00 to 17:59, tested on both sides of each end. The grass reaches 20
  // in x and z, so a hero at (30, 30) with an idle radius of at most 9 has none around him.
  const struct {
    const char* what;
    unsigned hour, minute;
    float x, z;
    bool hero, enabled;
  } cases[] = {{"6:59", 6, 59, 0, 0, true, true},         {"18:00", 18, 0, 0, 0, true, true},
               {"midnight", 0, 0, 0, 0, true, true},      {"bare ground", 12, 0, 30, 30, true, true},
               {"off the map", 12, 0, 70, 0, true, true}, {"no hero", 12, 0, 0, 0, false, true},
               {"disabled", 12, 0, 0, 0, true, false},    {"7:00 on grass", 7, 0, 0, 0, true, true},
               {"17:59 on grass", 17, 59, 0, 0, true, true}};
  for (const auto& c : cases) {
    // Every condition is set again for each case, so nothing carries over from the one before.
    CButterflyTestEnv::SetHour(c.hour, c.minute);
    m_Env.PlaceHero(c.x, c.z);
    m_Env.Host().m_bHero = c.hero;
    m_pManager->SetEnabled(c.enabled);
    // The label decides the expectation: a case releases only if its text contains "on grass", so
    // rewording a label can turn the check around.
    const bool shouldRelease = std::string(c.what).find("on grass") != std::string::npos;
    if (shouldRelease) {
      EXPECT_GT(Draw(1000), 0u) << c.what;
    } else {
      EXPECT_EQ(Draw(1000), 0u) << c.what;
    }
  }
}

TEST_F(ButterflyMangerTest, FliesOffFromAWalkingHeroFartherOut) {
  // From (5, -5) the largest run radius of 14 reaches x = 19 and z = -19, so all possible starting
  // points are still on the planted grass.
  m_Env.PlaceHero(5, -5, true);
  ASSERT_GT(Draw(3000), 5u);
  for (CButterfly* b : Butterflies()) {
    const D3DXVECTOR3 away(b->m_vPosition.x - 5, 0, b->m_vPosition.z + 5);
    const float radius = D3DXVec3Length(&away);
    EXPECT_GE(radius, 6.0f - 1e-3f);  // the script's run radii
    EXPECT_LE(radius, 14.0f + 1e-3f);
    const D3DXVECTOR3 v = b->GetVelocity();
    // This is the cosine of the angle between the flight and the line from the hero; above 0.999
    // means less than about 2.6 degrees apart.
    EXPECT_GT(D3DXVec3Dot(&v, &away) / (D3DXVec3Length(&v) * radius), 0.999f) << "away from the hero";
  }
}

TEST_F(ButterflyMangerTest, ReleasedButterfliesLiveTheirLifeAndLeave) {
  m_Env.PlaceHero(0, 0);
  ASSERT_GT(Draw(500), 0u);
  // Releases stop before the scene is stepped, as its walk updates the manager too. The 380 steps
  // of 50 ms make 19 s, one more than the longest life.
  m_pManager->SetEnabled(false);
  // The longest life of the script: 2 + 12 + 4 s.
  for (int i = 0; i < 19 * 20; ++i) Step(50);
  EXPECT_TRUE(Butterflies().empty());
  // The one object left is the manager.
  EXPECT_EQ(m_Env.Scene().GetCount(), 1u);
}

// Drawn from above on black, the golden wings show around the butterfly; faded out at the
// end of its climb it leaves nothing.
TEST_F(ButterflyTest, IsDrawnWithItsWingsAndFadesOutOfSight) {
  constexpr std::uint32_t kGold = 0xFFD8B040;
  ST_BUTTERFLY_FLIGHT flight = Flight();
  // Without turns the butterfly keeps its heading along +x.
  flight.m_fTurnAngle = 0;
  CButterfly* butterfly = Release(flight);
  EXPECT_GT(butterfly->m_nFrameCount, 1) << "the wings flap through key frames";
  const auto drawFromAbove = [&](const char* shot) {
    // The view goes straight down, so +z has to serve as the up vector; +y would be parallel to
    // the view and give no valid matrix.
    const D3DXVECTOR3 at = butterfly->m_vPosition, eye = at + D3DXVECTOR3(0, 1.2f, 0), up(0, 0, 1);
    D3DXMATRIX view, projection, viewProjection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.1f, 100.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    CSingleton<CFrustum>::Instance()->Build(viewProjection);
    // A step of zero time updates the scene with the new camera and frustum without ageing the
    // butterfly, so both pictures show exactly the age the test chose.
    Step(0);
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    camera->ResetMode();
    butterfly->Render();
    g_pD3DDevice->EndScene();
    CRenderTestEnv::SaveScreenshot(shot);
    const ST_PIXELS pixels = m_Env.Render().ReadBack();
    int gold = 0;
    // A pixel counts when it is within 24 of the wing colour. At 5 % opacity over black the gold
    // is far darker than that, so the faded picture must count zero.
    for (std::uint32_t pixel : pixels.m_Data) gold += RgbNear(pixel, kGold, 24) ? 1 : 0;
    return gold;
  };
  const int shown = drawFromAbove("ButterflyFromAbove");
  EXPECT_GT(shown, 40) << "golden wing pixels";
  for (int i = 0; i < 158; ++i) Step(50);  // 7.9 s: climbing away, 5 % left
  ASSERT_EQ(m_Env.Scene().GetCount(), 1u);
  EXPECT_LE(FadeAlpha(*butterfly), 13);
  EXPECT_EQ(drawFromAbove("ButterflyFaded"), 0);
}

TEST(ButterflyTableTest, HostileTablesAreRefusedNamingTheScript) {
  CButterflyTestEnv env;
  REQUIRE_DEVICE(env);
  // Each case replaces one key of a good script and gives the name the error must contain. List
  // positions count from 1, so the number 7 is GDLList[2]. The value 0/0 is NaN, which is false in
  // every ordering comparison, so a plain test for zero or less would let it through.
  const struct {
    const char* key;
    const char* value;
    const char* named;
  } cases[] = {{"GDLList", "{}", "GDLList"},
               {"GDLList", "\"Butterfly1\"", "GDLList"},
               {"GDLList", "{\"Butterfly1\", 7}", "GDLList[2]"},
               {"Effect", "nil", "Effect"},
               {"MinVel", "nil", "MinVel"},
               {"RandomEmitKeyValue", "\"fifty\"", "RandomEmitKeyValue"},
               {"MinFlyUpTime", "0", "MinFlyUpTime"},
               {"MaxFlyUpTime", "0/0", "MaxFlyUpTime"},
               {"MinFlyAwayTime", "-1", "MinFlyAwayTime"},
               {"MaxFlyAwayTime", "0", "MaxFlyAwayTime"}};
  std::vector<std::string> scripts;
  for (std::size_t i = 0; i < std::size(cases); ++i) scripts.push_back("Hostile" + std::to_string(i));
  // One archive for all the cases, each script under its own name.
  for (std::size_t i = 0; i < std::size(cases); ++i) env.AddScript(scripts[i], ButterflyScriptWith(cases[i].key, cases[i].value));
  env.AddScript("NoTable", "Butterflies = {}");
  env.Mount();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    try {
      CButterflyManger manager(scripts[i]);
      ADD_FAILURE() << cases[i].key << " = " << cases[i].value << " was taken";
    } catch (const CGameException& e) {
      // The error has to give the script as well as the key, since many scripts may hold the same
      // keys.
      EXPECT_NE(e.find(scripts[i] + ":"), std::string::npos) << e;
      EXPECT_NE(e.find(cases[i].named), std::string::npos) << e;
    }
  }
  EXPECT_THROW(CButterflyManger("NoTable"), CGameException);
  // The unchanged script still loads, which shows that the refusals above come from the replaced
  // values.
  EXPECT_NO_THROW(CButterflyManger("Butterfly"));
}

}  // namespace
