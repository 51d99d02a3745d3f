#pragma once
// The scene of the strategic world map. The engine makes it (at start-up without the menu,
// for a new game and when the hero changes continent), initialises it with the hero's class
// and an optional saved game, and drives it every frame. It creates and owns everything of
// the map: the managers it makes current, the world objects that WorldLevel.Load lists, the
// talker, the calendar and time of day, the camera set-up and the music.
//
// The implementation is split by concern: WorldLevel.cpp (construction, initialisation,
// teardown, the callback table, the Lua class and globals), WorldLevelCreate.cpp (the world
// objects in the configuration's order), WorldLevelFrame.cpp (the frame, mouse and keys, the
// walk to a target), WorldLevelScenes.cpp (leaving the level for a screen or the battle and
// coming back), WorldLevelSave.cpp (the save thumbnail and the options).
//
// The level never switches scenes itself: it stores a next-scene code and the screen it
// built, clears the input and asks the engine (through the GUI host, gui/GUIHost.h) to return a scene.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <cstdint>

#include "core/Scene.h"
#include "platform/D3DX9Math.h"
#include "render/CameraState.h"
#include "script/Function.h"
#include "script/LuaMethod.h"
#include "script/iScriptable.h"
#include "terrain/TerrainVertex.h"
#include "world/BorderCameraCursor.h"
#include "world/HeroType.h"

class C3DControlsManager;
class CButterflyManger;
class CCursorTexture;
class ID3DXMatrixStack;
class CCompass;
class CContinent;
class CGrass;
class CGroundPlane;
class CHero;
class CReflRenderObject;
class CRenderString;
class CShadowManager;
class CSun;
class KWObjects;
class KWWater;
class CTalker;
class CTextManager;
class CTriggersManager;
class CWater;
struct ST_GRAPHIC_SETTINGS;
class GUIScene;
class InstancedGrass;
class LoadWorldLevel;
class StaticObjectManager;
class UpdateRenderList;
class iTacticLevel;
class Town;
struct AddInfoEventMsg;
struct evNPCInfo;
class CNpc;
namespace NForest {
class Forest;
}
namespace nScript {
class Table;
class TableGet;
}

class CWorldLevel : public CScene, public nScript::iScriptable {
 public:
  // Next-scene codes (see GetNextScene and Resume).
  enum E_NEXT_SCENE : int {
    NS_NONE = 0,
    NS_BATTLE = 1,
    NS_SPELL_BOOK = 2,
    NS_NOTES = 3,
    NS_ARMY = 4,
    NS_INVENTORY = 5,
    NS_MAP = 6,
    NS_UNUSED = 7,
    NS_INFO = 8,
    NS_GAME_MENU = 9,
    NS_REQUEST_BATTLE = 10,
    NS_STORED_SCREEN = 11,
  };

  // The level the engine made (null while there is none): set by the native constructor,
  // cleared by the destructor.
  static inline CWorldLevel* s_pEngineLevel = nullptr;
  // Which of the engine's levels this is: 1 for the first the process made, one more for
  // each after it (a level rebuilt by a load is a new one, wherever it lies in memory);
  // 0 for a level the native constructor did not make.
  int GetEngineLevelNumber() const { return m_nEngineLevelNumber; }
  // The current world level, through which scripts, the talker, the hero and the armies reach
  // it; the level sets it at construction, initialisation, resume and before dialogs.
  static inline CWorldLevel* s_pCurrent = nullptr;
  static CWorldLevel* GetCurrent() { return s_pCurrent; }

  // --- WorldLevel.cpp -------------------------------------------------------------------------
  // The engine's level: registers as the engine's level and the current one.
  CWorldLevel();
  // The factory of the Lua class "GUISceneClassWorld": the same members, no registration.
  explicit CWorldLevel(nScript::TableGet& args);
  ~CWorldLevel() noexcept(false) override;

  void Push() override;
  // The Lua class "GUISceneClassWorld": the five icon operations and delete.
  using LuaBase = void;
  static const ST_LUA_METHOD<CWorldLevel>* LuaMethods();
  static void RegisterLuaClass();
  // The level's Lua globals CreateScreenForSave(kind) and ContinentTessalateNow().
  static void RegisterLuaGlobals();

  // The whole initialisation; heroTypeName "Warrior", "Mage", "Valkyr" (empty: the Lua global
  // heroType); saveName empty for a new game.
  void Init(std::string heroTypeName, const std::string& saveName);
  // Makes and places the hero of the class.
  void StaticInit(E_HERO_TYPE heroType);
  // The continent point under the cursor (nearest hit in front of the eye); false for none.
  bool PickContinentPoint(D3DXVECTOR3& out);

  // The callback table by index; the argument is the caller (an icon, a control).
  using CScene::OnCallBack;
  int OnCallBack(int index, void* argument);
  void Activate(CScene* previousScene) override;
  void ReleaseSubScene() override;
  // The editor's window takes the messages first; true when it took one.
  bool MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Editor mode, each once (Init calls them): the editor's utilities join the level's
  // collector not owned (the editor host's Utilities), and the editor's window is made
  // (its CreateDialog) and drawn over the world. Nothing where the host has none.
  void JoinEditorUtilities();
  void MakeEditorDialog();
  // The window is deleted (the editor host's DeleteDialog), the utilities let go of and the
  // editor switched off; the destructor of the level that ran the editor calls it.
  void LeaveEditor();
  // The callback table's size; its entries by index: 0 nothing, 1 "OnOpenSpellBook",
  // 2 "OnNotes", 3 "OnArmyIcon", 4 "OnInventoryIcon", 5 "OnMapIcon", 6 "CursorUse",
  // 7 "CursorDefaultRefresh", 8 "OnInfo", 9 "CursorUse", 10 "CursorDefault", 11 nothing,
  // 12 "NpcCursor", 13 "CursorDefault".
  static constexpr int CALLBACK_COUNT = 14;
  // The first index of the named entry; -1 for a name the table does not hold.
  static int CallBackIndex(const std::string& entry);
  // "Warrior", "Mage", "Valkyr" to their type; any other name is the warrior.
  static E_HERO_TYPE HeroTypeOfName(const std::string& name);
  static const char* HeroClassName(E_HERO_TYPE type);
  // The heads-up layout of a screen size (800 0, 1024 1, 1280 2, 1280 x 1024 3, 1600 4);
  // another size keeps `current`.
  static int LayoutOfScreen(std::uint32_t width, std::uint32_t height, int current);
  // The nearest front-facing hit of the ray on the mesh in front of the eye; false for none.
  static bool PickNearest(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction,
                          const std::vector<ST_TERRAIN_VERTEX>& vertices, const std::vector<ST_INDEX>& faces,
                          D3DXVECTOR3& out);
  // The cursor's state name and picture.
  void SetCursorState(const std::string& state);

  // --- WorldLevelCreate.cpp -------------------------------------------------------------------
  void CreateObjects(LoadWorldLevel& loadingScreen, E_HERO_TYPE heroType);
  void InitHeroArmy(E_HERO_TYPE heroType);
  void CreateArmies();
  void CreateHudIcons();
  // One entry of the Lua table Town (the towns come with the world's content).
  void CreateTown(const std::string& name, const nScript::Table& table);
  // Takes the town out of the towns list and deletes it (with its houses and, in editor
  // mode, their contents).
  void DeleteTown(Town* town);
  // The loading screen's advance after the town entry of that index (from 0) of count
  // entries: 2 after entries q, 2q, ... 8q with q = count / 8 (after entry 0 alone when
  // q is 0), else 0.
  static int TownAdvancesAfter(int index, int count);
  // The terrain's name of continent n: "Continent<n>", with "Edit" appended in the editor.
  static std::string ContinentName(unsigned continent, bool editor);
  // Whether the hero appears with the appearance scene: the list starts with
  // "showbeginhero", the hero is the warrior and the game is new.
  static bool WantsHeroAppearance(const std::vector<std::string>& kinds, E_HERO_TYPE heroType, bool newGame);
  // Set by the engine: the level is made for a new game (not a loaded one).
  static inline bool s_bNewGame = false;

  // --- WorldLevelFrame.cpp --------------------------------------------------------------------
  void Update(float elapsedMs) override;
  void OnFrame() override;
  // Calls the stored WorldLevel.Update unless triggers are pending.
  virtual void RunScriptUpdate();
  void CameraKeys();
  void MouseCamera();
  void HandleKeys();
  void MoveCamera();
  void WalkHeroTo(const D3DXVECTOR3& target);
  void StopHeroWalk();
  void OnInfoMessage(AddInfoEventMsg& message);
  void UpdateMusicState();
  // The NPCs' mouse events: a click on a person who offers a talk starts it at once within
  // the talk radius, else walks the hero to the radius and starts it on arrival; the cursor
  // shows "Use" over such a person.
  void OnNpcClick(evNPCInfo& info);
  void OnNpcOver(evNPCInfo& info);
  void OnNpcOut(evNPCInfo& info);
  // Joins (or leaves) the three NPC events.
  void JoinNpcEvents(bool join);
  // Whether a person with that offer and talk radius can be talked to (radius above 0.1).
  static bool OffersTalk(bool hasDialog, float talkRadius);
  // Where the hero walks to talk: the talk radius from the person, on the hero's side.
  static D3DXVECTOR3 TalkPlace(const D3DXVECTOR3& hero, const D3DXVECTOR3& npc, float talkRadius);

  // --- WorldLevelScenes.cpp -------------------------------------------------------------------
  void OnOpenSpellBook();
  void OnNotes();
  void OnArmyIcon();
  void OnInventoryIcon();
  void OnMapIcon();
  // Adds the object (owned) to the world part of the level's list, in front of the
  // heads-up display, so that what stands in the world (an enemy army made once the display
  // exists) never covers the screen's own controls; before the display exists, appends it.
  void AddUnderHud(CUpdateObject* object);
  // Asks for the battle: with confirmation through the screen "RequestBeforeBattle".
  void RequestBattle(bool confirm);
  void StartBattle();
  CScene* GetNextScene() override;
  void Resume() override;
  void ChangeHeroLevel();
  // Reads "Saves/heropos.sav" and places the hero and the camera by it.
  void LoadHeroPos();

  // --- WorldLevelSave.cpp ---------------------------------------------------------------------
  // Prepares the saved game's thumbnail: 0 game menu, 1 quick save, 2 battle autosave.
  void SaveGameScreen(int kind);
  // Applies the options screen's choices and writes "graphic.cfg"; false when the file could
  // not be written.
  bool SaveOptions();

  // --- Accessors ------------------------------------------------------------------------------
  CHero* GetHero() const { return m_pHero; }
  CContinent* GetContinent() const { return m_pContinent; }
  CTalker* GetTalker() const { return m_pTalker; }
  CTextManager* GetTextManager() const { return m_pTextManager; }
  CShadowManager* GetShadowManager() const { return m_pShadowManager; }
  int GetNextSceneCode() const { return m_nNextScene; }
  bool IsWalking() const { return m_bWalking; }
  bool IsInBattle() const { return m_bInBattle; }
  bool IsLoading() const { return m_bLoading; }
  // The class of the hero as he stands (a loaded game may have brought another one).
  E_HERO_TYPE GetHeroType() const;
  int GetLayoutIndex() const { return m_nLayout; }
  const std::string& GetCursorState() const { return m_sCursorState; }
  std::list<CReflRenderObject*>& GetReflectionList() { return m_Reflection; }

  // --- State (grouped by the file that mainly writes it) --------------------------------------
  // Services and managers (WorldLevel.cpp).
  CTextManager* m_pTextManager = nullptr;
  CShadowManager* m_pShadowManager = nullptr;
  CTriggersManager* m_pTriggersManager = nullptr;
  C3DControlsManager* m_p3DControls = nullptr;
  CTalker* m_pTalker = nullptr;
  UpdateRenderList* m_pOverlayList = nullptr;
  UpdateRenderList* m_pGeneralList = nullptr;
  UpdateRenderList* m_pSecondGeneralList = nullptr;
  CRenderString* m_pTextLine = nullptr;
  std::vector<float> m_HeroSpeeds;
  E_HERO_TYPE m_eHeroType = Warrior;
  bool m_bLoading = false;
  bool m_bEngineLevel = false;  // made by the native constructor
  int m_nEngineLevelNumber = 0;
  static inline int s_nEngineLevelsMade = 0;
  int m_nLayout = 0;
  float m_fTurnSpeed = 0.0f;  // degrees per millisecond
  nScript::Function m_UpdateFunction;
  std::string m_sTitle;
  bool m_bInitialised = false;  // Init ran: the level made and owns the world's singletons
  bool m_bMarkersMade = false;  // Init asked the battle for its move markers
  ID3DXMatrixStack* m_pMatrixStack = nullptr;
  CRefPtr<CCursorTexture> m_CursorTextures[3];  // "Default", "Camera", "Use"
  // The world editor's window (editor mode; made through the editor's hooks, drawn on top
  // from the second collector, not owned) and its utilities (in the first collector, not
  // owned); null without the editor.
  CUpdateObject* m_pEditorDialog = nullptr;
  CUpdateObject* m_pEditorUtilities = nullptr;
  // The edge scrolling: made at initialisation, in the level's collector but not owned by it.
  BorderCamera* m_pBorderCamera = nullptr;
  CBorderCameraCursor m_BorderCursor;  // outlives the border camera

 private:
  void SetUpCamera();
  // With the editor on: the editor's camera as its script gives it (the table Editor.Camera):
  // the view it opens with and how far backing away may take it.
  void EditorCamera();
  void InitCursor();
  void StartSounds();
  int LuaOnOpenSpellBook(nScript::TableGet& args);
  int LuaOnNotes(nScript::TableGet& args);
  int LuaOnArmyIcon(nScript::TableGet& args);
  int LuaOnInventoryIcon(nScript::TableGet& args);
  int LuaOnMapIcon(nScript::TableGet& args);
  int CbNothing(void* argument);
  int CbSpellBook(void* argument);
  int CbNotes(void* argument);
  int CbArmy(void* argument);
  int CbInventory(void* argument);
  int CbMap(void* argument);
  int CbCursorUse(void* argument);
  int CbCursorDefault(void* argument);
  int CbCursorRefresh(void* argument);
  int CbInfo(void* argument);
  int CbNpcCursor(void* argument);

 public:

  // World objects (WorldLevelCreate.cpp).
  CHero* m_pHero = nullptr;
  CContinent* m_pContinent = nullptr;
  NForest::Forest* m_pForest = nullptr;
  CWater* m_pWater = nullptr;
  InstancedGrass* m_pInstancedGrass = nullptr;
  std::vector<CGrass*> m_Grass;
  CButterflyManger* m_pButterflies = nullptr;
  // The first object of the heads-up display (the compass, then the bar and the talk's
  // letterbox): what the level holds before it is the world, drawn under the display.
  CCompass* m_pCompass = nullptr;
  CGroundPlane* m_pWalkMarker = nullptr;
  UpdateRenderList* m_pTowns = nullptr;
  UpdateRenderList* m_pUnitList = nullptr;
  StaticObjectManager* m_pStaticObjects = nullptr;
  std::list<CReflRenderObject*> m_Reflection;  // read by the water while it draws

 private:
  // The kinds of CreateObjects that make more than one object.
  void CreateContinent(CSun* sun, bool wantsForest);
  void CreatePlacedMeshes(const KWObjects& records);
  void CreateWalkMarker();
  int CreateHouses(LoadWorldLevel& loadingScreen);  // returns its advances
  void CreateGrass(bool grassOn);
  void CreateWater(const KWWater& records);
  void CreateHud();
  void ApplyCreationOptions();
  // The shadow manager's static and unit shadow switches and the water's reflection (each
  // when the level has the object).
  void ApplyShadowAndReflection(bool staticShadows, bool unitShadows, bool reflection);

 public:

  // Scene changes (WorldLevelScenes.cpp).
  int m_nNextScene = NS_NONE;
  GUIScene* m_pNextScreen = nullptr;  // owned until the level resumes
  CRefPtr<CScene> m_pScreenHold;      // the reference that owns m_pNextScreen
  // A screen or the battle is over the level (from GetNextScene to Resume). The level may
  // still be updated then (a device reset draws it as the backdrop); it opens nothing new,
  // since a second screen would delete the one on show.
  bool m_bCovered = false;
  nScript::Table m_ArmyTable;         // the army of the last battle request
  ST_CAMERA_STATE m_CameraState;      // the map's view, taken as the level gives way
  // The level gives way to a screen or the battle, and comes back: meanwhile the camera
  // shows the covering scene's view and holds the map's for a game saved then.
  void Cover();
  void Uncover();
  D3DXVECTOR3 m_vBattleHeroPos{0, 0, 0};
  float m_fBattleHeroYaw = 0.0f;
  bool m_bInBattle = false;
  bool m_bTriggersPending = false;
  // A new GUIScene(1) loaded with Load(name, table, true) becomes the next scene under the
  // code; the input is cleared and the engine asked to return a scene.
  void OpenScreen(const std::string& name, const nScript::Table& table, int code);
  // Asks the engine for the next scene, keeping the way back to the level.
  void LeaveLevel();
  // The end of a GUI screen: A, B or C of the next-scene codes.
  void ReturnFromScreen(char kind);
  void ReturnFromBattle();
  // After a battle the border camera belongs to the level's collector again.
  void RestoreBorderCamera();
  void AnswerBattleRequest();
  // The hero at radius + 5 beside the army that asked (a declined battle).
  void PlaceHeroBesideArmy(const nScript::Table& army);

  // Walk, camera and cursor (WorldLevelFrame.cpp).
  // The key bindings of the Lua table Input, in the order of m_Keys.
  enum E_WORLD_KEY : int {
    WK_CAMERA_FORWARD,
    WK_CAMERA_BACK,
    WK_CAMERA_LEFT,
    WK_CAMERA_RIGHT,
    WK_CAMERA_UP,
    WK_CAMERA_DOWN,
    WK_CAMERA_TOGGLE,
    WK_HERO_TO_CAMERA,
    WK_HERO_FORWARD,
    WK_HERO_BACK,
    WK_HERO_LEFT,
    WK_HERO_RIGHT,
    WK_SAVE_TOWNS,
    WK_COUNT
  };
  bool IsKeyHeld(E_WORLD_KEY key) const;
  void Refresh3DControls();
  void ClearInput();
  // Calls GUIScene[screen][function](GUIScene[screen], "game0").
  void CallSaveScreen(const char* screen, const char* function);
  // The talk that waited for the walk's arrival: Dialog.Begin(npc name).
  void BeginPendingDialog();
  // The NPC the hero walks to for a talk (by its name, the key of Dialog.Begin). The
  // pointer is used only while the NPC is still in its name's list (it may die on the way).
  std::string m_sPendingNpc;
  CNpc* m_pPendingNpc = nullptr;
  bool m_bNpcEventsJoined = false;
  bool m_bWalking = false;
  bool m_bDialogPending = false;
  D3DXVECTOR3 m_vWalkTarget{0, 0, 0};
  std::uint8_t m_Keys[13] = {};
  float m_fSpeed[3] = {};
  float m_fDirection[3] = {};
  float m_fMaxSpeed = 0.01f;
  float m_fAcceleration = 0.00005f;
  float m_fBraking = -0.00005f;
  float m_fMinDistance = 0.0f;
  float m_fMaxDistance = 0.0f;
  // The editor's eye backs away at most this high above the ground and only over the
  // continent; negative: anywhere.
  float m_fEditorMaxHeight = -1.0f;
  bool m_bCameraMode = false;
  std::string m_sCursorState = "Default";
};
