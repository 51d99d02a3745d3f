// The time of day over the demo's day script: keyframe choice and blend factor, the lights
// switched per keyframe, the calendar's day (a day later after a change of continent), the
// sky and fog drawn at 06:00 and 12:00 reached through the script global Clock_AddMin,
// continuity over a whole day and refused time tables.
#include "terrain/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/GameException.h"
#include "render/RenderDevice.h"
#include "tests/terrain/SkyTestEnv.h"

namespace {

// The colours the pictures of the demo's day script get here.
constexpr std::uint32_t TIME_SKY_DAWN = 0xFFFF0000u;
constexpr std::uint32_t TIME_SKY_DAY = 0xFF0000FFu;
constexpr std::uint32_t TIME_SKY_DUSK = 0xFF00FF00u;
constexpr std::uint32_t TIME_SKY_NIGHT = 0xFF202020u;

void TimeAddPictures(CSkyTestEnv& env) {
  env.Picture("SkyDawn.tga", TIME_SKY_DAWN).Picture("SkyDay.tga", TIME_SKY_DAY);
  env.Picture("SkyDusk.tga", TIME_SKY_DUSK).Picture("SkyNight.tga", TIME_SKY_NIGHT);
  for (const char* name : {"CloudsDawn.tga", "CloudsDay.tga", "CloudsDusk.tga", "CloudsNight.tga", "SunGlow.tga",
                           "SunGlowLow.tga", "SunRays.tga", "SunRaysLow.tga"})
    env.Picture(name, 0xFFFFFFFFu);
}

// Each byte of a and b mixed by k, truncated.
std::uint32_t TimeMix(std::uint32_t a, std::uint32_t b, float k) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float x = static_cast<float>(a >> shift & 0xFF), y = static_cast<float>(b >> shift & 0xFF);
    out |= static_cast<std::uint32_t>(x * (1 - k) + y * k) << shift;
  }
  return out;
}

constexpr std::uint32_t TimeFogArgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

DWORD TimeState(D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  g_pD3DDevice->GetRenderState(state, &value);
  return value;
}

float TimeFloatState(D3DRENDERSTATETYPE state) {
  const DWORD bits = TimeState(state);
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The demo's script with its pictures, the calendar at midnight.
class TimeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_Env.Ready()) GTEST_SKIP() << "no OpenGL 3.3 device could be made";
  }
  nTime::TimeManager* Make() {
    TimeAddPictures(m_Env);
    m_Env.Mount();
    return nTime::TimeManager::Instance();
  }
  // The clock at 00:00 and then `minutes` on through the script global.
  void AtMinutes(int minutes) {
    CSingleton<CClock>::Instance()->SetTime(0, 0, 0, 0);
    m_Env.Run("Clock_AddMin(" + std::to_string(minutes) + ")");
    nTime::TimeManager::Instance()->Update(0.0f);
  }
  std::uint32_t SkyPixel() {
    CSkyTestEnv::LookNorth(20.0f);
    CSky* sky = CSky::Instance();
    sky->Update(0.0f);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    sky->Render();
    g_pD3DDevice->EndScene();
    return m_Env.Render().ReadBack().At(CSkyTestEnv::SIDE / 2, CSkyTestEnv::SIDE / 2);
  }

  CSkyTestEnv m_Env;
};

TEST_F(TimeManagerTest, SkyAndFogAtSixAndNoonMatchTheBlend) {
  nTime::TimeManager* time = Make();
  CSky::Instance();
  time->HandOutTextures();
  struct {
    int minutes;
    unsigned keyframe;
    float k;
    std::uint32_t skyA, skyB, fogA, fogB;
    float fogStartA, fogStartB;
  } const cases[] = {
      // Dawn (5:00) to day (9:00); day (9:00) to dusk (18:00).
      {360, 1, 0.25f, TIME_SKY_DAWN, TIME_SKY_DAY, TimeFogArgb(214, 160, 128), TimeFogArgb(170, 200, 232), 150, 400},
      {720, 2, 1.0f / 3.0f, TIME_SKY_DAY, TIME_SKY_DUSK, TimeFogArgb(170, 200, 232), TimeFogArgb(200, 120, 100), 400, 200},
  };
  for (const auto& c : cases) {
    AtMinutes(c.minutes);
    EXPECT_EQ(time->GetCurrentKeyframe(), c.keyframe) << c.minutes;
    EXPECT_NEAR(time->GetBlendFactor(), c.k, 1e-4) << c.minutes;
    EXPECT_EQ(TimeState(D3DRS_FOGCOLOR), TimeMix(c.fogA, c.fogB, c.k)) << c.minutes;
    EXPECT_NEAR(TimeFloatState(D3DRS_FOGSTART), c.fogStartA + (c.fogStartB - c.fogStartA) * c.k, 0.01f);
    EXPECT_EQ(TimeState(D3DRS_TEXTUREFACTOR), static_cast<DWORD>(c.k * 255.0f) << 24);
    // The shader mixes by the factor's alpha byte.
    const float byteK = static_cast<float>(static_cast<int>(c.k * 255.0f)) / 255.0f;
    const std::uint32_t sky = SkyPixel();
    EXPECT_TRUE(RgbNear(sky, TimeMix(c.skyA, c.skyB, byteK), 3))
        << c.minutes << ": " << std::hex << sky << " against " << TimeMix(c.skyA, c.skyB, byteK);
    CRenderTestEnv::SaveScreenshot("time_of_day_" + std::to_string(c.minutes));
  }
}

TEST_F(TimeManagerTest, ANewGameKeepsTheScriptsDayAndAChangeOfContinentAddsOne) {
  m_Env.Add("Continent1time.lua", R"(
    local function key(hour, lights)
      return { fTime = hour, vFogColor = {10, 20, 30, 255}, dwFogStart = 1, dwFogEnd = 2,
               fSunDistance = 100, fSunSize = 10, dwThreshold = 5, dwLockTime = 3,
               tSky = "SkyDay.tga", tClouds = "CloudsDay.tga", tSunGlow = {"SunGlow.tga"},
               tSunRays = {"SunRays.tga"}, Light = lights }
    end
    local l = { Direction = {0, -1, 0}, Diffuse = {1, 1, 1, 1} }
    Time = { mSec = 120, Data = {4, 2, 7}, Time = {3, 0, 0, 0},
             key(6, {[0] = l, l}), key(12, {[0] = l, l}), key(20, {[0] = l, l}) })");
  nTime::TimeManager* time = Make();
  CClock* clock = CClock::Instance();
  EXPECT_EQ(clock->GetDay(), 4u) << "a new game starts on the script's day";
  EXPECT_EQ(clock->GetMonth(), 2u);
  EXPECT_EQ(clock->GetCoefficient(), 120.0f);
  time->LoadContinentTime(1);
  EXPECT_EQ(clock->GetDay(), 5u) << "the journey to a continent takes a day";
  // 3:00 lies in the last keyframe's range over midnight: 20:00 blends towards 6:00.
  time->Update(0.0f);
  EXPECT_EQ(time->GetCurrentKeyframe(), 3u);
  EXPECT_EQ(time->GetKeyframeB().m_fTime, 6.0f);
  EXPECT_NEAR(time->GetBlendFactor(), 0.7f, 1e-5);
  for (DWORD i = 0; i < 8; ++i) {
    BOOL on = FALSE;
    g_pD3DDevice->GetLightEnable(i, &on);
    EXPECT_EQ(on != FALSE, i < 2) << i;
  }
  // Exactly 12:00 starts the 12:00 keyframe.
  clock->SetTime(12, 0, 0, 0);
  time->SyncWithClock();
  EXPECT_EQ(time->GetCurrentKeyframe(), 2u);
}

TEST_F(TimeManagerTest, ADayHasNoJumps) {
  nTime::TimeManager* time = Make();
  CClock* clock = CClock::Instance();
  clock->SetTime(0, 0, 0, 0);
  time->SyncWithClock();
  time->Update(0.0f);
  std::uint32_t previous = time->GetFogColor();
  unsigned changes = 0, last = time->GetCurrentKeyframe();
  for (int minute = 1; minute <= 24 * 60; ++minute) {
    clock->AddMinutes(1);
    // One game minute at 60 game ms per real ms: a fixed step runs and checks the keyframe.
    time->Update(1000.0f);
    const float k = time->GetBlendFactor();
    ASSERT_TRUE(k >= 0.0f && k < 1.0f) << minute;
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = static_cast<int>(previous >> shift & 0xFF), b = static_cast<int>(time->GetFogColor() >> shift & 0xFF);
      ASSERT_LE(std::abs(a - b), 2) << "minute " << minute << " byte " << shift / 8;
    }
    previous = time->GetFogColor();
    if (time->GetCurrentKeyframe() != last) ++changes;
    last = time->GetCurrentKeyframe();
  }
  EXPECT_EQ(changes, 4u);
}

TEST(TimeManagerRangeTest, RangesAndBlendWrapAtMidnight) {
  using nTime::TimeManager;
  EXPECT_TRUE(TimeManager::IsTimeInRange(20, 6, 3));
  EXPECT_TRUE(TimeManager::IsTimeInRange(20, 6, 20));
  EXPECT_FALSE(TimeManager::IsTimeInRange(20, 6, 6));
  EXPECT_FALSE(TimeManager::IsTimeInRange(20, 6, 12));
  EXPECT_TRUE(TimeManager::IsTimeInRange(6, 12, 6));
  EXPECT_FALSE(TimeManager::IsTimeInRange(6, 12, 12));
  EXPECT_NEAR(TimeManager::BlendFactor(20, 6, 3), 0.7f, 1e-6);
  EXPECT_NEAR(TimeManager::BlendFactor(20, 6, 23), 0.3f, 1e-6);
  // One keyframe: the whole day from its hour.
  EXPECT_NEAR(TimeManager::BlendFactor(6, 6, 18), 0.5f, 1e-6);
  for (float a : {0.0f, 5.0f, 23.5f}) {
    for (float b : {0.0f, 6.0f, 23.9f}) {
      for (float t = 0.0f; t < 24.0f; t += 0.25f) {
        const bool inRange = a == b || TimeManager::IsTimeInRange(a, b, t);
        if (!inRange) continue;
        const float k = TimeManager::BlendFactor(a, b, t);
        EXPECT_TRUE(k >= 0.0f && k < 1.0f) << a << " " << b << " " << t << " " << k;
      }
    }
  }
}

}  // namespace
