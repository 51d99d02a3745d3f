#pragma once
// The camera control of the developer scenes (the model viewer and the test shader scene):
// the camera orbits a model's box, the right mouse button held turns it with the mouse, keys
// zoom in and out with acceleration and braking before the distance limits, turn it and
// lift its target. Speeds are distance units per millisecond; every change is scaled by the
// elapsed milliseconds of the scene's update.
#include <cstdint>

#include "core/RefPtr.h"
#include "gui/CursorTexture.h"
#include "platform/D3DX9Math.h"

class CCamera;
class CCursor;
class CInput;

// The camera keys as DirectInput key codes.
struct ST_VIEWER_KEYS {
  std::uint8_t m_nForward = 0;
  std::uint8_t m_nBack = 0;
  std::uint8_t m_nLeft = 0;
  std::uint8_t m_nRight = 0;
  std::uint8_t m_nUp = 0;
  std::uint8_t m_nDown = 0;
  std::uint8_t m_nToggle = 0;  // read, but no action is bound to it
};

class CViewerCameraControl {
 public:
  static constexpr float MAX_SPEED = 0.01f;
  static constexpr float ACCELERATION = 0.00005f;
  static constexpr float DECELERATION = -0.00005f;
  static constexpr float MAX_DISTANCE = 2000.0f;
  static constexpr float TURN_STEP = 5.0f;       // degrees of yaw per update while left or right is held
  static constexpr float MOUSE_DEGREES = 0.5f;   // degrees per unit of mouse motion

  // The key code of a camera key's letter: a 30, d 32, q 16, s 31, t 20, w 17, z 44; any
  // other character 0.
  static std::uint8_t KeyCodeOfLowerLetter(char letter);

  // Takes the input and camera instances (the cursor's with the cursor set-up).
  CViewerCameraControl();
  ~CViewerCameraControl();

  // The cursor set-up: the cursor instance shown, not rotating, the pictures "Default" and "Camera" made,
  // "Default" shown, the cursor at the centre of the screen.
  void SetUpCursor();
  // The key set-up: the keys, the speeds and directions cleared, the maximum distance 2000,
  // the minimum 0.75 x the box height (corner 4 y - corner 0 y), the limits on.
  void SetUpKeys(const ST_VIEWER_KEYS& keys, const D3DXVECTOR3* boxCorners);
  // The camera looks at the middle of the box from 6 half-heights, pitch -15, yaw -30,
  // field of view 45, planes 0.5 and 30000, aspect 4:3, free of the ground.
  void SetUpCamera(const D3DXVECTOR3* boxCorners);

  // The update's mouse-button events: right down starts turning with the mouse (cursor
  // picture "Camera", the cursor stands still), right up ends it. While turning the mouse
  // motion turns the camera (pitch kept within +-89.9, yaw wrapped into [0, 360)).
  void HandleMouse();
  // Whether the held keys ask to leave: Escape, or Q with either Ctrl.
  bool IsExitHeld() const;
  // Zoom, turn and lift for the held keys over `elapsedMs`.
  void HandleMovementKeys(float elapsedMs);
  void UpdateZoom(bool forwardHeld, bool backHeld, float elapsedMs);
  void UpdateTurn(bool leftHeld, bool rightHeld);
  void UpdateLift(bool upHeld, bool downHeld, float elapsedMs);

  bool IsHeld(std::uint8_t code) const;

  const ST_VIEWER_KEYS& GetKeys() const { return m_Keys; }
  float GetZoomSpeed() const { return m_fZoomSpeed; }
  float GetZoomDirection() const { return m_fZoomDirection; }
  float GetLiftSpeed() const { return m_fLiftSpeed; }
  float GetMinDistance() const { return m_fMinDistance; }
  float GetMaxDistance() const { return m_fMaxDistance; }
  bool IsRotating() const { return m_bRotating; }
  CCamera* GetCamera() const { return m_pCamera; }
  void SetZoomSpeed(float speed) { m_fZoomSpeed = speed; }

 private:
  CInput* m_pInput = nullptr;
  CCursor* m_pCursor = nullptr;
  CCamera* m_pCamera = nullptr;
  CRefPtr<CCursorTexture> m_pDefaultCursor;
  CRefPtr<CCursorTexture> m_pCameraCursor;
  bool m_bRotating = false;
  ST_VIEWER_KEYS m_Keys;
  float m_fMaxSpeed = MAX_SPEED;
  float m_fAcceleration = ACCELERATION;
  float m_fDeceleration = DECELERATION;
  float m_fZoomSpeed = 0.0f;
  float m_fLiftSpeed = 0.0f;
  float m_fLiftDirection = 0.0f;
  float m_fZoomDirection = 0.0f;
  float m_fMinDistance = 0.0f;
  float m_fMaxDistance = MAX_DISTANCE;
  bool m_bDistanceLimits = true;
};
