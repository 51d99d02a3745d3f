#pragma once
// Releases butterflies around the hero: by day (hours 7 to 17 of the game clock), while the
// hero stands on grass, a lottery drawn every update now and then lets one rise at a random
// spot near him. The tuning comes from the global Lua table Butterfly set up by a script:
//   GDLList      {model, ...}: one is chosen per butterfly (at least one)
//   Effect       effect shared by all butterflies (its "dwTfactor" alpha fades them)
//   IdleNearEmitRadius, IdleFarEmitRadius, RunNearEmitRadius, RunFarEmitRadius: distance of
//                the spot from a standing and from a walking hero
//   MinVel, MaxVel: speed range; MaxRandomEmitRange, RandomEmitKeyValue: the lottery's size
//                and winning number; MinVelChangeTime, MaxVelChangeTime: seconds between two
//                turns; VelDisperseAngle: largest turn, degrees
//   MinFlyUpTime, MaxFlyUpTime, MinFlyHeight, MaxFlyHeight, MinFlyTime, MaxFlyTime,
//   MinFlyAwayTime, MaxFlyAwayTime, MinDisappearHeight, MaxDisappearHeight: the ranges of
//                the three phases (rise, flight, climb away); the rise and climb times > 0
// Every key is required. The butterflies join the collector that holds the manager, which
// owns them.
#include <string>
#include <vector>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

class CEffect;

class CButterflyManger : public CUpdateObject {
 public:
  // Runs the script luaFile and reads its table Butterfly; a missing or wrong key, an empty
  // model list or a rise or climb-away time that is not positive throws a CGameException
  // naming the script.
  explicit CButterflyManger(const std::string& luaFile);
  ~CButterflyManger() noexcept(false) override;

  // The lottery and, when it wins by day with the hero on grass, a new butterfly.
  void Update(float elapsedMs) override;

  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }

  // Hours 7 to 17 of the clock; false without a clock.
  static bool IsDaytime();
  // Whether the hero stands on grass; false without a hero or without a grass map.
  bool IsHeroOnGrass(D3DXVECTOR3& heroPosition) const;

 private:
  void Read(const std::string& luaFile);
  void Release(const D3DXVECTOR3& hero);

  bool m_bEnabled = true;
  std::vector<std::string> m_ModelNames;
  std::string m_sEffectName;
  float m_fIdleNearEmitRadius = 0, m_fIdleFarEmitRadius = 0;
  float m_fRunNearEmitRadius = 0, m_fRunFarEmitRadius = 0;
  float m_fMinVel = 0, m_fMaxVel = 0;
  int m_nMaxRandomEmitRange = 0;
  int m_nRandomEmitKeyValue = 0;
  float m_fMinVelChangeTime = 0, m_fMaxVelChangeTime = 0;
  float m_fVelDisperseAngle = 0;
  float m_fMinFlyUpTime = 0, m_fMaxFlyUpTime = 0;
  float m_fMinFlyHeight = 0, m_fMaxFlyHeight = 0;
  float m_fMinFlyTime = 0, m_fMaxFlyTime = 0;
  float m_fMinFlyAwayTime = 0, m_fMaxFlyAwayTime = 0;
  float m_fMinDisappearHeight = 0, m_fMaxDisappearHeight = 0;
  CEffect* m_pEffect = nullptr;  // shared by all butterflies, one reference held
};
