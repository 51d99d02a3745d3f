#pragma once
// The free camera of the world map, as pure rules over numbers: three axes (forward/back
// along the view, left/right across it, and the distance), each with a speed in units per
// millisecond (never negative) and a direction (+1 or -1). A held key accelerates its axis up
// to the maximum speed; no key, or both keys of an axis, brake it to a stop. The distance
// axis also brakes ahead of its limits, early enough to stop before reaching them.
#include "platform/D3DX9Math.h"

class CWorldCameraMotion {
 public:
  static constexpr float MAX_SPEED = 0.01f;
  static constexpr float ACCELERATION = 0.00005f;  // per millisecond
  static constexpr float BRAKING = -0.00005f;      // per millisecond
  // The limits of the mouse look, degrees: down to almost straight down, up to 55 above
  // level, where the look rises into the sky.
  static constexpr float MIN_PITCH = -89.0f;
  static constexpr float MAX_PITCH = 55.0f;
  static constexpr float LOOK_DEGREES_PER_COUNT = 0.5f;

  struct ST_AXIS {
    float m_fSpeed = 0.0f;
    float m_fDirection = 0.0f;
  };

  // One frame of a forward/back or left/right axis: exactly one key held sets the direction
  // to its sign and accelerates, otherwise the axis brakes.
  static void DriveAxis(ST_AXIS& axis, bool plusHeld, bool minusHeld, float elapsedMs);
  // One frame of the distance axis (plus moves away): accelerates toward a held key's side
  // unless the room left to that limit is within the stopping distance, then moves the
  // distance; at or beyond a limit the distance is the limit and the axis stops.
  static void DriveDistance(ST_AXIS& axis, bool plusHeld, bool minusHeld, float elapsedMs, float& distance,
                            float minDistance, float maxDistance);
  // The way the axis still goes while braking to a stop, with a margin of one half.
  static float StoppingDistance(float speed);
  // The target moves in the ground plane by the forward and side steps of the frame, turned
  // by the camera's yaw (degrees); its height stays.
  static void GroundStep(D3DXVECTOR3& target, float yawDegrees, float forwardStep, float sideStep);
  // The mouse look: pitch and yaw turn against the mouse motion; the pitch is clamped to
  // [MIN_PITCH, MAX_PITCH] and the yaw wrapped into [0, 360).
  static void Look(float& pitch, float& yaw, float mouseDX, float mouseDY);

 private:
  static void Accelerate(ST_AXIS& axis, float elapsedMs);
  static void Brake(ST_AXIS& axis, float elapsedMs);
};
