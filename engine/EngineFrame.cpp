// CEngine: the frame state machine, the update and the render, scene switches, window
// messages and activation.
#include <cstdint>

#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "engine/EngineWorldHost.h"
#include "engine/TestScene.h"
#include "screens/MainMenuScene.h"
#include "gui/Cursor.h"
#include "platform/CRuntime.h"
#include "platform/DIKeyCodes.h"
#include "platform/DebugOutput.h"
#include "platform/DxErr.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/TextureUpdator.h"
#include "script/ScriptLimits.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "terrain/TimeManager.h"
#include "world/WorldLevel.h"
#include "world/iTacticLevel.h"

nEvent::Event<nEvent::NullInfo> g_evGameExit;

bool CEngine::Frame() {
  // Script calls made without their own timing scope are timed from here.
  nScript::ScriptTimeCheckpoint();
  switch (m_nState) {
    case ES_QUIT:
      return false;
    case ES_UPDATE:
      Update();
      return true;
    case ES_RENDER:
      Render();
      return true;
    case ES_MAIN_MENU:
      SwitchToMainMenu();
      return true;
    case ES_EXIT: {
      nEvent::NullInfo info;
      g_evGameExit.Raise(info);
      return false;
    }
    case ES_RETURN_SCENE:
      SwitchReturnScene();
      return true;
    case ES_NEXT_SCENE:
      SwitchNextScene();
      return true;
    case ES_NEW_GAME:
      SwitchNewGame();
      return true;
    case ES_CHANGE_CONTINENT:
      SwitchContinent();
      return true;
  }
  return true;
}

void CEngine::Update() {
  m_nState = ES_RENDER;
  const float elapsed = m_pTimer->Tick();  // at most 300 ms, else one fixed step
  ++m_nFrame;
  TextureUpdator::Instance()->Update(elapsed);
  m_pInput->Update(elapsed);
  HandleKeyCommands();
  if (m_pCursor != nullptr) m_pCursor->Update(elapsed);
  m_TimedViews.ApplyAskedViewOnce();
  if (m_pCurrentScene != nullptr) m_pCurrentScene->Update(elapsed);
  m_pCamera->Update(elapsed);
}

void CEngine::HandleKeyCommands() {
  // Other keys are left to the scenes.
  for (std::size_t i = 0; i < m_pInput->m_Keys.GetCount(); ++i) {
    const NInput::ST_KEY_TYPE& key = m_pInput->m_Keys[i];
    if (key.isDown == 0) continue;
    if (key.key == DIK_SYSRQ) TakeScreenshot();
    if (key.key == DIK_PAUSE) m_pTimer->TogglePause();
  }
}

void CEngine::Render() {
  m_nState = ES_UPDATE;
  m_pCamera->ResetMode();
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_dwClearColor, 1.0f, 0);
  g_pD3DDevice->BeginScene();
  if (m_pCurrentScene != nullptr) m_pCurrentScene->Render();
  if (m_pCursor != nullptr) m_pCursor->Render();
  g_pD3DDevice->EndScene();
  if (SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr))) {
    if (m_bShowCredits && m_pMainMenu != nullptr && m_pCurrentScene == m_pMainMenu) OpenCreditsOverMenu();
    return;
  }
  const HRESULT state = g_pD3DDevice->TestCooperativeLevel();
  if (state == D3DERR_DEVICENOTRESET) {
    ResetDevice();
  } else if (state != D3DERR_DEVICELOST && state != D3D_OK) {
    // A device that is still lost cannot be reset yet: the frames go on until it can.
    throw CGameException("D3DERR_DEVICENOTRESET", "Engine", 1775);
  }
}

void CEngine::RenderCurrentScene() {
  m_pCamera->ResetMode();
  if (m_pCurrentScene != nullptr) m_pCurrentScene->Render();
}

void CEngine::DeleteScenes() {
  // The current and previous scenes are only pointed at here: each scene has one owner, which
  // deletes it. The engine owns the world level, the stand-in world and the main menu; a GUI
  // screen belongs to the scene that opened it, a screen built in code to its single instance
  // (killed with the world level) or to the screen that opened it, and a battle's screens to
  // the battle. They go with their owners below.
  m_pCurrentScene = nullptr;
  m_pPrevScene = nullptr;
  // A battle still running is released while the world level it borrowed from still exists.
  if (iTacticLevel* battle = CEngineWorldHost::BattleLevel()) battle->ClearBattle();
  DeleteWorldLevel();
  DeleteFirstScene();
  DeleteMainMenu();
}

void CEngine::SwitchToMainMenu() {
  // Every run has the menu to come back to, also one that started without it ("-nologo",
  // or the editor): that run only skipped it at the start.
  // The world (the level or the stand-in and whatever it opened), or an older menu, goes
  // first.
  DeleteScenes();
  m_dwClearColor = m_dwDefaultClearColor;  // a screen of the old menu may have changed it
  BuildMainMenu();
  m_pCurrentScene = m_pMainMenu;
  m_pMainMenu->Activate(nullptr);
  m_nState = ES_UPDATE;
  // The old world's memory, freed above, goes back to the system.
  GiveFreedMemoryBack();
  // With m_bShowCredits the credits open over the new menu once it has drawn (see Render).
}

void CEngine::OpenCreditsOverMenu() {
  // The menu, drawn once, is captured under the shade as the credits' background, as its own
  // "Credits" button does.
  m_bShowCredits = false;
  m_pMainMenu->SaveBackBuffer();
  m_pMainMenu->OpenScene("Credits");
  m_nState = ES_RETURN_SCENE;
}

void CEngine::SwitchReturnScene() {
  m_pInput->Reset();
  m_nState = ES_UPDATE;
  m_pCamera->ResetMode();
  CScene* next = m_pCurrentScene != nullptr ? m_pCurrentScene->GetNextScene() : nullptr;
  if (next == nullptr) {
    // A return without a scene to go to would leave no current scene: the current one stays
    // (a new game, asked for this way, replaces it on the next frame).
    return;
  }
  m_pPrevScene = m_pCurrentScene;
  m_pCurrentScene = next;
  if (next == GetWorldLevel()) {
    // The world level goes on from where it was, without an Activate; a menu left behind
    // (a saved game loaded from it) goes, the camera kept as the level had it.
    if (m_pMainMenu != nullptr) {
      ST_CAMERA_STATE state;
      m_pCamera->GetState(state);
      if (MenuOwns(m_pPrevScene)) m_pPrevScene = nullptr;
      DeleteMainMenu();
      m_pCamera->SetState(state);
      m_pCamera->UpdateNow();
    }
    return;
  }
  // A screen opened over the main menu keeps its music and ambience going.
  if (m_pPrevScene->GetName() == "MainMenu") LendMenuSoundManagers(m_pCurrentScene);
  m_pCurrentScene->Activate(m_pPrevScene);
}

void CEngine::SwitchNewGame() {
  // The menu (with the hero choice) or the old world goes, the scripts are built again (the
  // chosen hero kept in `heroType`) and the world level of a new game starts.
  m_nState = ES_UPDATE;
  DeleteScenes();
  RebuildScripts("");
  m_dwClearColor = m_dwDefaultClearColor;
  m_pCamera->m_bFaceTracking = true;
  m_bNewGame = true;
  BuildWorldLevel("");
  m_pInput->Reset();
  m_pCamera->ResetMode();
  m_pPrevScene = nullptr;
  m_pCurrentScene->Activate(nullptr);
  // The old world's memory and what loading the new one needed only for a while go back.
  GiveFreedMemoryBack();
}

void CEngine::SwitchContinent() {
  // The world of another continent: the running game's state (the table Serialize) goes
  // over into the rebuilt scripts unless a saved game is loaded instead.
  m_nState = ES_UPDATE;
  DeleteScenes();
  std::string keep;
  if (m_sSaveName.empty()) {
    nScript::TableGive args;
    args << nScript::Table("Serialize") << "  " << true;
    const nScript::TableGet text = nScript::Table("utils").GetFunction("GetTextTable").CallUnboundWith(args, 1);
    keep = "Serialize =\n{\n" + static_cast<std::string>(text[1]) + "};";
  }
  RebuildScripts(keep);
  m_dwClearColor = m_dwDefaultClearColor;
  m_pCamera->m_bFaceTracking = true;
  m_bNewGame = false;
  nScript::Table("Serialize").SetNumber("curContinent", static_cast<float>(m_nContinent));
  BuildWorldLevel(m_sSaveName);
  if (m_sSaveName.empty()) {
    if (Serializator* serializator = Serializator::Instance()) serializator->LoadPending();
    if (nTime::TimeManager* time = CSingleton<nTime::TimeManager>::m_instance) time->LoadContinentTime(m_nContinent);
  }
  m_sSaveName.clear();
  m_pInput->Reset();
  m_pCamera->ResetMode();
  m_pPrevScene = nullptr;
  m_pCurrentScene->Activate(nullptr);
  GiveFreedMemoryBack();
}

void CEngine::SwitchNextScene() {
  m_pInput->Reset();
  m_nState = ES_UPDATE;
  m_pCamera->ResetMode();
  m_pPrevScene = nullptr;
  m_pCurrentScene = m_pCurrentScene != nullptr ? m_pCurrentScene->GetNextScene() : nullptr;
  if (m_pCurrentScene == nullptr) {
    m_nState = ES_EXIT;
    return;
  }
  m_pCurrentScene->Resume();
}

void CEngine::SetClearColor(D3DCOLOR colour) { m_dwClearColor = colour; }

void CEngine::GoToMainMenu(bool showCredits) {
  m_bShowCredits = showCredits;
  m_nState = ES_MAIN_MENU;
}

bool CEngine::MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pCurrentScene == nullptr) return false;
  nScript::ScriptTimeCheckpoint();
  // Mouse messages carry the game cursor's position instead of the system's.
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (m_pCursor != nullptr) {
        // The message's own place first: the cursor follows the pointer once a frame, and a
        // click that comes in the same frame as the motion to it belongs where it was made.
        m_pCursor->FollowPointer(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        const auto x = static_cast<std::uint32_t>(static_cast<int>(m_pCursor->m_vPosition.x)) & 0xFFFFu;
        const auto y = static_cast<std::uint32_t>(static_cast<int>(m_pCursor->m_vPosition.y)) & 0xFFFFu;
        lParam = static_cast<LPARAM>((y << 16) | x);
      }
      break;
    default:
      break;
  }
  const bool handled = m_pCurrentScene->MsgProc(hwnd, message, wParam, lParam);
  if (!handled || m_pInput == nullptr) return handled;
  // What a scene handled as a window message is not acted on again from the input's buffer.
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      m_pInput->DropHandledMouse();
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // A key typed into the editor's window leaves a click on the map in the same frame
      // to the map.
      m_pInput->DropHandledKeys();
      break;
    default:
      break;
  }
  return handled;
}

void CEngine::SetActive(bool active) {
  SetSoundActive(active);
  if (m_pTimer == nullptr) return;
  if (active) {
    m_pTimer->Start();
  } else {
    m_pTimer->m_bRunning = false;
  }
}
