// The tactical level: construction, set-up, teardown and the frame (see TacticLevel.h).
#include "tactic/TacticLevel.h"

#include <cmath>
#include <unordered_set>

#include <lua.hpp>

#include "core/Config.h"
#include "core/DeleteAndClear.h"
#include "core/GameException.h"
#include "core/GlobalTimer.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"
#include "gui/MessageManager.h"
#include "platform/CRuntime.h"
#include "render/Camera.h"
#include "render/CameraInterpolator.h"
#include "render/Effect.h"
#include "render/GroundPlane.h"
#include "render/RenderString.h"
#include "render/ShadowManager.h"
#include "render/TextManager.h"
#include "render/UpdateRenderList.h"
#include "script/DatFile.h"
#include "script/Function.h"
#include "script/LuaGate.h"
#include "script/LuaTableObject.h"
#include "script/ScriptObjectScene.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "sound/ListenerUpdater.h"
#include "sound/MusicManager.h"
#include "sound/Sound2D.h"
#include "sound/UnitSoundManager.h"
#include "tactic/AroundGex.h"
#include "tactic/GexField.h"
#include "tactic/LoadTacticLevel.h"
#include "tactic/MoveAttackCircle.h"
#include "tactic/StandardList.h"
#include "tactic/TacticAI.h"
#include "tactic/ViewMove.h"
#include "tactic/ViewMovePoint.h"
#include "terrain/Continent.h"
#include "terrain/Forest.h"
#include "terrain/MapHeight.h"
#include "terrain/TreeMassive.h"
#include "world/AttackSphere.h"
#include "world/Compass.h"
#include "world/Hero.h"
#include "world/TrChangeScene.h"
#include "world/TriggersManager.h"
#include "world/WorldLevel.h"

namespace {

// The scene's name, as the saved games and the screens know it.
constexpr const char* TACTIC_LEVEL_TITLE = "Тактический уровень";

// The continents a battle can be fought on.
bool IsContinentName(const std::string& name) {
  return name == "Continent1" || name == "Continent2" || name == "Continent3";
}

// The continent among the world's objects: a render object of one of the continent names.
CRenderObject* FindContinent(const std::list<CUpdateObject*>& objects) {
  for (CUpdateObject* object : objects) {
    if (object == nullptr || !IsContinentName(object->GetName())) continue;
    if (auto* continent = dynamic_cast<CRenderObject*>(object)) return continent;
  }
  return nullptr;
}

// A coordinate of the attacking army's position: the field of that name, or (as the world
// map's army tables write it, {x, z, radius}) the array element; NaN when neither is a number.
float ArmyCoordinate(const nScript::Table& position, const char* key, int index) {
  if (position.IsEmpty()) return std::nanf("");
  if (position.GetType(key) == LUA_TNUMBER) return position.GetNumber(key);
  if (position.GetType(index) == LUA_TNUMBER) return position.GetNumber(index);
  return std::nanf("");
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------

CTacticLevel::CTacticLevel() { m_pShadowManager = new CShadowManager(); }

CTacticLevel::CTacticLevel(nScript::TableGet& /*args*/) {}

CTacticLevel::~CTacticLevel() noexcept(false) {
  // A battle still set up goes with the level, so nothing it made outlives it.
  ClearBattle();
  DeleteMarkers();
  DeleteAndClear(m_pShadowManager);
  m_GUITable = nScript::Table();
  m_pChildScene.Release();
  m_pScreen.Release();
  m_BorrowedObjects.clear();
  if (CSingleton<CTacticLevel>::m_instance == this) CSingleton<CTacticLevel>::m_instance = nullptr;
}

CTacticLevel* CTacticLevel::Current() {
  CTacticLevel* level = CSingleton<CTacticLevel>::m_instance;
  return level != nullptr && !level->m_bCleared ? level : nullptr;
}

bool CTacticLevel::IsPlayerHero(const CTacticCreature* creature) {
  const CTacticLevel* level = Current();
  const CTacticAI* ai = level != nullptr ? level->GetTacticAI() : nullptr;
  return ai != nullptr && creature != nullptr && ai->m_pHeroCreature == creature;
}

void CTacticLevel::StaticInit() {
  CLuaTableObject<CRenderString>::Register("String", this);
  nGUI::iGUIElement::s_pHostScene = this;
  m_sName = TACTIC_LEVEL_TITLE;
  nScript::VM::Instance()->DoFile("tacticAI");
  if (m_pShadowManager == nullptr) m_pShadowManager = new CShadowManager();
  // The battle keeps the player's shadow settings of the map it starts from.
  if (g_pShadowManager != nullptr && g_pShadowManager != m_pShadowManager) {
    m_pShadowManager->SetUnitShadows(g_pShadowManager->AreUnitShadowsOn());
    m_pShadowManager->SetStaticShadows(g_pShadowManager->AreStaticShadowsOn());
  }
  m_pShadowManager->SetCurrent();
  m_pCameraInterpolator = CameraInterpolator::Instance();
  m_pCameraInterpolator->StopCollide();
  m_pMapHeight = CSingleton<CMapHeight>::Instance();
}

void CTacticLevel::AdvanceProgress(int n) {
  m_nProgress += n;
  if (m_pLoading != nullptr) m_pLoading->AdvanceProgress(n);
}

float CTacticLevel::GetBattleRadius() const { return m_bCleared ? 0.0f : s_fBattleRadius; }

// --- Set-up --------------------------------------------------------------------------------------

void CTacticLevel::Init(const std::list<CUpdateObject*>& worldObjects) {
  // A battle still set up is released first: the same level serves every battle.
  ClearBattle();
  // Without a continent there is no field and no turn engine: the battle is refused before
  // anything is made, and the level stays cleared.
  if (FindContinent(worldObjects) == nullptr)
    THROW_GAME_EXCEPTION("CTacticLevel::Init: none of the world's objects is a continent "
                         "(\"Continent1\", \"Continent2\" or \"Continent3\")");
  try {
    // 1.
    nScript::Table army = nScript::Table("TacticLevel").GetTable("armyWhoAttack");
    m_bCleared = false;
    m_bVictory = false;
    m_nLeaveMode = LM_PREVIOUS;
    m_nProgress = 0;
    StaticInit();
    // 2. The loading picture paints its first frame at once.
    m_pLoading = new CLoadTacticLevel();
    // 3.
    {
      const nScript::Table level("TacticLevel");
      level.GetFunction("Init").Call(0);
      level.SetObject("Scene", this);
    }
    // 4, 5.
    auto* triggers = new CTriggersManager(this);
    triggers->MakeCurrent();
    AddObject(triggers);
    m_pTextManager = new CTextManager();
    m_pTextManager->SetCurrent();
    AdvanceProgress(1);
    // 6, 7. The battle centre; the camera keeps above the ground and looks from there.
    const nScript::Table armyPos = army.GetTable("armyPos");
    m_vCenter = D3DXVECTOR3(ArmyCoordinate(armyPos, "x", 1), 0.0f, ArmyCoordinate(armyPos, "z", 2));
    if (!std::isfinite(m_vCenter.x) || !std::isfinite(m_vCenter.z))
      THROW_GAME_EXCEPTION("CTacticLevel::Init: TacticLevel.armyWhoAttack.armyPos is not a position");
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->m_bOnGround = true;
    m_pCamera->m_fHeight = 8.0f;
    m_pCamera->SetTargetX(m_vCenter.x);
    m_pCamera->SetTargetZ(m_vCenter.z);
    m_pCamera->UpdateNow();
    {
      lua_State* L = nScript::g_pLuaState;
      lua_newtable(L);
      const float centre[3] = {m_vCenter.x, m_vCenter.y, m_vCenter.z};
      for (int i = 0; i < 3; ++i) {
        lua_pushnumber(L, centre[i]);
        lua_rawseti(L, -2, i + 1);
      }
      nScript::CLuaGate::SetGlobal(L, "SpellCenterTL");
    }
    s_fBattleRadius = nScript::Table("TacticLevel").GetNumber("Radius");
    // 8.
    m_pRenderList = new UpdateRenderList();
    s_pBattleRenderList = m_pRenderList;
    m_pAttackSphere = new AttackSphere(m_vCenter.x, m_vCenter.z, s_fBattleRadius);
    m_pStandardList = new StandardList();
    // 9.
    SetupBorrowedObjects(worldObjects, army);
    // The world hero is among the borrowed objects, and while he follows with the camera his
    // update puts the camera's target on him every frame: the battle camera (its flights to
    // the acting troop, the keys, the screen edges) would snap back to him.
    if (CHero::Exists()) {
      m_bHeroCameraFollow = CHero::Instance()->IsCameraFollowing();
      CHero::Instance()->SetCameraFollow(false);
    }
    // 10.
    SetupGlowPlane();
    // 11. The markers the world level asked for when it started (made here when it did not).
    MakeMarkers();
    AddObjectNotOwned(Singleton<ViewMovePoint>::m_instance);
    AddObjectNotOwned(Singleton<ViewMove>::m_instance);
    AdvanceProgress(2);
    // 12.
    AddObject(m_pRenderList);
    AddObject(m_pStandardList);
    LendCompassLast();
    for (int n : {1, 1, 4, 1}) AdvanceProgress(n);
    // 13.
    m_pInput = CSingleton<CInput>::Instance();
    m_pConfig = CSingleton<CConfig>::Instance();
    AdvanceProgress(1);
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bVisible = true;
    m_bRotating = false;
    m_bUseCursor = false;
    m_pCursorCamera = new CCursorTexture("Camera");
    m_pCursorUse = new CCursorTexture("Use");
    m_pCursorDefault = new CCursorTexture("Default");
    LoadCameraControl();
    // 14-17.
    SetupScriptsAndCamera();
    // 18-24.
    SetupSoundAndTriggers();
    // 25.
    DeleteAndClear(m_pLoading);
  } catch (...) {
    DeleteAndClear(m_pLoading);
    ClearBattle();
    throw;
  }
}

void CTacticLevel::SetupBorrowedObjects(const std::list<CUpdateObject*>& worldObjects, const nScript::Table& army) {
  for (CUpdateObject* object : worldObjects) {
    CUpdateObject* saved = object != nullptr ? object->Detach() : nullptr;
    auto* render = dynamic_cast<CRenderObject*>(saved);
    if (render == nullptr) continue;
    AddObjectNotOwned(render);
    m_BorrowedObjects.push_back(render);
    if (!IsContinentName(render->GetName())) continue;
    SetupContinent(render, army);
  }
}

void CTacticLevel::LendCompassLast() {
  for (CRenderObject* object : m_BorrowedObjects) {
    if (dynamic_cast<CCompass*>(object) == nullptr || object->m_pCollector != this) continue;
    // Only this list's link moves: the link saved for the world level stays as it was.
    DetachObject(object);
    AddObjectNotOwned(object);
  }
}

void CTacticLevel::SetupContinent(CRenderObject* ground, const nScript::Table& army) {
  // The list holds one continent; a second one would build a second field over the first.
  if (m_pTacticAI != nullptr) return;
  // The terrain is refined at once (a stand-in of the continent's name has nothing to refine).
  CContinent* continent = dynamic_cast<CContinent*>(ground);
  m_pContinent = continent;
  if (continent != nullptr) continent->Retesselate();
  m_pCamera->m_bFaceTracking = false;
  m_pGexField = CSingleton<CGexField>::Instance();
  m_pGexField->Init(m_vCenter.x, m_vCenter.y, m_vCenter.z, s_fBattleRadius);
  AdvanceProgress(2);
  AddObjectNotOwned(m_pGexField);
  CAroundGex::BuildTable();
  AddObjectNotOwned(CSingleton<CMoveAttackCircle>::Instance());
  nScript::Table armyTable = army;
  m_pTacticAI = new CTacticAI(armyTable, continent, this, m_vCenter.x, m_vCenter.y, m_vCenter.z, m_pStandardList);
  AddObject(m_pTacticAI);
  AdvanceProgress(2);
  nGUI::iGUIElement::s_pHostScene = this;
}

void CTacticLevel::SetupGlowPlane() {
  const int rows = 2 * m_pGexField->GetV() + 1;
  const int halfColumns = m_pGexField->GetH();
  auto* plane = new CGroundPlane();
  m_pGlowPlane = plane;
  AddObject(plane);
  plane->m_sName = "GlowViewAll";
  plane->LoadEffect("GlowViewAll", true);
  plane->Build(plane->GetEffect(), rows, rows, true);
  const float circumradius = CGexField::C;
  plane->SetPosition(D3DXVECTOR3(m_vCenter.x, 0.0f, m_vCenter.z));
  plane->SetScale(D3DXVECTOR3(3.0f * circumradius * static_cast<float>(halfColumns + 1), 1.0f,
                              8.4f * static_cast<float>(rows)));
  // The grid texture repeats once per pair of columns and once per row; an odd count of
  // column pairs starts half a cell lower so that the texture's cells meet the field's.
  D3DXMATRIX scale, shift;
  D3DXMatrixScaling(&scale, static_cast<float>(halfColumns + 1), static_cast<float>(rows) / 2.0f, 1.0f);
  D3DXMatrixIdentity(&shift);
  shift._32 = (halfColumns + 1) % 2 == 1 ? 0.5f : 0.0f;
  s_mGlowTexture = shift * scale;
  if (CEffect* effect = plane->GetEffect()) effect->SetMatrix("mDetail", &s_mGlowTexture);
  plane->m_bVisible = false;
}

void CTacticLevel::SetupScriptsAndCamera() {
  // 14.
  MakeCurrentScene();
  m_pTextManager->SetCurrent();
  // 15.
  m_GUITable = nScript::Table("GUIScene").GetTable("TacticLevel");
  m_GUITable.SetObject("scene", this);
  {
    const nScript::Function load = m_GUITable.GetFunction("Load");
    nScript::TableGive args;
    args << static_cast<nScript::iScriptable*>(m_pTacticAI);
    load.CallWith(args, 0);
  }
  if (CTacticTroop* troop = m_pTacticAI != nullptr ? m_pTacticAI->GetCurrentTroop() : nullptr) {
    const nScript::Function nextTroop = m_GUITable.GetFunction("NextTroop");
    nScript::TableGive args;
    args << troop->m_strUnitName << troop->CountLive();
    nextTroop.CallWith(args, 0);
  }
  // 16.
  g_pBattleScriptScene = this;
  // 17.
  const nScript::Table view = nScript::Table("Camera").GetTable("TacticLevel");
  m_pCamera->m_fFov = view.GetNumber("FOV");
  m_pCamera->m_fZNear = view.GetNumber("MinCliping");
  m_pCamera->m_fZFar = view.GetNumber("MaxCliping");
  m_pCamera->m_fAspect = view.GetNumber("Aspect");
  m_pCamera->m_bProjectionChanged = true;
  m_pCamera->UpdateNow();
}

void CTacticLevel::SetupSoundAndTriggers() {
  // 18.
  CSingleton<CDatFile>::Instance();
  CMessageManager* messages = CSingleton<CMessageManager>::Instance();
  AddObjectNotOwned(messages);
  AddObjectNotOwned(m_pTextManager);
  // 19. The loading picture's last frame fades into the battle.
  m_pLoading->Draw();
  new TrChangeScene(static_cast<CRenderObject*>(m_pLoading));
  // 20.
  RegisterKill();
  // 21. Music and unit sounds are borrowed: the engine keeps them across levels.
  NSound::MusicManager* music = NSound::MusicManager::m_instance;
  NSound::UnitSoundManager* unitSounds = NSound::UnitSoundManager::m_instance;
  if (music != nullptr) {
    AddObjectNotOwned(music);
    music->SetState("Battle", 20);
  }
  if (unitSounds != nullptr) AddObjectNotOwned(unitSounds);
  AddObjectNotOwned(m_pCameraInterpolator);
  AddObject(new NSound::ListenerUpdater());
  // 22.
  m_pTextManager->SetCurrent();
  m_pInput->Update(0.0f);
  m_pInput->Reset();
  if (CGlobalTimer* timer = CSingleton<CGlobalTimer>::m_instance) timer->Start();
  // 23. The trees inside the battle circle are not drawn. The forest only keeps the circle;
  // its massive is what leaves the trees out of its draw and shadow lists.
  if (CWorldLevel* world = CWorldLevel::s_pEngineLevel) {
    if (NForest::Forest* forest = world->m_pForest) {
      forest->SetHiddenCircleCenter(m_vCenter);
      forest->SetHiddenCircleRadius(s_fBattleRadius);
      forest->SetHiddenCircleEnabled(true);
      if (NForest::TreeMassive* massive = forest->GetMassive())
        massive->SetHiddenCircle(m_vCenter.x, m_vCenter.y, m_vCenter.z, s_fBattleRadius);
    }
  }
  // 24.
  NSound::Sound2D* sound = NSound::GetSound2D("begining.wav");
  sound->SetVolume(unitSounds != nullptr ? unitSounds->GetMasterVolume() : 1.0f, false);
  sound->Play(0, 0);
}

void CTacticLevel::MakeCurrentScene() {
  GUIScene::s_pCurrent = nullptr;
  nGUI::iGUIElement::s_pHostScene = this;
  g_pScriptObjectScene = this;
}

void CTacticLevel::ShowGlowViewAll(bool show) {
  if (m_pGlowPlane != nullptr) m_pGlowPlane->m_bVisible = show;
}

void CTacticLevel::MakeMarkers() {
  if (Singleton<ViewMovePoint>::m_instance == nullptr) Singleton<ViewMovePoint>::m_instance = new ViewMovePoint();
  if (Singleton<ViewMove>::m_instance == nullptr) Singleton<ViewMove>::m_instance = new ViewMove();
}

void CTacticLevel::DeleteMarkers() {
  ViewMovePoint* point = Singleton<ViewMovePoint>::m_instance;
  Singleton<ViewMovePoint>::m_instance = nullptr;
  delete point;
  ViewMove* moves = Singleton<ViewMove>::m_instance;
  Singleton<ViewMove>::m_instance = nullptr;
  delete moves;
}

// --- Teardown ------------------------------------------------------------------------------------

void CTacticLevel::ClearBattle() {
  if (m_bCleared) return;
  // 1.
  m_pChildScene.Release();
  m_pScreen.Release();
  m_pCursorCamera.Release();
  m_pCursorUse.Release();
  m_pCursorDefault.Release();
  // 2.
  if (m_pGexField != nullptr) {
    DetachObject(m_pGexField);
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
    m_pGexField = nullptr;
  }
  DeleteAndClear(m_pAttackSphere);
  // 3. The turn engine, the triggers, the render list, the banners, the glow plane and the
  // listener go with the collectors' owned objects.
  DeleteOwnedObjects();
  m_pTacticAI = nullptr;
  m_pRenderList = nullptr;
  m_pStandardList = nullptr;
  m_pGlowPlane = nullptr;
  if (s_pBattleRenderList != nullptr) s_pBattleRenderList = nullptr;
  // 4.
  if (m_pTextManager != nullptr) DetachObject(m_pTextManager);
  DeleteAndClear(m_pTextManager);
  DeleteAndClear(m_pShadowManager);
  // 5. The borrowed objects go back to the world level's list in their places; one deleted
  // during the battle has left both lists and is no longer in this one.
  const std::list<CUpdateObject*> present(GetObjects().begin(), GetObjects().end());
  for (CUpdateObject* object : present) DetachObject(object);
  ForgetAll();
  m_SecondCollector.ForgetAll();
  const std::unordered_set<CUpdateObject*> still(present.begin(), present.end());
  for (CRenderObject* object : m_BorrowedObjects)
    if (still.count(object) != 0) object->Reattach();
  m_BorrowedObjects.clear();
  if (m_bHeroCameraFollow && CHero::Exists()) CHero::Instance()->SetCameraFollow(true);
  m_bHeroCameraFollow = false;
  // 6.
  if (CWorldLevel* world = CWorldLevel::s_pEngineLevel) {
    if (NForest::Forest* forest = world->m_pForest) {
      forest->SetHiddenCircleEnabled(false);
      if (NForest::TreeMassive* massive = forest->GetMassive()) massive->ClearHiddenCircle();
    }
  }
  if (g_pBattleScriptScene == this) g_pBattleScriptScene = nullptr;
  if (g_pScriptObjectScene == this) g_pScriptObjectScene = nullptr;
  if (nGUI::iGUIElement::s_pHostScene == this) nGUI::iGUIElement::s_pHostScene = nullptr;
  // Strings that scripts make go back to the global collector, not to an empty battle.
  CLuaTableObject<CRenderString>::Register("String");
  ReleaseSubScene();
  m_GUITable = nScript::Table();
  m_pContinent = nullptr;
  m_pCamera = nullptr;
  m_pInfoScreen = nullptr;
  s_fBattleRadius = 0.0f;
  // 7.
  m_bCleared = true;
  // What the battle held is freed: the map does not keep the battle's high-water mark.
  GiveFreedMemoryBack();
}

// --- The callback table and the frame -----------------------------------------------------------

int CTacticLevel::OnCallBack(int index, void* /*argument*/) {
  switch (index) {
    case 0:
      m_nLeaveMode = LM_PREVIOUS;
      if (m_pInput != nullptr) m_pInput->Reset();
      CHostSlot<IGUIHost>::Get().Request(E_GUI_ENGINE_REQUEST::NextScene);
      return 0;
    case 1:
      m_nLeaveMode = LM_SPELL_BOOK;
      if (m_pInput != nullptr) m_pInput->Reset();
      CHostSlot<IGUIHost>::Get().Request(E_GUI_ENGINE_REQUEST::ReturnScene);
      return 0;
    case 2:
      m_bUseCursor = true;
      return 0;
    case 3:
      m_bUseCursor = false;
      return 0;
    default:
      return -1;
  }
}

int CTacticLevel::CallBackIndex(const std::string& entry) {
  static const char* const names[CALLBACK_COUNT] = {"OnExit", "OnReturn", "CursorUse", "CursorDefault"};
  for (int i = 0; i < CALLBACK_COUNT; ++i) {
    if (entry == names[i]) return i;
  }
  return -1;
}

void CTacticLevel::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  if (m_pShadowManager != nullptr) m_pShadowManager->SetCurrent();
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
}

void CTacticLevel::Update(float elapsedMs) {
  if (m_pCursor != nullptr) m_pCursor->SetState("Default");
  CScene::Update(elapsedMs);
  if (m_pCursor == nullptr) return;
  if (m_bUseCursor) m_pCursor->SetState("Use");
  if (m_bRotating) m_pCursor->SetState("Camera");
}
