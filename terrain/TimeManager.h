#pragma once
// The time of day of the world map. Each continent has a script "Continent<N>time" that sets
// the global table Time: the clock's speed (mSec, game milliseconds per real millisecond),
// its start date (Data = {day, month, year}) and time (Time = {h, m, s, ms}), and the day's
// keyframes Time[1..n] in increasing hour order. Every frame the manager blends between the
// keyframe in force (A) and the next one (B): fog colour, start and end, the directional
// lights, the texture factor with which the sky, cloud and sun effects mix their "In" and
// "Out" textures, and the sun's distance, size and direction. When the clock enters another
// keyframe's hours, the new texture pairs go to the sky, the clouds and the sun.
//
// The time table is checked when it is loaded: a CGameException naming the script refuses
// keyframes out of order or at equal hours (the blend would divide by zero), a speed that is
// not above 0, empty glow or ray lists, a keyframe without light 0 or with more than 8
// lights, and a keyframe with more lights than the one after it (a light of A would have no
// partner in B).
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "script/Table.h"
#include "terrain/KeyFrame.h"

class CClock;
class CSun;
class CTexture;

namespace nTime {

class TimeManager : public CUpdateObject, public CSingleton<TimeManager> {
 public:
  static constexpr unsigned MAX_LIGHTS = 8;
  // The shortest fixed step: at any clock speed the keyframe is checked at most once a
  // millisecond of real time.
  static constexpr float MIN_STEP_MS = 1.0f;

  // Takes the clock and the sun (set up here), loads the current continent's time and every
  // texture its keyframes name. Installs itself as the clock's follower.
  TimeManager();
  ~TimeManager() noexcept(false) override;
  TimeManager(const TimeManager&) = delete;
  TimeManager& operator=(const TimeManager&) = delete;

  // The fixed steps (each checks the keyframe afterwards), then Blend.
  void Update(float elapsedMs) override;
  void AfterFixedUpdates(int steps) override;

  // Continent WorldLevel.curContinent, as LoadContinentTime without the added day.
  void LoadCurrentContinentTime();
  // Runs "Continent<N>time", checks its table, sets the clock from it and adds one day.
  void LoadContinentTime(int continent);
  // Makes the keyframe of the clock's hour current.
  void SyncWithClock();
  // Makes the next SyncWithClock set its keyframe again, even the current one (after a
  // device reset put the default lights back).
  void ForgetKeyframe() { m_nCurrent = 0; }
  // Reads keyframe index (1-based) as A and the next one (or the first) as B, switches the
  // device's lights and hands the textures out. Nothing when it is current already.
  void SetKeyframe(unsigned index);
  // Hands the current pair's textures to the sky, the clouds and the sun again (objects made
  // after the keyframe was set need them).
  void HandOutTextures();
  // Blends A towards B at the clock's time and sets the device and the sun.
  void Blend();
  // Fills a keyframe from its table; textures come from the manager's preloaded set.
  void ReadKeyframe(const nScript::Table& table, KeyFrame& out);

  // a <= t < b, the range wrapping past midnight when b < a.
  static bool IsTimeInRange(float a, float b, float t);
  // The blend factor of hour t between keyframes starting at a and b (b the next keyframe,
  // possibly on the next day): in [0, 1).
  static float BlendFactor(float a, float b, float t);
  // Throws, naming the script, when the time table cannot drive the day (see above).
  static void Validate(const nScript::Table& time, const std::string& script);

  unsigned GetCurrentKeyframe() const { return m_nCurrent; }
  const KeyFrame& GetKeyframeA() const { return m_A; }
  const KeyFrame& GetKeyframeB() const { return m_B; }
  float GetBlendFactor() const { return m_fBlend; }
  std::uint32_t GetFogColor() const { return m_dwFogColor; }

 private:
  // Runs the continent's time script and sets the clock from it, a day later when asked.
  void LoadTime(int continent, bool addDay);
  CTexture* Texture(const std::string& name);
  void Preload();
  double ClockHours() const;

  CClock* m_pClock = nullptr;
  KeyFrame m_A;
  KeyFrame m_B;
  CSun* m_pSun = nullptr;
  unsigned m_nCurrent = 0;
  nScript::Table m_Time;
  std::string m_sScript;
  // Every texture any keyframe names, by name, kept while the manager lives: the effects
  // hold the pointers they were given.
  std::map<std::string, CRefPtr<CTexture>> m_Preloaded;
  float m_fBlend = 0.0f;
  std::uint32_t m_dwFogColor = 0;
};

}  // namespace nTime
