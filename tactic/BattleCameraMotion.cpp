#include "tactic/BattleCameraMotion.h"

#include <cmath>
#include <string>

#include "core/Input.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"
#include "script/Table.h"

namespace {

constexpr float kDegreesToRadians = 0.0174533f;

std::uint8_t KeyCode(const nScript::Table& input, const char* name) {
  // A missing or non-string entry is no key at all.
  if (input.GetType(name) != LUA_TSTRING) return CBattleCameraMotion::KEY_UNSET;
  return CInput::KeyNameToCode(input.GetString(name));
}

}  // namespace

void CBattleCameraMotion::SetDistanceLimits(float minDistance, float maxDistance) {
  m_fMinDistance = minDistance;
  m_fMaxDistance = maxDistance;
}

void CBattleCameraMotion::ResetMotion() {
  m_fForwardSpeed = m_fSideSpeed = m_fDistanceSpeed = 0.0f;
  m_fSideDirection = m_fForwardDirection = m_fDistanceDirection = 0.0f;
  m_bEdgeLeft = m_bEdgeRight = m_bEdgeUp = m_bEdgeDown = false;
}

void CBattleCameraMotion::LoadSettings() {
  const nScript::Table input("Input");
  m_nForwardKey = KeyCode(input, "CameraForward");
  m_nBackKey = KeyCode(input, "CameraBack");
  m_nLeftKey = KeyCode(input, "CameraLeft");
  m_nRightKey = KeyCode(input, "CameraRight");
  m_nToCurrentTroopKey = KeyCode(input, "ToCurrentTroop");
  m_fMaxSpeed = MAX_SPEED;
  m_fAcceleration = ACCELERATION;
  m_fDeceleration = DECELERATION;
  ResetMotion();

  const nScript::Table camera("Camera");
  if (camera.GetType("TacticLevel") != LUA_TTABLE) return;
  const nScript::Table level = camera.GetTable("TacticLevel");
  const float nan = std::nanf("");
  const float minDistance = level.GetType("MinDistanse") == LUA_TNUMBER ? level.GetNumber("MinDistanse") : nan;
  const float maxDistance = level.GetType("MaxDistanse") == LUA_TNUMBER ? level.GetNumber("MaxDistanse") : nan;
  // A broken limit would pin or free the zoom: keep what the camera had instead.
  const bool minOk = std::isfinite(minDistance);
  const bool maxOk = std::isfinite(maxDistance);
  const float newMin = minOk ? minDistance : m_fMinDistance;
  const float newMax = maxOk ? maxDistance : m_fMaxDistance;
  if (newMin > newMax) return;
  m_fMinDistance = newMin;
  m_fMaxDistance = newMax;
}

void CBattleCameraMotion::Accelerate(float& speed, float elapsedMs) const {
  if (speed >= m_fMaxSpeed) return;
  speed = std::fmin(speed + m_fAcceleration * elapsedMs, m_fMaxSpeed);
}

void CBattleCameraMotion::Decelerate(float& speed, float elapsedMs) const {
  if (speed <= 0.0f) return;
  speed = std::fmax(speed + m_fDeceleration * elapsedMs, 0.0f);
}

void CBattleCameraMotion::ClampToCircle(D3DXVECTOR3& target, const D3DXVECTOR3& centre, float radius) {
  const float dx = target.x - centre.x;
  const float dz = target.z - centre.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  if (!(distance > radius) || distance <= 0.0f) return;
  const float scale = radius / distance;
  target.x = centre.x + dx * scale;
  target.z = centre.z + dz * scale;
}

void CBattleCameraMotion::NormaliseRotation(float& pitch, float& yaw) {
  pitch = std::fmin(std::fmax(pitch, MIN_PITCH), MAX_PITCH);
  if (!std::isfinite(yaw)) yaw = 0.0f;
  while (yaw < 0.0f) yaw += 360.0f;
  while (yaw >= 360.0f) yaw -= 360.0f;
}

bool CBattleCameraMotion::IsHeld(const ST_BATTLE_CAMERA_INPUT& input, std::uint8_t key) const {
  if (key == KEY_UNSET || input.pKeyState == nullptr) return false;
  return (input.pKeyState[key] & 0x80) != 0;
}

void CBattleCameraMotion::Step(float elapsedMs, CCamera& camera, const ST_BATTLE_CAMERA_INPUT& input,
                               const ST_BATTLE_CAMERA_HOOKS& hooks, bool& rotating) {
  MouseHandling(camera, input, hooks, rotating);
  if (hooks.bOpeningFlight) return;
  if (!KeyEvents(input, hooks)) return;
  Ramps(elapsedMs, camera, input);
  if (!hooks.bInterpolating) Move(elapsedMs, camera, hooks);
  ScreenEdges(input, hooks);
}

void CBattleCameraMotion::MouseHandling(CCamera& camera, const ST_BATTLE_CAMERA_INPUT& input,
                                        const ST_BATTLE_CAMERA_HOOKS& hooks, bool& rotating) {
  for (std::size_t i = 0; input.pButtons != nullptr && i < input.nButtonCount; ++i) {
    if (input.pButtons[i] == NInput::BC_RIGHT_DOWN) {
      rotating = true;
      if (hooks.fnCursorFollowsMouse) hooks.fnCursorFollowsMouse(false);
    } else if (input.pButtons[i] == NInput::BC_RIGHT_UP) {
      rotating = false;
      if (hooks.fnCursorFollowsMouse) hooks.fnCursorFollowsMouse(true);
    }
  }
  if (input.fWheel != 0.0f && hooks.fnWheelZoom) hooks.fnWheelZoom(input.fWheel < 0.0f ? 1.0f : -1.0f);
  if (!rotating) return;
  float pitch = camera.m_vRotation.x - LOOK_DEGREES_PER_UNIT * input.fMouseDY;
  float yaw = camera.m_vRotation.y - LOOK_DEGREES_PER_UNIT * input.fMouseDX;
  NormaliseRotation(pitch, yaw);
  camera.m_vRotation.x = pitch;
  camera.m_vRotation.y = yaw;
  camera.m_bOrbitChanged = true;
}

bool CBattleCameraMotion::KeyEvents(const ST_BATTLE_CAMERA_INPUT& input, const ST_BATTLE_CAMERA_HOOKS& hooks) {
  for (std::size_t i = 0; input.pKeys != nullptr && i < input.nKeyCount; ++i) {
    const NInput::ST_KEY_TYPE& event = input.pKeys[i];
    if (event.isDown == 0) continue;
    if (event.key == KEY_GRID) {
      if (hooks.fnToggleGrid) hooks.fnToggleGrid();
    } else if (event.key == KEY_SPELL_BOOK) {
      if (hooks.fnOpenSpellBook && hooks.fnOpenSpellBook()) return false;
    }
    // The to-current-troop key may be bound to any code, G and C included.
    if (event.key == m_nToCurrentTroopKey && m_nToCurrentTroopKey != KEY_UNSET && hooks.fnToCurrentTroop)
      hooks.fnToCurrentTroop();
  }
  return true;
}

void CBattleCameraMotion::Ramps(float elapsedMs, CCamera& camera, const ST_BATTLE_CAMERA_INPUT& input) {
  const bool forward = IsHeld(input, m_nForwardKey) || m_bEdgeUp;
  const bool back = IsHeld(input, m_nBackKey) || m_bEdgeDown;
  const bool left = IsHeld(input, m_nLeftKey) || m_bEdgeLeft;
  const bool right = IsHeld(input, m_nRightKey) || m_bEdgeRight;

  if (!input.bRightHeld) {
    if (forward && !back) {
      m_fForwardDirection = 1.0f;
      Accelerate(m_fForwardSpeed, elapsedMs);
    } else if (back && !forward) {
      m_fForwardDirection = -1.0f;
      Accelerate(m_fForwardSpeed, elapsedMs);
    } else {
      Decelerate(m_fForwardSpeed, elapsedMs);
    }
  }

  if (right && !left) {
    m_fSideDirection = 1.0f;
    Accelerate(m_fSideSpeed, elapsedMs);
  } else if (left && !right) {
    m_fSideDirection = -1.0f;
    Accelerate(m_fSideSpeed, elapsedMs);
  } else {
    Decelerate(m_fSideSpeed, elapsedMs);
  }

  if (!input.bRightHeld) return;
  float& distance = camera.m_fDistance;
  if (back && !forward) {
    if (distance >= m_fMaxDistance) {
      // Zoomed out as far as allowed: the camera backs away over the field instead.
      m_fForwardSpeed = m_fMaxSpeed;
      m_fForwardDirection = -1.0f;
    } else {
      m_fDistanceDirection = 1.0f;
      Accelerate(m_fDistanceSpeed, elapsedMs);
    }
  } else if (forward && !back) {
    if (distance <= m_fMinDistance) {
      m_fForwardSpeed = m_fMaxSpeed;
      m_fForwardDirection = 1.0f;
    } else {
      m_fDistanceDirection = -1.0f;
      Accelerate(m_fDistanceSpeed, elapsedMs);
    }
  } else {
    Decelerate(m_fDistanceSpeed, elapsedMs);
  }
  distance += m_fDistanceDirection * m_fDistanceSpeed * elapsedMs;
  distance = std::fmin(std::fmax(distance, m_fMinDistance), m_fMaxDistance);
  camera.m_bOrbitChanged = true;
}

void CBattleCameraMotion::Move(float elapsedMs, CCamera& camera, const ST_BATTLE_CAMERA_HOOKS& hooks) {
  const float side = m_fSideDirection * m_fSideSpeed * elapsedMs;
  const float forward = m_fForwardDirection * m_fForwardSpeed * elapsedMs;
  const float theta = -camera.m_vRotation.y * kDegreesToRadians;
  D3DXVECTOR3& target = camera.m_vTgPosition;
  target.x += side * std::cos(theta) + forward * std::sin(theta);
  target.z += forward * std::cos(theta) - side * std::sin(theta);
  ClampToCircle(target, hooks.vCentre, hooks.fRadius);
  const float ground = hooks.pHeightMap != nullptr ? hooks.pHeightMap->GetHeight(target.x, target.z)
                                                   : iHeightMap::GetTerrainHeight(target.x, target.z);
  target.y = ground + TARGET_ABOVE_GROUND;
  camera.m_bOrbitChanged = true;
}

void CBattleCameraMotion::ScreenEdges(const ST_BATTLE_CAMERA_INPUT& input, const ST_BATTLE_CAMERA_HOOKS& hooks) {
  m_bEdgeLeft = m_bEdgeRight = m_bEdgeUp = m_bEdgeDown = false;
  if (!input.bCursorFollowsMouse) return;
  auto state = [&](const char* name) {
    if (hooks.fnSetCursorState) hooks.fnSetCursorState(name);
  };
  if (input.fCursorX < EDGE_PIXELS) {
    state("ArrowLeft");
    m_bEdgeLeft = true;
  } else if (input.fCursorX > input.fScreenWidth - EDGE_PIXELS) {
    state("ArrowRight");
    m_bEdgeRight = true;
  }
  if (input.fCursorY < EDGE_PIXELS) {
    state("ArrowUp");
    m_bEdgeUp = true;
  } else if (input.fCursorY > input.fScreenHeight - EDGE_PIXELS) {
    state("ArrowDown");
    m_bEdgeDown = true;
  }
}
