#pragma once
// The world level's benchmark scene: the level started with "-nologo" on the build's demo
// content, warmed up, the hero jumped next to the army nearest to him and turned until an
// army is in view. Shared by the frame's benchmark and its profile.
#include <cmath>
#include <cstdint>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "engine/Engine.h"
#include "render/RenderDevice.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"

namespace nBench {

inline constexpr const char* WORLD_LEVEL_CLASS = "CorvanexWorldLevelBench";

inline bool WorldLevelCurrent() {
  CWorldLevel* level = CEngine::GetWorldLevel();
  return level != nullptr && CSingleton<CEngine>::m_instance->GetCurrentScene() == static_cast<CScene*>(level);
}

// The centre of the presented frame differs from the clear colour.
inline bool WorldLevelCentreDrawn() {
  std::uint32_t centre = 0;
  return ReadPixelAt(g_pD3DDevice, GAME_WIDTH / 2, GAME_HEIGHT / 2, &centre) &&
         !RgbWithin(centre, CSingleton<CEngine>::m_instance->m_dwClearColor, 2);
}

// Armies of the level whose circle the camera sees.
inline int ArmiesInView(CWorldLevel* level) {
  int count = 0;
  for (CUpdateObject* object : level->GetObjects()) {
    const auto* army = dynamic_cast<EnemyArmy*>(object);
    if (army != nullptr && army->IsArmyVisible() && !army->GetUnits().empty()) ++count;
  }
  return count;
}

// Walks the hero (as a jump) towards the army nearest to him, to 60 units outside its circle
// (short of the band where an aggressive army stops, and well short of its request for
// battle), then turns him (the camera turns with him) until armies are in view; the number
// of armies in view, 0 when no heading shows one.
inline int TurnTowardsAnArmy(CBenchGame& game, CWorldLevel* level) {
  CHero* hero = level->GetHero();
  const D3DXVECTOR3 start = *hero->GetPosition();
  const EnemyArmy* nearest = nullptr;
  for (CUpdateObject* object : level->GetObjects()) {
    const auto* army = dynamic_cast<EnemyArmy*>(object);
    if (army != nullptr && (nearest == nullptr || army->DistanceSq(start) < nearest->DistanceSq(start))) nearest = army;
  }
  if (nearest == nullptr) return 0;
  const float away = std::sqrt(nearest->DistanceSq(start));
  const float keep = nearest->GetRadius() + 60.0f;
  const float x = away > keep ? nearest->GetX() + (start.x - nearest->GetX()) * keep / away : start.x;
  const float z = away > keep ? nearest->GetZ() + (start.z - nearest->GetZ()) * keep / away : start.z;
  for (int heading = 0; heading < 360; heading += 30) {
    hero->SetPos(x, z, static_cast<float>(heading));
    for (int frame = 0; frame < 10; ++frame) {
      if (!game.RunToPresent()) return 0;
    }
    if (const int armies = ArmiesInView(level)) return armies;
  }
  return 0;
}

// Starts the level in the game (started by the caller's CBenchGame, not yet Start-ed), warms
// it and turns the hero towards an army: null when all went well, else what failed.
// *armies: the armies in view.
inline const char* StartWorldLevelScene(CBenchGame& game, int* armies) {
  if (!game.Start("-nologo") || !game.RunToPresent()) return "the engine did not start";
  if (!WorldLevelCurrent()) return "-nologo did not open the world level";
  // Warm: the loading picture fades, the refinement settles, the shaders are compiled.
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "the world level was not presented";
  }
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level->GetHero() == nullptr) return "the level has no hero";
  *armies = TurnTowardsAnArmy(game, level);
  if (*armies == 0) return "no army is in view";
  return nullptr;
}

}  // namespace nBench
