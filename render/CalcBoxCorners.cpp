/*
 * Each bit of the index picks minimum or maximum on one axis: 5 gives (min.x, max.y, max.z).
 */
#include "render/CalcBoxCorners.h"

void CalcBoxCorners(const D3DXVECTOR3& min, const D3DXVECTOR3& max, D3DXVECTOR3 corners[8]) {
  for (int i = 0; i < 8; ++i) {
    corners[i] = D3DXVECTOR3((i & 2) != 0 ? max.x : min.x, (i & 4) != 0 ? max.y : min.y, (i & 1) != 0 ? max.z : min.z);
  }
}
