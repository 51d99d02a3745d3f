#include "render/ObjectShadowBox.h"

#include "render/CalcBoxCorners.h"
#include "render/iHeightMap.h"

ObjectShadowBox::ObjectShadowBox(float x, float /*y*/, float z, float h) {
  D3DXVECTOR3 corners[8];
  CalcBoxCorners(D3DXVECTOR3(x - h, 0, z - h), D3DXVECTOR3(x + h, 0, z + h), corners);

  // The bottom: the lowest terrain under the four bottom corners and the middle, leaving
  // out samples beyond the map.
  float bottom = NO_BOTTOM;
  auto lower = [&bottom](float sx, float sz) {
    const float g = iHeightMap::GetTerrainHeight(sx, sz);
    if (g != iHeightMap::OUTSIDE && g < bottom) bottom = g;
  };
  for (int i = 0; i < 4; ++i) lower(corners[i].x, corners[i].z);
  lower((corners[0].x + corners[3].x) * 0.5f, (corners[0].z + corners[3].z) * 0.5f);

  // The top: the highest terrain under the four top corners and the middle, samples beyond
  // the map included.
  float top = iHeightMap::GetTerrainHeight(corners[7].x, corners[7].z);
  auto higher = [&top](float sx, float sz) {
    const float g = iHeightMap::GetTerrainHeight(sx, sz);
    if (g > top) top = g;
  };
  for (int i = 4; i < 7; ++i) higher(corners[i].x, corners[i].z);
  higher((corners[4].x + corners[7].x) * 0.5f, (corners[4].z + corners[7].z) * 0.5f);

  SetExtents(D3DXVECTOR3(x - h, bottom, z - h), D3DXVECTOR3(x + h, top, z + h));
}
