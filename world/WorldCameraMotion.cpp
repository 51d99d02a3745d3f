/*
 * Turns held keys and mouse motion into camera movement, with all state held by the caller.
 * DriveAxis changes only speed and direction, while DriveDistance also moves the distance.
 */
#include "world/WorldCameraMotion.h"

#include <algorithm>
#include <cmath>

void CWorldCameraMotion::Accelerate(ST_AXIS& axis, float elapsedMs) {
  axis.m_fSpeed = std::min(axis.m_fSpeed + ACCELERATION * elapsedMs, MAX_SPEED);
}

void CWorldCameraMotion::Brake(ST_AXIS& axis, float elapsedMs) {
  axis.m_fSpeed = std::max(axis.m_fSpeed + BRAKING * elapsedMs, 0.0f);
}

void CWorldCameraMotion::DriveAxis(ST_AXIS& axis, bool plusHeld, bool minusHeld, float elapsedMs) {
  if (plusHeld == minusHeld) {
    // The direction is left alone, so a coasting axis keeps its way until the speed is 0.
    Brake(axis, elapsedMs);
    return;
  }
  axis.m_fDirection = plusHeld ? 1.0f : -1.0f;
  Accelerate(axis, elapsedMs);
}

float CWorldCameraMotion::StoppingDistance(float speed) {
  // The time to stop: from 0.01 it is 200 ms, in which the axis covers 2 - 1 = 1 unit, and the
  // margin makes that 1.5.
  const float t = -speed / BRAKING;
  return 1.5f * (speed * t + 0.5f * BRAKING * t * t);
}

void CWorldCameraMotion::DriveDistance(ST_AXIS& axis, bool plusHeld, bool minusHeld, float elapsedMs,
                                       float& distance, float minDistance, float maxDistance) {
  if (plusHeld == minusHeld) {
    Brake(axis, elapsedMs);
  } else {
    axis.m_fDirection = plusHeld ? 1.0f : -1.0f;
    const float room = plusHeld ? maxDistance - distance : distance - minDistance;
    // At a limit both sides are 0, so the equality keeps a held key from accelerating into it.
    if (room <= StoppingDistance(axis.m_fSpeed))
      Brake(axis, elapsedMs);
    else
      Accelerate(axis, elapsedMs);
  }
  distance += axis.m_fDirection * axis.m_fSpeed * elapsedMs;
  if (distance <= minDistance || distance >= maxDistance) {
    distance = std::clamp(distance, minDistance, maxDistance);
    axis.m_fSpeed = 0.0f;
  }
}

void CWorldCameraMotion::GroundStep(D3DXVECTOR3& target, float yawDegrees, float forwardStep, float sideStep) {
  // The sign is turned: at yaw 90 a forward step goes along -x and a side step along +z.
  const float a = yawDegrees * -0.0174533f;
  target.x += std::sin(a) * forwardStep + std::cos(a) * sideStep;
  target.z += std::cos(a) * forwardStep - std::sin(a) * sideStep;
}

void CWorldCameraMotion::Look(float& pitch, float& yaw, float mouseDX, float mouseDY) {
  pitch = std::clamp(pitch - mouseDY * LOOK_DEGREES_PER_COUNT, MIN_PITCH, MAX_PITCH);
  // fmod keeps the sign of its first argument, so -10 stays -10 and becomes 350 below.
  yaw = std::fmod(yaw - mouseDX * LOOK_DEGREES_PER_COUNT, 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  if (yaw >= 360.0f) yaw = 0.0f;  // a tiny negative angle rounds up to 360
}
