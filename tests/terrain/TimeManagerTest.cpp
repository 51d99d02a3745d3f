// The time of day over the demo's day script: keyframe choice and blend factor, the lights
// switched per keyframe, the calendar's day (a day later after a change of continent), the
// sky and fog drawn at 06:00 and 12:00 reached through the script global Clock_AddMin, the fog
// seen on far scenery, continuity over a whole day, refused time tables and continent numbers
// beyond int.
#include "terrain/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/GameException.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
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

// A white wall `distance` ahead of an eye at the origin looking along +z, filling the view,
// drawn through the effect; answers the colour at the centre. The model effects read their
// transform from the vertex shader registers, the others from the device.
std::uint32_t TimeWallSeen(CRenderTestEnv& env, const std::string& effectName, float distance) {
  struct ST_VERTEX {
    float x, y, z, nx, ny, nz, u, v;
  };
  const float d = distance;
  const ST_VERTEX a{-d, -d, d, 0, 0, -1, 0, 1}, b{-d, d, d, 0, 0, -1, 0, 0}, c{d, d, d, 0, 0, -1, 1, 0},
      e{d, -d, d, 0, 0, -1, 1, 1};
  const ST_VERTEX wall[] = {a, b, c, a, c, e, a, c, b, a, e, c};  // both windings: one is culled
  D3DXMATRIX world, view, projection;
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&view);
  D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 30000.0f);
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  g_pD3DDevice->SetTransform(D3DTS_VIEW, &view);
  g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
  // The model registers: c0-c3 the rows of world x view x projection, c4-c6 the world's,
  // c10 the material's diffuse, c13 its emissive (white, unlit), c15 the ambient.
  float registers[16][4] = {};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) registers[r][k] = projection.m[r][k];
  for (int r = 0; r < 3; ++r) registers[4 + r][r] = 1.0f;
  for (int k = 0; k < 4; ++k) registers[10][k] = registers[13][k] = 1.0f;
  g_pD3DDevice->SetVertexShaderConstantF(0, registers[0], 16);
  IDirect3DTexture9* white = nullptr;
  EXPECT_EQ(g_pD3DDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  white->LockRect(0, &locked, nullptr, 0);
  *static_cast<std::uint32_t*>(locked.pBits) = 0xFFFFFFFFu;
  white->UnlockRect(0);

  CEffect* effect = EffectManager::Instance()->GetShared(effectName);
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  g_pD3DDevice->SetTexture(0, white);
  g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, wall, sizeof(ST_VERTEX));
  effect->EndPass();
  effect->End();
  g_pD3DDevice->SetTexture(0, nullptr);
  g_pD3DDevice->EndScene();
  effect->Release();
  white->Release();
  return env.ReadBack().At(CSkyTestEnv::SIDE / 2, CSkyTestEnv::SIDE / 2);
}

// The time of day's fog is seen: scenery and models near the eye keep their colour, at the
// fog's end and beyond they take the fog's colour, half way they are half fogged. Once the
// time of day is gone, fog is off.
TEST_F(TimeManagerTest, FarSceneryTakesTheFogColour) {
  for (const char* effect : {"ObjectsNoDiffuse.fx", "nn.fx"}) m_Env.Add(effect, ContentFile(effect));
  Make();
  AtMinutes(720);
  const float start = TimeFloatState(D3DRS_FOGSTART), end = TimeFloatState(D3DRS_FOGEND);
  const std::uint32_t fog = TimeState(D3DRS_FOGCOLOR);
  ASSERT_LT(start, end);
  EXPECT_EQ(TimeState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE)) << "the tree billboards fog only then";
  const struct {
    float distance;
    std::uint32_t seen;
  } walls[] = {{20.0f, 0xFFFFFFFFu}, {0.5f * (start + end), TimeMix(fog, 0xFFFFFFFFu, 0.5f)}, {1.5f * end, fog}};
  for (const char* effect : {"ObjectsNoDiffuse", "nn"}) {
    for (const auto& w : walls) {
      const std::uint32_t seen = TimeWallSeen(m_Env.Render(), effect, w.distance);
      EXPECT_TRUE(RgbNear(seen, w.seen, 4)) << effect << " at " << w.distance << ": " << std::hex << seen
                                            << " against " << w.seen;
    }
  }
  CRenderTestEnv::SaveScreenshot("time_of_day_fog");
  KillSingleton<nTime::TimeManager>();
  EXPECT_EQ(TimeState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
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

TEST_F(TimeManagerTest, AContinentNumberBeyondTheIntRangeNamesTheNearestScript) {
  TimeAddPictures(m_Env);
  m_Env.Mount();
  const struct {
    const char* number;
    const char* script;
  } cases[] = {{"0/0", "Continent0time"}, {"1e30", "Continent2147483647time"}, {"-1/0", "Continent-2147483648time"}};
  for (const auto& c : cases) {
    m_Env.Run(std::string("WorldLevel.curContinent = ") + c.number);
    try {
      nTime::TimeManager::Instance();
      ADD_FAILURE() << c.number << ": a time manager was made";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find(c.script), std::string::npos) << c.number << ": " << e.what();
    }
  }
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
