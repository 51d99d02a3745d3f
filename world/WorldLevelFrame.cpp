// CWorldLevel: the frame, mouse and keys, the walk to a target.
#include <cmath>

#include "core/GlobalTimer.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "gui/3DControlsManager.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "render/iHeightMap.h"
#include "script/Function.h"
#include "script/LuaGate.h"
#include "script/Table.h"
#include "script/TableGive.h"
#include "sound/MusicManager.h"
#include "terrain/YawAngle.h"
#include "world/AddInfoEventMsg.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/evNPCInfo.h"
#include "world/Talker.h"
#include "world/WorldCameraMotion.h"
#include "world/WorldKeyActions.h"
#include "world/WorldLevel.h"
#include "world/WorldWalk.h"

namespace {

// The Lua names of the key bindings, in the order of E_WORLD_KEY.
constexpr const char* kKeyNames[CWorldLevel::WK_COUNT] = {
    "CameraForward", "CameraBack", "CameraLeft",  "CameraRight",  "CameraUp",    "CameraDown", "CameraToggle",
    "HeroToCamera",  "HeroForward", "HeroBack",   "HeroLeft",     "HeroRight",   "SaveTowns"};

constexpr float kWorldTimeFactor = 1.0f;
constexpr unsigned kMusicFadeFrames = 20;
constexpr unsigned kTurnSteps = 2;
constexpr float kDegreesPerRadian = 57.29578f;

// The editor's camera moves along its view by this share of the eye's height above the
// ground for each notch of the wheel, and at least by the smallest step.
constexpr float kEditorWheelShare = 0.2f;
constexpr float kEditorWheelMinStep = 2.0f;
// How far the editor's camera may go along its view in one frame of a held key.
constexpr float kEditorReach = 1.0e6f;

CInput* Input() { return CSingleton<CInput>::m_instance; }
CCamera* Camera() { return CSingleton<CCamera>::m_instance; }
CameraInterpolator* Interpolator() { return CSingleton<CameraInterpolator>::m_instance; }

// Whether the editor's eye may stand there: over the continent and at most `maxHeight`
// above the ground under it.
bool EyeInReach(const D3DXVECTOR3& eye, float maxHeight) {
  const float ground = iHeightMap::GetTerrainHeight(eye.x, eye.z);
  return ground != iHeightMap::OUTSIDE && eye.y - ground <= maxHeight;
}

// The share of a step away (the eye moving by `step`) that keeps the eye in reach: all of
// it when the step ends in reach, none when the eye is already out of reach, otherwise the
// largest share found by halving.
float ShareInReach(const D3DXVECTOR3& eye, const D3DXVECTOR3& step, float maxHeight) {
  if (EyeInReach(eye + step, maxHeight)) return 1.0f;
  if (!EyeInReach(eye, maxHeight)) return 0.0f;
  float inside = 0.0f, outside = 1.0f;
  for (int i = 0; i < 20; ++i) {
    const float middle = 0.5f * (inside + outside);
    if (EyeInReach(eye + step * middle, maxHeight))
      inside = middle;
    else
      outside = middle;
  }
  return inside;
}

// The editor's camera is free: toward and away (the wheel, CameraDown and CameraUp) move it
// along its view, eye and target together, instead of changing its orbit's distance, which
// the jump to a selection sets to 0 (the camera stands where it was put and turns there).
// Backing away stops where the eye would leave the reach the editor's script gives (a
// negative `maxHeight`: none).
void StepAlongView(CCamera& camera, float away, float maxHeight) {
  if (away == 0.0f || !std::isfinite(away)) return;
  // The view's direction as last built; a view changed since is built first.
  if (camera.m_bOrbitChanged) camera.Recalculate(false);
  const D3DXVECTOR3 view = camera.m_vLookAt - camera.m_vPosition;
  // The eye moves with the target. Toward what it looks at it always may; away only within
  // the reach.
  if (away > 0.0f && maxHeight >= 0.0f) away *= ShareInReach(camera.m_vPosition, -view * away, maxHeight);
  if (away == 0.0f) return;
  D3DXVECTOR3& target = camera.m_vTgPosition;
  // A target kept above the ground keeps its height in the world, not above the new ground.
  const auto ground = [&camera](const D3DXVECTOR3& at) {
    const float height = camera.m_bNeedTgHeight ? iHeightMap::GetTerrainHeight(at.x, at.z) : 0.0f;
    return height == iHeightMap::OUTSIDE ? 0.0f : height;
  };
  const float before = ground(target);
  target -= view * away;
  target.y += before - ground(target);
  camera.m_bOrbitChanged = true;
}

float EditorWheelStep(const CCamera& camera) {
  const float ground = iHeightMap::GetTerrainHeight(camera.m_vPosition.x, camera.m_vPosition.z);
  const float height = ground == iHeightMap::OUTSIDE ? 0.0f : camera.m_vPosition.y - ground;
  return std::fmax(kEditorWheelMinStep, kEditorWheelShare * height);
}

}  // namespace

void CWorldLevel::Refresh3DControls() {
  if (m_p3DControls != nullptr) m_p3DControls->UpdateNow();
}

void CWorldLevel::ClearInput() {
  if (CInput* input = Input()) input->Reset();
}

void CWorldLevel::Update(float elapsedMs) {
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->SetState(m_sCursorState);
  CScene::Update(elapsedMs * kWorldTimeFactor);
  if (m_bCameraMode) m_sCursorState = "Camera";

  if (m_bWalking && m_pHero != nullptr) {
    const D3DXVECTOR3 d = *m_pHero->GetPosition() - m_vWalkTarget;
    if (CWorldWalk::HasArrived(*m_pHero->GetPosition(), m_vWalkTarget)) {
      m_pHero->PlayWait();
      m_bWalking = false;
      if (m_bDialogPending) BeginPendingDialog();
    } else {
      m_pHero->RotateTo(GetYawAngle(D3DXVECTOR3(d.x, 0.0f, d.z)) * kDegreesPerRadian, kTurnSteps);
    }
  }
  UpdateMusicState();
  RunScriptUpdate();
}

void CWorldLevel::BeginPendingDialog() {
  s_pCurrent = this;
  // The NPC may have died on the way (its town deleted): the talk then goes without it.
  CNpc* npc = m_pPendingNpc;
  if (npc != nullptr && (NPCCollector::m_instance == nullptr || !NPCCollector::m_instance->Contains(m_sPendingNpc, npc)))
    npc = nullptr;
  if (m_pTalker != nullptr) m_pTalker->SetNpc(npc);
  m_pPendingNpc = nullptr;
  const nScript::Table dialog("Dialog");
  const nScript::Function begin = dialog.GetFunction("Begin");
  nScript::TableGive args;
  args << dialog << m_sPendingNpc;
  begin.CallUnboundWith(args, 0);
  m_bDialogPending = false;
}

void CWorldLevel::UpdateMusicState() {
  NSound::MusicManager* music = NSound::MusicManager::Instance();
  if (music == nullptr) return;
  const bool inTown = m_pHero != nullptr && m_pHero->IsInTown();
  music->SetState(inTown ? "InTown" : "World", kMusicFadeFrames);
}

void CWorldLevel::RunScriptUpdate() {
  if (m_bTriggersPending || m_UpdateFunction.m_nRef <= 0) return;
  m_UpdateFunction.Call(0);
}

void CWorldLevel::OnFrame() {
  if (m_pTalker != nullptr && m_pTalker->IsBusy()) return;
  MouseCamera();
  HandleKeys();
  MoveCamera();
  CCamera* camera = Camera();
  if (camera != nullptr) camera->Update(m_fElapsed);
  if (m_pHero != nullptr) {
    m_pHero->m_vRotation.y += m_fTurnSpeed * m_fElapsed;
    m_pHero->m_bTransformChanged = true;
  }
}

void CWorldLevel::CameraKeys() {
  const nScript::Table input("Input");
  for (int i = 0; i < WK_COUNT; ++i) {
    // SaveTowns is bound only in the editor.
    const std::string name = input.GetString(kKeyNames[i], "");
    m_Keys[i] = name.empty() ? 255 : CInput::KeyNameToCode(name);
  }
  for (int axis = 0; axis < 3; ++axis) m_fSpeed[axis] = m_fDirection[axis] = 0.0f;
  m_fMaxSpeed = CWorldCameraMotion::MAX_SPEED;
  m_fAcceleration = CWorldCameraMotion::ACCELERATION;
  m_fBraking = CWorldCameraMotion::BRAKING;
  const nScript::Table limits = nScript::Table("Camera").GetTable("WorldLevel");
  m_fMinDistance = limits.GetNumber("MinDistanse");
  m_fMaxDistance = limits.GetNumber("MaxDistanse");
  if (CCamera* camera = Camera())
    camera->m_fDistance = std::fmin(std::fmax(camera->m_fDistance, m_fMinDistance), m_fMaxDistance);
}

void CWorldLevel::EditorCamera() {
  m_fEditorMaxHeight = -1.0f;
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return;
  nScript::CLuaGate::GetGlobal(L, "Editor");
  const bool isTable = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!isTable) return;
  const nScript::Table editor("Editor");
  if (editor.GetType("Camera") != LUA_TTABLE) return;
  const nScript::Table settings = editor.GetTable("Camera");
  if (settings.GetType("MaxHeight") == LUA_TNUMBER) m_fEditorMaxHeight = std::fmax(0.0f, settings.GetNumber("MaxHeight"));
  CCamera* camera = Camera();
  if (camera == nullptr || settings.GetType("Start") != LUA_TTABLE) return;
  const nScript::Table start = settings.GetTable("Start");
  const nScript::Table at = start.GetTable("at");
  // A camera that keeps its target above the ground adds the ground's height itself.
  D3DXVECTOR3 target(at.GetNumber(1), 0.0f, at.GetNumber(2));
  if (!camera->m_bNeedTgHeight) {
    const float ground = iHeightMap::GetTerrainHeight(target.x, target.z);
    target.y = ground == iHeightMap::OUTSIDE ? 0.0f : ground;
  }
  camera->SetOrbit(target, D3DXVECTOR3(start.GetNumber("pitch", 0.0f), start.GetNumber("yaw", 0.0f), 0.0f),
                   start.GetNumber("distance"));
  camera->UpdateNow();
}

void CWorldLevel::MouseCamera() {
  CInput* input = Input();
  if (input == nullptr) return;
  for (std::size_t i = 0; i < input->m_Buttons.GetCount(); ++i) {
    const NInput::E_BC_TYPE event = input->m_Buttons[i];
    CCursor* cursor = CSingleton<CCursor>::m_instance;
    if (event == NInput::BC_RIGHT_DOWN) {
      SetCursorState("Camera");
      if (cursor != nullptr) cursor->m_bMouseDriven = false;
      m_bCameraMode = true;
    } else if (event == NInput::BC_RIGHT_UP) {
      if (cursor != nullptr) cursor->m_bMouseDriven = true;
      SetCursorState("Default");
      Refresh3DControls();
      m_bCameraMode = false;
    }
  }
  CameraInterpolator* interpolator = Interpolator();
  CCamera* camera = Camera();
  if (input->m_fWheel != 0.0f && IsWorldEditorEnabled()) {
    if (camera != nullptr) StepAlongView(*camera, -input->m_fWheel / WHEEL_DELTA * EditorWheelStep(*camera), m_fEditorMaxHeight);
  } else if (input->m_fWheel != 0.0f && interpolator != nullptr) {
    interpolator->WheelZoom(input->m_fWheel < 0.0f ? 1.0f : -1.0f, m_fMinDistance, m_fMaxDistance);
  }

  if (!m_bCameraMode || camera == nullptr || (interpolator != nullptr && interpolator->IsInterpolating())) return;
  const bool ctrl = (input->m_KeyState[29] & 0x80) != 0 || (input->m_KeyState[157] & 0x80) != 0;
  if (ctrl) return;
  CWorldCameraMotion::Look(camera->m_vRotation.x, camera->m_vRotation.y, input->GetMouseDX(), input->GetMouseDY());
  camera->m_bOrbitChanged = true;
}

bool CWorldLevel::IsKeyHeld(E_WORLD_KEY key) const {
  const CInput* input = Input();
  return input != nullptr && (input->m_KeyState[m_Keys[key]] & 0x80) != 0;
}

void CWorldLevel::HandleKeys() {
  CInput* input = Input();
  if (input == nullptr) return;
  for (std::size_t i = 0; i < input->m_Keys.GetCount(); ++i) {
    const NInput::ST_KEY_TYPE event = input->m_Keys[i];
    if (!event.isDown) continue;
    const std::uint8_t code = event.key;
    const bool moveKey = code == m_Keys[WK_HERO_BACK] || code == m_Keys[WK_HERO_LEFT] || code == m_Keys[WK_HERO_RIGHT];
    if (moveKey && m_bWalking) {
      StopHeroWalk();
      continue;
    }
    const E_WORLD_KEY_ACTION action = CWorldKeyActions::ActionOf(code);
    // With the editor on, J is the editor's: held, it hides the boxes. It opens no notes.
    if (action == WKA_NOTES && IsWorldEditorEnabled()) continue;
    // Escape that leaves the editor's add mode or takes back its drag or link is the
    // editor's: the game menu would clear the input before the editor saw the key. With
    // nothing of the editor's to cancel, it opens the game menu.
    if (action == WKA_GAME_MENU && IsWorldEditorEnabled() && CHostSlot<IEditorHost>::Get().TakesEscape()) continue;
    switch (action) {
      case WKA_QUICK_SAVE:
        SaveGameScreen(1);
        CallSaveScreen("Save", "AddTriggerMessage");
        break;
      case WKA_QUICK_LOAD:
        CallSaveScreen("Load", "AddTrigger");
        StopHeroWalk();
        break;
      case WKA_GAME_MENU:
        SaveGameScreen(0);
        OpenScreen("GameMenu", nScript::Table(nScript::Table::ECreate::New), NS_GAME_MENU);
        return;  // the input is cleared: the rest of the list is gone
      case WKA_PRESET_1:
      case WKA_PRESET_2:
      case WKA_PRESET_3:
        if (CameraInterpolator* interpolator = Interpolator())
          interpolator->StartTarget(CWorldKeyActions::PresetName(action), 0.0f, false);
        break;
      case WKA_MAP: OnMapIcon(); return;
      case WKA_SPELL_BOOK: OnOpenSpellBook(); return;
      case WKA_NOTES: OnNotes(); return;
      case WKA_ARMY: OnArmyIcon(); return;
      case WKA_INVENTORY: OnInventoryIcon(); return;
      case WKA_NONE: break;
    }
  }
}

void CWorldLevel::CallSaveScreen(const char* screen, const char* function) {
  const nScript::Table table = nScript::Table("GUIScene").GetTable(screen);
  const nScript::Function call = table.GetFunction(function);
  nScript::TableGive args;
  args << table << "game0";
  call.CallUnboundWith(args, 0);
}

void CWorldLevel::MoveCamera() {
  CameraInterpolator* interpolator = Interpolator();
  CCamera* camera = Camera();
  if (camera == nullptr || (interpolator != nullptr && interpolator->IsInterpolating())) return;
  const float dt = m_fElapsed;
  CWorldCameraMotion::ST_AXIS axes[3];
  for (int i = 0; i < 3; ++i) axes[i] = {m_fSpeed[i], m_fDirection[i]};
  CWorldCameraMotion::DriveAxis(axes[0], IsKeyHeld(WK_CAMERA_FORWARD), IsKeyHeld(WK_CAMERA_BACK), dt);
  CWorldCameraMotion::DriveAxis(axes[1], IsKeyHeld(WK_CAMERA_RIGHT), IsKeyHeld(WK_CAMERA_LEFT), dt);
  if (IsWorldEditorEnabled()) {
    float away = 0.0f;
    CWorldCameraMotion::DriveDistance(axes[2], IsKeyHeld(WK_CAMERA_UP), IsKeyHeld(WK_CAMERA_DOWN), dt, away,
                                      -kEditorReach, kEditorReach);
    StepAlongView(*camera, away, m_fEditorMaxHeight);
  } else {
    CWorldCameraMotion::DriveDistance(axes[2], IsKeyHeld(WK_CAMERA_UP), IsKeyHeld(WK_CAMERA_DOWN), dt,
                                      camera->m_fDistance, m_fMinDistance, m_fMaxDistance);
  }
  for (int i = 0; i < 3; ++i) {
    m_fSpeed[i] = axes[i].m_fSpeed;
    m_fDirection[i] = axes[i].m_fDirection;
  }
  CWorldCameraMotion::GroundStep(camera->m_vTgPosition, camera->m_vRotation.y,
                                 axes[0].m_fDirection * axes[0].m_fSpeed * dt,
                                 axes[1].m_fDirection * axes[1].m_fSpeed * dt);
  camera->m_bOrbitChanged = true;
}

void CWorldLevel::WalkHeroTo(const D3DXVECTOR3& target) {
  m_bDialogPending = false;
  m_vWalkTarget = target;
  if (m_pHero == nullptr) return;
  switch (CWorldWalk::Decide(m_bWalking, *m_pHero->GetPosition(), target)) {
    case WS_STOP:
      m_pHero->PlayWait();
      m_bWalking = false;
      break;
    case WS_START:
      m_pHero->PlayMove();
      m_bWalking = true;
      break;
    case WS_RETARGET: break;
  }
}

void CWorldLevel::StopHeroWalk() {
  if (m_pHero != nullptr) m_pHero->PlayWait();
  m_bWalking = m_bDialogPending = false;
}

void CWorldLevel::OnInfoMessage(AddInfoEventMsg& message) {
  OpenScreen(message.m_sSceneName, message.m_Table, NS_INFO);
  if (m_pTalker != nullptr) m_pTalker->EndView();
}

// --- NPCs ---------------------------------------------------------------------------------------

void CWorldLevel::JoinNpcEvents(bool join) {
  if (join == m_bNpcEventsJoined) return;
  if (join) {
    CNpc::s_ClickEvent.Subscribe(this, &CWorldLevel::OnNpcClick);
    CNpc::s_OverEvent.Subscribe(this, &CWorldLevel::OnNpcOver);
    CNpc::s_OutEvent.Subscribe(this, &CWorldLevel::OnNpcOut);
  } else {
    CNpc::s_ClickEvent.RemoveListener(this, &CWorldLevel::OnNpcClick);
    CNpc::s_OverEvent.RemoveListener(this, &CWorldLevel::OnNpcOver);
    CNpc::s_OutEvent.RemoveListener(this, &CWorldLevel::OnNpcOut);
  }
  m_bNpcEventsJoined = join;
}

bool CWorldLevel::OffersTalk(bool hasDialog, float talkRadius) { return hasDialog && talkRadius > 0.1f; }

D3DXVECTOR3 CWorldLevel::TalkPlace(const D3DXVECTOR3& hero, const D3DXVECTOR3& npc, float talkRadius) {
  D3DXVECTOR3 away = hero - npc;
  D3DXVec3Normalize(&away, &away);
  return npc + away * talkRadius;
}

void CWorldLevel::OnNpcClick(evNPCInfo& info) {
  CNpc* npc = info.m_pNpc;
  if (IsWorldEditorEnabled() || m_bTriggersPending || npc == nullptr || m_pHero == nullptr) return;
  const float radius = npc->GetTalkRadius();
  if (!OffersTalk(npc->IsActive(), radius)) return;
  D3DXMATRIX world;
  npc->GetWorldMatrix(world);
  const D3DXVECTOR3 at(world._41, world._42, world._43);
  const D3DXVECTOR3 hero = *m_pHero->GetPosition();
  m_sPendingNpc = npc->GetNpcName();
  if (CWorldWalk::GroundDistance2(hero, at) <= radius * radius) {
    m_pPendingNpc = npc;
    BeginPendingDialog();
  } else {
    WalkHeroTo(TalkPlace(hero, at, radius));
    m_pPendingNpc = npc;
    m_bDialogPending = true;
  }
  if (CInput* input = Input()) input->ClearMouseButtons();
}

void CWorldLevel::OnNpcOver(evNPCInfo& info) {
  if (IsWorldEditorEnabled() || m_bTriggersPending || info.m_pNpc == nullptr) return;
  if (OffersTalk(info.m_pNpc->IsActive(), info.m_pNpc->GetTalkRadius())) SetCursorState("Use");
}

void CWorldLevel::OnNpcOut(evNPCInfo& /*info*/) { SetCursorState("Default"); }
