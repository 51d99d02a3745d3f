/*
 * Turns the camera's yaw and pitch by a time-based step while the cursor is near a screen edge.
 * Update works directly on the camera's rotation and raises m_bOrbitChanged whenever it alters it.
 * It then normalises the yaw and looks for the reload key, which calls LoadTuning just as the
 * constructor does.
 */
#include "render/BorderCamera.h"

#include <cmath>

#include "core/Config.h"
#include "core/Input.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "script/Table.h"
#include "script/VM.h"

BorderCamera::BorderCamera(ICursor* cursor) : m_pCursor(cursor), m_pCamera(CSingleton<CCamera>::Instance()) {
  LoadTuning();
  // This switches off only the edge turns and the pitch limits; Update still wraps the yaw and
  // answers the reload key.
  m_bEnabled = !IsWorldEditorEnabled();
  Singleton<BorderCamera>::m_instance = this;
}

BorderCamera::~BorderCamera() noexcept(false) {
  // A newer camera may have become the instance since, and must not be cleared by the old one.
  if (Singleton<BorderCamera>::m_instance == this) Singleton<BorderCamera>::m_instance = nullptr;
}

void BorderCamera::LoadTuning() {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) THROW_GAME_EXCEPTION("BorderCamera: no Lua state");
  vm->DoFile("BorderCamera");
  const nScript::Table tuning("BorderCamera");
  m_fPitchFactor = tuning.GetBool("invX") ? -1.0f : 1.0f;
  m_fYawFactor = tuning.GetBool("invY") ? -1.0f : 1.0f;
  m_fSpeed = tuning.GetNumber("speed");
}

float BorderCamera::WrapDegrees(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  if (angle >= 0.0f && angle < 360.0f) return angle;
  // fmod keeps the sign: -30 stays -30 and becomes 330 below, while 725 gives 5.
  float wrapped = std::fmod(angle, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative remainder rounds up to a full turn.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

void BorderCamera::Update(float elapsedMs) {
  D3DXVECTOR3& rotation = m_pCamera->m_vRotation;
  if (m_pCursor != nullptr && m_pCursor->IsMouseDriven() && m_bEnabled) {
    float x = 0.0f, y = 0.0f;
    m_pCursor->GetPosition(x, y);
    // Scaled by elapsed time, so the turn does not depend on the frame rate: at speed 30, a frame
    // of 16 ms turns 0.48 degrees.
    const float step = m_fSpeed * elapsedMs / 1000.0f;
    if (x < EDGE) {
      m_pCursor->SetState("ArrowLeft");
      rotation.y += m_fYawFactor * step;
      m_pCamera->m_bOrbitChanged = true;
    } else if (x > static_cast<float>(g_nScreenWidth) - EDGE) {
      m_pCursor->SetState("ArrowRight");
      rotation.y -= m_fYawFactor * step;
      m_pCamera->m_bOrbitChanged = true;
    }
    // A camera looking exactly level does not tilt at the top edge.
    if (y < EDGE && rotation.x != 0.0f) {
      m_pCursor->SetState("ArrowUp");
      rotation.x += m_fPitchFactor * step;
      m_pCamera->m_bOrbitChanged = true;
    } else if (y > static_cast<float>(g_nScreenHeight) - EDGE) {
      m_pCursor->SetState("ArrowDown");
      rotation.x -= m_fPitchFactor * step;
      m_pCamera->m_bOrbitChanged = true;
    }
    // In a corner both angles have turned by now, and the vertical arrow was set last. The limit
    // then cuts any overshoot: -88.8 less 0.48 is -89.28, which becomes -89.
    if (rotation.x < MIN_PITCH) {
      rotation.x = MIN_PITCH;
      m_pCamera->m_bOrbitChanged = true;
    } else if (rotation.x > MAX_PITCH) {
      rotation.x = MAX_PITCH;
      m_pCamera->m_bOrbitChanged = true;
    }
  }
  const float yaw = WrapDegrees(rotation.y);
  // WrapDegrees returns an angle already in range unchanged, so this exact comparison raises the
  // flag only when the yaw was really rewritten.
  if (yaw != rotation.y) {
    rotation.y = yaw;
    m_pCamera->m_bOrbitChanged = true;
  }

  const CInput* input = CSingleton<CInput>::m_instance;
  if (input == nullptr) return;
  for (std::size_t i = 0; i < input->m_Keys.GetCount(); ++i) {
    const NInput::ST_KEY_TYPE& key = input->m_Keys[i];
    if (key.key == RELOAD_KEY && key.isDown != 0) LoadTuning();
  }
}
