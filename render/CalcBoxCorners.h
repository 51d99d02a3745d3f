#pragma once
// The eight corners of an axis-aligned box from its minimum and maximum point, in the box
// order the program uses everywhere: index = 4 x (y at maximum) + 2 x (x at maximum) +
// (z at maximum). Corner 0 is the minimum, corner 7 the maximum, and corners 0 and 3 span
// the diagonal of the bottom face.
#include "platform/D3DX9Math.h"

void CalcBoxCorners(const D3DXVECTOR3& min, const D3DXVECTOR3& max, D3DXVECTOR3 corners[8]);
