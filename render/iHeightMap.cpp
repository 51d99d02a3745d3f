/*
 * Installs the map and hands core the matching height query, null without a map.
 */
#include "render/iHeightMap.h"

#include "core/UtilityFunctions.h"

void iHeightMap::SetInstance(iHeightMap* map) {
  s_pInstance = map;
  SetAlignTerrainHeight(map != nullptr ? &iHeightMap::GetTerrainHeight : nullptr);
}
