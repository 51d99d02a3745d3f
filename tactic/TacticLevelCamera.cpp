// The battle camera's control of the tactical level: each frame hands the camera, the
// input, the cursor and the level's services to the camera control (CBattleCameraMotion),
// then runs the camera's own update.
#include <string>

#include "core/Config.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "tactic/GexField.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "terrain/MapHeight.h"

void CTacticLevel::LoadCameraControl() {
  // Until the settings say otherwise the camera keeps the distance it has.
  if (CCamera* camera = m_pCamera != nullptr ? m_pCamera : CSingleton<CCamera>::m_instance)
    m_CameraMotion.SetDistanceLimits(camera->m_fDistance, camera->m_fDistance);
  m_CameraMotion.LoadSettings();
}

void CTacticLevel::OnFrame() {
  CCamera* camera = m_pCamera != nullptr ? m_pCamera : CSingleton<CCamera>::m_instance;
  if (camera == nullptr) return;
  CInput* input = m_pInput != nullptr ? m_pInput : CSingleton<CInput>::m_instance;
  CCursor* cursor = m_pCursor != nullptr ? m_pCursor : CSingleton<CCursor>::m_instance;
  CameraInterpolator* interpolator =
      m_pCameraInterpolator != nullptr ? m_pCameraInterpolator : CSingleton<CameraInterpolator>::m_instance;
  const float elapsed = GetLastElapsed();

  ST_BATTLE_CAMERA_INPUT frame;
  if (input != nullptr) {
    frame.pKeys = input->m_Keys.begin();
    frame.nKeyCount = input->m_Keys.GetCount();
    frame.pButtons = input->m_Buttons.begin();
    frame.nButtonCount = input->m_Buttons.GetCount();
    frame.pKeyState = input->m_KeyState;
    frame.bRightHeld = input->m_bRightDown;
    frame.fMouseDX = input->GetMouseDX();
    frame.fMouseDY = input->GetMouseDY();
    frame.fWheel = input->m_fWheel;
  }
  if (cursor != nullptr) {
    frame.bCursorFollowsMouse = cursor->m_bMouseDriven;
    frame.fCursorX = cursor->GetPositionX();
    frame.fCursorY = cursor->GetPositionY();
  } else {
    frame.bCursorFollowsMouse = false;
  }
  frame.fScreenWidth = g_fScreenWidth;
  frame.fScreenHeight = g_fScreenHeight;

  ST_BATTLE_CAMERA_HOOKS hooks;
  CTacticAI* ai = m_pTacticAI;
  hooks.bOpeningFlight = ai != nullptr && ai->IsOpeningRunning();
  hooks.bInterpolating = interpolator != nullptr && interpolator->IsInterpolating();
  hooks.vCentre = m_vCenter;
  hooks.fRadius = s_fBattleRadius;
  hooks.pHeightMap = m_pMapHeight;
  const CBattleCameraMotion& motion = m_CameraMotion;
  hooks.fnWheelZoom = [&](float delta) {
    if (interpolator != nullptr) interpolator->WheelZoom(delta, motion.m_fMinDistance, motion.m_fMaxDistance);
  };
  hooks.fnCursorFollowsMouse = [&](bool follows) {
    if (cursor != nullptr) cursor->m_bMouseDriven = follows;
  };
  hooks.fnSetCursorState = [&](const char* state) {
    if (cursor != nullptr) cursor->SetState(state);
  };
  hooks.fnToggleGrid = [&] {
    if (m_pGexField != nullptr) m_pGexField->ToggleVisible();
  };
  hooks.fnOpenSpellBook = [&] {
    // Only the hero's own troop casts.
    if (ai == nullptr || ai->m_pHeroCreature == nullptr || ai->GetCurrentTroop() == nullptr ||
        ai->GetCurrentTroop() != ai->m_pHeroCreature->GetTroop())
      return false;
    OpenSpellBook();
    return true;
  };
  hooks.fnToCurrentTroop = [&] {
    if (interpolator != nullptr && ai != nullptr && ai->GetCurrentTroop() != nullptr)
      interpolator->ToCurrentTroop(ai->GetCurrentTroop(), nullptr, false, std::string(), false);
  };

  m_CameraMotion.Step(elapsed, *camera, frame, hooks, m_bRotating);
  camera->Update(elapsed);
}
