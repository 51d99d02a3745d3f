#include "screens/ViewerCameraControl.h"

#include "core/Config.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "render/Camera.h"

namespace {

constexpr std::uint8_t KEY_ESCAPE = 1;
constexpr std::uint8_t KEY_Q = 16;
constexpr std::uint8_t KEY_LEFT_CTRL = 29;
constexpr std::uint8_t KEY_RIGHT_CTRL = 157;
constexpr float MAX_PITCH = 89.9f;

// The way a speed goes for one update: rising by the acceleration up to the maximum unless
// the braking distance (1.5-fold, as the speed falls at the deceleration) already reaches
// what is left, then falling; never below 0.
float Accelerate(float speed, float left, float maxSpeed, float acceleration, float deceleration, float elapsedMs) {
  const float t = -speed / deceleration;
  const float braking = 1.5f * (speed * t + deceleration * t * t * 0.5f);
  if (braking >= left) {
    speed += deceleration * elapsedMs;
  } else {
    speed += acceleration * elapsedMs;
    if (speed > maxSpeed) speed = maxSpeed;
  }
  return speed < 0.0f ? 0.0f : speed;
}

float Decelerate(float speed, float deceleration, float elapsedMs) {
  speed += deceleration * elapsedMs;
  return speed < 0.0f ? 0.0f : speed;
}

}  // namespace

std::uint8_t CViewerCameraControl::KeyCodeOfLowerLetter(char letter) {
  switch (letter) {
    case 'a': return 30;
    case 'd': return 32;
    case 'q': return 16;
    case 's': return 31;
    case 't': return 20;
    case 'w': return 17;
    case 'z': return 44;
    default: return 0;
  }
}

CViewerCameraControl::CViewerCameraControl()
    : m_pInput(CSingleton<CInput>::Instance()), m_pCamera(CSingleton<CCamera>::Instance()) {}

CViewerCameraControl::~CViewerCameraControl() = default;

void CViewerCameraControl::SetUpCursor() {
  m_pCursor = CSingleton<CCursor>::Instance();
  m_pCursor->Show();
  m_bRotating = false;
  m_pDefaultCursor = new CCursorTexture("Default");
  m_pCameraCursor = new CCursorTexture("Camera");
  m_pCursor->SetTexture(m_pDefaultCursor.Get());
  m_pCursor->SetPosition(g_fScreenWidth * 0.5f, g_fScreenHeight * 0.5f);
}

void CViewerCameraControl::SetUpKeys(const ST_VIEWER_KEYS& keys, const D3DXVECTOR3* boxCorners) {
  m_Keys = keys;
  m_fMaxSpeed = MAX_SPEED;
  m_fAcceleration = ACCELERATION;
  m_fDeceleration = DECELERATION;
  m_fZoomSpeed = 0.0f;
  m_fLiftSpeed = 0.0f;
  m_fLiftDirection = 0.0f;
  m_fZoomDirection = 0.0f;
  m_fMaxDistance = MAX_DISTANCE;
  m_fMinDistance = 0.75f * (boxCorners[4].y - boxCorners[0].y);
  m_bDistanceLimits = true;
}

void CViewerCameraControl::SetUpCamera(const D3DXVECTOR3* boxCorners) {
  const float half = (boxCorners[4].y - boxCorners[0].y) * 0.5f;
  m_pCamera->SetOrbit(D3DXVECTOR3(0, boxCorners[0].y + half, 0), D3DXVECTOR3(-15.0f, -30.0f, 0.0f), 6.0f * half);
  m_pCamera->m_fFov = 45.0f;
  m_pCamera->m_fZNear = 0.5f;
  m_pCamera->m_fZFar = 30000.0f;
  m_pCamera->m_fAspect = 1.333333f;
  m_pCamera->m_bProjectionChanged = true;
  m_pCamera->m_bOnGround = false;
  m_pCamera->m_fHeight = 0.0f;
  // No terrain under a developer scene: the target's height is its own.
  m_pCamera->m_bNeedTgHeight = false;
  m_pCamera->UpdateNow();
}

void CViewerCameraControl::HandleMouse() {
  for (NInput::E_BC_TYPE button : m_pInput->m_Buttons) {
    if (m_pCursor == nullptr) break;  // the cursor is not set up
    if (button == NInput::BC_RIGHT_DOWN) {
      m_pCursor->SetTexture(m_pCameraCursor.Get());
      m_pCursor->m_bMouseDriven = false;
      m_bRotating = true;
    } else if (button == NInput::BC_RIGHT_UP) {
      m_pCursor->SetTexture(m_pDefaultCursor.Get());
      m_pCursor->m_bMouseDriven = true;
      m_bRotating = false;
    }
  }
  if (!m_bRotating) return;
  D3DXVECTOR3& rotation = *m_pCamera->GetRotation();
  rotation.x -= m_pInput->GetMouseDY() * MOUSE_DEGREES;
  rotation.y -= m_pInput->GetMouseDX() * MOUSE_DEGREES;
  if (rotation.x < -MAX_PITCH) rotation.x = -MAX_PITCH;
  if (rotation.x > MAX_PITCH) rotation.x = MAX_PITCH;
  while (rotation.y < 0.0f) rotation.y += 360.0f;
  while (rotation.y >= 360.0f) rotation.y -= 360.0f;
  m_pCamera->m_bOrbitChanged = true;
}

bool CViewerCameraControl::IsHeld(std::uint8_t code) const { return (m_pInput->m_KeyState[code] & 0x80) != 0; }

bool CViewerCameraControl::IsExitHeld() const {
  return IsHeld(KEY_ESCAPE) || (IsHeld(KEY_Q) && (IsHeld(KEY_LEFT_CTRL) || IsHeld(KEY_RIGHT_CTRL)));
}

void CViewerCameraControl::HandleMovementKeys(float elapsedMs) {
  UpdateZoom(IsHeld(m_Keys.m_nForward), IsHeld(m_Keys.m_nBack), elapsedMs);
  UpdateTurn(IsHeld(m_Keys.m_nLeft), IsHeld(m_Keys.m_nRight));
  UpdateLift(IsHeld(m_Keys.m_nUp), IsHeld(m_Keys.m_nDown), elapsedMs);
}

void CViewerCameraControl::UpdateZoom(bool forwardHeld, bool backHeld, float elapsedMs) {
  if (backHeld != forwardHeld) {
    m_fZoomDirection = backHeld ? 1.0f : -1.0f;
    const float distance = m_pCamera->m_fDistance;
    float left = m_fZoomDirection > 0.0f ? m_fMaxDistance - distance : distance - m_fMinDistance;
    if (!m_bDistanceLimits) left = m_fMaxDistance;  // nothing ahead to brake for
    m_fZoomSpeed = Accelerate(m_fZoomSpeed, left, m_fMaxSpeed, m_fAcceleration, m_fDeceleration, elapsedMs);
  } else {
    m_fZoomSpeed = Decelerate(m_fZoomSpeed, m_fDeceleration, elapsedMs);
  }
  float distance = m_pCamera->m_fDistance + m_fZoomDirection * m_fZoomSpeed * elapsedMs;
  if (m_bDistanceLimits) {
    if (distance <= m_fMinDistance) {
      distance = m_fMinDistance;
      m_fZoomSpeed = 0.0f;
    } else if (distance >= m_fMaxDistance) {
      distance = m_fMaxDistance;
      m_fZoomSpeed = 0.0f;
    }
  }
  if (distance != m_pCamera->m_fDistance) {
    m_pCamera->m_fDistance = distance;
    m_pCamera->m_bOrbitChanged = true;
  }
}

void CViewerCameraControl::UpdateTurn(bool leftHeld, bool rightHeld) {
  if (rightHeld) {
    m_pCamera->GetRotation()->y += TURN_STEP;
  } else if (leftHeld) {
    m_pCamera->GetRotation()->y -= TURN_STEP;
  } else {
    return;
  }
  m_pCamera->m_bOrbitChanged = true;
}

void CViewerCameraControl::UpdateLift(bool upHeld, bool downHeld, float elapsedMs) {
  if (upHeld != downHeld) {
    m_fLiftDirection = upHeld ? 1.0f : -1.0f;
    m_fLiftSpeed += m_fAcceleration * elapsedMs;
    if (m_fLiftSpeed > m_fMaxSpeed) m_fLiftSpeed = m_fMaxSpeed;
  } else {
    m_fLiftSpeed = Decelerate(m_fLiftSpeed, m_fDeceleration, elapsedMs);
  }
  const float dy = m_fLiftDirection * m_fLiftSpeed * elapsedMs;
  if (dy != 0.0f) m_pCamera->SetTargetY(m_pCamera->m_vTgPosition.y + dy);
}
