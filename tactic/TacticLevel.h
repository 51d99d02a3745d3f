#pragma once
// The scene of a tactical battle. There is one level for the program (created on the first
// battle, kept until shutdown); every battle is set up by Init over the world level's objects
// and released by ClearBattle. While a battle runs the level borrows the continent and the
// other world render objects, owns the hex field's neighbour table, the turn engine (through
// its collector), the glow plane, the render list and the banners' list, and opens the spell
// book, the game menu and the end-of-battle screens as child GUI scenes.
//
// The implementation is split by concern: TacticLevel.cpp (construction, set-up, teardown,
// the frame), TacticLevelScenes.cpp (the screens, leave modes and the return from them),
// TacticLevelLua.cpp (the Lua class "GUISceneClass" of the level and the global Kill),
// TacticLevelCamera.cpp (the battle camera's per-frame control).
#include <list>
#include <string>

#include "core/RefPtr.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "script/LuaMethod.h"
#include "script/Table.h"
#include "script/iScriptable.h"
#include "tactic/BattleCameraMotion.h"
#include "world/iTacticLevel.h"

class AttackSphere;
class CCamera;
class CConfig;
class CContinent;
class CCursor;
class CCursorTexture;
class CGexField;
class CGroundPlane;
class CInput;
class CLoadTacticLevel;
class CMapHeight;
class CRenderObject;
class CShadowManager;
class CTacticAI;
class CTacticCreature;
class CTacticTroop;
class CTextManager;
class CameraInterpolator;
class GUIScene;
class StandardList;
class UpdateRenderList;
namespace nScript {
class TableGet;
}

class CTacticLevel : public CScene, public CSingleton<CTacticLevel>, public nScript::iScriptable, public iTacticLevel {
 public:
  // What the level is leaving to (see GetNextScene and Resume).
  enum E_LEAVE_MODE : int {
    LM_PREVIOUS = 0,    // the previous scene (the world level)
    LM_SPELL_BOOK = 1,  // the spell book, as the child scene
    LM_DEFEAT = 2,      // the defeat screen
    LM_VICTORY = 3,     // the victory screen
    LM_GAME_MENU = 4,   // the game menu
  };
  // The loading progress that one set-up advances, in bands of the loading strip.
  static constexpr int SETUP_PROGRESS_STEPS = 15;
  // The callback table's size (see OnCallBack).
  static constexpr int CALLBACK_COUNT = 4;

  // --- TacticLevel.cpp --------------------------------------------------------------------------
  // The program's level: no battle, leave mode 0, its own shadow manager.
  CTacticLevel();
  // The factory of the Lua class: the same members without a shadow manager.
  explicit CTacticLevel(nScript::TableGet& args);
  // Releases the GUI table, the child scene and the borrowed-object list; a battle still set
  // up is released too, so nothing the battle made outlives the level.
  ~CTacticLevel() noexcept(false) override;

  // The collector for Lua-made strings and 2D elements, the scene's name, the script
  // "tacticAI", the shadow manager, the camera interpolator and the height map.
  void StaticInit();
  // Sets up a battle over the world level's objects. Throws CGameException (and leaves the
  // level cleared) when none of them is a continent.
  void Init(const std::list<CUpdateObject*>& worldObjects) override;
  // Releases what Init made; nothing when no battle is set up.
  void ClearBattle() override;
  void ShowGlowViewAll(bool show) override;
  bool IsVictory() const override { return m_bVictory; }
  CScene* GetScene() override { return this; }
  D3DXVECTOR3 GetHeroPos() const override { return m_vCenter; }
  bool IsBattleSet() const override { return !m_bCleared; }
  float GetBattleRadius() const override;

  UpdateRenderList* GetUpdateRenderList() const { return m_pRenderList; }
  CTacticAI* GetTacticAI() const { return m_pTacticAI; }
  StandardList* GetStandardList() const { return m_pStandardList; }
  bool IsCleared() const { return m_bCleared; }
  void MakeMarkers() override;
  void DeleteMarkers() override;
  int GetLeaveMode() const { return m_nLeaveMode; }
  const std::list<CRenderObject*>& GetBorrowedObjects() const { return m_BorrowedObjects; }
  CGroundPlane* GetGlowPlane() const { return m_pGlowPlane; }

  // The callback table by index (0 leave to the world, 1 leave to a child scene, 2 and 3 the
  // use-cursor flag on and off); other indices do nothing and answer -1, else 0.
  using CScene::OnCallBack;
  int OnCallBack(int index, void* argument);
  // The index of the entry that holds the named operation ("OnExit", "OnReturn", "CursorUse",
  // "CursorDefault"), or -1.
  static int CallBackIndex(const std::string& entry);

  void Activate(CScene* previousScene) override;
  void Update(float elapsedMs) override;
  // The level becomes the current GUI scene (new 2D elements join it) and the scene of
  // script-created objects.
  void MakeCurrentScene();

  // --- TacticLevelScenes.cpp --------------------------------------------------------------------
  void OpenSpellBook();
  void OpenGameMenu();
  // The defeat screen over the given picture; victory false.
  void Defeat(const std::string& picture);
  // The victory screen, or the defeat screen of a fallen story unit.
  void Victory();
  void Resume() override;
  CScene* GetNextScene() override;
  // The picture of the first dead story unit among the hero's troops; empty for none.
  std::string StoryUnitPicture() const;
  // The picture of a story unit's name; empty for any other name.
  static std::string StoryPictureOfUnit(const std::string& unitName);

  // --- TacticLevelLua.cpp -----------------------------------------------------------------------
  void Push() override;
  using LuaBase = void;
  static const ST_LUA_METHOD<CTacticLevel>* LuaMethods();
  // The class "GUISceneClass" of the level (row 24 of the engine's class list).
  static void RegisterLuaClass();
  // The Lua global Kill: the enemy army of the current battle dies; nothing outside a battle.
  static void RegisterKill();

  int LuaVictoryCurrentBattle(nScript::TableGet& args);
  int LuaWaitMove(nScript::TableGet& args);
  int LuaNextTroop(nScript::TableGet& args);
  int LuaClearInput(nScript::TableGet& args);
  int LuaOnOpenSpellBook(nScript::TableGet& args);
  int LuaOnOpenGameMenu(nScript::TableGet& args);
  int LuaGetDeadTroops(nScript::TableGet& args);
  int LuaSetCurrent(nScript::TableGet& args);
  int LuaRessurectTroop(nScript::TableGet& args);

  // --- TacticLevelCamera.cpp --------------------------------------------------------------------
  // The battle camera's control from the keys, the mouse and the screen edges.
  void OnFrame() override;
  // Loads the camera control's key codes, speeds and distance limits.
  void LoadCameraControl();

  // Members, in the order of the set-up's needs.
  CTextManager* m_pTextManager = nullptr;
  CInput* m_pInput = nullptr;
  CConfig* m_pConfig = nullptr;
  bool m_bCleared = true;
  CGexField* m_pGexField = nullptr;
  CMapHeight* m_pMapHeight = nullptr;
  std::list<CRenderObject*> m_BorrowedObjects;
  D3DXVECTOR3 m_vCenter{0.0f, 0.0f, 0.0f};
  CShadowManager* m_pShadowManager = nullptr;
  CTacticAI* m_pTacticAI = nullptr;
  int m_nLeaveMode = LM_PREVIOUS;
  CRefPtr<GUIScene> m_pChildScene;
  bool m_bVictory = false;
  CCursor* m_pCursor = nullptr;
  bool m_bRotating = false;
  // Whether the world hero kept the camera on himself when the battle began: the battle holds
  // that off (the battle camera is the battle's) and gives it back when it is cleared.
  bool m_bHeroCameraFollow = false;
  bool m_bUseCursor = false;
  CRefPtr<CCursorTexture> m_pCursorCamera;
  CRefPtr<CCursorTexture> m_pCursorUse;
  CRefPtr<CCursorTexture> m_pCursorDefault;
  CCamera* m_pCamera = nullptr;
  CameraInterpolator* m_pCameraInterpolator = nullptr;
  AttackSphere* m_pAttackSphere = nullptr;
  UpdateRenderList* m_pRenderList = nullptr;
  StandardList* m_pStandardList = nullptr;
  CRefPtr<GUIScene> m_pScreen;
  nScript::Table m_GUITable;
  CGroundPlane* m_pGlowPlane = nullptr;
  CContinent* m_pContinent = nullptr;
  // The battle camera's control (keys, speeds, ramps, distance limits).
  CBattleCameraMotion m_CameraMotion;
  // The unit info screen the player's input shows (a counted reference while set).
  GUIScene* m_pInfoScreen = nullptr;
  // The loading screen while the set-up runs.
  CLoadTacticLevel* m_pLoading = nullptr;
  // The progress bands the running set-up has advanced.
  int m_nProgress = 0;

  // The battle radius (TacticLevel.Radius), read by the camera clamp.
  static inline float s_fBattleRadius = 0.0f;
  // The glow plane's texture matrix ("mDetail").
  static inline D3DXMATRIX s_mGlowTexture{};
  // The current battle's render list (null outside a battle).
  static inline UpdateRenderList* s_pBattleRenderList = nullptr;
  // The level of the running battle, for the Lua global Kill and the hooks.
  static CTacticLevel* Current();
  // Whether the creature is the running battle's hero (its turn engine's hero creature, the
  // first creature of the hero's troop); false outside a battle and for every other creature.
  static bool IsPlayerHero(const CTacticCreature* creature);

 private:
  void AdvanceProgress(int n);
  // Set-up steps of Init, in order.
  void SetupBorrowedObjects(const std::list<CUpdateObject*>& worldObjects, const nScript::Table& army);
  // The world's compass, lent with the world's objects, goes after the battle's own figures
  // and banners: the screen's controls are drawn over the field.
  void LendCompassLast();
  void SetupContinent(CRenderObject* ground, const nScript::Table& army);
  void SetupGlowPlane();
  void SetupScriptsAndCamera();
  void SetupSoundAndTriggers();
  // Captures the level under a checkered shade into the back-buffer texture.
  void CaptureBehindScreen(bool defaultCursor);
  GUIScene* MakeScreen(const char* name, const nScript::Table& args);
  void ForgetBattleStatics();
};
