#pragma once
// The heading of a direction on the ground plane.
#include "platform/D3DX9Math.h"

// atan2(v.x, v.z) in radians, moved into [0, 2 pi): 0 along +z, pi / 2 along +x.
float GetYawAngle(const D3DXVECTOR3& v);
