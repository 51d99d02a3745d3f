// CWorldLevel: leaving the level for a screen or the battle, and coming back.
#include <cstdio>
#include <string>

#include "core/GlobalTimer.h"
#include "core/Collector.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/Checkers.h"
#include "render/GroundPlane.h"
#include "render/ShadowManager.h"
#include "render/TextManager.h"
#include "render/UpdateRenderList.h"
#include "render/iHeightMap.h"
#include "script/Function.h"
#include "script/ScriptObjectScene.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "script/TableGive.h"
#include "terrain/FindFace.h"
#include "world/Hero.h"
#include "world/HeroPosFile.h"
#include "world/SceneRankChange.h"
#include "world/TrChangeScene.h"
#include "world/TriggersManager.h"
#include "world/WorldHost.h"
#include "world/WorldLevel.h"
#include "world/WorldWalk.h"
#include "world/iTacticLevel.h"

namespace {

CCamera* SceneCamera() { return CSingleton<CCamera>::m_instance; }

// GUIScene.WorldLevel[function](GUIScene.WorldLevel): the heads-up display.
void CallHud(const char* function) {
  const nScript::Table hud = nScript::Table("GUIScene").GetTable("WorldLevel");
  const nScript::Function call = hud.GetFunction(function);
  nScript::TableGive args;
  args << hud;
  call.CallUnboundWith(args, 0);
}

bool ShowsScreen(int code) { return (code >= 2 && code <= 6) || (code >= 8 && code <= 11); }

}  // namespace

void CWorldLevel::LeaveLevel() {
  ClearInput();
  CHostSlot<IGUIHost>::Get().Request(E_GUI_ENGINE_REQUEST::ReturnScene);
}

void CWorldLevel::OpenScreen(const std::string& name, const nScript::Table& table, int code) {
  if (m_bCovered) return;
  CRefPtr<CScene> screen(new GUIScene(1));
  static_cast<GUIScene*>(screen.Get())->Load(name, table, true);
  m_pScreenHold = screen;
  m_pNextScreen = static_cast<GUIScene*>(screen.Get());
  m_nNextScene = code;
  LeaveLevel();
}

void CWorldLevel::OnOpenSpellBook() {
  const nScript::Table params = nScript::Table("Unit").GetTable("Hero").GetTable("BattleParams");
  const nScript::Table args(nScript::Table::ECreate::New);
  args.SetNumber("Magic", params.GetNumber("Magic"));
  args.SetString("Scene", "World");
  args.SetNumber("CurIntelligence", params.GetNumber("Intelligence"));
  args.SetString("UnitName", "Hero");
  OpenScreen("SpellBook", args, NS_SPELL_BOOK);
}

void CWorldLevel::OnNotes() { OpenScreen("Notes", nScript::Table(nScript::Table::ECreate::New), NS_NOTES); }

void CWorldLevel::OnArmyIcon() { OpenScreen("ArmyScreen", nScript::Table(nScript::Table::ECreate::New), NS_ARMY); }

void CWorldLevel::OnInventoryIcon() {
  if (CCamera* camera = SceneCamera()) camera->GetState(m_CameraState);
  OpenScreen("Inventory", nScript::Table(nScript::Table::ECreate::New), NS_INVENTORY);
}

void CWorldLevel::OnMapIcon() {
  const int continent = TruncateToInt(nScript::Table("WorldLevel").GetNumber("curContinent"));
  OpenScreen("MapContinent" + std::to_string(continent), nScript::Table(nScript::Table::ECreate::New), NS_MAP);
}

void CWorldLevel::RequestBattle(bool confirm) {
  if (m_bCovered) return;
  if (CCamera* camera = SceneCamera()) camera->GetState(m_CameraState);
  if (confirm) {
    OpenScreen("RequestBeforeBattle", nScript::Table(nScript::Table::ECreate::New), NS_REQUEST_BATTLE);
    return;
  }
  m_nNextScene = NS_BATTLE;
  LeaveLevel();
}

void CWorldLevel::StartBattle() { RequestBattle(false); }

CScene* CWorldLevel::GetNextScene() {
  if (CCamera* camera = SceneCamera()) camera->GetState(m_CameraState);
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->m_bMouseDriven = true;
  m_bCameraMode = false;
  const nScript::Table param = nScript::Table("GUIScene").GetTable("Options").GetTable("Param");
  StopHeroWalk();
  if (m_pWalkMarker != nullptr) m_pWalkMarker->Hide();
  CallHud("HideAll");

  // Without a battle layer there is no battle to go to: the level stays.
  iTacticLevel* tactic = CHostSlot<IWorldHost>::Get().GetTacticLevel();
  if (m_nNextScene == NS_BATTLE && tactic == nullptr) m_nNextScene = NS_NONE;
  if (m_nNextScene != NS_BATTLE && !ShowsScreen(m_nNextScene)) {
    CallHud("ShowAll");
    return nullptr;
  }

  // The picture behind the next scene.
  if (CBackBufferTexture* texture = CSingleton<CBackBufferTexture>::m_instance) {
    texture->BeginScene();
    Render();
    CCheckers checkers;
    checkers.Render();
    texture->EndScene();
  }

  if (m_nNextScene == NS_BATTLE) {
    tactic->Init(GetObjects());
    if (m_pHero != nullptr) {
      m_vBattleHeroPos = *m_pHero->GetPosition();
      m_fBattleHeroYaw = m_pHero->m_vRotation.y;
    }
    if (CCamera* camera = SceneCamera()) camera->m_bNeedTgHeight = false;
    tactic->ShowGlowViewAll(param.GetBool("Grid"));
    m_bInBattle = true;
    Cover();
    // The bar stays hidden until the battle is over: the battle borrows the level's text
    // manager, which would draw the bar's captions under the battle's own bar.
    return tactic->GetScene();
  }
  CallHud("ShowAll");
  if (m_pNextScreen != nullptr)
    Cover();
  else
    Uncover();
  return m_pNextScreen;
}

void CWorldLevel::Cover() {
  m_bCovered = true;
  if (CCamera* camera = SceneCamera()) camera->HoldMapView(m_CameraState);
}

void CWorldLevel::Uncover() {
  if (!m_bCovered) return;
  m_bCovered = false;
  if (CCamera* camera = SceneCamera()) camera->ReleaseMapView();
}

void CWorldLevel::ReturnFromScreen(char kind) {
  SetCursorState("Default");
  Refresh3DControls();
  if (kind != 'A') g_pScriptObjectScene = this;
  m_pNextScreen = nullptr;
  m_pScreenHold = nullptr;
  if (kind == 'A')
    if (CCamera* camera = SceneCamera()) camera->UpdateNow();
}

void CWorldLevel::Resume() {
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
  if (m_pShadowManager != nullptr) m_pShadowManager->SetCurrent();
  ClearInput();
  Uncover();
  switch (m_nNextScene) {
    case NS_BATTLE: ReturnFromBattle(); break;
    case NS_SPELL_BOOK:
    case NS_NOTES:
    case NS_MAP:
    case NS_STORED_SCREEN: ReturnFromScreen('A'); break;
    case NS_ARMY: ReturnFromScreen('B'); break;
    case NS_INVENTORY:
      ReturnFromScreen('B');
      if (CCamera* camera = SceneCamera()) {
        camera->SetState(m_CameraState);
        camera->UpdateNow();
      }
      break;
    case NS_INFO: ReturnFromScreen('C'); break;
    case NS_GAME_MENU:
      ReturnFromScreen('C');
      ClearInput();
      break;
    case NS_REQUEST_BATTLE: AnswerBattleRequest(); break;
    default: break;
  }
  s_pCurrent = this;
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
  if (CGlobalTimer* timer = CSingleton<CGlobalTimer>::m_instance) timer->Start();
}

void CWorldLevel::ReturnFromBattle() {
  m_bInBattle = false;
  CallHud("ShowAll");
  CCamera* camera = SceneCamera();
  if (camera != nullptr) {
    camera->m_bFaceTracking = true;
    camera->m_bNeedTgHeight = true;
  }
  iTacticLevel* tactic = CHostSlot<IWorldHost>::Get().GetTacticLevel();
  const bool victory = tactic != nullptr && tactic->IsVictory();
  if (victory && m_pHero != nullptr) {
    // The hero stands where he stood when the battle began, facing as he did: outside the
    // beaten army's circle.
    m_pHero->SetPosition(m_vBattleHeroPos);
    m_pHero->m_vRotation.y = m_fBattleHeroYaw;
    m_pHero->m_bTransformChanged = true;
  }
  if (tactic != nullptr) tactic->ClearBattle();
  SetCursorState("Default");
  if (m_pShadowManager != nullptr) m_pShadowManager->SetCurrent();
  if (camera != nullptr) {
    camera->SetState(m_CameraState);
    camera->UpdateNow();
  }
  if (m_pTriggersManager != nullptr) m_pTriggersManager->MakeCurrent();
  RestoreBorderCamera();
  if (victory) {
    if (CameraInterpolator* interpolator = CSingleton<CameraInterpolator>::m_instance)
      interpolator->StartTarget("p1", 0.0f, false);
    // The picture drawn when the level was left, not the battle's last frame.
    new TrChangeScene(TrChangeScene::E_PICTURE::Saved);
    return;
  }
  if (nScript::Table("WorldLevel").IsFunction("SaveLoad")) return;
  const nScript::Table args(nScript::Table::ECreate::New);
  args.SetBool("isDeadHero", true);
  OpenScreen("GameMenu", args, NS_GAME_MENU);
}

void CWorldLevel::RestoreBorderCamera() {
  if (m_pBorderCamera == nullptr || m_pBorderCamera->m_pCollector == this) return;
  // The battle may have taken it into its own list: it comes back to the level's.
  if (m_pBorderCamera->m_pCollector != nullptr) m_pBorderCamera->m_pCollector->DetachObject(m_pBorderCamera);
  AddObjectNotOwned(m_pBorderCamera);
}

void CWorldLevel::AnswerBattleRequest() {
  ReturnFromScreen('A');
  const bool accepted = nScript::Table("GUIScene").GetTable("RequestBeforeBattle").GetBool("select");
  const nScript::Table army = nScript::Table("TacticLevel").GetTable("armyWhoAttack");
  m_ArmyTable = army;
  if (!accepted) {
    PlaceHeroBesideArmy(army);
    return;
  }
  if (!army.GetString("Name", "").empty()) {
    SaveGameScreen(2);
    if (Serializator* saves = Serializator::s_pInstance) saves->Save("game00");
  }
  m_nNextScene = NS_BATTLE;
  if (CCamera* camera = SceneCamera()) camera->GetState(m_CameraState);
  LeaveLevel();
}

void CWorldLevel::PlaceHeroBesideArmy(const nScript::Table& army) {
  if (m_pHero == nullptr) return;
  const nScript::Table pos = army.GetTable("armyPos");
  const float x = pos.GetNumber(1);
  const float z = pos.GetNumber(2);
  const float radius = pos.GetNumber(3);
  m_pHero->SetPosition(CWorldWalk::BesideArmy(*m_pHero->GetPosition(), x, z, radius, CWorldWalk::DECLINE_GAP));
  m_pHero->Update(33.3f);
  m_pHero->FixedUpdate();
  const D3DXVECTOR3 settled = *m_pHero->GetPosition();
  if (settled.y >= CWorldWalk::DECLINE_MIN_HEIGHT) return;
  D3DXVECTOR3 nearer = CWorldWalk::BesideArmy(settled, x, z, radius, CWorldWalk::DECLINE_NEAR_GAP);
  nearer.y = iHeightMap::GetTerrainHeight(nearer.x, nearer.z);
  m_pHero->SetPosition(nearer);
  m_pHero->m_vPreviousPosition = settled;
}

void CWorldLevel::ChangeHeroLevel() {
  if (GetSubScene() != nullptr) return;
  const std::string heroName = m_pHero != nullptr ? m_pHero->GetName() : std::string();
  const std::string skin = nScript::Table("Hero").GetTable(heroName.c_str()).GetString("CurSkin");
  if (skin == "iSohayCloth" || skin == "iPalmerCloth" || skin == "iPilgrimCloth") {
    nScript::Function("FuncLevel").CallUnbound(0);
    return;
  }
  SetSubScene(new SceneRankChange(this, m_pSecondGeneralList));
  m_bTriggersPending = true;
}

void CWorldLevel::LoadHeroPos() {
  CHeroPosFile file;
  if (!file.Read(Serializator::SaveFolder() + "heropos.sav")) return;
  if (m_pHero != nullptr) {
    const D3DXVECTOR3 ground(file.m_fHeroX, iHeightMap::GetTerrainHeight(file.m_fHeroX, file.m_fHeroZ),
                             file.m_fHeroZ);
    m_pHero->SetPosition(ground);
    m_pHero->m_vRotation.y = file.m_fHeroYaw;
    m_pHero->m_bTransformChanged = true;
  }
  if (CFindFace* faces = CSingleton<CFindFace>::m_instance)
    if (file.m_nFace < faces->GetFaceCount()) faces->m_nCurrentFace = file.m_nFace;
  if (CCamera* camera = SceneCamera()) {
    camera->m_vRotation.x = file.m_fCameraPitch;
    camera->m_vRotation.y = file.m_fCameraYaw;
    camera->m_bOrbitChanged = true;
  }
}
