#include "terrain/YawAngle.h"

#include <cmath>

float GetYawAngle(const D3DXVECTOR3& v) {
  constexpr float TWO_PI = 6.2831855f;
  const float yaw = std::atan2(v.x, v.z);
  // atan2 is negative exactly when x is (or for x = -0 along -z, where it gives -pi).
  if (yaw < 0.0f) return yaw + TWO_PI >= TWO_PI ? 0.0f : yaw + TWO_PI;
  return yaw;
}
