/*
 * Drives the time of day from a continent's Lua script, a cycle of keyframes with fog, sun, lights
 * and textures. LoadTime checks the script, sets the clock and selects a keyframe; from then on
 * SyncWithClock picks the keyframe in force and Blend mixes it with its successor. The pair is
 * held in m_A and m_B, and m_nCurrent is 0 while none has been read. Textures are handed out only
 * when the pair changes, whereas fog, lights and the sun's place are set on every Update.
 */
#include "terrain/TimeManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "platform/CRuntime.h"
#include "platform/D3DX9Math.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "script/LuaLayer.h"
#include "terrain/Clock.h"
#include "terrain/Clouds.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"

namespace nTime {

namespace {

constexpr float HOURS_IN_DAY = 24.0f;

// Light entries run from index 0 up to and including the table's length.
int LightCount(const nScript::Table& lights) { return lights.GetSize() + 1; }

// Puts the script's name in front of each complaint, so the faulty continent file can be found.
[[noreturn]] void Refuse(const std::string& script, const std::string& what) {
  THROW_GAME_EXCEPTION(script + ": " + what);
}

std::string KeyframeName(int i) { return "keyframe " + std::to_string(i); }

// Render states take a DWORD, and the fog range is expected as the bit pattern of a float, not as
// a converted integer.
DWORD FloatBits(float f) {
  DWORD bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

D3DCOLORVALUE Lerp(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// A random texture of a (checked, non-empty) list.
CTexture* AnyOf(const std::vector<CRefPtr<CTexture>>& list) {
  // Null for an empty list, which also avoids a remainder by zero.
  return list.empty() ? nullptr : list[static_cast<std::size_t>(CrtRand()) % list.size()].Get();
}

void SetPair(CEffect* effect, const char* in, CTexture* a, const char* out, CTexture* b) {
  // Callers may pass the result of a getter unchecked; a missing effect is skipped.
  if (effect == nullptr) return;
  effect->SetTexture(in, a);
  effect->SetTexture(out, b);
}

}  // namespace

TimeManager::TimeManager() : CUpdateObject(std::string()) {
  // The clock and the sun come first because loading the time sets the clock and, through
  // SetKeyframe, hands values to the sun.
  m_pClock = CSingleton<CClock>::Instance();
  m_pSun = CSingleton<CSun>::Instance();
  m_pSun->SetUp();
  LoadCurrentContinentTime();
  Preload();
}

TimeManager::~TimeManager() noexcept(false) {
  // The effects must not keep pointers to the textures released below.
  for (CEffect* effect : {CSingleton<CSky>::m_instance ? CSingleton<CSky>::m_instance->GetEffect() : nullptr,
                          CSingleton<CSky>::m_instance ? CSingleton<CSky>::m_instance->GetReflectionEffect() : nullptr}) {
    SetPair(effect, "tSkyIn", nullptr, "tSkyOut", nullptr);
  }
  for (CEffect* effect :
       {CSingleton<CClouds>::m_instance ? CSingleton<CClouds>::m_instance->GetEffect() : nullptr,
        CSingleton<CClouds>::m_instance ? CSingleton<CClouds>::m_instance->GetReflectionEffect() : nullptr}) {
    SetPair(effect, "tCloudsIn", nullptr, "tCloudsOut", nullptr);
  }
  // The sun is touched only if the singleton is still the one taken in the constructor; otherwise
  // the stored pointer may be stale.
  if (CSingleton<CSun>::m_instance == m_pSun && m_pSun != nullptr) {
    for (CEffect* effect : {m_pSun->GetEffect(), m_pSun->GetReflectionEffect()}) {
      SetPair(effect, "tSunGlowIn", nullptr, "tSunGlowOut", nullptr);
      SetPair(effect, "tSunRaysIn", nullptr, "tSunRaysOut", nullptr);
    }
  }
  // Without the time of day no fog range is kept up to date: the screens after it are clear.
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

void TimeManager::Update(float elapsedMs) {
  // The base class runs first, so the blend uses the clock as it stands after this update.
  CUpdateObject::Update(elapsedMs);
  Blend();
}

void TimeManager::AfterFixedUpdates(int /*steps*/) { SyncWithClock(); }

void TimeManager::LoadCurrentContinentTime() {
  const nScript::Table level("WorldLevel");
  // Used at start-up: the continent comes from the script state and the calendar does not move.
  const int continent = TruncateToInt(level.GetNumber("curContinent"));
  LoadTime(continent, false);
}

// A change of continent is a day's journey: the calendar moves on by one day.
void TimeManager::LoadContinentTime(int continent) { LoadTime(continent, true); }

void TimeManager::LoadTime(int continent, bool addDay) {
  // Continent 3 runs the script Continent3time, which is expected to leave its data in the global
  // table Time.
  const std::string script = "Continent" + std::to_string(continent) + "time";
  lua::DoFile(script);
  nScript::Table time("Time");
  // Checked before the members are assigned, so a refused script leaves m_sScript, m_Time and the
  // clock as they were.
  Validate(time, script);
  m_sScript = script;
  m_Time = time;
  const float speed = m_Time.GetNumber("mSec");
  m_pClock->SetCoefficient(speed, script.c_str());
  const nScript::Table date = m_Time.GetTable("Data");
  const nScript::Table clock = m_Time.GetTable("Time");
  auto whole = [&script](const nScript::Table& t, int i) {
    const float v = t.GetNumber(i);
    // Written as a negated range so that NaN is refused too; the upper bound keeps the conversion
    // to 32 bits defined.
    if (!(v >= 0.0f && v < 4.0e9f)) Refuse(script, "clock value " + std::to_string(i) + " out of range");
    return static_cast<uint32_t>(v);
  };
  try {
    m_pClock->SetDate(whole(date, 1), whole(date, 2), whole(date, 3));
    m_pClock->SetTime(whole(clock, 1), whole(clock, 2), whole(clock, 3), whole(clock, 4));
  } catch (const CGameException& e) {
    // A date or time the clock rejects is reported again under the script's name.
    Refuse(script, e.what());
  }
  if (addDay) m_pClock->AddDays(1);
  // A faster clock gets a shorter step, 60 divided by the speed, but never below MIN_STEP_MS. The
  // division relies on Validate having refused a speed of 0.
  m_fStep = std::fmax(60.0f / speed, MIN_STEP_MS);
  // Forces SetKeyframe to read the new script even when the keyframe number happens to equal the
  // old one.
  m_nCurrent = 0;
  SyncWithClock();
}

void TimeManager::Validate(const nScript::Table& time, const std::string& script) {
  const float speed = time.GetNumber("mSec");
  // The negated comparison also catches NaN.
  if (!(speed > 0.0f)) Refuse(script, "Time.mSec must be above 0");
  if (time.GetType("Data") != LUA_TTABLE || time.GetType("Time") != LUA_TTABLE)
    Refuse(script, "Time.Data and Time.Time must be tables");
  const int n = time.GetSize();
  if (n < 1) Refuse(script, "Time has no keyframes");
  int previousLights = 0;
  // Below any valid hour, so a first keyframe at 0 passes. The strictly rising hours are what lets
  // SyncWithClock search neighbouring pairs in order.
  float previousHour = -1.0f;
  int firstLights = 0;
  for (int i = 1; i <= n; ++i) {
    if (time.GetType(i) != LUA_TTABLE) Refuse(script, KeyframeName(i) + " is not a table");
    const nScript::Table key = time.GetTable(i);
    const float hour = key.GetNumber("fTime");
    if (!(hour >= 0.0f && hour < HOURS_IN_DAY)) Refuse(script, KeyframeName(i) + ": fTime outside 0 to 24");
    if (!(hour > previousHour))
      Refuse(script, KeyframeName(i) + " does not start after " + KeyframeName(i - 1));
    previousHour = hour;
    for (const char* list : {"tSunGlow", "tSunRays"}) {
      if (key.GetType(list) != LUA_TTABLE || key.GetTable(list).GetSize() < 1)
        Refuse(script, KeyframeName(i) + ": " + list + " names no texture");
    }
    if (key.GetType("vFogColor") != LUA_TTABLE || key.GetTable("vFogColor").GetSize() < 4)
      Refuse(script, KeyframeName(i) + ": vFogColor needs 4 numbers");
    if (key.GetType("Light") != LUA_TTABLE) Refuse(script, KeyframeName(i) + ": Light is not a table");
    const nScript::Table lights = key.GetTable("Light");
    // At least 1, so every keyframe needs a light 0, the one that gives the sun its direction.
    const int count = LightCount(lights);
    if (count > static_cast<int>(MAX_LIGHTS)) Refuse(script, KeyframeName(i) + " has more than 8 lights");
    for (int l = 0; l < count; ++l) {
      if (lights.GetType(l) != LUA_TTABLE)
        Refuse(script, KeyframeName(i) + ": light " + std::to_string(l) + " is missing");
    }
    // Blend pairs the lights by position and needs a partner for each one in the earlier keyframe.
    // Together with the check of the last against the first below, this means that all keyframes
    // of a script have the same number of lights.
    if (i > 1 && count < previousLights)
      Refuse(script, KeyframeName(i) + " has fewer lights than " + KeyframeName(i - 1));
    if (i == 1) firstLights = count;
    previousLights = count;
  }
  // The last keyframe blends towards the first.
  if (n > 1 && firstLights < previousLights)
    Refuse(script, KeyframeName(1) + " has fewer lights than " + KeyframeName(n) + " before it");
}

void TimeManager::Preload() {
  const int n = m_Time.GetSize();
  for (int i = 1; i <= n; ++i) {
    // The frame itself is thrown away; what remains are the textures that reading it put into
    // m_Preloaded, so a later change of keyframe finds them ready.
    KeyFrame frame;
    ReadKeyframe(m_Time.GetTable(i), frame);
  }
}

CTexture* TimeManager::Texture(const std::string& name) {
  // One texture per name. The map holds a reference, so the raw pointer stays valid as long as the
  // entry does. If creating the texture throws, the slot stays empty and the next call tries
  // again.
  CRefPtr<CTexture>& slot = m_Preloaded[name];
  if (!slot) slot = new CTexture(name, 0);
  return slot.Get();
}

void TimeManager::ReadKeyframe(const nScript::Table& table, KeyFrame& out) {
  // m_A and m_B are reused from keyframe to keyframe, so the lists must be emptied before they are
  // filled.
  out.m_SunGlow.clear();
  out.m_SunRays.clear();
  out.m_Lights.clear();
  out.m_fTime = table.GetNumber("fTime");
  const nScript::Table fog = table.GetTable("vFogColor");
  auto byte = [&fog](int i) {
    const float v = fog.GetNumber(i);
    // Clamped to 0 to 255 so that no channel spills into its neighbour; NaN becomes 0.
    return static_cast<std::uint32_t>(v >= 255.0f ? 255 : v > 0.0f ? static_cast<int>(v) : 0);
  };
  // The script lists red, green, blue, alpha and the device wants alpha on top: 128, 160, 200, 255
  // becomes 0xFF80A0C8.
  out.m_dwFogColor = byte(4) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  auto unsignedOf = [&table](const char* key) {
    const float v = table.GetNumber(key);
    // Negative numbers and NaN become 0, and 4.0e9 or more becomes the largest value, as
    // converting those directly would be undefined.
    return v > 0.0f ? (v < 4.0e9f ? static_cast<std::uint32_t>(v) : 0xFFFFFFFFu) : 0u;
  };
  out.m_dwFogStart = unsignedOf("dwFogStart");
  out.m_dwFogEnd = unsignedOf("dwFogEnd");
  out.m_fSunDistance = table.GetNumber("fSunDistance");
  out.m_fSunSize = table.GetNumber("fSunSize");
  out.m_dwThreshold = unsignedOf("dwThreshold");
  out.m_dwLockTime = unsignedOf("dwLockTime");
  out.m_pSky = Texture(table.GetString("tSky"));
  out.m_pClouds = Texture(table.GetString("tClouds"));
  const nScript::Table glow = table.GetTable("tSunGlow");
  for (int i = 1; i <= glow.GetSize(); ++i) out.m_SunGlow.emplace_back(Texture(glow.GetString(i)));
  const nScript::Table rays = table.GetTable("tSunRays");
  for (int i = 1; i <= rays.GetSize(); ++i) out.m_SunRays.emplace_back(Texture(rays.GetString(i)));
  const nScript::Table lights = table.GetTable("Light");
  const int count = LightCount(lights);
  // Lights count from 0, unlike the texture lists above, which start at 1.
  for (int i = 0; i < count; ++i) {
    ST_LIGHT_INFO light;
    light.Read(lights.GetTable(i), false);
    out.m_Lights.push_back(light);
  }
}

double TimeManager::ClockHours() const {
  // Hours with a fraction, so 6:30 is 6.5. Seconds and milliseconds are included to keep the blend
  // from moving in steps of a minute.
  return m_pClock->GetHour() + m_pClock->GetMinute() / 60.0 + m_pClock->GetSecond() / 3600.0 +
         m_pClock->GetMillisecond() / 3600000.0;
}

bool TimeManager::IsTimeInRange(float a, float b, float t) {
  // The start belongs to the range and the end does not, so a time on a boundary falls into one
  // range only. From 22 to 5 the range passes midnight: 3 becomes 27 and lies below 29, while 12
  // becomes 36 and does not.
  if (b >= a) return a <= t && t < b;
  if (t < a) t += HOURS_IN_DAY;
  return a <= t && t < b + HOURS_IN_DAY;
}

float TimeManager::BlendFactor(float a, float b, float t) {
  // With a single keyframe b equals a: the range is the whole day.
  if (b <= a) b += HOURS_IN_DAY;
  // From 22 to 4 at 1 o'clock, b becomes 28 and t becomes 25, which gives 3 / 6 = 0.5.
  if (a > t) t += HOURS_IN_DAY;
  const float k = (t - a) / (b - a);
  // Kept below 1. The clock may pass the end of the pair before the next keyframe is chosen: from
  // 6 to 9 at 9.01 the quotient is about 1.003, and the clamp holds the picture at the end instead
  // of overshooting.
  return k >= 0.0f && k < 1.0f ? k : (k >= 1.0f ? std::nextafter(1.0f, 0.0f) : 0.0f);
}

void TimeManager::SyncWithClock() {
  if (m_Time.IsEmpty()) return;
  // Whole minutes are enough to choose the keyframe; Blend works with the finer time.
  const float t = static_cast<float>(m_pClock->GetHour() + m_pClock->GetMinute() / 60.0);
  const int n = m_Time.GetSize();
  float previous = m_Time.GetTable(1).GetNumber("fTime");
  unsigned candidate = 1;
  for (int g = 2; g <= n; ++g) {
    const float current = m_Time.GetTable(g).GetNumber("fTime");
    // The candidate is the keyframe that starts at previous. With starts at 6, 12 and 20, a time
    // of 13 fits the second pair and selects keyframe 2.
    if (IsTimeInRange(previous, current, t)) {
      SetKeyframe(candidate);
      return;
    }
    previous = current;
    candidate = static_cast<unsigned>(g);
  }
  // Whatever lies in no pair belongs to the last keyframe, which runs over midnight to the first:
  // with those starts, 3 o'clock selects keyframe 3. A single keyframe ends up here at any time.
  SetKeyframe(static_cast<unsigned>(n));
}

void TimeManager::SetKeyframe(unsigned index) {
  // Called at every synchronisation, so the script tables are read and random textures drawn only
  // on a real change.
  if (index == m_nCurrent) return;
  const int n = m_Time.GetSize();
  if (index < 1 || static_cast<int>(index) > n) Refuse(m_sScript, "no " + KeyframeName(static_cast<int>(index)));
  ReadKeyframe(m_Time.GetTable(static_cast<int>(index)), m_A);
  m_nCurrent = index;
  // The successor of the last keyframe is the first. With a single keyframe both are the same, and
  // blending changes nothing.
  ReadKeyframe(m_Time.GetTable(static_cast<int>(index) < n ? static_cast<int>(index) + 1 : 1), m_B);
  if (g_pD3DDevice != nullptr) {
    // All slots are switched off first, so that lights of an earlier script with more of them do
    // not stay on.
    for (DWORD i = 0; i < MAX_LIGHTS; ++i) g_pD3DDevice->LightEnable(i, FALSE);
    for (DWORD i = 0; i < m_A.m_Lights.size(); ++i) g_pD3DDevice->LightEnable(i, TRUE);
  }
  HandOutTextures();
  if (m_pSun != nullptr) {
    m_pSun->SetThreshold(m_A.m_dwThreshold);
    m_pSun->SetLockTime(m_A.m_dwLockTime);
  }
}

void TimeManager::HandOutTextures() {
  // Before the first keyframe there are no textures to give.
  if (m_nCurrent == 0) return;
  if (CSky* sky = CSingleton<CSky>::m_instance) {
    SetPair(sky->GetEffect(), "tSkyIn", m_A.m_pSky.Get(), "tSkyOut", m_B.m_pSky.Get());
    SetPair(sky->GetReflectionEffect(), "tSkyIn", m_A.m_pSky.Get(), "tSkyOut", m_B.m_pSky.Get());
  }
  if (CClouds* clouds = CSingleton<CClouds>::m_instance) {
    SetPair(clouds->GetEffect(), "tCloudsIn", m_A.m_pClouds.Get(), "tCloudsOut", m_B.m_pClouds.Get());
    SetPair(clouds->GetReflectionEffect(), "tCloudsIn", m_A.m_pClouds.Get(), "tCloudsOut", m_B.m_pClouds.Get());
  }
  if (m_pSun != nullptr) {
    // Drawn once, outside the loop, so that the sun and its reflection show the same textures.
    CTexture* glowIn = AnyOf(m_A.m_SunGlow);
    CTexture* glowOut = AnyOf(m_B.m_SunGlow);
    CTexture* raysIn = AnyOf(m_A.m_SunRays);
    CTexture* raysOut = AnyOf(m_B.m_SunRays);
    for (CEffect* effect : {m_pSun->GetEffect(), m_pSun->GetReflectionEffect()}) {
      SetPair(effect, "tSunGlowIn", glowIn, "tSunGlowOut", glowOut);
      SetPair(effect, "tSunRaysIn", raysIn, "tSunRaysOut", raysOut);
    }
  }
}

void TimeManager::Blend() {
  if (m_nCurrent == 0) return;
  const float k = BlendFactor(m_A.m_fTime, m_B.m_fTime, static_cast<float>(ClockHours()));
  m_fBlend = k;
  auto mix = [k](float a, float b) { return a * (1.0f - k) + b * k; };
  if (m_pSun != nullptr) {
    m_pSun->SetDistance(mix(m_A.m_fSunDistance, m_B.m_fSunDistance));
    m_pSun->SetSize(mix(m_A.m_fSunSize, m_B.m_fSunSize));
  }
  std::uint32_t fog = 0;
  // Mixed byte by byte, because mixing the packed number would carry fractions of one channel into
  // the next. A channel going from 100 to 200 at k = 0.25 becomes 125.
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>(m_A.m_dwFogColor >> shift & 0xFF);
    const float b = static_cast<float>(m_B.m_dwFogColor >> shift & 0xFF);
    fog |= static_cast<std::uint32_t>(mix(a, b)) << shift;
  }
  m_dwFogColor = fog;
  DWORD index = 0;
  auto partner = m_B.m_Lights.begin();
  for (const ST_LIGHT_INFO& a : m_A.m_Lights) {
    // Checked on load: B has at least as many lights as A.
    const ST_LIGHT_INFO& b = partner != m_B.m_Lights.end() ? *partner++ : a;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = Lerp(a.m_Light.Diffuse, b.m_Light.Diffuse, k);
    light.Specular = Lerp(a.m_Light.Specular, b.m_Light.Specular, k);
    light.Ambient = Lerp(a.m_Light.Ambient, b.m_Light.Ambient, k);
    const D3DXVECTOR3 da(a.m_Light.Direction.x, a.m_Light.Direction.y, a.m_Light.Direction.z);
    const D3DXVECTOR3 db(b.m_Light.Direction.x, b.m_Light.Direction.y, b.m_Light.Direction.z);
    D3DXVECTOR3 direction = da + (db - da) * k;
    // The straight mix of two unit vectors is shorter than 1, about 0.71 halfway between
    // directions at a right angle, so its length is restored before the device and the sun get it.
    D3DXVec3Normalize(&direction, &direction);
    light.Direction = {direction.x, direction.y, direction.z};
    if (g_pD3DDevice != nullptr) g_pD3DDevice->SetLight(index, &light);
    if (index == 0 && m_pSun != nullptr) m_pSun->SetDirection(direction);
    ++index;
  }
  if (g_pD3DDevice != nullptr) {
    // The blend factor travels in the alpha byte: 0.5 gives 127, or 0x7F000000. As k stays below
    // 1, the byte does not overflow.
    g_pD3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(k * 255.0f) << 24);
    g_pD3DDevice->SetRenderState(D3DRS_FOGCOLOR, fog);
    g_pD3DDevice->SetRenderState(D3DRS_FOGSTART,
                                 FloatBits(mix(static_cast<float>(m_A.m_dwFogStart), static_cast<float>(m_B.m_dwFogStart))));
    g_pD3DDevice->SetRenderState(D3DRS_FOGEND,
                                 FloatBits(mix(static_cast<float>(m_A.m_dwFogEnd), static_cast<float>(m_B.m_dwFogEnd))));
    // The fog is on while the time of day gives it its range; what must stay clear (the sky,
    // the sun, the interface) turns it off in its own effect.
    g_pD3DDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    g_pD3DDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
  }
}

}  // namespace nTime
