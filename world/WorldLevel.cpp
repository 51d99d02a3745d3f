// CWorldLevel: construction, initialisation, teardown, the callback table, the Lua class and
// globals, and the continent pick of the world editor.
#include "world/WorldLevel.h"

#include <limits>
#include <map>

#include <lua.hpp>

#include "core/CollisionManager.h"
#include "core/Config.h"
#include "core/DeleteAndClear.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/GlobalTimer.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "core/IntersectRayTriangle.h"
#include "core/Singleton.h"
#include "core/TruncateToInt.h"
#include "gui/3DControlsManager.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/IconBlinker.h"
#include "gui/MessageManager.h"
#include "mesh/FrameMeshCalc.h"
#include "platform/D3DX9MatrixStack.h"
#include "render/Camera.h"
#include "render/EditorHost.h"
#include "render/EditorMode.h"
#include "render/RenderObject3D.h"
#include "render/CameraInterpolator.h"
#include "render/RenderString.h"
#include "render/ShadowManager.h"
#include "render/TextManager.h"
#include "render/UpdateRenderList.h"
#include "script/LuaClass.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/ReadCfg.h"
#include "script/ScriptObjectScene.h"
#include "script/Serializator.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "script/TableGive.h"
#include "script/VM.h"
#include "sound/ListenerUpdater.h"
#include "sound/MusicManager.h"
#include "sound/UnitSoundManager.h"
#include "terrain/Clock.h"
#include "terrain/Clouds.h"
#include "terrain/Continent.h"
#include "terrain/GrassMap.h"
#include "terrain/MapHeight.h"
#include "terrain/Sky.h"
#include "terrain/Sun.h"
#include "terrain/TimeManager.h"
#include "world/Hero.h"
#include "world/LoadWorldLevel.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/NpcControl.h"
#include "world/SignOnNPC.h"
#include "world/Talker.h"
#include "world/TrChangeScene.h"
#include "world/TriggersManager.h"
#include "world/WorldHost.h"
#include "world/WorldMapMarks.h"
#include "world/iTacticLevel.h"
#include "world/iTrigger.h"

namespace {

// The scene's name, as the level's screens and the saved games know it.
constexpr const char* WORLD_LEVEL_TITLE = "Мировой уровень";

// The class names of the heroes in the order of E_HERO_TYPE.
constexpr const char* HERO_CLASS_NAMES[] = {"Warrior", "Mage", "Valkyr"};

// The layouts of the heads-up display by screen size, tried in this order: a later match
// wins, so 1280 x 1024 ends as 3.
struct ST_LAYOUT_SIZE {
  std::uint32_t width;
  std::uint32_t height;  // 0: any height
  int layout;
};
constexpr ST_LAYOUT_SIZE LAYOUT_SIZES[] = {{800, 0, 0}, {1024, 0, 1}, {1280, 0, 2}, {1280, 1024, 3}, {1600, 0, 4}};

// The world level's scripts call into the engine's level; a call while none exists is an
// error of the script, not a crash.
CWorldLevel* EngineLevel(const char* function) {
  CWorldLevel* level = CWorldLevel::s_pEngineLevel;
  if (level == nullptr) THROW_GAME_EXCEPTION(std::string(function) + ": there is no world level");
  return level;
}

int LuaCreateScreenForSave(lua_State* /*L*/) {
  int kind = 0;
  {
    // One number: anything else is the script's error.
    const nScript::TableGet args("CreateScreenForSave args", 1, false);
    args.CheckCount();
    args.CheckArgument(args.m_nBase + 1, LUA_TNUMBER);
    kind = static_cast<int>(args[1]);
  }
  EngineLevel("CreateScreenForSave")->SaveGameScreen(kind);
  return 0;
}

// The continent is refined by the level itself; scripts of older maps still call this.
int LuaContinentTessalateNow(lua_State* /*L*/) { return 0; }

}  // namespace

// --- Construction ------------------------------------------------------------------------------

CWorldLevel::CWorldLevel() {
  m_bEngineLevel = true;
  m_nEngineLevelNumber = ++s_nEngineLevelsMade;
  s_pEngineLevel = this;
  m_pShadowManager = new CShadowManager();
  if (IconBlinker::m_instance == nullptr) new IconBlinker();  // becomes the instance
  s_pCurrent = this;
}

CWorldLevel::CWorldLevel(nScript::TableGet& /*args*/) {}

// --- Teardown ------------------------------------------------------------------------------------

CWorldLevel::~CWorldLevel() noexcept(false) {
  // The battle goes with the level that entered it, first, while every object it borrowed from
  // this level is still alive: the scripts' farewells below may delete some of them (an army's
  // figures), and the battle hands its borrowed objects back when it clears.
  if (m_bInBattle) {
    if (iTacticLevel* battle = CHostSlot<IWorldHost>::Get().GetTacticLevel()) battle->ClearBattle();
  }
  // The move markers go with the level that made them (a battle still set up keeps them and
  // deletes them itself).
  if (m_bMarkersMade) {
    iTacticLevel* battle = CHostSlot<IWorldHost>::Get().GetTacticLevel();
    if (battle != nullptr && !battle->IsBattleSet()) battle->DeleteMarkers();
  }
  // A level that goes while covered (the game left from its menu) leaves no map view held.
  Uncover();
  if (m_bEngineLevel) DeleteAndClear(IconBlinker::m_instance);
  if (m_pTalker != nullptr) m_pTalker->GetInfoEvent().RemoveListener(this, &CWorldLevel::OnInfoMessage);
  JoinNpcEvents(false);
  if (m_bInitialised) {
    // The scripts let go of what they held of this level.
    lua_State* L = nScript::g_pLuaState;
    if (L != nullptr) {
      nScript::CLuaGate::GetGlobal(L, "Journal");
      const bool hasJournal = lua_type(L, -1) == LUA_TTABLE;
      lua_pop(L, 1);
      if (hasJournal && nScript::Table("Journal").IsFunction("DeInitInScene"))
        nScript::Table("Journal").GetFunction("DeInitInScene").CallUnbound(0);
      nScript::Table("WorldLevel").SetNil("curContinent");
    }
  }
  // The editor goes with the level that ran it (never with a level of the scripts').
  if (m_bInitialised || m_pEditorDialog != nullptr || m_pEditorUtilities != nullptr) LeaveEditor();
  if (m_bInitialised) {
    lua_State* L = nScript::g_pLuaState;
    if (L != nullptr) {
      nScript::CLuaGate::GetGlobal(L, "DeInitEnemyArmy");
      const bool hasDeInit = lua_type(L, -1) == LUA_TFUNCTION;
      lua_pop(L, 1);
      if (hasDeInit) nScript::Function("DeInitEnemyArmy").Call(0);
    }
  }
  if (m_bEngineLevel) CHostSlot<IWorldHost>::Get().DeleteCodeScenes();
  if (m_bInitialised) {
    KillSingleton<CameraInterpolator>();
    KillSingleton<CGrassMap>();
    KillSingleton<CReadCfg>();
  }
  DeleteAndClear(m_pOverlayList);
  if (m_pTalker != nullptr) RemoveObject(m_pTalker);
  if (m_bInitialised && SignOnNPC::Instance() != nullptr) {
    RemoveObject(SignOnNPC::Instance());
    SignOnNPC::Release();
  }
  if (m_bInitialised) {
    // The time of day first: it takes its textures back from the sky, the clouds and the sun.
    KillSingleton<nTime::TimeManager>();
    KillSingleton<CSun>();
    KillSingleton<CSky>();
    KillSingleton<CClouds>();
  }
  DeleteAndClear(m_pTextLine);
  if (m_bInitialised) KillSingleton<CClock>();
  DeleteAndClear(m_pTalker);
  // The 3D controls join the scene late in the initialisation: one that failed before left
  // them to the level.
  if (m_p3DControls != nullptr && m_p3DControls->m_pCollector != this) DeleteAndClear(m_p3DControls);
  DeleteOwnedObjects();
  DeleteAndClear(m_pTowns);
  // The NPC lists go after their people (WorldNPC then holds dead lists: nil to scripts).
  if (m_bInitialised) KillSingleton<NPCCollector>();
  if (m_bInitialised) {
    if (CMessageManager* messages = CSingleton<CMessageManager>::m_instance) messages->Clear();
  }
  DeleteAndClear(m_pTextManager);
  m_Reflection.clear();
  DeleteAndClear(m_pBorderCamera);
  if (m_bInitialised) KillSingleton<NCollisionDetection::CollisionManager>();
  DeleteAndClear(m_pShadowManager);
  if (m_pMatrixStack != nullptr) {
    if (CRenderObject3D::s_pMatrixStack == m_pMatrixStack) CRenderObject3D::s_pMatrixStack = nullptr;
    m_pMatrixStack->Release();
    m_pMatrixStack = nullptr;
  }
  if (m_bInitialised) FrameMeshCalc::Destroy();
  // The lists the level published go with it.
  if (iTrigger::GetCurrentList() == m_pGeneralList) iTrigger::SetCurrentList(nullptr);
  DeleteAndClear(m_pGeneralList);
  DeleteAndClear(m_pSecondGeneralList);
  if (g_pScriptObjectScene == this) g_pScriptObjectScene = nullptr;
  m_HeroSpeeds.clear();
  if (s_pEngineLevel == this) s_pEngineLevel = nullptr;
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

// --- Lua -----------------------------------------------------------------------------------------

void CWorldLevel::Push() { CLuaClass<CWorldLevel>::Push(this); }

int CWorldLevel::LuaOnOpenSpellBook(nScript::TableGet& /*args*/) {
  OnOpenSpellBook();
  return 0;
}

int CWorldLevel::LuaOnNotes(nScript::TableGet& /*args*/) {
  OnNotes();
  return 0;
}

int CWorldLevel::LuaOnArmyIcon(nScript::TableGet& /*args*/) {
  OnArmyIcon();
  return 0;
}

int CWorldLevel::LuaOnInventoryIcon(nScript::TableGet& /*args*/) {
  OnInventoryIcon();
  return 0;
}

int CWorldLevel::LuaOnMapIcon(nScript::TableGet& /*args*/) {
  OnMapIcon();
  return 0;
}

const ST_LUA_METHOD<CWorldLevel>* CWorldLevel::LuaMethods() {
  static const ST_LUA_METHOD<CWorldLevel> methods[] = {{"OnOpenSpellBook", &CWorldLevel::LuaOnOpenSpellBook},
                                                       {"OnNotes", &CWorldLevel::LuaOnNotes},
                                                       {"OnArmyIcon", &CWorldLevel::LuaOnArmyIcon},
                                                       {"OnInventoryIcon", &CWorldLevel::LuaOnInventoryIcon},
                                                       {"OnMapIcon", &CWorldLevel::LuaOnMapIcon},
                                                       {nullptr, nullptr}};
  return methods;
}

void CWorldLevel::RegisterLuaClass() { CLuaClass<CWorldLevel>::Register("GUISceneClassWorld"); }

void CWorldLevel::RegisterLuaGlobals() {
  nScript::CLuaGate::Register(nScript::g_pLuaState, "CreateScreenForSave", CLuaGuard::Call<LuaCreateScreenForSave>);
  nScript::CLuaGate::Register(nScript::g_pLuaState, "ContinentTessalateNow", CLuaGuard::Call<LuaContinentTessalateNow>);
  RegisterWorldMapMarks();
}

// --- Initialisation ------------------------------------------------------------------------------

E_HERO_TYPE CWorldLevel::HeroTypeOfName(const std::string& name) {
  static const std::map<std::string, E_HERO_TYPE> types = {{"Warrior", Warrior}, {"Mage", Mage}, {"Valkyr", Valkyr}};
  const auto found = types.find(name);
  return found != types.end() ? found->second : Warrior;
}

const char* CWorldLevel::HeroClassName(E_HERO_TYPE type) {
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(HERO_CLASS_NAMES) ? HERO_CLASS_NAMES[index] : HERO_CLASS_NAMES[0];
}

int CWorldLevel::LayoutOfScreen(std::uint32_t width, std::uint32_t height, int current) {
  int layout = current;
  for (const ST_LAYOUT_SIZE& size : LAYOUT_SIZES) {
    if (width == size.width && (size.height == 0 || height == size.height)) layout = size.layout;
  }
  return layout;
}

void CWorldLevel::Init(std::string heroTypeName, const std::string& saveName) {
  m_bInitialised = true;
  // 1, 2: a saved game or a new one; the hero's class (empty: the one the player chose).
  m_bLoading = !saveName.empty();
  if (heroTypeName.empty()) {
    lua_State* L = nScript::g_pLuaState;
    nScript::CLuaGate::GetGlobal(L, "heroType");
    if (lua_type(L, -1) == LUA_TSTRING) heroTypeName = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  m_eHeroType = HeroTypeOfName(heroTypeName);

  // 3. The shared helpers of the figures.
  m_bWalking = false;
  m_bDialogPending = false;
  m_sTitle = WORLD_LEVEL_TITLE;
  m_sName = WORLD_LEVEL_TITLE;
  FrameMeshCalc::Create();
  // The stack the hierarchies draw with (the towns in the editor, the army markers): the
  // objects' PushTransform reads it, and without it they draw nothing.
  if (SUCCEEDED(D3DXCreateMatrixStack(0, &m_pMatrixStack))) CRenderObject3D::s_pMatrixStack = m_pMatrixStack;
  JoinEditorUtilities();
  s_pCurrent = this;

  // 4. The level's Lua globals and the battle's table.
  RegisterLuaGlobals();
  nScript::VM::Instance()->DoFile("TacticLevel");

  // 5, 6. Objects that scripts make join this level; triggers join its general list.
  g_pScriptObjectScene = this;
  m_pGeneralList = new UpdateRenderList();
  iTrigger::SetCurrentList(m_pGeneralList);
  m_pSecondGeneralList = new UpdateRenderList();

  // 7, 8. The loading screen in the hero's colours; the battle's move markers, made once for
  // every battle of this level.
  LoadWorldLevel loading(static_cast<int>(m_eHeroType));
  if (iTacticLevel* battle = CHostSlot<IWorldHost>::Get().GetTacticLevel()) {
    battle->MakeMarkers();
    m_bMarkersMade = true;
  }
  loading.Advance(1);

  // 9, 10. The camera's flights, the texts, the calendar, the shadows.
  CameraInterpolator::Instance();
  m_pTextManager = new CTextManager();
  m_pTextManager->SetCurrent();
  AddObjectNotOwned(CSingleton<CClock>::Instance());
  m_pShadowManager->SetCurrent();
  nScript::VM::Instance()->DoFile("camera");
  nScript::VM::Instance()->DoFile("path_camera");
  loading.Advance(1);
  m_pTextLine = new CRenderString(3.0f, 20.0f, 14.0f, "", "fCenturyGothic", '<', 1, "colorYellow.tga", 1.0f, false,
                                  false);
  loading.Advance(1);

  // 11, 12. Triggers, 3D controls, the camera's set-up for the map.
  m_pTriggersManager = new CTriggersManager(this);
  m_pTriggersManager->MakeCurrent();
  AddObject(m_pTriggersManager);
  m_p3DControls = new C3DControlsManager();
  CSingleton<CMapHeight>::Instance();
  SetUpCamera();
  loading.Advance(1);

  // 13-15. Collisions, the script's own set-up, the time of day.
  CSingleton<NCollisionDetection::CollisionManager>::Instance();
  {
    nScript::TableGive args;
    args << HeroClassName(m_eHeroType);
    nScript::Table("WorldLevel").GetFunction("Init").CallUnboundWith(args, 0);
  }
  AddObjectNotOwned(nTime::TimeManager::Instance());

  // 16. The configuration of the continent; the hero's speeds.
  CReadCfg* config = CSingleton<CReadCfg>::Instance();
  config->Load();
  m_HeroSpeeds.assign(config->m_HeroSpeed.m_Speeds.begin(), config->m_HeroSpeed.m_Speeds.end());

  // 17. The talker and its information messages.
  m_pTalker = new CTalker(m_pTextManager);
  AddObjectNotOwned(m_pTalker);
  m_pTalker->GetInfoEvent().Subscribe(this, &CWorldLevel::OnInfoMessage);

  // 18. The world editor's window.
  MakeEditorDialog();
  // 19, 20. The NPCs' sign (none without a device or its effect); unit sounds.
  if (SignOnNPC* sign = SignOnNPC::Create()) AddObjectNotOwned(sign);
  if (NSound::UnitSoundManager* unitSounds = NSound::UnitSoundManager::m_instance)
    unitSounds->Load(200.0f, "AnimationSounds", "UnitsInteractionSoundsMap");

  // 21, 22. The world's objects, then what needs all of them.
  CreateObjects(loading, m_eHeroType);
  m_pShadowManager->FinishCells();
  NCollisionDetection::CollisionManager* collisions = CSingleton<NCollisionDetection::CollisionManager>::Instance();
  if (collisions->IsInitialised()) collisions->Rebuild();
  AddObjectNotOwned(collisions);

  // 23, 24. The layout of the heads-up display; the 3D controls.
  const CConfig* settings = CSingleton<CConfig>::Instance();
  m_nLayout = LayoutOfScreen(settings->m_nWidth, settings->m_nHeight, m_nLayout);
  AddObject(m_p3DControls);
  loading.Advance(1);

  // 25. The cursor and the camera's keys.
  CSingleton<CInput>::Instance();
  InitCursor();
  CameraKeys();
  if (IsWorldEditorEnabled()) EditorCamera();
  loading.Advance(1);

  // 26. Texts and messages; everything placed at once.
  m_pTextManager->SetCurrent();
  CMessageManager* messages = CSingleton<CMessageManager>::Instance();
  messages->Reset();
  AddObjectNotOwned(messages);
  AddObjectNotOwned(m_pTextManager);
  if (m_pHero != nullptr) m_pHero->UpdateNow();
  CSingleton<CCamera>::Instance()->UpdateNow();
  AddObjectNotOwned(CameraInterpolator::Instance());
  loading.Advance(1);

  // 27. Music and unit sounds (borrowed: the engine keeps them across levels).
  StartSounds();

  // 28. The border camera turns the view at the screen edges; the level keeps it.
  m_pBorderCamera = new BorderCamera(&m_BorderCursor);
  AddObjectNotOwned(m_pBorderCamera);
  SetCursorState("Default");

  // 29, 30. The script's frame function; the general list joins the scene.
  m_UpdateFunction = nScript::Table("WorldLevel").GetFunction("Update");
  AddObjectNotOwned(m_pGeneralList);
  if (CGlobalTimer* timer = CSingleton<CGlobalTimer>::m_instance) timer->Start();

  // 32. A saved game takes over.
  if (m_bLoading) {
    if (Serializator* serializator = Serializator::Instance()) serializator->Load(saveName);
  }

  // 34. The loading picture fades into the world.
  new TrChangeScene(&loading);
}

void CWorldLevel::SetUpCamera() {
  nScript::VM::Instance()->DoFile("camera");
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->SetOrbit(D3DXVECTOR3(0.0f, 0.1f, 0.0f), D3DXVECTOR3(3.0f, 240.0f, 0.0f), 10.0f);
  const nScript::Table view = nScript::Table("Camera").GetTable("WorldLevel");
  camera->m_fFov = view.GetNumber("FOV");
  camera->m_fZNear = view.GetNumber("MinCliping");
  camera->m_fZFar = view.GetNumber("MaxCliping");
  camera->m_fAspect = view.GetNumber("Aspect");
  camera->m_bProjectionChanged = true;
  camera->m_bOnGround = true;
  camera->m_fHeight = 4.0f;
  camera->m_bNeedTgHeight = true;
  camera->SetTargetY(10.0f);
}

void CWorldLevel::InitCursor() {
  CCursor* cursor = CSingleton<CCursor>::Instance();
  cursor->m_bVisible = true;
  m_bCameraMode = false;
  const char* names[] = {"Default", "Camera", "Use"};
  for (std::size_t i = 0; i < std::size(names); ++i) m_CursorTextures[i] = new CCursorTexture(names[i]);
  m_sCursorState = "Default";
  const CConfig* settings = CSingleton<CConfig>::Instance();
  cursor->m_vPosition = D3DXVECTOR2(0.75f * static_cast<float>(settings->m_nWidth),
                                    0.25f * static_cast<float>(settings->m_nHeight));
}

void CWorldLevel::SetCursorState(const std::string& state) {
  m_sCursorState = state;
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->SetState(state);
}

void CWorldLevel::StartSounds() {
  NSound::MusicManager* music = NSound::MusicManager::m_instance;
  NSound::UnitSoundManager* unitSounds = NSound::UnitSoundManager::m_instance;
  const CConfig* settings = CSingleton<CConfig>::Instance();
  if (music != nullptr) {
    const int continent = TruncateToInt(nScript::Table("WorldLevel").GetNumber("curContinent"));
    music->LoadStates("Continent" + std::to_string(continent) + "MusicManager");
    AddObjectNotOwned(music);
    music->SetState("World", 100);
    music->SetMasterVolume(settings->m_fMusicVolume);
  }
  if (unitSounds != nullptr) {
    AddObjectNotOwned(unitSounds);
    unitSounds->SetMasterVolume(settings->m_fUnitSoundVolume);
  }
  if (music != nullptr && unitSounds != nullptr) AddObject(new NSound::ListenerUpdater());
}

E_HERO_TYPE CWorldLevel::GetHeroType() const { return m_pHero != nullptr ? m_pHero->GetType() : m_eHeroType; }

void CWorldLevel::StaticInit(E_HERO_TYPE heroType) {
  m_eHeroType = heroType;
  m_pHero = CHero::Instance();
  m_pHero->Init(0, heroType, m_bLoading, m_pContinent);
  if (m_pHero->m_pCollector != this) AddObject(m_pHero);
  if (const CReadCfg* config = CSingleton<CReadCfg>::m_instance) m_fTurnSpeed = config->m_HeroPos.m_fSecond / 1000.0f;
  CSingleton<CCamera>::Instance()->UpdateNow();
  if (m_pContinent != nullptr) m_pContinent->Retesselate();
}

// --- Scene operations ----------------------------------------------------------------------------

void CWorldLevel::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  if (m_pShadowManager != nullptr) m_pShadowManager->SetCurrent();
  if (m_pTextManager != nullptr) m_pTextManager->SetCurrent();
}

void CWorldLevel::ReleaseSubScene() {
  CScene::ReleaseSubScene();
  if (!m_bTriggersPending) return;
  m_bTriggersPending = false;
  nScript::Table("WorldLevel").GetFunction("_UpdateAllTriggers").CallUnbound(0);
}

// No world editor yet: the level handles no window message itself.
void CWorldLevel::JoinEditorUtilities() {
  if (m_pEditorUtilities != nullptr || !IsWorldEditorEnabled()) return;
  m_pEditorUtilities = CHostSlot<IEditorHost>::Get().Utilities();
  if (m_pEditorUtilities != nullptr) AddObjectNotOwned(m_pEditorUtilities);
}

void CWorldLevel::MakeEditorDialog() {
  if (m_pEditorDialog != nullptr || !IsWorldEditorEnabled()) return;
  m_pEditorDialog = CHostSlot<IEditorHost>::Get().CreateDialog();
  // Drawn after the world (the second collector is drawn last): on top.
  if (m_pEditorDialog != nullptr) m_SecondCollector.AddObjectNotOwned(m_pEditorDialog);
}

void CWorldLevel::LeaveEditor() {
  // The window first (it still reaches the world's objects while it goes), then the switch.
  if (m_pEditorDialog != nullptr) {
    m_SecondCollector.DetachObject(m_pEditorDialog);
    m_pEditorDialog = nullptr;
    CHostSlot<IEditorHost>::Get().DeleteDialog();
  }
  // The utilities belong to the editor: the level only lets go of them.
  if (m_pEditorUtilities != nullptr) {
    DetachObject(m_pEditorUtilities);
    m_pEditorUtilities = nullptr;
  }
  SetWorldEditorEnabled(false);
}

bool CWorldLevel::MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The editor's window takes the messages first (only it reads them here).
  if (m_pEditorDialog == nullptr) return false;
  return CHostSlot<IEditorHost>::Get().DialogMsgProc(hwnd, message, wParam, lParam);
}

// --- The callback table --------------------------------------------------------------------------

int CWorldLevel::OnCallBack(int index, void* argument) {
  using Entry = int (CWorldLevel::*)(void*);
  static const Entry entries[CALLBACK_COUNT] = {
      &CWorldLevel::CbNothing,   &CWorldLevel::CbSpellBook,    &CWorldLevel::CbNotes,       &CWorldLevel::CbArmy,
      &CWorldLevel::CbInventory, &CWorldLevel::CbMap,          &CWorldLevel::CbCursorUse,   &CWorldLevel::CbCursorRefresh,
      &CWorldLevel::CbInfo,      &CWorldLevel::CbCursorUse,    &CWorldLevel::CbCursorDefault, &CWorldLevel::CbNothing,
      &CWorldLevel::CbNpcCursor, &CWorldLevel::CbCursorDefault};
  // An index outside the table is a caller's fault: nothing happens.
  if (index < 0 || index >= CALLBACK_COUNT) return 0;
  return (this->*entries[index])(argument);
}

int CWorldLevel::CallBackIndex(const std::string& entry) {
  static const char* const names[CALLBACK_COUNT] = {
      "Nothing", "OnOpenSpellBook", "OnNotes",       "OnArmyIcon", "OnInventoryIcon", "OnMapIcon", "CursorUse",
      "CursorDefaultRefresh", "OnInfo", "CursorUse", "CursorDefault", "Nothing",   "NpcCursor", "CursorDefault"};
  for (int i = 0; i < CALLBACK_COUNT; ++i) {
    if (entry == names[i]) return i;
  }
  return -1;
}

int CWorldLevel::CbNothing(void* /*argument*/) { return 0; }

int CWorldLevel::CbSpellBook(void* /*argument*/) {
  OnOpenSpellBook();
  return 0;
}

int CWorldLevel::CbNotes(void* /*argument*/) {
  OnNotes();
  return 0;
}

int CWorldLevel::CbArmy(void* /*argument*/) {
  OnArmyIcon();
  return 0;
}

int CWorldLevel::CbInventory(void* /*argument*/) {
  OnInventoryIcon();
  return 0;
}

int CWorldLevel::CbMap(void* /*argument*/) {
  OnMapIcon();
  return 0;
}

int CWorldLevel::CbCursorUse(void* /*argument*/) {
  SetCursorState("Use");
  return 0;
}

int CWorldLevel::CbCursorDefault(void* /*argument*/) {
  SetCursorState("Default");
  return 0;
}

int CWorldLevel::CbCursorRefresh(void* /*argument*/) {
  SetCursorState("Default");
  if (m_p3DControls != nullptr) m_p3DControls->UpdateNow();
  return 0;
}

// An object's information screen: the argument is the object's scene (CScene*), whose name
// names the screen and whose script table's GUISceneInfo is the screen's table (an empty one
// when it has none). Without an object nothing opens.
int CWorldLevel::CbInfo(void* argument) {
  auto* object = static_cast<CScene*>(argument);
  if (object == nullptr) return 0;
  nScript::Table script;
  object->GetScriptTable(script);
  const bool hasInfo = !script.IsEmpty() && script.GetType("GUISceneInfo") == LUA_TTABLE;
  const nScript::Table info = hasInfo ? script.GetTable("GUISceneInfo") : nScript::Table(nScript::Table::ECreate::New);
  OpenScreen(object->GetName(), info, NS_INFO);
  return 0;
}

// The argument is a 3D control (C3DControl*): over an NPC's that offers a dialog the cursor
// shows "Use"; any other control changes nothing.
int CWorldLevel::CbNpcCursor(void* argument) {
  auto* control = dynamic_cast<CNpcControl*>(static_cast<C3DControl*>(argument));
  if (control != nullptr && control->GetNpc() != nullptr && control->GetNpc()->IsActive()) SetCursorState("Use");
  return 0;
}

// --- The continent pick --------------------------------------------------------------------------

bool CWorldLevel::PickContinentPoint(D3DXVECTOR3& out) {
  if (m_pContinent == nullptr) return false;
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  const CCursor* cursor = CSingleton<CCursor>::m_instance;
  const CConfig* settings = CSingleton<CConfig>::m_instance;
  if (camera == nullptr || cursor == nullptr || settings == nullptr) return false;
  const float width = static_cast<float>(settings->m_nWidth);
  const float height = static_cast<float>(settings->m_nHeight);
  // The cursor in view space: the screen mapped to -1..1, divided by the projection's scale.
  const D3DXMATRIX& projection = camera->GetProjection();
  const D3DXVECTOR3 viewDir((2.0f * cursor->m_vPosition.x / width - 1.0f) / projection._11,
                            -(2.0f * cursor->m_vPosition.y / height - 1.0f) / projection._22, 1.0f);
  D3DXMATRIX inverse;
  D3DXMatrixInverse(&inverse, nullptr, &camera->GetView());
  D3DXVECTOR3 direction;
  D3DXVec3TransformNormal(&direction, &viewDir, &inverse);
  const D3DXVECTOR3 eye(inverse._41, inverse._42, inverse._43);
  return PickNearest(eye, direction, m_pContinent->GetVertices(), m_pContinent->GetFaces(), out);
}

bool CWorldLevel::PickNearest(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction,
                              const std::vector<ST_TERRAIN_VERTEX>& vertices, const std::vector<ST_INDEX>& faces,
                              D3DXVECTOR3& out) {
  float nearest = std::numeric_limits<float>::max();
  bool found = false;
  for (const ST_INDEX& face : faces) {
    D3DXVECTOR3 corner[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
      const std::size_t index = face.m_nIndex[i];
      // A face that names a vertex the mesh does not have is skipped.
      if (index >= vertices.size()) {
        inside = false;
        break;
      }
      const float* p = vertices[index].m_vPos;
      corner[i] = D3DXVECTOR3(p[0], p[1], p[2]);
    }
    ST_RAY_TRIANGLE_HIT hit;
    if (!inside || !IntersectRayTriangle(eye, direction, corner[0], corner[1], corner[2], hit)) continue;
    // Ground behind the eye is not under the cursor.
    if (hit.t < 0.0f) continue;
    const D3DXVECTOR3 offset = hit.point - eye;
    const float distance = D3DXVec3Length(&offset);
    if (distance < nearest) {
      nearest = distance;
      out = hit.point;
      found = true;
    }
  }
  return found;
}
