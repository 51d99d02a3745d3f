/*
 * Forwards the emergency save to CEngine and looks the height map up afresh for each height query.
 */
#include "engine/EngineCoreHost.h"

#include "engine/Engine.h"
#include "render/iHeightMap.h"

void CEngineCoreHost::EmergencySave() { CEngine::EmergencySaveGame(); }

float CEngineCoreHost::GetTerrainHeight(float x, float z) {
  iHeightMap* map = iHeightMap::GetInstance();
  return map != nullptr ? map->GetHeight(x, z) : NO_TERRAIN_HEIGHT;
}
