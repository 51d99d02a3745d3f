#include "render/iHeightMap.h"

#include "core/UtilityFunctions.h"
#include "render/ObjectCells.h"

void iHeightMap::SetInstance(iHeightMap* map) {
  s_pInstance = map;
  SetAlignTerrainHeight(map != nullptr ? &iHeightMap::GetTerrainHeight : nullptr);
  ObjectCellsServices::s_pfnGetMapExtent = map != nullptr ? &iHeightMap::GetMapExtent : nullptr;
}
