#include "core/VectorAngle2D.h"

#include <cmath>

float VectorAngle2D(float x, float z) {
  float angle = std::atan2(x, z);
  if (x < 0.0f) angle += 6.2831855f;
  return angle;
}
