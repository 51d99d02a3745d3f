#pragma once
// The world level's benchmark scene: the level started with "-nologo" on the build's demo
// content, warmed up, the cursor parked and the hero and the camera put at a named view
// (engine/TimedViews.h). Shared by the frame's benchmark, its profile and their check.
#include <cstdint>

#include "bench/BackBufferCheck.h"
#include "bench/BenchGame.h"
#include "bench/BenchViews.h"
#include "engine/Engine.h"
#include "engine/TimedViews.h"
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

// Starts the level in the game (started by the caller's CBenchGame, not yet Start-ed), warms
// it, parks the cursor mid-screen (at an edge it would turn the camera), puts the hero and
// the camera at the world-map view and warms the view (the refinement settles around the
// hero, the tufts are placed): null when all went well, else what failed. *armies: the
// armies in view.
inline const char* StartWorldLevelScene(CBenchGame& game, const ST_TIMED_VIEW& view, int* armies) {
  if (!game.Start("-nologo") || !game.RunToPresent()) return "the engine did not start";
  if (!WorldLevelCurrent()) return "-nologo did not open the world level";
  // Warm: the loading picture fades, the refinement settles, the shaders are compiled.
  for (int frame = 0; frame < 60; ++frame) {
    if (!game.RunToPresent()) return "the world level was not presented";
  }
  CWorldLevel* level = CEngine::GetWorldLevel();
  if (level->GetHero() == nullptr) return "the level has no hero";
  ParkCursorMidScreen();
  if (!CTimedViews::ApplyWorldView(view)) return "the view could not be put on the world level";
  for (int frame = 0; frame < 30; ++frame) {
    if (!game.RunToPresent()) return "the view was not presented";
  }
  if (!WorldLevelCurrent()) return "the world level left while it warmed";
  *armies = ArmiesInView(level);
  return nullptr;
}

// The world-map view of that name (one of CTimedViews::All's).
inline const ST_TIMED_VIEW& WorldView(const char* name) { return *CTimedViews::Find(name); }

}  // namespace nBench
